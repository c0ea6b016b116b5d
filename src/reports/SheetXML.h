#pragma once
// The row writer every result sheet shares. A sheet is written by copying
// numbered rows of the template sheet to consecutive output rows and putting
// values into cells the template row already holds; labels, formats and
// layout stay the template's. Rows are written as text (reports/SheetRow.h);
// the rest of the sheet is a small document.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "reports/SharedStringsXML.h"
#include "reports/SheetRow.h"
#include "reports/TemplateParts.h"
#include "reports/XMLFile.h"

namespace velta {

// A row's number ("23"), or -1 when the text is not one.
int ParseRowNumber(const char* text);

class TCAnalysis;

class TSheetXML : public TXMLFile {
public:
    // Loads the sheet, keeps its rows as the source of all copies and starts
    // the sheet with no rows (and, for most sheets, no merged ranges).
    virtual void ActivateXML();
    virtual void MakeTable() = 0;

    void SetSharedStrings(const std::vector<std::string>* list) { FSharedStrings = list; }
    // The table itself, whose index finds a text without a search of the list.
    void SetSharedStringTable(const TSharedStringsXML* table) {
        FSharedStringTable = table;
        FSharedStrings = table ? &table->SharedStringsList() : nullptr;
    }
    const std::vector<std::string>* SharedStrings() const { return FSharedStrings; }
    void SetCAnalysis(const TCAnalysis* analysis) { FCAnalysis = analysis; }
    const TCAnalysis* CAnalysis() const { return FCAnalysis; }

    // The number of the next output row: after MakeTable, written rows + 1.
    int NextRow() const { return rNum; }
    int MergeCellsCount() const { return FMergeCellsCount; }
    // Cells of the written rows that show an entry of the string table.
    int SharedTextCells() const { return FSharedTextCells; }
    // The template row of each written row, in output order: the sheet's
    // script as it ran.
    const std::vector<int>& WrittenTemplateRows() const { return FWrittenTemplateRows; }

    // --- row writer ---------------------------------------------------
    // A copy of the template row renumbered as newRow (C9 becomes C23); not
    // yet in the sheet until AppendRow. A missing row is a template defect.
    TSheetRow CopyTemplateRow(int templateRow, int newRow);
    // Places a copy as the next row and moves rNum on.
    void AppendRow(const TSheetRow& row);
    void AppendTemplateRow(int templateRow);
    void AddMergeCell(const std::string& first, const std::string& last);
    void WriteMergeCount();
    // The sheet's recorded extent, from A1 to the last column and row it
    // holds: readers that trust it read exactly the rows written.
    std::string WriteDimension();  // returns the range written, e.g. "A1:C34"
    // The range a printout covers: the written extent widened to every merged
    // range (a note merged across A:F holds its text in A alone), down to the
    // last row placed (the chart stands on empty rows at the end).
    std::string PrintArea(const std::string& extent) const;
    // Manual page breaks so that no block (a section from its heading to the
    // next, the chart's rows) is cut across pages and the notes never stand
    // on a page of their own. Pages are those of the sheet's own setup:
    // Letter, its orientation and margins, fitted to the page width.
    void WritePageBreaks();
    // Rows 1 to 3: analysis name, the sheet's own title, run date, each
    // merged from A to lastColumn.
    void WriteTitleBlock(const std::string& lastColumn, const std::string& analysisName,
                         const std::string& runDate);

    static std::string ColumnLetters(const std::string& cellRef);
    static void FitRowHeight(std::string text, int charsPerLine, TSheetRow& row);

    // Checked setters for the sheet scripts: the cell (column letters on the
    // row being written) must exist with a single value child, or the
    // template is defective.
    void SetTextCell(TSheetRow& row, const std::string& column, const std::string& text);
    void SetNumberCell(TSheetRow& row, const std::string& column, double value);
    void SetNumberCell(TSheetRow& row, const std::string& column, float value);
    void SetIntegerCell(TSheetRow& row, const std::string& column, std::int64_t value);
    // A cell meant to show nothing: its value and type go, its style stays.
    void ClearCellValue(TSheetRow& row, const std::string& column);

    // One template row with one value, as the next output row.
    void AppendTextRow(int templateRow, const std::string& column, const std::string& text);
    void AppendNumberRow(int templateRow, const std::string& column, double value);
    void AppendIntegerRow(int templateRow, const std::string& column, std::int64_t value);
    void AppendTemplateRows(std::initializer_list<int> templateRows);
    // Merges first:last columns on the row about to be written.
    void MergeNextRow(const std::string& firstColumn, const std::string& lastColumn);

    // The part as it is saved, rows and all.
    std::string Text() const;

    // The index of a text in the shared strings (line-feed only, every CR
    // dropped), as decimal text; empty when the table lacks it.
    std::string SharedStringIndex(const std::string& text) const;

protected:
    // The analysis being reported; a writer without one cannot run.
    const TCAnalysis& Analysis() const;
    // The title block with the analysis's name and run date.
    void WriteAnalysisTitle(const std::string& lastColumn);

    // The one sheet that keeps the template's merged ranges says no.
    virtual bool DropsTemplateMerges() const { return true; }
    // The cell of that column, checked to hold a single value to fill.
    int ValueCell(const TSheetRow& row, const std::string& column) const;

    const std::vector<std::string>* FSharedStrings = nullptr;
    const TSharedStringsXML* FSharedStringTable = nullptr;
    int FMergeCellsCount = 0;
    int rNum = 1;
    const TCAnalysis* FCAnalysis = nullptr;
    pugi::xml_node NDimension;
    pugi::xml_node NSheetData;
    pugi::xml_node NMergeCells;

    std::string Serialized() const override;

private:
    // What the page layout needs of a written row.
    struct TWrittenRow {
        int Number = 0;
        double Height = -1;  // none given: the sheet's default
        bool HoldsCell = false;
        bool Notes = false;
    };
    bool IsNotesRow(const TSheetRow& row) const;

    std::shared_ptr<const TTemplatePart> FTemplate;  // the template's rows, shared: read, never change
    std::string FRowsText;
    std::vector<TWrittenRow> FWrittenRows;
    int FLastRowWithCells = 0;
    int FLastColumn = 0;
    int FSharedTextCells = 0;
    std::vector<int> FWrittenTemplateRows;
};

}  // namespace velta
