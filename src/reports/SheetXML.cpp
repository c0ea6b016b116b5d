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
// The processing instruction that stands for the rows in the document.
constexpr const char* kRowsMark = "velta-rows";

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
    if (!FTemplate->HasSheetData || !FTemplate->PreparedRows) TemplateDefect("has no element sheetData.");
    const pugi::xml_parse_result parsed =
        FXMLDoc.load_buffer(FTemplate->WithoutRows.data(), FTemplate->WithoutRows.size(), kTemplateParseOptions);
    if (!parsed) TemplateDefect("cannot be read: " + std::string(parsed.description()) + ".");
    FRootNode = FXMLDoc.document_element();
    NDimension = ChildByLocalName(FRootNode, "dimension");
    NSheetData = RequiredChild(FRootNode, "sheetData");
    NMergeCells = ChildByLocalName(FRootNode, "mergeCells");
    if (NMergeCells && DropsTemplateMerges())
        while (NMergeCells.first_child()) NMergeCells.remove_child(NMergeCells.first_child());
    // Where the rows' text goes when the part is saved.
    NSheetData.append_child(pugi::node_pi).set_name(kRowsMark);
    FMergeCellsCount = 0;
    FRowsText.clear();
    FWrittenRows.clear();
    FWrittenTemplateRows.clear();
    FLastRowWithCells = 0;
    FLastColumn = 0;
    FSharedTextCells = 0;
    rNum = 1;
}

std::string TSheetXML::Serialized() const {
    const std::string content = TXMLFile::Serialized();
    const std::string mark = std::string("<?") + kRowsMark + "?>";
    const std::size_t at = content.find(mark);
    if (at == std::string::npos) return content;
    std::string whole;
    whole.reserve(content.size() - mark.size() + FRowsText.size());
    whole.append(content, 0, at).append(FRowsText).append(content, at + mark.size());
    return whole;
}

std::string TSheetXML::Text() const { return Serialized(); }

TSheetRow TSheetXML::CopyTemplateRow(int templateRow, int newRow) {
    const TPreparedRow* prepared = FTemplate->PreparedRows->Row(templateRow, FTemplate->Rows);
    if (!prepared) TemplateDefect("has no row " + std::to_string(templateRow) + ".");
    if (!prepared->Readable) TemplateDefect("row " + std::to_string(templateRow) + " cannot be read.");
    return TSheetRow(prepared, templateRow, newRow);
}

bool TSheetXML::IsNotesRow(const TSheetRow& row) const {
    if (row.FirstCellType() != "s" || !FSharedStrings) return false;
    const std::string value = row.FirstCellValue();
    unsigned index = 0;
    std::from_chars(value.data(), value.data() + value.size(), index);
    return index < FSharedStrings->size() && (*FSharedStrings)[index] == "Notes";
}

void TSheetXML::AppendRow(const TSheetRow& row) {
    row.AppendText(FRowsText);
    TWrittenRow written;
    written.Number = row.Number();
    const std::string height = row.Attribute("ht");
    if (!height.empty()) std::from_chars(height.data(), height.data() + height.size(), written.Height);
    written.HoldsCell = row.HoldsCell();
    written.Notes = written.HoldsCell && IsNotesRow(row);
    if (written.HoldsCell) {
        FLastRowWithCells = std::max(FLastRowWithCells, written.Number);
        FLastColumn = std::max(FLastColumn, row.LastColumn());
    }
    FSharedTextCells += row.SharedTextCells();
    FWrittenRows.push_back(written);
    FWrittenTemplateRows.push_back(row.TemplateRow());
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
std::string ColumnName(int number) {
    std::string name;
    for (; number > 0; number = (number - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (number - 1) % 26));
    return name;
}
}  // namespace

