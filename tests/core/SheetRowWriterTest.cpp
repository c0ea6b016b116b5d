#include <functional>
#include <limits>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "foundation/Exceptions.h"
#include "reports/SheetXML.h"

namespace velta {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const char* const kSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:AB10"/><sheetData>)"
    R"(<row r="1"><c r="A1" s="1" t="s"><v>0</v></c></row>)"
    R"(<row r="2"><c r="A2" s="2" t="s"><v>1</v></c></row>)"
    R"(<row r="3"><c r="A3" s="3"><v>0</v></c></row>)"
    R"(<row r="9" ht="20"><c r="A9" s="4"><v>5</v></c><c r="B9" s="5" t="s"><v>2</v></c><c r="AB9" s="6"/></row>)"
    R"(<row r="10"><c r="A10"><f>1+1</f><v>2</v></c><c r="B10"/><c r="C10" t="inlineStr"><is><t>x</t></is></c></row>)"
    R"(<row r="11" spans="1:2" x14ac:dyDescent="0.25"><c r="A11" t="inlineStr"><is><t>A &amp; B &lt; C &gt; "D"</t></is></c>)"
    R"(<c r="B11" s="7" data="&quot;q&quot; &amp; &lt;"><v>1</v></c></row>)"
    R"(</sheetData><mergeCells count="1"><mergeCell ref="A1:C1"/></mergeCells></worksheet>)";

class TTestSheet : public TSheetXML {
public:
    void MakeTable() override {}
};

// The saved text of the cell with that reference in a row, "" without one.
std::string CellXml(const TSheetRow& row, const std::string& ref) {
    pugi::xml_document doc;
    const std::string text = row.Text();
    if (!doc.load_buffer(text.data(), text.size())) return "<row does not parse>";
    pugi::xml_node cell = doc.first_child().find_child_by_attribute("c", "r", ref.c_str());
    if (!cell) return {};
    std::ostringstream out;
    cell.print(out, "", pugi::format_raw);
    return out.str();
}

class RowWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        templ.Write("xl/worksheets/sheet1.xml", kSheet);
        sheet.Filename = "/xl/worksheets/sheet1.xml";
        sheet.ReportTemplate = templ.Str();
        sheet.NewRootDirectory = work.Str();
        sheet.ActivateXML();
        sheet.SetSharedStrings(&strings);
    }
    // The sheet as it would be saved now.
    pugi::xml_node SheetData() {
        const std::string text = sheet.Text();
        EXPECT_TRUE(saved.load_buffer(text.data(), text.size()));
        return saved.child("worksheet").child("sheetData");
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (pugi::xml_node row : SheetData().children("row")) rows.push_back(row.attribute("r").value());
        return rows;
    }

    test::TTempFolder templ, work;
    std::vector<std::string> strings{"", "Plant A", "line one\nline two", "14/12/2025"};
    TTestSheet sheet;
    pugi::xml_document saved;
};

TEST_F(RowWriterTest, ActivateStartsAnEmptySheetWithoutTemplateMerges) {
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(sheet.RootNode().child("mergeCells").first_child());
}

TEST_F(RowWriterTest, CopiedRowIsRenumberedCellByCellAndKeepsStylesAndValues) {
    TSheetRow row = sheet.CopyTemplateRow(9, 123);
    EXPECT_EQ(row.Text(),
              R"(<row r="123" ht="20"><c r="A123" s="4"><v>5</v></c><c r="B123" s="5" t="s"><v>2</v></c>)"
              R"(<c r="AB123" s="6"/></row>)");
    EXPECT_TRUE(Rows().empty()) << "a copy is not in the sheet before it is appended";
}

TEST_F(RowWriterTest, SameTemplateRowTwiceGivesConsecutiveRows) {
    sheet.AppendTemplateRow(9);
    sheet.AppendTemplateRow(9);
    sheet.AppendTemplateRow(2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sheet.NextRow(), 4);
    pugi::xml_node first = SheetData().child("row"), second = first.next_sibling("row");
    EXPECT_STREQ(first.child("c").next_sibling().attribute("r").value(), "B1");
    EXPECT_STREQ(second.child("c").next_sibling().attribute("r").value(), "B2");
    EXPECT_STREQ(second.child("c").child_value("v"), "5");
}

