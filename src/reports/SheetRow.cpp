#include "reports/SheetRow.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "reports/PreparedFields.h"
#include "reports/TemplateParts.h"

namespace velta {

namespace {

// --- reading a saved row ----------------------------------------------------
// The rows are the template's own elements as the document model saved them:
// every '<' of a text or value is escaped, attribute values stand in double
// quotes, and so a row's structure shows in its tags alone. Anything else is
// not a row this reader takes; the row is then refused as unreadable.

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

bool SkipPast(std::string_view text, std::size_t& at, std::string_view end) {
    const std::size_t found = text.find(end, at);
    if (found == std::string_view::npos) return false;
    at = found + end.size();
    return true;
}

struct TTag {
    TTextSpan Name;
    TTextSpan Reference;
    bool HasReference = false;
    bool SelfClosing = false;
};

TTextSpan Span(std::size_t begin, std::size_t end) {
    return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
}

// A start tag at text[at] == '<', read up to and past its end.
bool ReadStartTag(std::string_view text, std::size_t& at, TTag& tag) {
    std::size_t p = at + 1;
    const std::size_t nameBegin = p;
    while (p < text.size() && !std::strchr(" />", text[p])) ++p;
    if (p == nameBegin || p >= text.size()) return false;
    tag.Name = Span(nameBegin, p);
    for (;;) {
        while (p < text.size() && text[p] == ' ') ++p;
        if (p >= text.size()) return false;
        if (text[p] == '>') {
            at = p + 1;
            return true;
        }
        if (StartsWith(text, p, "/>")) {
            tag.SelfClosing = true;
            at = p + 2;
            return true;
        }
        const std::size_t attributeName = p;
        while (p < text.size() && text[p] != '=' && text[p] != ' ' && text[p] != '>') ++p;
        if (p + 1 >= text.size() || text[p] != '=' || text[p + 1] != '"') return false;
        const std::string_view name = text.substr(attributeName, p - attributeName);
        const std::size_t valueBegin = p + 2;
        const std::size_t valueEnd = text.find('"', valueBegin);
        if (valueEnd == std::string_view::npos) return false;
        if (name == "r") {
            tag.Reference = Span(valueBegin, valueEnd);
            tag.HasReference = true;
        }
        p = valueEnd + 1;
    }
}

bool IsElementStart(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at] == '<' && !std::strchr("!?/", text[at + 1]);
}

bool SkipNode(std::string_view text, std::size_t& at);

// The children of an element whose start tag ends at 'at', and its end tag.
bool SkipContent(std::string_view text, std::size_t& at) {
    while (at < text.size() && !StartsWith(text, at, "</"))
        if (!SkipNode(text, at)) return false;
    return SkipPast(text, at, ">");
}

bool SkipNode(std::string_view text, std::size_t& at) {
    if (text[at] != '<') {
        const std::size_t next = text.find('<', at);
        at = next == std::string_view::npos ? text.size() : next;
        return true;
    }
    if (StartsWith(text, at, "<!--")) return SkipPast(text, at, "-->");
    if (StartsWith(text, at, "<![CDATA[")) return SkipPast(text, at, "]]>");
    if (StartsWith(text, at, "<?")) return SkipPast(text, at, "?>");
    if (!IsElementStart(text, at)) return false;
    TTag tag;
    if (!ReadStartTag(text, at, tag)) return false;
    return tag.SelfClosing || SkipContent(text, at);
}

bool HasLocalName(std::string_view text, TTextSpan name, std::string_view local) {
    std::string_view full = text.substr(name.Begin, name.End - name.Begin);
    const std::size_t colon = full.rfind(':');
    if (colon != std::string_view::npos) full.remove_prefix(colon + 1);
    return full == local;
}

// A cell's content: whether it is one value element, and that element.
bool ReadCellContent(std::string_view text, std::size_t& at, TPreparedCell& cell) {
    int nodes = 0;
    bool firstIsValue = false;
    while (at < text.size() && !StartsWith(text, at, "</")) {
        const std::size_t begin = at;
        if (nodes == 0 && IsElementStart(text, at)) {
            TTag tag;
            std::size_t p = at;
            if (!ReadStartTag(text, p, tag)) return false;
            firstIsValue = HasLocalName(text, tag.Name, "v");
            if (firstIsValue) {
                cell.ValueName = tag.Name;
                cell.Value = Span(p, p);
                if (!tag.SelfClosing) {
                    const std::size_t close = text.find("</", p);
                    if (close == std::string_view::npos) return false;
                    cell.Value = Span(p, close);
                }
            }
        }
        at = begin;
        if (!SkipNode(text, at)) return false;
        ++nodes;
    }
    cell.SingleValue = nodes == 1 && firstIsValue;
    return SkipPast(text, at, ">");
}

// Each attribute of a start tag, its value as saved, until f says stop.
template <class F>
void ForEachAttribute(std::string_view tag, F f) {
    std::size_t p = tag.find_first_of(" />");
    while (p < tag.size()) {
        while (p < tag.size() && tag[p] == ' ') ++p;
        const std::size_t equals = tag.find("=\"", p);
        if (equals == std::string_view::npos) return;
        const std::size_t end = tag.find('"', equals + 2);
        if (end == std::string_view::npos) return;
        if (!f(tag.substr(p, equals - p), tag.substr(equals + 2, end - equals - 2))) return;
        p = end + 1;
    }
}

std::vector<TRowAttribute> AttributesOf(std::string_view tag) {
    std::vector<TRowAttribute> list;
    list.reserve(4);  // a cell's reference, style and type, and room for one more
    ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
        list.push_back({std::string(name), std::string(value)});
        return true;
    });
    return list;
}

