#include <limits>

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
    R"(</sheetData><mergeCells count="1"><mergeCell ref="A1:C1"/></mergeCells></worksheet>)";

class TTestSheet : public TSheetXML {
public:
    void MakeTable() override {}
    using TSheetXML::NSheetData;
};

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
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (pugi::xml_node row : sheet.NSheetData.children("row")) rows.push_back(row.attribute("r").value());
        return rows;
    }

    test::TTempFolder templ, work;
    std::vector<std::string> strings{"", "Plant A", "line one\nline two", "14/12/2025"};
    TTestSheet sheet;
};

TEST_F(RowWriterTest, ActivateStartsAnEmptySheetWithoutTemplateMerges) {
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(sheet.RootNode().child("mergeCells").first_child());
}

TEST_F(RowWriterTest, CopiedRowIsRenumberedCellByCellAndKeepsStylesAndValues) {
    pugi::xml_node row = sheet.CopyTemplateRow(9, 123);
    EXPECT_STREQ(row.attribute("r").value(), "123");
    EXPECT_STREQ(row.attribute("ht").value(), "20");
    std::vector<std::string> refs, styles;
    for (pugi::xml_node c : row.children("c")) {
        refs.push_back(c.attribute("r").value());
        styles.push_back(c.attribute("s").value());
    }
    EXPECT_EQ(refs, (std::vector<std::string>{"A123", "B123", "AB123"}));
    EXPECT_EQ(styles, (std::vector<std::string>{"4", "5", "6"}));
    EXPECT_STREQ(TSheetXML::FindCell(row, "B123").child_value("v"), "2");
    EXPECT_TRUE(Rows().empty()) << "a copy is not in the sheet before it is appended";
    EXPECT_FALSE(TSheetXML::FindCell(row, "B9"));
}

TEST_F(RowWriterTest, SameTemplateRowTwiceGivesConsecutiveRows) {
    sheet.AppendTemplateRow(9);
    sheet.AppendTemplateRow(9);
    sheet.AppendTemplateRow(2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sheet.NextRow(), 4);
    pugi::xml_node first = sheet.NSheetData.child("row"), second = first.next_sibling("row");
    EXPECT_STREQ(first.child("c").next_sibling().attribute("r").value(), "B1");
    EXPECT_STREQ(second.child("c").next_sibling().attribute("r").value(), "B2");
    EXPECT_STREQ(second.child("c").child_value("v"), "5");
}

TEST_F(RowWriterTest, SetCellValueChangesOnlyACellWithASingleValue) {
    pugi::xml_node row = sheet.CopyTemplateRow(10, 1);
    for (const char* ref : {"A1", "B1", "C1"}) TSheetXML::SetCellValue(TSheetXML::FindCell(row, ref), "7");
    pugi::xml_node a = TSheetXML::FindCell(row, "A1");
    EXPECT_STREQ(a.child_value("f"), "1+1");
    EXPECT_STREQ(a.child_value("v"), "2");
    EXPECT_FALSE(TSheetXML::FindCell(row, "B1").first_child());
    EXPECT_STREQ(TSheetXML::FindCell(row, "C1").child("is").child_value("t"), "x");

    pugi::xml_node plain = sheet.CopyTemplateRow(9, 2);
    TSheetXML::SetCellValue(TSheetXML::FindCell(plain, "A2"), "7");
    EXPECT_STREQ(TSheetXML::FindCell(plain, "A2").child_value("v"), "7");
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
        pugi::xml_node row = sheet.CopyTemplateRow(3, 1);
        TSheetXML::FitRowHeight(c.Text, 80, row);
        EXPECT_STREQ(row.attribute("ht").value(), c.Height) << c.Text.size() << " characters";
    }
}

TEST_F(RowWriterTest, TitleBlockWritesThreeRowsAndThreeMerges) {
    sheet.WriteTitleBlock("C", "Plant A", "14/12/2025");
    sheet.WriteMergeCount();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(sheet.NextRow(), 4);
    pugi::xml_node r1 = sheet.NSheetData.child("row"), r3 = r1.next_sibling().next_sibling();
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

TEST_F(RowWriterTest, TextsAreLookedUpWithoutCarriageReturns) {
    pugi::xml_node row = sheet.CopyTemplateRow(9, 1);
    sheet.SetTextCell(row, "B", "line one\r\nline two");
    EXPECT_STREQ(TSheetXML::FindCell(row, "B1").child_value("v"), "2");
    sheet.SetTextCell(row, "A", "");  // the table's empty first entry
    EXPECT_STREQ(TSheetXML::FindCell(row, "A1").attribute("t").value(), "s");
    EXPECT_STREQ(TSheetXML::FindCell(row, "A1").child_value("v"), "0");
}

TEST_F(RowWriterTest, TextMissingFromTheTableLeavesTheCellEmpty) {
    pugi::xml_node row = sheet.CopyTemplateRow(9, 1);
    sheet.SetTextCell(row, "B", "not in the table");
    pugi::xml_node cell = TSheetXML::FindCell(row, "B1");
    EXPECT_FALSE(cell.attribute("t"));
    EXPECT_FALSE(cell.child("v"));
    EXPECT_STREQ(cell.attribute("s").value(), "5");
}

TEST_F(RowWriterTest, NumbersAndIntegersAreWrittenAsNumberText) {
    pugi::xml_node row = sheet.CopyTemplateRow(9, 1);
    sheet.SetNumberCell(row, "A", 0.1f + 0.2f);
    EXPECT_STREQ(TSheetXML::FindCell(row, "A1").child_value("v"), "0.300000011920929");
    sheet.SetIntegerCell(row, "B", 79);
    EXPECT_FALSE(TSheetXML::FindCell(row, "B1").attribute("t")) << "a number is no shared string";
    EXPECT_STREQ(TSheetXML::FindCell(row, "B1").child_value("v"), "79");
}

TEST_F(RowWriterTest, NonFiniteNumberBecomesAnErrorValue) {
    pugi::xml_node row = sheet.CopyTemplateRow(9, 1);
    sheet.SetNumberCell(row, "A", std::numeric_limits<double>::quiet_NaN());
    EXPECT_STREQ(TSheetXML::FindCell(row, "A1").attribute("t").value(), "e");
    EXPECT_STREQ(TSheetXML::FindCell(row, "A1").child_value("v"), "#NUM!");
}

TEST_F(RowWriterTest, DefectiveTemplateRowsAndCellsAreNamed) {
    struct TCase {
        std::function<void()> Action;
        const char* Message;
    } cases[] = {
        {[&] { sheet.AppendTemplateRow(4); }, "part /xl/worksheets/sheet1.xml has no row 4."},
        {[&] { sheet.SetNumberCell(sheet.CopyTemplateRow(9, 7), "C", 1.0); }, "has no cell C9 in row 9."},
        {[&] { sheet.SetNumberCell(sheet.CopyTemplateRow(9, 7), "AB", 1.0); }, "cell AB9 does not hold a single value"},
        {[&] { sheet.SetTextCell(sheet.CopyTemplateRow(10, 7), "A", "Plant A"); }, "cell A10 does not hold a single value"},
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