std::string TSheetXML::WriteDimension() {
    const int lastRow = FLastRowWithCells, lastColumn = FLastColumn;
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
    for (const TWrittenRow& row : FWrittenRows) {
        const double height = row.Height >= 0 ? row.Height : defaultHeight;
        const bool spacer = !row.HoldsCell && height <= kSpacerPoints;
        const bool chartRow = !row.HoldsCell && !spacer;
        const bool notes = row.Notes;
        const bool heading = row.HoldsCell && std::fabs(height - kSectionPoints) < 0.01;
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
        blocks.back().LastRow = row.Number;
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
    TSheetRow row = CopyTemplateRow(1, 1);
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

std::string TSheetXML::ColumnLetters(const std::string& cellRef) { return ColumnLettersOf(cellRef); }

void TSheetXML::FitRowHeight(std::string text, int charsPerLine, TSheetRow& row) {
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
    row.SetAttribute("ht", CellNumberText(lines * kLineHeight));
}

int TSheetXML::ValueCell(const TSheetRow& row, const std::string& column) const {
    const std::string templateRow = std::to_string(row.TemplateRow());
    const int cell = row.CellIndex(column);
    if (cell < 0) TemplateDefect("has no cell " + column + templateRow + " in row " + templateRow + ".");
    if (!row.HoldsSingleValue(cell))
        TemplateDefect("row " + templateRow + ": cell " + column + templateRow +
                       " does not hold a single value to fill.");
    return cell;
}

void TSheetXML::SetTextCell(TSheetRow& row, const std::string& column, const std::string& text) {
    const int cell = ValueCell(row, column);
    const std::string index = SharedStringIndex(text);
    if (index.empty()) {
        // An empty index makes a spreadsheet refuse the whole file; a text
        // missing from the table shows as an empty cell instead.
        row.RemoveCellAttribute(cell, "t");
        row.RemoveCellContent(cell);
        return;
    }
    row.SetCellAttribute(cell, "t", "s");
    row.SetCellValue(cell, index);
}

void TSheetXML::SetNumberCell(TSheetRow& row, const std::string& column, double value) {
    const int cell = ValueCell(row, column);
    if (!std::isfinite(value)) {
        // No cell holds NaN or infinity as a number; an error value keeps
        // the workbook readable and shows where the result broke down.
        row.SetCellAttribute(cell, "t", "e");
        row.SetCellValue(cell, "#NUM!");
        return;
    }
    row.RemoveCellAttribute(cell, "t");
    row.SetCellValue(cell, CellNumberText(value));
}

void TSheetXML::SetNumberCell(TSheetRow& row, const std::string& column, float value) {
    SetNumberCell(row, column, static_cast<double>(value));
}

void TSheetXML::SetIntegerCell(TSheetRow& row, const std::string& column, std::int64_t value) {
    const int cell = ValueCell(row, column);
    row.RemoveCellAttribute(cell, "t");
    row.SetCellValue(cell, std::to_string(value));
}

void TSheetXML::ClearCellValue(TSheetRow& row, const std::string& column) {
    const int cell = ValueCell(row, column);
    row.RemoveCellAttribute(cell, "t");
    row.RemoveCellContent(cell);
}

void TSheetXML::AppendTextRow(int templateRow, const std::string& column, const std::string& text) {
    TSheetRow row = CopyTemplateRow(templateRow, rNum);
    SetTextCell(row, column, text);
    AppendRow(row);
}

void TSheetXML::AppendNumberRow(int templateRow, const std::string& column, double value) {
    TSheetRow row = CopyTemplateRow(templateRow, rNum);
    SetNumberCell(row, column, value);
    AppendRow(row);
}

void TSheetXML::AppendIntegerRow(int templateRow, const std::string& column, std::int64_t value) {
    TSheetRow row = CopyTemplateRow(templateRow, rNum);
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
    if (FSharedStringTable) {
        const int index = FSharedStringTable->IndexOfText(text);
        return index < 0 ? std::string() : std::to_string(index);
    }
    if (!FSharedStrings) return {};
    const std::string wanted = WithoutCarriageReturns(text);
    for (std::size_t i = 0; i < FSharedStrings->size(); ++i)
        if ((*FSharedStrings)[i] == wanted) return std::to_string(i);
    return {};
}

}  // namespace velta
