#include "reports/SharedStringsXML.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <mutex>
#include <optional>

#include "foundation/Exceptions.h"
#include "foundation/ProgramPaths.h"
#include "foundation/dUtils.h"
#include "reports/PreparedFields.h"
#include "reports/TemplateParts.h"
#include "reports/ZipArchive.h"

namespace velta {

namespace {
const char* const kPlaceholder = "XXXXX";

int ParseCounter(const std::string& text, const char* errorName) {
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    int value = 0;
    auto res = std::from_chars(begin, end, value);
    if (res.ec != std::errc() || res.ptr != end || begin == end)
        throw Exception(std::string("Invalid FRootNode.Attributes[") + errorName + "]: " + begin);
    return value;
}

pugi::xml_node FirstElement(pugi::xml_node node) {
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) return child;
    return {};
}

bool HoldsOnlyText(pugi::xml_node element) {
    if (!element) return false;
    pugi::xml_node only = element.first_child();
    return only && !only.next_sibling() && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata);
}

// How the list reads one entry.
std::string ListedText(pugi::xml_node si) {
    std::size_t elements = 0;
    for (pugi::xml_node child : si.children())
        if (child.type() == pugi::node_element) ++elements;
    if (elements == 1) return FirstElement(si).child_value();
    // A rich-text entry is listed by its first run when that run is only
    // text, else by a placeholder, so that index and entry stay paired.
    pugi::xml_node firstOfFirst = FirstElement(FirstElement(si));
    return HoldsOnlyText(firstOfFirst) ? firstOfFirst.child_value() : kPlaceholder;
}

// The text a data node of the element holds, the one that setting its text
// replaces: the first character data, if any.
pugi::xml_node TextData(pugi::xml_node element) {
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) return child;
    return {};
}

}  // namespace

// The template's entries deflated once, from the second workbook of one
// version of the table on: a run that writes one workbook would only pay
// for it. They are most of the table and the same in every workbook.
struct TDeflatedEntries {
    std::atomic<int> Workbooks{0};
    std::once_flag Once;
    std::shared_ptr<const TDeflatedStretch> Stretch;
};

// The template's table as every workbook shares it. Read only once made.
class TSharedStringsTemplate {
public:
    enum TSlot { kCount, kUniqueCount, kEntries };
    // A saved text with the places where a workbook's own text goes.
    struct TPiece {
        std::string Text;
        TSlot Then = kEntries;
    };
    struct TSpliced {
        std::vector<TPiece> Pieces;
        std::string Last;
    };

    bool Parsed = false;
    std::string ParseError;
    std::vector<std::string> Texts;                  // the list, in index order
    std::unordered_map<std::string_view, int> Index;  // text -> its first entry
    std::string CountText, UniqueCountText;          // the counters as written
    bool HasFirstEntry = false;
    bool FirstEntryHasText = false;
    // An added entry, when its text is plain character data: Head, the text
    // escaped, Tail. Otherwise each is made from FirstEntry in a document.
    bool PlainEntry = false;
    std::string EntryHead, EntryTail, FirstEntry;
    // How the list reads an added plain entry: as its text, or always so.
    bool ListedAsText = true;
    std::string ListedFixed;
    // The part before and after WriteCounts.
    TSpliced AsRead, WithCounts;

    static TSharedStringsTemplate Make(const std::string& unchanged);
    // What Write wrote, or nothing when the text is not such a form.
    static std::optional<TSharedStringsTemplate> Read(std::string_view form);
    std::string Write() const;

    void AppendEntry(std::string& entries, const std::string& text, std::string& listed) const;

    // The entries of a form deflated, once a second workbook asks; null
    // before, and for a table too small to be worth it.
    std::shared_ptr<const TDeflatedStretch> DeflatedEntries(bool withCounts, const std::string& entries) const;

private:
    // One for each form, AsRead and WithCounts.
    std::shared_ptr<TDeflatedEntries> FDeflated[2] = {std::make_shared<TDeflatedEntries>(),
                                                      std::make_shared<TDeflatedEntries>()};
};