std::string AttributeIn(std::string_view tag, std::string_view wanted) {
    std::string found;
    ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
        if (name != wanted) return true;
        found = value;
        return false;
    });
    return found;
}

bool ReadChild(std::string_view text, std::size_t& at, TPreparedCell& child) {
    const std::size_t begin = at;
    if (IsElementStart(text, at)) {
        TTag tag;
        std::size_t p = at;
        if (!ReadStartTag(text, p, tag)) return false;
        if (HasLocalName(text, tag.Name, "c")) {
            child.IsCell = true;
            child.Name = tag.Name;
            child.Tag = Span(begin, p);
            child.SelfClosing = tag.SelfClosing;
            child.HasReference = tag.HasReference;
            child.Reference = tag.Reference;
            child.Column = ColumnLettersOf(text.substr(tag.Reference.Begin, tag.Reference.End - tag.Reference.Begin));
            child.SharedText = AttributeIn(text.substr(begin, p - begin), "t") == "s";
            at = p;
            if (!tag.SelfClosing && !ReadCellContent(text, at, child)) return false;
            child.Whole = Span(begin, at);
            return true;
        }
    }
    if (!SkipNode(text, at)) return false;
    child.Whole = Span(begin, at);
    return true;
}

TPreparedRow Prepare(const std::string& saved) {
    TPreparedRow row;
    const std::string_view text = saved;
    row.Text = &saved;
    std::size_t at = 0;
    TTag tag;
    if (!IsElementStart(text, at) || !ReadStartTag(text, at, tag)) return row;
    row.Name = tag.Name;
    row.Tag = Span(0, at);
    row.HasReference = tag.HasReference;
    row.Reference = tag.Reference;
    row.SelfClosing = tag.SelfClosing;
    if (!tag.SelfClosing) {
        // A template row holds a few cells: room for them at once.
        row.Children.reserve(8);
        while (at < text.size() && !StartsWith(text, at, "</")) {
            TPreparedCell child;
            if (!ReadChild(text, at, child)) return row;
            row.Children.push_back(std::move(child));
        }
        if (!SkipPast(text, at, ">")) return row;
    }
    row.Readable = at == text.size();
    return row;
}