TEST_F(RowWriterTest, CopiedRowKeepsCellsThatHoldNoSingleValueAsTheyAre) {
    TSheetRow row = sheet.CopyTemplateRow(10, 1);
    EXPECT_EQ(CellXml(row, "A1"), R"(<c r="A1"><f>1+1</f><v>2</v></c>)");
    EXPECT_EQ(CellXml(row, "B1"), R"(<c r="B1"/>)");
    EXPECT_EQ(CellXml(row, "C1"), R"(<c r="C1" t="inlineStr"><is><t>x</t></is></c>)");

    // Texts and attributes that need escaping come out as they went in.
    TSheetRow escaped = sheet.CopyTemplateRow(11, 2);
    sheet.SetNumberCell(escaped, "B", 3.0);
    EXPECT_EQ(escaped.Text(),
              R"(<row r="2" spans="1:2" x14ac:dyDescent="0.25"><c r="A2" t="inlineStr"><is><t>A &amp; B &lt; C &gt; "D"</t></is></c>)"
              R"(<c r="B2" s="7" data="&quot;q&quot; &amp; &lt;"><v>3</v></c></row>)");
}

TEST_F(RowWriterTest, FitRowHeightCountsLines) {
    struct TCase {
        std::string Text;
        const char* Height;
    } cases[] = {
        {"", "16.25"},
        {std::string(79, 'x'), "32.5"},
        {std::string(80, 'x'), "48.75"},
        {std::string(100, 'x') + "\r\n" + std::string(98, 'y'), "81.25"},
        {"first\r\nsecond\r\nthird", "65"},
        {"\r\nshort", "32.5"},  // a leading CR is not counted
    };
    for (const TCase& c : cases) {
        TSheetRow row = sheet.CopyTemplateRow(3, 1);
        TSheetXML::FitRowHeight(c.Text, 80, row);
        EXPECT_EQ(row.Attribute("ht"), c.Height) << c.Text.size() << " characters";
    }
}

TEST_F(RowWriterTest, TitleBlockWritesThreeRowsAndThreeMerges) {
    sheet.WriteTitleBlock("C", "Plant A", "14/12/2025");
    sheet.WriteMergeCount();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sheet.NextRow(), 4);
    pugi::xml_node r1 = SheetData().child("row"), r3 = r1.next_sibling().next_sibling();
    EXPECT_STREQ(r1.child("c").child_value("v"), "1");
    EXPECT_STREQ(r3.child("c").attribute("t").value(), "s");
    EXPECT_STREQ(r3.child("c").child_value("v"), "3");
    pugi::xml_node merges = sheet.RootNode().child("mergeCells");
    std::vector<std::string> refs;
    for (pugi::xml_node m : merges.children("mergeCell")) refs.push_back(m.attribute("ref").value());
    EXPECT_EQ(refs, (std::vector<std::string>{"A1:C1", "A2:C2", "A3:C3"}));
    EXPECT_STREQ(merges.attribute("count").value(), "3");

    // A copy never placed stays out of the saved part, as does what held it.
    sheet.CopyTemplateRow(9, 50);
    sheet.WriteFile();
    const std::string saved = test::ReadFile(work.Path() / "xl/worksheets/sheet1.xml");
    EXPECT_THAT(saved, HasSubstr("standalone=\"yes\""));
    EXPECT_THAT(saved, HasSubstr("<mergeCell ref=\"A3:C3\""));
    EXPECT_THAT(saved, Not(HasSubstr("A50")));
    pugi::xml_document reread;
    ASSERT_TRUE(reread.load_string(saved.c_str()));
    int elements = 0;
    for (pugi::xml_node top : reread.children()) elements += top.type() == pugi::node_element;
    EXPECT_EQ(elements, 1);
}