namespace {
// Smaller entries deflate in no time; and the zip writer's level for the
// stretch, made once, can afford more than the per-workbook level.
constexpr std::size_t kSmallestDeflatedEntries = 4096;
constexpr int kDeflatedEntriesLevel = 6;
}  // namespace

std::shared_ptr<const TDeflatedStretch> TSharedStringsTemplate::DeflatedEntries(bool withCounts,
                                                                               const std::string& entries) const {
    if (entries.size() < kSmallestDeflatedEntries) return nullptr;
    TDeflatedEntries& deflated = *FDeflated[withCounts ? 1 : 0];
    if (deflated.Workbooks.fetch_add(1) < 1) return nullptr;
    std::call_once(deflated.Once, [&] {
        deflated.Stretch = std::make_shared<const TDeflatedStretch>(
            TZipArchive::DeflateStretch(entries, kDeflatedEntriesLevel));
    });
    return deflated.Stretch;
}

namespace {

// Cuts a saved text at its markers, which must occur once each.
bool Splice(const std::string& saved, const std::vector<std::pair<std::string, TSharedStringsTemplate::TSlot>>& markers,
            TSharedStringsTemplate::TSpliced& out) {
    std::vector<std::pair<std::size_t, std::size_t>> places;  // position, marker
    for (std::size_t m = 0; m < markers.size(); ++m) {
        const std::size_t at = OnlyOccurrence(saved, markers[m].first);
        if (at == std::string::npos) return false;
        places.emplace_back(at, m);
    }
    std::sort(places.begin(), places.end());
    out = {};
    std::size_t from = 0;
    for (const auto& [at, m] : places) {
        out.Pieces.push_back({saved.substr(from, at - from), markers[m].second});
        from = at + markers[m].first.size();
    }
    out.Last = saved.substr(from);
    return true;
}

}  // namespace

TSharedStringsTemplate TSharedStringsTemplate::Make(const std::string& unchanged) {
    TSharedStringsTemplate t;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(unchanged.data(), unchanged.size(), kTemplateParseOptions);
    pugi::xml_node root = doc.document_element();
    if (!result || !root) {
        t.ParseError = result ? "has no root element." : "cannot be read: " + std::string(result.description()) + ".";
        return t;
    }
    t.Parsed = true;
    for (pugi::xml_node si : root.children())
        if (HasLocalName(si, "si")) t.Texts.push_back(ListedText(si));
    for (std::size_t i = 0; i < t.Texts.size(); ++i) t.Index.emplace(t.Texts[i], static_cast<int>(i));
    t.CountText = root.attribute("count").value();
    t.UniqueCountText = root.attribute("uniqueCount").value();

    // Markers that the part does not hold, so that each is found where it
    // was put and nowhere else (none of them starts the way it ends, so no
    // neighbouring text can complete one).
    std::string countMarker, uniqueMarker, entriesMarker, textMarker;
    for (int n = 0;; ++n) {
        const std::string tag = "velta" + std::to_string(n);
        countMarker = tag + "count", uniqueMarker = tag + "unique", entriesMarker = tag + "entries",
        textMarker = tag + "text";
        if (unchanged.find(tag) == std::string::npos) break;
    }

    const pugi::xml_node first = ChildByLocalName(root, "si");
    t.HasFirstEntry = static_cast<bool>(first);
    const pugi::xml_node firstText = ChildByLocalName(first, "t");
    t.FirstEntryHasText = static_cast<bool>(firstText);
    if (t.FirstEntryHasText) {
        t.FirstEntry = SavedXmlText(first);
        pugi::xml_document scratch;
        const pugi::xml_node entry = scratch.append_copy(first);
        const pugi::xml_node text = ChildByLocalName(entry, "t");
        const pugi::xml_node data = TextData(text);
        text.text().set(textMarker.c_str());
        const std::string printed = SavedXmlText(entry);
        const std::size_t at = OnlyOccurrence(printed, textMarker);
        t.PlainEntry = (!data || data.type() == pugi::node_pcdata) && at != std::string::npos;
        if (t.PlainEntry) {
            t.EntryHead = printed.substr(0, at);
            t.EntryTail = printed.substr(at + textMarker.size());
            const std::string listed = ListedText(entry);
            t.ListedAsText = listed == textMarker;
            if (!t.ListedAsText) t.ListedFixed = listed;
        }
    }

    // New entries go after the last child; a table without children can
    // take none (it has no entry to copy).
    std::vector<std::pair<std::string, TSlot>> markers;
    if (root.last_child()) {
        root.append_child(entriesMarker.c_str());
        markers.emplace_back("<" + entriesMarker + "/>", kEntries);
    }
    bool cut = Splice(SavedXmlText(doc), markers, t.AsRead);
    // WriteCounts sets both counters, adding one that is missing.
    for (const auto& [name, marker] : {std::pair{"count", &countMarker}, std::pair{"uniqueCount", &uniqueMarker}}) {
        pugi::xml_attribute a = root.attribute(name);
        if (!a) a = root.append_attribute(name);
        a.set_value(marker->c_str());
    }
    markers.emplace_back(countMarker, kCount);
    markers.emplace_back(uniqueMarker, kUniqueCount);
    cut = cut && Splice(SavedXmlText(doc), markers, t.WithCounts);
    if (!cut) throw Exception("The workbook template's string table could not be prepared.");
    return t;
}