// --- a prepared row written down -----------------------------------------------
// Flags, spans and counts as numbers, columns as texts (reports/PreparedFields.h).

void PutSpans(std::string& out, std::initializer_list<TTextSpan> spans) {
    for (const TTextSpan& span : spans) {
        PutNumber(out, span.Begin, 4);
        PutNumber(out, span.End, 4);
    }
}

// A form comes from the same checked file as its text; still, one made of
// a text of another length, or with spans beyond the text, is not used.
bool ReadSpans(TFieldReader& in, std::size_t size, std::initializer_list<TTextSpan*> spans) {
    for (TTextSpan* span : spans) {
        const auto begin = in.Number(4), end = in.Number(4);
        if (!begin || !end || *begin > *end || *end > size) return false;
        *span = Span(static_cast<std::size_t>(*begin), static_cast<std::size_t>(*end));
    }
    return true;
}

std::optional<TPreparedRow> ReadPreparedRow(std::string_view form, const std::string& saved) {
    TFieldReader in(form);
    TPreparedRow row;
    row.Text = &saved;
    const auto length = in.Number(4), flags = in.Number(1);
    if (length != saved.size() || !flags || !ReadSpans(in, saved.size(), {&row.Name, &row.Tag, &row.Reference}))
        return std::nullopt;
    row.Readable = *flags & 1;
    row.SelfClosing = *flags & 2;
    row.HasReference = *flags & 4;
    const auto children = in.Number(4);
    if (!children || *children > form.size()) return std::nullopt;
    row.Children.resize(static_cast<std::size_t>(*children));
    for (TPreparedCell& child : row.Children) {
        const auto cellFlags = in.Number(1);
        if (!cellFlags || !ReadSpans(in, saved.size(), {&child.Whole, &child.Name, &child.Tag, &child.Reference,
                                                        &child.ValueName, &child.Value}))
            return std::nullopt;
        child.IsCell = *cellFlags & 1;
        child.SelfClosing = *cellFlags & 2;
        child.HasReference = *cellFlags & 4;
        child.SingleValue = *cellFlags & 8;
        child.SharedText = *cellFlags & 16;
        const auto column = in.Text();
        if (!column) return std::nullopt;
        child.Column = *column;
    }
    if (!in.AtEnd()) return std::nullopt;
    return row;
}

// --- writing ------------------------------------------------------------------
// Attribute values are kept as saved; the ones the sheets set (types,
// styles, row heights) need no escape.
void AppendAttributes(std::string& out, const std::vector<TRowAttribute>& attributes, std::string_view reference) {
    for (const TRowAttribute& a : attributes) {
        out += ' ';
        out += a.Name;
        out += "=\"";
        if (a.Name == "r") out += reference;
        else out += a.Value;
        out += '"';
    }
}

const TRowAttribute* Find(const std::vector<TRowAttribute>& list, const std::string& name) {
    for (const TRowAttribute& a : list)
        if (a.Name == name) return &a;
    return nullptr;
}

void Set(std::vector<TRowAttribute>& list, const std::string& name, const std::string& value) {
    for (TRowAttribute& a : list)
        if (a.Name == name) {
            a.Value = value;
            return;
        }
    list.push_back({name, value});
}

}  // namespace

std::string ColumnLettersOf(std::string_view reference) {
    std::string letters;
    for (char c : reference)
        if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
    return letters;
}

int ColumnNumber(const std::string& letters) {
    int number = 0;
    for (char c : letters) number = number * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    return number;
}

