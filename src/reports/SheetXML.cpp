#include "reports/SheetXML.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/CAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/NumberFormat.h"
#include "foundation/dUtils.h"

namespace velta {

int ParseRowNumber(const char* text) {
    int value = 0;
    const char* end = text + std::char_traits<char>::length(text);
    auto res = std::from_chars(text, end, value);
    return (res.ec == std::errc() && res.ptr == end) ? value : -1;
}

namespace {
constexpr double kLineHeight = 16.25;

// The name of a new element in the namespace of its parent: the parent's
// prefix, if it has one, on the local name.
std::string InNamespaceOf(pugi::xml_node parent, const std::string& localName) {
    const std::string name = parent.name();
    const auto colon = name.find(':');
    return colon == std::string::npos ? localName : name.substr(0, colon + 1) + localName;
}

}  // namespace

void TSheetXML::ActivateXML() {
    // The rows stay in the shared template; the sheet starts from the
    // template without them.
    FTemplate = LoadSharedTemplatePart();
    if (!FTemplate->HasSheetData) TemplateDefect("has no element sheetData.");
    FHolder = {};
    const pugi::xml_parse_result parsed =
        FXMLDoc.load_buffer(FTemplate->WithoutRows.data(), FTemplate->WithoutRows.size(), kTemplateParseOptions);
    if (!parsed) TemplateDefect("cannot be read: " + std::string(parsed.description()) + ".");
    FRootNode = FXMLDoc.document_element();
    NDimension = ChildByLocalName(FRootNode, "dimension");
    NSheetData = RequiredChild(FRootNode, "sheetData");
    NMergeCells = ChildByLocalName(FRootNode, "mergeCells");
    if (NMergeCells && DropsTemplateMerges())
        while (NMergeCells.first_child()) NMergeCells.remove_child(NMergeCells.first_child());
    FMergeCellsCount = 0;
    FWrittenTemplateRows.clear();
    rNum = 1;
}

pugi::xml_node TSheetXML::Holder() {
    if (!FHolder) FHolder = FXMLDoc.append_child(pugi::node_element);
    return FHolder;
}

void TSheetXML::BeforeSave() {
    if (FHolder) FXMLDoc.remove_child(FHolder);
    FHolder = {};
}

pugi::xml_node TSheetXML::CopyTemplateRow(int templateRow, int newRow) {
    const auto text = FTemplate->Rows.find(templateRow);
    if (text == FTemplate->Rows.end()) TemplateDefect("has no row " + std::to_string(templateRow) + ".");
    pugi::xml_node holder = Holder();
    if (!holder.append_buffer(text->second.data(), text->second.size(), kTemplateParseOptions) ||
        !holder.last_child() || holder.last_child().type() != pugi::node_element)
        TemplateDefect("row " + std::to_string(templateRow) + " cannot be read.");
    pugi::xml_node row = holder.last_child();
    const std::string number = std::to_string(newRow);
    row.attribute("r").set_value(number.c_str());
    for (pugi::xml_node cell : row.children()) {
        if (!HasLocalName(cell, "c")) continue;
        pugi::xml_attribute ref = cell.attribute("r");
        if (ref) ref.set_value((ColumnLetters(ref.value()) + number).c_str());
    }
    FTemplateRowOf[row.internal_object()] = templateRow;
    return row;
}

void TSheetXML::AppendRow(pugi::xml_node row) {
    if (FHolder && row.parent() == FHolder)
        NSheetData.append_move(row);
    else
        NSheetData.append_copy(row);
    auto it = FTemplateRowOf.find(row.internal_object());
    FWrittenTemplateRows.push_back(it == FTemplateRowOf.end() ? 0 : it->second);
    if (it != FTemplateRowOf.end()) FTemplateRowOf.erase(it);
    ++rNum;
}

void TSheetXML::AppendTemplateRow(int templateRow) { AppendRow(CopyTemplateRow(templateRow, rNum)); }

void TSheetXML::AddMergeCell(const std::string& first, const std::string& last) {
    if (!NMergeCells) TemplateDefect("has no element mergeCells.");
    pugi::xml_node merge = NMergeCells.append_child(InNamespaceOf(NMergeCells, "mergeCell").c_str());
    merge.append_attribute("ref").set_value((first + ":" + last).c_str());
    ++FMergeCellsCount;
}

void TSheetXML::WriteMergeCount() {
    if (!NMergeCells) return;
    // An empty list of merged ranges is not allowed in a sheet.
    if (!NMergeCells.first_child()) {
        FRootNode.remove_child(NMergeCells);
        NMergeCells = {};
        return;
    }
    pugi::xml_attribute count = NMergeCells.attribute("count");
    if (!count) count = NMergeCells.append_attribute("count");
    count.set_value(std::to_string(FMergeCellsCount).c_str());
}

namespace {
int ColumnNumber(const std::string& letters) {
    int number = 0;
    for (char c : letters) number = number * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    return number;
}

std::string ColumnName(int number) {
    std::string name;
    for (; number > 0; number = (number - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (number - 1) % 26));
    return name;
}
}  // namespace

std::string TSheetXML::WriteDimension() {
    int lastRow = 0, lastColumn = 0;
    for (pugi::xml_node row : NSheetData.children()) {
        if (!HasLocalName(row, "row")) continue;
        bool hasCell = false;
        for (pugi::xml_node cell : row.children()) {
            if (!HasLocalName(cell, "c")) continue;
            hasCell = true;
            lastColumn = std::max(lastColumn, ColumnNumber(ColumnLetters(cell.attribute("r").value())));
        }
        if (hasCell) lastRow = std::max(lastRow, ParseRowNumber(row.attribute("r").value()));
    }
    const std::string ref = lastRow > 0 && lastColumn > 0 ? "A1:" + ColumnName(lastColumn) + std::to_string(lastRow) : "A1";
    if (NDimension) {
        pugi::xml_attribute attribute = NDimension.attribute("ref");
        if (!attribute) attribute = NDimension.append_attribute("ref");
        attribute.set_value(ref.c_str());
    }
    return ref;
}

std::string TSheetXML::PrintArea(const std::string& extent) const {
    const std::string::size_type colon = extent.find(':');
    int lastColumn = colon == std::string::npos ? 1 : ColumnNumber(ColumnLetters(extent.substr(colon + 1)));
    if (NMergeCells)
        for (pugi::xml_node merge : NMergeCells.children()) {
            const std::string ref = merge.attribute("ref").value();
            const std::string::size_type end = ref.find(':');
            if (end != std::string::npos) lastColumn = std::max(lastColumn, ColumnNumber(ColumnLetters(ref.substr(end + 1))));
        }
    return "A1:" + ColumnName(lastColumn) + std::to_string(std::max(rNum - 1, 1));
}

namespace {
constexpr double kPointsPerInch = 72;
// Rows no taller than this are the thin gaps the layout puts between groups.
constexpr double kSpacerPoints = 8;
// Readers lay rows out a little differently; a page is filled to this share.
constexpr double kPageFill = 0.95;

double AttributeOr(pugi::xml_node node, const char* name, double fallback) {
    pugi::xml_attribute a = node.attribute(name);
    return a ? a.as_double(fallback) : fallback;
}

// A column's printed width: characters of the default font at 7 pixels,
// plus the cell padding, at 96 pixels to the inch.
double ColumnPoints(double characters) { return std::floor(characters * 7 + 5) * 0.75; }

// The layout draws every section heading this tall, and nothing else
// that holds a text; the chart's rows are this tall and empty.
constexpr double kSectionPoints = 20;

struct TPrintBlock {
    int LastRow = 0;
    double Height = 0;
    bool Notes = false;
};

bool HoldsCell(pugi::xml_node row) { return static_cast<bool>(ChildByLocalName(row, "c")); }
}  // namespace

void TSheetXML::WritePageBreaks() {
    pugi::xml_node setup = ChildByLocalName(FRootNode, "pageSetup");
    if (!setup) return;
    const bool landscape = std::string(setup.attribute("orientation").value()) == "landscape";
    const pugi::xml_node margins = ChildByLocalName(FRootNode, "pageMargins");
    const double paperWidth = landscape ? 11 : 8.5, paperHeight = landscape ? 8.5 : 11;
    const double printableWidth =
        (paperWidth - AttributeOr(margins, "left", 0.7) - AttributeOr(margins, "right", 0.7)) * kPointsPerInch;
    const double printableHeight =
        (paperHeight - AttributeOr(margins, "top", 0.75) - AttributeOr(margins, "bottom", 0.75)) * kPointsPerInch;
    double sheetWidth = 0;
    for (pugi::xml_node col : ChildByLocalName(FRootNode, "cols").children()) {
        if (!HasLocalName(col, "col")) continue;
        const int span = col.attribute("max").as_int() - col.attribute("min").as_int() + 1;
        sheetWidth += std::max(span, 1) * ColumnPoints(col.attribute("width").as_double());
    }
    // Fitting to the width scales whole percents down.
    const bool fitted = ChildByLocalName(ChildByLocalName(FRootNode, "sheetPr"), "pageSetUpPr")
                            .attribute("fitToPage")
                            .as_int() == 1;
    const double scale =
        fitted && sheetWidth > printableWidth ? std::floor(printableWidth / sheetWidth * 100) / 100 : 1.0;
    const double pageHeight = printableHeight / scale * kPageFill;
    const double defaultHeight = AttributeOr(ChildByLocalName(FRootNode, "sheetFormatPr"), "defaultRowHeight", 15);

    // Blocks: a section from its heading to the next heading, the chart's
    // empty rows, the notes; the notes go with the block before them, so
    // that no page holds notes alone.
    std::vector<TPrintBlock> blocks;
    bool inChart = false, afterSpacer = true;
    for (pugi::xml_node row : NSheetData.children()) {
        if (!HasLocalName(row, "row")) continue;
        const double height = AttributeOr(row, "ht", defaultHeight);
        const bool spacer = !HoldsCell(row) && height <= kSpacerPoints;
        const bool chartRow = !HoldsCell(row) && !spacer;
        pugi::xml_node first = ChildByLocalName(row, "c");
        const bool notes = first && std::string(first.attribute("t").value()) == "s" && FSharedStrings &&
                           FSharedStrings->size() > first.child("v").text().as_uint() &&
                           (*FSharedStrings)[first.child("v").text().as_uint()] == "Notes";
        const bool heading = HoldsCell(row) && std::fabs(height - kSectionPoints) < 0.01;
        // The chart stands after a spacer; a picture right under its own
        // heading (the plume map) stays with that heading's block.
        const bool chartStarts = chartRow && !inChart && afterSpacer;
        if (blocks.empty() || heading || notes || chartStarts || (!chartRow && !spacer && inChart)) {
            TPrintBlock block;
            block.Notes = notes;
            blocks.push_back(block);
        }
        if (!spacer) inChart = chartRow && (inChart || chartStarts);
        afterSpacer = spacer;
        blocks.back().LastRow = ParseRowNumber(row.attribute("r").value());
        blocks.back().Height += height;
    }
    std::vector<TPrintBlock> kept;
    for (const TPrintBlock& block : blocks) {
        if (block.Notes && !kept.empty()) {
            kept.back().LastRow = block.LastRow;
            kept.back().Height += block.Height;
            continue;
        }
        kept.push_back(block);
    }

    std::vector<int> breaks;
    double used = 0;
    int lastRow = 0;
    for (const TPrintBlock& block : kept) {
        if (used > 0 && used + block.Height > pageHeight) {
            breaks.push_back(lastRow);
            used = 0;
        }
        // A block taller than a page is cut where the page ends anyway.
        used = std::fmod(used + block.Height, pageHeight);
        lastRow = block.LastRow;
    }

    pugi::xml_node old = ChildByLocalName(FRootNode, "rowBreaks");
    if (old) FRootNode.remove_child(old);
    if (breaks.empty()) return;
    pugi::xml_node list = FRootNode.insert_child_after(InNamespaceOf(FRootNode, "rowBreaks").c_str(), setup);
    list.append_attribute("count").set_value(static_cast<int>(breaks.size()));
    list.append_attribute("manualBreakCount").set_value(static_cast<int>(breaks.size()));
    for (int row : breaks) {
        pugi::xml_node brk = list.append_child(InNamespaceOf(FRootNode, "brk").c_str());
        brk.append_attribute("id").set_value(row);
        brk.append_attribute("max").set_value(16383);
        brk.append_attribute("man").set_value(1);
    }
}

void TSheetXML::WriteTitleBlock(const std::string& lastColumn, const std::string& analysisName,
                                const std::string& runDate) {
    rNum = 1;
    pugi::xml_node row = CopyTemplateRow(1, 1);
    SetTextCell(row, "A", analysisName);
    AppendRow(row);
    AddMergeCell("A1", lastColumn + "1");

    rNum = 2;
    AddMergeCell("A2", lastColumn + "2");
    AppendTemplateRow(2);

    row = CopyTemplateRow(3, 3);
    SetTextCell(row, "A", runDate);
    AddMergeCell("A3", lastColumn + "3");
    AppendRow(row);
    rNum = 4;
}

const TCAnalysis& TSheetXML::Analysis() const {
    if (!FCAnalysis) throw Exception("TSheetXML.MakeTable: no analysis to write (" + Filename + ").");
    return *FCAnalysis;
}

void TSheetXML::WriteAnalysisTitle(const std::string& lastColumn) {
    const TCAnalysis& a = Analysis();
    WriteTitleBlock(lastColumn, a.Title(), a.RunDate());
}

std::string TSheetXML::ColumnLetters(const std::string& cellRef) {
    std::string letters;
    for (char c : cellRef)
        if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
    return letters;
}

pugi::xml_node TSheetXML::FindCell(pugi::xml_node row, const std::string& cellRef) {
    for (pugi::xml_node cell : row.children())
        if (HasLocalName(cell, "c") && cellRef == cell.attribute("r").value()) return cell;
    return {};
}

void TSheetXML::SetCellValue(pugi::xml_node cell, const std::string& text) {
    pugi::xml_node only = cell.first_child();
    if (!only || only.next_sibling() || only.type() != pugi::node_element || !HasLocalName(only, "v")) return;
    only.text().set(text.c_str());
}

void TSheetXML::FitRowHeight(std::string text, int charsPerLine, pugi::xml_node row) {
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
    int breaks = 0, longStretches = 0;
    std::size_t previous = 0;  // 1-based position of the last counted CR
    for (std::size_t i = 1; i < text.size(); ++i) {  // a CR in the first position is not counted
        if (text[i] != '\r') continue;
        const std::size_t position = i + 1;
        ++breaks;
        if (static_cast<long>(position - previous) > charsPerLine) ++longStretches;
        previous = position;
    }
    int lines;
    if (breaks > 0 || longStretches > 0)
        lines = breaks + longStretches + 1;
    else
        lines = static_cast<int>(text.size()) / charsPerLine + 1;
    pugi::xml_attribute ht = row.attribute("ht");
    if (!ht) ht = row.append_attribute("ht");
    ht.set_value(CellNumberText(lines * kLineHeight).c_str());
}

pugi::xml_node TSheetXML::ValueCell(pugi::xml_node row, const std::string& column) {
    auto it = FTemplateRowOf.find(row.internal_object());
    const std::string templateRow = it == FTemplateRowOf.end() ? "?" : std::to_string(it->second);
    const std::string ref = column + row.attribute("r").value();
    pugi::xml_node cell = FindCell(row, ref);
    if (!cell) TemplateDefect("has no cell " + column + templateRow + " in row " + templateRow + ".");
    pugi::xml_node only = cell.first_child();
    if (!only || only.next_sibling() || only.type() != pugi::node_element || !HasLocalName(only, "v"))
        TemplateDefect("row " + templateRow + ": cell " + column + templateRow +
                       " does not hold a single value to fill.");
    return cell;
}

void TSheetXML::SetTextCell(pugi::xml_node row, const std::string& column, const std::string& text) {
    pugi::xml_node cell = ValueCell(row, column);
    const std::string index = SharedStringIndex(text);
    if (index.empty()) {
        // An empty index makes a spreadsheet refuse the whole file; a text
        // missing from the table shows as an empty cell instead.
        cell.remove_attribute("t");
        cell.remove_child(cell.first_child());
        return;
    }
    pugi::xml_attribute t = cell.attribute("t");
    if (!t) t = cell.append_attribute("t");
    t.set_value("s");
    SetCellValue(cell, index);
}

void TSheetXML::SetNumberCell(pugi::xml_node row, const std::string& column, double value) {
    pugi::xml_node cell = ValueCell(row, column);
    if (!std::isfinite(value)) {
        // No cell holds NaN or infinity as a number; an error value keeps
        // the workbook readable and shows where the result broke down.
        pugi::xml_attribute t = cell.attribute("t");
        if (!t) t = cell.append_attribute("t");
        t.set_value("e");
        SetCellValue(cell, "#NUM!");
        return;
    }
    cell.remove_attribute("t");
    SetCellValue(cell, CellNumberText(value));
}

void TSheetXML::SetNumberCell(pugi::xml_node row, const std::string& column, float value) {
    SetNumberCell(row, column, static_cast<double>(value));
}

void TSheetXML::SetIntegerCell(pugi::xml_node row, const std::string& column, std::int64_t value) {
    pugi::xml_node cell = ValueCell(row, column);
    cell.remove_attribute("t");
    SetCellValue(cell, std::to_string(value));
}

void TSheetXML::ClearCellValue(pugi::xml_node row, const std::string& column) {
    pugi::xml_node cell = ValueCell(row, column);
    cell.remove_attribute("t");
    cell.remove_child(cell.first_child());
}

void TSheetXML::AppendTextRow(int templateRow, const std::string& column, const std::string& text) {
    pugi::xml_node row = CopyTemplateRow(templateRow, rNum);
    SetTextCell(row, column, text);
    AppendRow(row);
}

void TSheetXML::AppendNumberRow(int templateRow, const std::string& column, double value) {
    pugi::xml_node row = CopyTemplateRow(templateRow, rNum);
    SetNumberCell(row, column, value);
    AppendRow(row);
}

void TSheetXML::AppendIntegerRow(int templateRow, const std::string& column, std::int64_t value) {
    pugi::xml_node row = CopyTemplateRow(templateRow, rNum);
    SetIntegerCell(row, column, value);
    AppendRow(row);
}

void TSheetXML::AppendTemplateRows(std::initializer_list<int> templateRows) {
    for (int templateRow : templateRows) AppendTemplateRow(templateRow);
}

void TSheetXML::MergeNextRow(const std::string& firstColumn, const std::string& lastColumn) {
    const std::string row = std::to_string(rNum);
    AddMergeCell(firstColumn + row, lastColumn + row);
}

std::string TSheetXML::SharedStringIndex(const std::string& text) const {
    if (!FSharedStrings) return {};
    const std::string wanted = WithoutCarriageReturns(text);
    for (std::size_t i = 0; i < FSharedStrings->size(); ++i)
        if ((*FSharedStrings)[i] == wanted) return std::to_string(i);
    return {};
}

}  // namespace velta