namespace {

void PutSpliced(std::string& out, const TSharedStringsTemplate::TSpliced& spliced) {
    PutNumber(out, spliced.Pieces.size(), 4);
    for (const auto& piece : spliced.Pieces) {
        PutText(out, piece.Text);
        PutNumber(out, piece.Then, 1);
    }
    PutText(out, spliced.Last);
}

bool ReadSpliced(TFieldReader& in, TSharedStringsTemplate::TSpliced& spliced) {
    const auto pieces = in.Number(4);
    if (!pieces) return false;
    for (std::uint64_t i = 0; i < *pieces; ++i) {
        const auto text = in.Text();
        const auto then = in.Number(1);
        if (!text || !then || *then > TSharedStringsTemplate::kEntries) return false;
        spliced.Pieces.push_back({std::string(*text), static_cast<TSharedStringsTemplate::TSlot>(*then)});
    }
    const auto last = in.Text();
    if (!last) return false;
    spliced.Last = *last;
    return true;
}

// The form's first bytes, and its version: another layout is not read.
constexpr std::string_view kFormMark = "shared strings 1";

}  // namespace

std::string TSharedStringsTemplate::Write() const {
    std::string out;
    if (!Parsed) return out;
    PutText(out, kFormMark);
    PutNumber(out, Texts.size(), 4);
    for (const std::string& text : Texts) PutText(out, text);
    for (const std::string* text : {&CountText, &UniqueCountText, &EntryHead, &EntryTail, &FirstEntry, &ListedFixed})
        PutText(out, *text);
    PutNumber(out, (HasFirstEntry ? 1 : 0) | (FirstEntryHasText ? 2 : 0) | (PlainEntry ? 4 : 0) | (ListedAsText ? 8 : 0), 1);
    PutSpliced(out, AsRead);
    PutSpliced(out, WithCounts);
    return out;
}

