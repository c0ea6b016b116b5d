#pragma once
// Worksheet rows written as text. A template row is parsed once per version
// of the template into the pieces a copy needs (its attributes, and each
// cell's attributes and content); a copy then only records what the sheet
// changes in it, and is written out as text in the sheet's own order. A
// parsed document per copy cost most of a workbook's time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velta {

struct TRowAttribute {
    std::string Name;
    std::string Value;  // as saved, escaped
};

// A stretch of a template row's saved text.
struct TTextSpan {
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
};

// A child of a template row: a cell, or anything else kept as saved.
struct TPreparedCell {
    bool IsCell = false;
    bool SelfClosing = false;
    bool HasReference = false;
    bool SingleValue = false;  // its one child is a value element
    bool SharedText = false;   // typed as an entry of the string table
    TTextSpan Whole;           // the child's text
    TTextSpan Name;
    TTextSpan Tag;             // a cell's start tag
    TTextSpan Reference;       // the value of its reference ("B9")
    TTextSpan ValueName;       // the value element's name
    TTextSpan Value;           // and its text, as saved
    std::string Column;        // the reference's letters ("B")
};

// A template row read for copying: spans of its saved text, which the
// template keeps as long as this.
struct TPreparedRow {
    bool Readable = false;
    const std::string* Text = nullptr;
    bool SelfClosing = false;
    bool HasReference = false;
    TTextSpan Name;
    TTextSpan Tag;
    TTextSpan Reference;
    std::vector<TPreparedCell> Children;
};

// The prepared rows of one version of a worksheet template, each made on
// first use and shared by every thread; a pointer handed out stays valid
// as long as the cache.
class TRowCache {
public:
    // forms: rows as the build prepared them (WritePreparedRow), by number;
    // a row without one, or with one that does not fit its text, is read
    // from its text.
    explicit TRowCache(std::unordered_map<int, std::string_view> forms = {}) : FForms(std::move(forms)) {}

    // Null when the template has no row of that number.
    const TPreparedRow* Row(int number, const std::unordered_map<int, std::string>& texts) const;

private:
    const std::unordered_map<int, std::string_view> FForms;
    mutable std::mutex FLock;
    mutable std::unordered_map<int, std::unique_ptr<TPreparedRow>> FRows;
};

// A template row read for copying, written down for the build's prepared
// template parts; TRowCache reads it back instead of reading the text.
std::string WritePreparedRow(const std::string& saved);

// A copy of a template row on its way into a sheet: the template's pieces
// and the changes made to this copy.
class TSheetRow {
public:
    TSheetRow() = default;
    TSheetRow(const TPreparedRow* source, int templateRow, int number)
        : FSource(source), FTemplateRow(templateRow), FNumber(number) {}

    int TemplateRow() const { return FTemplateRow; }
    int Number() const { return FNumber; }

    // The position of the cell of that column among the row's children, or
    // -1 when the row has none.
    int CellIndex(const std::string& column) const;
    // A cell whose one child is a value that has not been removed.
    bool HoldsSingleValue(int cell) const;

    // Attribute changes as the document model makes them: a missing
    // attribute is added after the others.
    std::string CellAttribute(int cell, const std::string& name) const;
    void SetCellAttribute(int cell, const std::string& name, const std::string& value);
    void RemoveCellAttribute(int cell, const std::string& name);
    void SetCellValue(int cell, const std::string& value);
    void RemoveCellContent(int cell);

    std::string Attribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);

    // What the page layout needs to know of the row as written.
    bool HoldsCell() const;
    // Cells typed as entries of the string table, as the row will be written.
    int SharedTextCells() const;
    int LastColumn() const;  // 0 without cells
    // The first cell's type and value text ("" when it has none).
    std::string FirstCellType() const;
    std::string FirstCellValue() const;

    void AppendText(std::string& out) const;
    std::string Text() const;

private:
    struct TCellChange {
        int Cell = 0;
        std::vector<TRowAttribute> Attributes;
        enum class TContent { Template, None, Value } Content = TContent::Template;
        std::string Value;
    };
    const TCellChange* ChangeOf(int cell) const;
    TCellChange& Change(int cell);
    const std::vector<TRowAttribute>& CellAttributes(int cell) const;
    void AppendCell(std::string& out, int cell, const std::string& number) const;
    std::string_view Of(TTextSpan span) const;

    const TPreparedRow* FSource = nullptr;
    int FTemplateRow = 0;
    int FNumber = 0;
    std::optional<std::vector<TRowAttribute>> FAttributes;  // once changed
    std::vector<TCellChange> FChanges;
};

// The letters of a cell reference ("AB" of "AB12").
std::string ColumnLettersOf(std::string_view reference);
// Column letters as a number: A is 1, Z 26, AA 27.
int ColumnNumber(const std::string& letters);

}  // namespace velta