std::string WritePreparedRow(const std::string& saved) {
    const TPreparedRow row = Prepare(saved);
    std::string out;
    PutNumber(out, saved.size(), 4);
    PutNumber(out, (row.Readable ? 1 : 0) | (row.SelfClosing ? 2 : 0) | (row.HasReference ? 4 : 0), 1);
    PutSpans(out, {row.Name, row.Tag, row.Reference});
    PutNumber(out, row.Children.size(), 4);
    for (const TPreparedCell& child : row.Children) {
        PutNumber(out,
                  (child.IsCell ? 1 : 0) | (child.SelfClosing ? 2 : 0) | (child.HasReference ? 4 : 0) |
                      (child.SingleValue ? 8 : 0) | (child.SharedText ? 16 : 0),
                  1);
        PutSpans(out, {child.Whole, child.Name, child.Tag, child.Reference, child.ValueName, child.Value});
        PutText(out, child.Column);
    }
    return out;
}

const TPreparedRow* TRowCache::Row(int number, const std::unordered_map<int, std::string>& texts) const {
    const std::lock_guard<std::mutex> lock(FLock);
    auto found = FRows.find(number);
    if (found != FRows.end()) return found->second.get();
    const auto text = texts.find(number);
    if (text == texts.end()) return nullptr;
    std::optional<TPreparedRow> prepared;
    if (const auto form = FForms.find(number); form != FForms.end()) prepared = ReadPreparedRow(form->second, text->second);
    auto row = std::make_unique<TPreparedRow>(prepared ? std::move(*prepared) : Prepare(text->second));
    return FRows.emplace(number, std::move(row)).first->second.get();
}

std::string_view TSheetRow::Of(TTextSpan span) const {
    return std::string_view(*FSource->Text).substr(span.Begin, span.End - span.Begin);
}

int TSheetRow::CellIndex(const std::string& column) const {
    const auto& children = FSource->Children;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].IsCell && children[i].HasReference && children[i].Column == column)
            return static_cast<int>(i);
    return -1;
}

const TSheetRow::TCellChange* TSheetRow::ChangeOf(int cell) const {
    for (const TCellChange& change : FChanges)
        if (change.Cell == cell) return &change;
    return nullptr;
}

TSheetRow::TCellChange& TSheetRow::Change(int cell) {
    for (TCellChange& change : FChanges)
        if (change.Cell == cell) return change;
    if (FChanges.empty()) FChanges.reserve(4);
    TCellChange change;
    change.Cell = cell;
    change.Attributes = AttributesOf(Of(FSource->Children[cell].Tag));
    FChanges.push_back(std::move(change));
    return FChanges.back();
}

bool TSheetRow::HoldsSingleValue(int cell) const {
    const TCellChange* change = ChangeOf(cell);
    return FSource->Children[cell].SingleValue && (!change || change->Content != TCellChange::TContent::None);
}

std::string TSheetRow::CellAttribute(int cell, const std::string& name) const {
    if (const TCellChange* change = ChangeOf(cell)) {
        const TRowAttribute* a = Find(change->Attributes, name);
        return a ? a->Value : std::string();
    }
    return AttributeIn(Of(FSource->Children[cell].Tag), name);
}

void TSheetRow::SetCellAttribute(int cell, const std::string& name, const std::string& value) {
    Set(Change(cell).Attributes, name, value);
}

void TSheetRow::RemoveCellAttribute(int cell, const std::string& name) {
    auto& list = Change(cell).Attributes;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TRowAttribute& a) { return a.Name == name; }),
               list.end());
}

void TSheetRow::SetCellValue(int cell, const std::string& value) {
    TCellChange& change = Change(cell);
    change.Content = TCellChange::TContent::Value;
    change.Value = value;
}

void TSheetRow::RemoveCellContent(int cell) { Change(cell).Content = TCellChange::TContent::None; }

std::string TSheetRow::Attribute(const std::string& name) const {
    if (FAttributes) {
        const TRowAttribute* a = Find(*FAttributes, name);
        return a ? a->Value : std::string();
    }
    return AttributeIn(Of(FSource->Tag), name);
}

void TSheetRow::SetAttribute(const std::string& name, const std::string& value) {
    if (!FAttributes) FAttributes = AttributesOf(Of(FSource->Tag));
    Set(*FAttributes, name, value);
}