std::optional<TSharedStringsTemplate> TSharedStringsTemplate::Read(std::string_view form) {
    TFieldReader in(form);
    if (form.empty() || in.Text() != kFormMark) return std::nullopt;
    TSharedStringsTemplate t;
    t.Parsed = true;
    const auto count = in.Number(4);
    if (!count) return std::nullopt;
    t.Texts.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*count, form.size())));
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto text = in.Text();
        if (!text) return std::nullopt;
        t.Texts.emplace_back(*text);
    }
    for (std::string* text : {&t.CountText, &t.UniqueCountText, &t.EntryHead, &t.EntryTail, &t.FirstEntry, &t.ListedFixed}) {
        const auto read = in.Text();
        if (!read) return std::nullopt;
        *text = *read;
    }
    const auto flags = in.Number(1);
    if (!flags) return std::nullopt;
    t.HasFirstEntry = *flags & 1;
    t.FirstEntryHasText = *flags & 2;
    t.PlainEntry = *flags & 4;
    t.ListedAsText = *flags & 8;
    if (!ReadSpliced(in, t.AsRead) || !ReadSpliced(in, t.WithCounts) || !in.AtEnd()) return std::nullopt;
    for (std::size_t i = 0; i < t.Texts.size(); ++i) t.Index.emplace(t.Texts[i], static_cast<int>(i));
    return t;
}

std::string PreparedSharedStringsForm(const std::string& unchanged) {
    return TSharedStringsTemplate::Make(unchanged).Write();
}

void TSharedStringsTemplate::AppendEntry(std::string& entries, const std::string& text, std::string& listed) const {
    // The saver stops at a zero byte, as the table's copy did.
    const std::string_view kept(text.c_str());
    if (PlainEntry) {
        entries += EntryHead;
        AppendSavedText(entries, kept);
        entries += EntryTail;
        listed = ListedAsText ? std::string(kept) : ListedFixed;
        return;
    }
    pugi::xml_document scratch;
    scratch.load_buffer(FirstEntry.data(), FirstEntry.size(), kTemplateParseOptions);
    const pugi::xml_node entry = scratch.document_element();
    ChildByLocalName(entry, "t").text().set(text.c_str());
    entries += SavedXmlText(entry);
    listed = ListedText(entry);
}

namespace {

// The list of the last table this thread wrote, kept for its next one: the
// template's some three hundred entries then need not be copied and freed
// again for every workbook of a batch.
struct TKeptList {
    std::shared_ptr<const TSharedStringsTemplate> Template;
    std::vector<std::string> List;  // begins with the template's texts
};
thread_local TKeptList tKeptList;

}  // namespace

TSharedStringsXML::TSharedStringsXML() { Filename = kSharedStringsPart; }

TSharedStringsXML::~TSharedStringsXML() {
    // The list only ever grows past the template's entries (ReloadList).
    if (FTemplate) tKeptList = {FTemplate, std::move(SLSharedStrings)};
}

void TSharedStringsXML::ActivateXML() {
    const std::shared_ptr<const TSharedStringsTemplate> previous = std::move(FTemplate);
    FTemplate.reset();
    FAddedEntries.clear();
    FAddedTexts.clear();
    FCountsWritten = false;
    if (!ReportTemplate.empty() && !Filename.empty()) {
        const std::shared_ptr<const TTemplatePart> part = LoadSharedTemplatePart();
        auto table = part->Derived<TSharedStringsTemplate>("shared strings", [&] {
            if (auto prepared = TSharedStringsTemplate::Read(part->PreparedForm)) return std::move(*prepared);
            return TSharedStringsTemplate::Make(part->Unchanged);
        });
        if (!table->Parsed) TemplateDefect(table->ParseError);
        FTemplate = std::move(table);
    }
    if (!FTemplate || FTemplate != previous) {
        SLSharedStrings.clear();
        if (FTemplate && tKeptList.Template == FTemplate) SLSharedStrings = std::move(tKeptList.List);
        tKeptList = {};
    }
    ReloadList();
}

void TSharedStringsXML::ReloadList() {
    const std::size_t own = FTemplate ? FTemplate->Texts.size() : 0;
    if (SLSharedStrings.size() < own) {
        SLSharedStrings = FTemplate->Texts;
    } else {
        SLSharedStrings.resize(own);
    }
    SLSharedStrings.insert(SLSharedStrings.end(), FAddedTexts.begin(), FAddedTexts.end());
    FAddedIndex.clear();
    for (std::size_t i = own; i < SLSharedStrings.size(); ++i)
        FAddedIndex.emplace(SLSharedStrings[i], static_cast<int>(i));
}

