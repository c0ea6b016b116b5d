#include "reports/SheetRow.h"

#include <algorithm>
#include <cctype>

#include <pugixml.hpp>

#include "reports/SheetXML.h"
#include "reports/TemplateParts.h"
#include "reports/XMLFile.h"

namespace velta {

namespace {

// The same escapes as the document model's own saver, so that a row written
// here reads exactly like one saved through a document.
void AppendControl(std::string& out, unsigned char c) {
    out += "&#";
    out += static_cast<char>('0' + c / 10);
    out += static_cast<char>('0' + c % 10);
    out += ';';
}

void AppendEscapedAttribute(std::string& out, const std::string& text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '"') out += "&quot;";
        else if (c < 32) AppendControl(out, c);
        else out += ch;
    }
}

void AppendEscapedText(std::string& out, const std::string& text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c < 32 && c != '\t' && c != '\n' && c != '\r') AppendControl(out, c);
        else out += ch;
    }
}

void AppendAttributes(std::string& out, const std::vector<TRowAttribute>& attributes, const std::string* reference) {
    for (const TRowAttribute& a : attributes) {
        out += ' ';
        out += a.Name;
        out += "=\"";
        AppendEscapedAttribute(out, reference && a.Name == "r" ? *reference : a.Value);
        out += '"';
    }
}

class TAppendWriter : public pugi::xml_writer {
public:
    explicit TAppendWriter(std::string& out) : FOut(out) {}
    void write(const void* data, std::size_t size) override { FOut.append(static_cast<const char*>(data), size); }

private:
    std::string& FOut;
};

std::string Saved(pugi::xml_node node) {
    std::string text;
    TAppendWriter writer(text);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return text;
}

std::vector<TRowAttribute> AttributesOf(pugi::xml_node node) {
    std::vector<TRowAttribute> list;
    for (pugi::xml_attribute a : node.attributes()) list.push_back({a.name(), a.value()});
    return list;
}

TPreparedCell PrepareChild(pugi::xml_node child) {
    TPreparedCell prepared;
    if (child.type() != pugi::node_element || !HasLocalName(child, "c")) {
        prepared.Inner = Saved(child);
        return prepared;
    }
    prepared.IsCell = true;
    prepared.Name = child.name();
    prepared.Attributes = AttributesOf(child);
    prepared.Column = TSheetXML::ColumnLetters(child.attribute("r").value());
    for (pugi::xml_node inner : child.children()) prepared.Inner += Saved(inner);
    const pugi::xml_node only = child.first_child();
    prepared.SingleValue =
        only && !only.next_sibling() && only.type() == pugi::node_element && HasLocalName(only, "v");
    if (prepared.SingleValue) prepared.ValueName = only.name();
    prepared.Value = child.child("v").text().get();
    return prepared;
}

TPreparedRow Prepare(const std::string& text) {
    TPreparedRow row;
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), kTemplateParseOptions)) return row;
    const pugi::xml_node element = document.first_child();
    if (!element || element.type() != pugi::node_element) return row;
    row.Readable = true;
    row.Name = element.name();
    row.Attributes = AttributesOf(element);
    for (pugi::xml_node child : element.children()) row.Children.push_back(PrepareChild(child));
    return row;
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

int ColumnNumber(const std::string& letters) {
    int number = 0;
    for (char c : letters) number = number * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    return number;
}

const TPreparedRow* TRowCache::Row(int number, const std::unordered_map<int, std::string>& texts) const {
    const std::lock_guard<std::mutex> lock(FLock);
    auto found = FRows.find(number);
    if (found != FRows.end()) return found->second.get();
    const auto text = texts.find(number);
    if (text == texts.end()) return nullptr;
    auto row = std::make_unique<TPreparedRow>(Prepare(text->second));
    return FRows.emplace(number, std::move(row)).first->second.get();
}

int TSheetRow::CellIndex(const std::string& column) const {
    const auto& children = FSource->Children;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].IsCell && children[i].Column == column && Find(children[i].Attributes, "r"))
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
    TCellChange change;
    change.Cell = cell;
    change.Attributes = FSource->Children[cell].Attributes;
    FChanges.push_back(std::move(change));
    return FChanges.back();
}

const std::vector<TRowAttribute>& TSheetRow::CellAttributes(int cell) const {
    const TCellChange* change = ChangeOf(cell);
    return change ? change->Attributes : FSource->Children[cell].Attributes;
}

bool TSheetRow::HoldsSingleValue(int cell) const {
    const TCellChange* change = ChangeOf(cell);
    return FSource->Children[cell].SingleValue && (!change || change->Content != TCellChange::TContent::None);
}

std::string TSheetRow::CellAttribute(int cell, const std::string& name) const {
    const TRowAttribute* a = Find(CellAttributes(cell), name);
    return a ? a->Value : std::string();
}

void TSheetRow::SetCellAttribute(int cell, const std::string& name, const std::string& value) {
    Set(Change(cell).Attributes, name, value);
}

void TSheetRow::RemoveCellAttribute(int cell, const std::string& name) {
    if (!Find(CellAttributes(cell), name)) return;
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
    const TRowAttribute* a = Find(FAttributes ? *FAttributes : FSource->Attributes, name);
    return a ? a->Value : std::string();
}

void TSheetRow::SetAttribute(const std::string& name, const std::string& value) {
    if (!FAttributes) FAttributes = FSource->Attributes;
    Set(*FAttributes, name, value);
}

bool TSheetRow::HoldsCell() const {
    return std::any_of(FSource->Children.begin(), FSource->Children.end(),
                       [](const TPreparedCell& c) { return c.IsCell; });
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
        if (!change || change->Content == TCellChange::TContent::Template) return children[i].Value;
        return change->Content == TCellChange::TContent::Value ? change->Value : std::string();
    }
    return {};
}

void TSheetRow::AppendCell(std::string& out, int cell) const {
    const TPreparedCell& prepared = FSource->Children[cell];
    if (!prepared.IsCell) {
        out += prepared.Inner;
        return;
    }
    const TCellChange* change = ChangeOf(cell);
    const std::string reference = Reference(prepared.Column);
    out += '<';
    out += prepared.Name;
    AppendAttributes(out, change ? change->Attributes : prepared.Attributes, &reference);
    const auto content = change ? change->Content : TCellChange::TContent::Template;
    if (content == TCellChange::TContent::None || (content == TCellChange::TContent::Template && prepared.Inner.empty())) {
        out += "/>";
        return;
    }
    out += '>';
    if (content == TCellChange::TContent::Template) {
        out += prepared.Inner;
    } else {
        out += '<';
        out += prepared.ValueName;
        out += '>';
        AppendEscapedText(out, change->Value);
        out += "</";
        out += prepared.ValueName;
        out += '>';
    }
    out += "</";
    out += prepared.Name;
    out += '>';
}

void TSheetRow::AppendText(std::string& out) const {
    const std::string number = std::to_string(FNumber);
    out += '<';
    out += FSource->Name;
    AppendAttributes(out, FAttributes ? *FAttributes : FSource->Attributes, &number);
    if (FSource->Children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (std::size_t i = 0; i < FSource->Children.size(); ++i) AppendCell(out, static_cast<int>(i));
    out += "</";
    out += FSource->Name;
    out += '>';
}

std::string TSheetRow::Text() const {
    std::string text;
    AppendText(text);
    return text;
}

}  // namespace velta