bool TSheetRow::HoldsCell() const {
    return std::any_of(FSource->Children.begin(), FSource->Children.end(),
                       [](const TPreparedCell& c) { return c.IsCell; });
}

int TSheetRow::SharedTextCells() const {
    int count = 0;
    for (std::size_t i = 0; i < FSource->Children.size(); ++i) {
        const TPreparedCell& c = FSource->Children[i];
        if (!c.IsCell) continue;
        const TCellChange* change = ChangeOf(static_cast<int>(i));
        const TRowAttribute* type = change ? Find(change->Attributes, "t") : nullptr;
        count += change ? (type && type->Value == "s") : c.SharedText;
    }
    return count;
}

int TSheetRow::LastColumn() const {
    int last = 0;
    for (const TPreparedCell& c : FSource->Children)
        if (c.IsCell) last = std::max(last, ColumnNumber(c.Column));
    return last;
}

std::string TSheetRow::FirstCellType() const {
    const auto& children = FSource->Children;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].IsCell) return CellAttribute(static_cast<int>(i), "t");
    return {};
}

std::string TSheetRow::FirstCellValue() const {
    const auto& children = FSource->Children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!children[i].IsCell) continue;
        const TCellChange* change = ChangeOf(static_cast<int>(i));
        if (!change || change->Content == TCellChange::TContent::Template)
            return children[i].SingleValue ? std::string(Of(children[i].Value)) : std::string();
        return change->Content == TCellChange::TContent::Value ? change->Value : std::string();
    }
    return {};
}

void TSheetRow::AppendCell(std::string& out, int cell, const std::string& number) const {
    const TPreparedCell& prepared = FSource->Children[cell];
    if (!prepared.IsCell) {
        out += Of(prepared.Whole);
        return;
    }
    const TCellChange* change = ChangeOf(cell);
    if (!change) {
        if (!prepared.HasReference) {
            out += Of(prepared.Whole);
            return;
        }
        out += Of({prepared.Whole.Begin, prepared.Reference.Begin});
        out += prepared.Column;
        out += number;
        out += Of({prepared.Reference.End, prepared.Whole.End});
        return;
    }
    const std::string reference = prepared.Column + number;
    out += '<';
    out += Of(prepared.Name);
    AppendAttributes(out, change->Attributes, reference);
    const bool empty = change->Content == TCellChange::TContent::None ||
                       (change->Content == TCellChange::TContent::Template && prepared.SelfClosing);
    if (empty) {
        out += "/>";
        return;
    }
    if (change->Content == TCellChange::TContent::Template) {
        out += '>';
        out += Of({prepared.Tag.End, prepared.Whole.End});  // the content and the end tag
        return;
    }
    out += "><";
    out += Of(prepared.ValueName);
    out += '>';
    AppendSavedText(out, change->Value);
    out += "</";
    out += Of(prepared.ValueName);
    out += "></";
    out += Of(prepared.Name);
    out += '>';
}

void TSheetRow::AppendText(std::string& out) const {
    const std::string number = std::to_string(FNumber);
    if (FAttributes) {
        out += '<';
        out += Of(FSource->Name);
        AppendAttributes(out, *FAttributes, number);
        out += FSource->SelfClosing ? "/>" : ">";
    } else if (FSource->HasReference) {
        out += Of({FSource->Tag.Begin, FSource->Reference.Begin});
        out += number;
        out += Of({FSource->Reference.End, FSource->Tag.End});
    } else {
        out += Of(FSource->Tag);
    }
    if (FSource->SelfClosing) return;
    for (std::size_t i = 0; i < FSource->Children.size(); ++i) AppendCell(out, static_cast<int>(i), number);
    out += "</";
    out += Of(FSource->Name);
    out += '>';
}

std::string TSheetRow::Text() const {
    std::string text;
    AppendText(text);
    return text;
}

}  // namespace velta