int TSharedStringsXML::IndexOfText(std::string_view text) const {
    std::string withoutReturns;
    if (text.find('\r') != std::string_view::npos) {
        withoutReturns = WithoutCarriageReturns(std::string(text));
        text = withoutReturns;
    }
    if (FTemplate) {
        const auto found = FTemplate->Index.find(text);
        if (found != FTemplate->Index.end()) return found->second;
    }
    const auto found = FAddedIndex.find(text);
    return found != FAddedIndex.end() ? found->second : -1;
}

void TSharedStringsXML::AddToTable(const std::string& rawText) {
    const std::string text = WithoutCarriageReturns(rawText);
    if (text.empty()) return;
    // The list as read last: a text given twice between two reads of the
    // list is appended twice, and lookups find the first.
    if ((FTemplate && FTemplate->Index.count(text)) || FAddedIndex.count(text)) return;
    if (!FTemplate || !FTemplate->HasFirstEntry) TemplateDefect("has no entry to copy.");
    if (!FTemplate->FirstEntryHasText) return;  // a rich first entry cannot be copied as plain
    FTemplate->AppendEntry(FAddedEntries, text, FAddedTexts.emplace_back());
    ++FCount;
    ++FUniqueCount;
}

void TSharedStringsXML::ReadCounts() {
    if (FCountsWritten) {
        FCount = FWrittenCount;
        FUniqueCount = FWrittenUniqueCount;
        return;
    }
    FCount = ParseCounter(FTemplate ? FTemplate->CountText : std::string(), "count");
    FUniqueCount = ParseCounter(FTemplate ? FTemplate->UniqueCountText : std::string(), "uniquecount");
}

void TSharedStringsXML::WriteCounts() {
    FCountsWritten = true;
    FWrittenCount = FCount;
    FWrittenUniqueCount = FUniqueCount;
}

void TSharedStringsXML::AddStrings(const std::vector<std::string>& texts) {
    ReadCounts();
    for (const std::string& text : texts) AddToTable(text);
    WriteCounts();
    ReloadList();
}

void TSharedStringsXML::WriteFile() {
    if (NewRootDirectory.empty() || Filename.empty() || !FTemplate) return;
    const TSharedStringsTemplate::TSpliced& form = FCountsWritten ? FTemplate->WithCounts : FTemplate->AsRead;
    const std::string count = std::to_string(FWrittenCount), unique = std::to_string(FWrittenUniqueCount);
    std::size_t size = form.Last.size() + FAddedEntries.size() + count.size() + unique.size();
    for (const auto& piece : form.Pieces) size += piece.Text.size();
    std::string part;
    part.reserve(size);
    const std::string* entries = nullptr;
    std::size_t entriesAt = 0;
    for (const auto& piece : form.Pieces) {
        if (piece.Then == TSharedStringsTemplate::kEntries) {
            entries = &piece.Text;
            entriesAt = part.size();
        }
        part += piece.Text;
        part += piece.Then == TSharedStringsTemplate::kCount         ? count
                : piece.Then == TSharedStringsTemplate::kUniqueCount ? unique
                                                                     : FAddedEntries;
    }
    part += form.Last;
    if (FPackage) {
        std::shared_ptr<const TDeflatedStretch> deflated;
        if (entries) deflated = FTemplate->DeflatedEntries(FCountsWritten, *entries);
        if (deflated)
            FPackage->Put(PackageName(Filename), std::move(part), std::move(deflated), entriesAt);
        else
            FPackage->Put(PackageName(Filename), std::move(part));
        return;
    }
    const std::filesystem::path target = PartPath(NewRootDirectory, Filename);
    EnsureFolder(target.parent_path());
    WriteFileAtomically(target, part, TFlush::ByCaller);
}

}  // namespace velta
