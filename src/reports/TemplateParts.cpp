#include "reports/TemplateParts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>
#include <mutex>
#include <new>

#include "reports/FolderWatch.h"
#include "reports/PreparedTemplate.h"
#include "reports/SheetXML.h"
#include "reports/XMLFile.h"

namespace velta {

namespace {

// Where what occurs in text from from on, or npos. A saved part is mostly
// tags, so a search that looks for the first character and then compares
// stopped at every '<'; glibc's memmem does not.
std::size_t FindText(std::string_view text, std::string_view what, std::size_t from = 0) {
    if (from > text.size()) return std::string::npos;
    const void* at = ::memmem(text.data() + from, text.size() - from, what.data(), what.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string::npos;
}

// What tells a changed file from the one read: a replaced file has another
// inode, an edited one another size or modification time.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};
    bool operator==(const TFileStamp& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size && Modified.tv_sec == o.Modified.tv_sec &&
               Modified.tv_nsec == o.Modified.tv_nsec && Changed.tv_sec == o.Changed.tv_sec &&
               Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

bool StampOf(const std::string& path, TFileStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

// The saved worksheet with its sheetData emptied, cut out of the saved text:
// the saver escapes every '<' of a text or a value, so outside a CDATA
// section an element's tags are the only places its name follows one. Empty
// when the cut is not certain (the name occurs more than once).
std::string CutOutRows(const std::string& saved, const std::string& name) {
    const std::size_t close = OnlyOccurrence(saved, "</" + name + ">");
    const std::size_t start = OnlyOccurrence(saved, "<" + name);
    if (close == std::string::npos || start == std::string::npos) return {};
    const std::size_t startEnd = saved.find('>', start);
    if (startEnd == std::string::npos || startEnd > close) return {};
    return saved.substr(0, startEnd + 1) + saved.substr(close);
}

// Each row's saved text, cut out of the saved sheet: the saver prints a node
// within its document as it prints it alone, so the rows lie in the saved
// text one after another in document order. Saving each row again cost a
// one-shot run as much as reading the rest of the template. False when the
// cut is not certain (a CDATA section might hold a tag); rows is then
// incomplete.
bool CutRowTexts(const std::string& saved, pugi::xml_node sheetData, std::unordered_map<int, std::string>& rows) {
    if (!sheetData.first_child()) return true;
    if (FindText(saved, "<![CDATA[") != std::string::npos) return false;
    std::size_t at = OnlyOccurrence(saved, std::string("<") + sheetData.name());
    if (at == std::string::npos || (at = saved.find('>', at)) == std::string::npos) return false;
    ++at;
    std::string closing;
    for (pugi::xml_node child : sheetData.children()) {
        if (child.type() != pugi::node_element) return false;
        const std::string_view name = child.name();
        const std::size_t afterName = at + 1 + name.size();
        if (saved.compare(at, 1, "<") != 0 || saved.compare(at + 1, name.size(), name) != 0 ||
            afterName >= saved.size() || std::string_view(" />").find(saved[afterName]) == std::string_view::npos)
            return false;
        const std::size_t close = saved.find('>', afterName);
        if (close == std::string::npos) return false;
        std::size_t end = close + 1;
        if (saved[close - 1] != '/') {
            closing.assign("</").append(name).append(">");
            const std::size_t found = FindText(saved, closing, close);
            if (found == std::string::npos) return false;
            end = found + closing.size();
        }
        if (HasLocalName(child, "row")) {
            const int number = ParseRowNumber(child.attribute("r").value());
            if (number > 0 && !rows.count(number)) rows.emplace(number, saved.substr(at, end - at));
        }
        at = end;
    }
    return saved.compare(at, 2, "</") == 0;
}

// A worksheet without its rows, saved once, so that each sheet writer parses
// a few hundred bytes instead of copying and then deleting every row; and
// each row as text, so that a writer parses the rows it places straight
// into its own sheet, where they move into place instead of being copied.
void IndexWorksheet(TTemplatePart& part, const pugi::xml_document& document) {
    const pugi::xml_node root = document.document_element();
    if (!HasLocalName(root, "worksheet")) return;
    const pugi::xml_node sheetData = ChildByLocalName(root, "sheetData");
    if (!sheetData) return;
    part.HasSheetData = true;
    part.PreparedRows = std::make_shared<const TRowCache>();
    if (!CutRowTexts(part.Unchanged, sheetData, part.Rows)) {
        part.Rows.clear();
        for (pugi::xml_node row : sheetData.children()) {
            if (!HasLocalName(row, "row")) continue;
            const int number = ParseRowNumber(row.attribute("r").value());
            if (number > 0 && !part.Rows.count(number)) part.Rows.emplace(number, SavedXmlText(row));
        }
    }
    if (!sheetData.first_child()) {
        part.WithoutRows = part.Unchanged;
        return;
    }
    // Cutting the saved text costs a search; copying the document to empty
    // it cost as much as parsing it.
    part.WithoutRows = CutOutRows(part.Unchanged, sheetData.name());
    if (!part.WithoutRows.empty()) return;
    pugi::xml_document empty;
    empty.reset(document);
    pugi::xml_node data = ChildByLocalName(empty.document_element(), "sheetData");
    while (data.first_child()) data.remove_child(data.first_child());
    part.WithoutRows = SavedXmlText(empty);
}

// The whole file in a buffer of the parser's own allocation, which the
// document then owns and parses in place: no second copy of the text.
char* ReadForParser(const std::string& path, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    char* buffer = nullptr;
    if (::fstat(fd, &st) == 0 && st.st_size >= 0) {
        size = static_cast<std::size_t>(st.st_size);
        buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size + 1));
        std::size_t done = 0;
        while (buffer && done < size) {
            const ssize_t n = ::read(fd, buffer + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // A file that shrank while read is taken as far as it went; one that
        // grew is read again at the next lookup, its stamp having changed.
        size = done;
    }
    ::close(fd);
    return buffer;
}

// Parses a buffer of the parser's own allocation, which the document takes.
std::shared_ptr<TTemplatePart> ParseOwnedBuffer(char* text, std::size_t size) {
    auto part = std::make_shared<TTemplatePart>();
    part->IsXml = true;
    // No part keeps its tree: every page of it freed here is used again by
    // the workbook, where a fresh page costs a one-shot run its first touch.
    pugi::xml_document document;
    part->Result = document.load_buffer_inplace_own(text, size, kTemplateParseOptions);
    if (!part->Result) return part;
    part->HasRoot = static_cast<bool>(document.document_element());
    part->Unchanged = SavedXmlText(document);
    IndexWorksheet(*part, document);
    return part;
}

std::shared_ptr<const TTemplatePart> ReadPart(const std::string& folder, const std::string& name,
                                              const std::string& path, bool xml) {
    if (!xml) {
        auto part = std::make_shared<TTemplatePart>();
        std::ifstream in(path, std::ios::binary);
        if (!in) return nullptr;
        part->Bytes.assign(std::istreambuf_iterator<char>(in), {});
        return in.bad() ? nullptr : part;
    }
    std::size_t size = 0;
    char* text = ReadForParser(path, size);
    if (!text) return nullptr;
    if (auto prepared = PreparedPart(folder, name, std::string_view(text, size))) {
        pugi::get_memory_deallocation_function()(text);
        return prepared;
    }
    return ParseOwnedBuffer(text, size);
}

struct TCachedPart {
    TFileStamp Stamp;
    bool Xml = false;
    std::shared_ptr<const TTemplatePart> Part;  // null: no such file
    bool LookedAt = false;
    bool Watched = false;                       // its folders were watched before the look
    std::uint64_t View = 0;                     // the view of the look, 0 for none
    std::uint64_t Changes = 0;                  // the watch's count at the look
};

struct TPartCache {
    std::mutex Guard;
    std::unordered_map<std::string, TCachedPart> Parts;  // by folder and part name
    TFolderWatch Watch;
};

// Never destroyed: the process's end frees it at once, where taking apart
// every part's strings one by one cost a one-shot run 2 % of its work.
TPartCache& PartCache() {
    static TPartCache& cache = *new TPartCache;
    return cache;
}

thread_local const TTemplateView* tView = nullptr;

}  // namespace

namespace {
class TStringWriter : public pugi::xml_writer {
public:
    explicit TStringWriter(std::string& out) : FOut(out) {}
    void write(const void* data, std::size_t size) override { FOut.append(static_cast<const char*>(data), size); }

private:
    std::string& FOut;
};
}  // namespace

std::string SavedXmlText(const pugi::xml_document& doc) {
    std::string out;
    TStringWriter writer(out);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

std::string SavedXmlText(pugi::xml_node node) {
    std::string out;
    TStringWriter writer(out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

void AppendSavedText(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default:
                if (byte < 32 && c != '\t' && c != '\n' && c != '\r') {
                    out += "&#";
                    out += static_cast<char>('0' + byte / 10);
                    out += static_cast<char>('0' + byte % 10);
                    out += ';';
                } else {
                    out += c;
                }
        }
    }
}

std::size_t OnlyOccurrence(const std::string& text, const std::string& what) {
    const std::size_t at = FindText(text, what);
    if (at == std::string::npos || FindText(text, what, at + 1) != std::string::npos) return std::string::npos;
    return at;
}

TTemplateView::TTemplateView() : FOuter(tView) {
    static std::atomic<std::uint64_t> serials{0};
    FSerial = ++serials;
    TPartCache& cache = PartCache();
    std::lock_guard<std::mutex> lock(cache.Guard);
    FChanges = cache.Watch.Changes();
    tView = this;
}

TTemplateView::~TTemplateView() { tView = FOuter; }

std::shared_ptr<const TTemplatePart> TemplatePart(const std::string& folder, const std::string& part, bool xml) {
    TPartCache& cache = PartCache();
    std::string key;
    key.reserve(folder.size() + part.size() + 1);
    key.append(folder).append(1, '\0').append(part);
    std::lock_guard<std::mutex> lock(cache.Guard);
    const std::uint64_t changes = tView ? tView->Changes() : cache.Watch.Changes();
    TCachedPart& entry = cache.Parts[key];
    const bool sameKind = entry.Xml == xml;
    // Within one view a part is looked at once: the workbook takes it as it
    // stood then, watched or not.
    const std::uint64_t view = tView ? tView->Serial() : 0;
    if (entry.Changes == changes && sameKind && (entry.Watched || (view != 0 && entry.View == view)))
        return entry.Part;
    const std::string path = TXMLFile::PartPath(folder, part).string();
    // Watched from the second look on, and before the look: a change after
    // it raises the count. A one-shot run looks once and sets up no watch,
    // which can cost more than the look where a folder above holds many
    // entries.
    entry.Watched = entry.LookedAt && cache.Watch.Watch(folder, path);
    entry.LookedAt = true;
    entry.View = view;
    entry.Changes = changes;
    entry.Xml = xml;
    TFileStamp stamp;
    if (!StampOf(path, stamp)) {
        entry.Part = nullptr;
        return nullptr;
    }
    if (entry.Part && entry.Stamp == stamp && sameKind) return entry.Part;
    entry.Part = ReadPart(folder, part, path, xml);
    entry.Stamp = stamp;
    return entry.Part;
}

std::shared_ptr<TTemplatePart> ParseTemplatePart(std::string_view bytes) {
    auto* text = static_cast<char*>(pugi::get_memory_allocation_function()(bytes.size() + 1));
    if (!text) throw std::bad_alloc();
    std::memcpy(text, bytes.data(), bytes.size());
    return ParseOwnedBuffer(text, bytes.size());
}

}  // namespace velta