TEST_F(RowWriterTest, ValuesReplaceTheTemplateCellsValueAndType) {
    struct TCase {
        const char* Name;
        std::function<void(TSheetRow&)> Fill;
        const char* Ref;
        const char* Saved;
    } cases[] = {
        {"a text without CRs", [&](TSheetRow& r) { sheet.SetTextCell(r, "B", "line one\r\nline two"); }, "B1",
         R"(<c r="B1" s="5" t="s"><v>2</v></c>)"},
        {"the table's empty first entry", [&](TSheetRow& r) { sheet.SetTextCell(r, "A", ""); }, "A1",
         R"(<c r="A1" s="4" t="s"><v>0</v></c>)"},
        {"a text missing from the table", [&](TSheetRow& r) { sheet.SetTextCell(r, "B", "not in the table"); },
         "B1", R"(<c r="B1" s="5"/>)"},
        {"a float", [&](TSheetRow& r) { sheet.SetNumberCell(r, "A", 0.1f + 0.2f); }, "A1",
         R"(<c r="A1" s="4"><v>0.300000011920929</v></c>)"},
        {"an integer over a text", [&](TSheetRow& r) { sheet.SetIntegerCell(r, "B", 79); }, "B1",
         R"(<c r="B1" s="5"><v>79</v></c>)"},
        {"not a number", [&](TSheetRow& r) { sheet.SetNumberCell(r, "A", std::numeric_limits<double>::quiet_NaN()); },
         "A1", R"(<c r="A1" s="4" t="e"><v>#NUM!</v></c>)"},
        {"a cleared cell", [&](TSheetRow& r) { sheet.ClearCellValue(r, "B"); }, "B1", R"(<c r="B1" s="5"/>)"},
    };
    for (const TCase& c : cases) {
        TSheetRow row = sheet.CopyTemplateRow(9, 1);
        c.Fill(row);
        EXPECT_EQ(CellXml(row, c.Ref), c.Saved) << c.Name;
    }
}

TEST_F(RowWriterTest, DefectiveTemplateRowsAndCellsAreNamed) {
    struct TCase {
        std::function<void()> Action;
        const char* Message;
    } cases[] = {
        {[&] { sheet.AppendTemplateRow(4); }, "part /xl/worksheets/sheet1.xml has no row 4."},
        {[&] { auto r = sheet.CopyTemplateRow(9, 7); sheet.SetNumberCell(r, "C", 1.0); }, "has no cell C9 in row 9."},
        {[&] { auto r = sheet.CopyTemplateRow(9, 7); sheet.SetNumberCell(r, "AB", 1.0); }, "cell AB9 does not hold a single value"},
        {[&] { auto r = sheet.CopyTemplateRow(10, 7); sheet.SetTextCell(r, "A", "Plant A"); }, "cell A10 does not hold a single value"},
        {[&] { auto r = sheet.CopyTemplateRow(9, 7); sheet.ClearCellValue(r, "B"); sheet.SetTextCell(r, "B", "Plant A"); },
         "cell B9 does not hold a single value"},
    };
    for (const TCase& c : cases) {
        try {
            c.Action();
            ADD_FAILURE() << "no error for: " << c.Message;
        } catch (const Exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.Message));
            EXPECT_THAT(e.what(), HasSubstr("/xl/worksheets/sheet1.xml"));
        }
    }
}

TEST(RowWriter, ColumnLettersKeepOnlyLetters) {
    EXPECT_EQ(TSheetXML::ColumnLetters("AB123"), "AB");
    EXPECT_EQ(TSheetXML::ColumnLetters("C9"), "C");
    EXPECT_EQ(TSheetXML::ColumnLetters("17"), "");
}

TEST(RowWriter, MissingOrMalformedSheetPartIsADefect) {
    test::TTempFolder templ;
    templ.Write("xl/worksheets/sheet2.xml", "<worksheet><sheetData>");
    for (const char* part : {"/xl/worksheets/sheet1.xml", "/xl/worksheets/sheet2.xml"}) {
        TTestSheet sheet;
        sheet.Filename = part;
        sheet.ReportTemplate = templ.Str();
        try {
            sheet.ActivateXML();
            ADD_FAILURE() << part;
        } catch (const Exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(std::string("part ") + part));
        }
    }
}

}  // namespace
}  // namespace velta
