// The shared template part of a worksheet: its rows indexed by number and
// the sheet without rows that every sheet writer starts from.
#include <gtest/gtest.h>

#include <string>

#include <pugixml.hpp>

#include "TempFolder.h"
#include "reports/TemplateParts.h"

namespace velta {
namespace {

std::string SavedRaw(const pugi::xml_document& doc) {
    struct TWriter : pugi::xml_writer {
        std::string Text;
        void write(const void* data, std::size_t size) override { Text.append(static_cast<const char*>(data), size); }
    } writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.Text;
}

// What the sheet without rows must be: the document with every child of its
// sheetData removed, as the parser sees it.
std::string Emptied(const std::string& sheet, const char* sheetData) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(sheet.c_str(), kTemplateParseOptions));
    pugi::xml_node data = doc.document_element().child(sheetData);
    while (data.first_child()) data.remove_child(data.first_child());
    return SavedRaw(doc);
}

std::string Reparsed(const std::string& text) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.c_str(), kTemplateParseOptions)) << text;
    return SavedRaw(doc);
}

TEST(TemplateParts, AWorksheetWithoutRowsKeepsEverythingButTheRows) {
    // An empty row, escaped text and attributes, rich text whose runs are
    // named like the start of a row, and a number given twice (the first
    // wins).
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\" spans=\"1:2\"/>"
        "<row r=\"3\" x:a=\"&lt;&quot;&gt;\"><c r=\"A3\" t=\"inlineStr\"><is><r><t>a &amp; b &lt;c&gt;</t></r>"
        "<r><t xml:space=\"preserve\"> \"q\" </t></r></is></c></row><row r=\"3\"><c r=\"B3\"/></row>";
    const struct {
        const char* Name;
        std::string Sheet;
        const char* SheetData;  // the element's name as written
    } cases[] = {
        {"plain", "<?xml version=\"1.0\"?><worksheet><dimension ref=\"A1:A3\"/><sheetData>" + rows +
                      "</sheetData><pageMargins left=\"0.7\"/></worksheet>",
         "sheetData"},
        {"with attributes and a prefix",
         "<x:worksheet xmlns:x=\"urn:x\"><x:sheetData a=\"1\">" + rows + "</x:sheetData></x:worksheet>", "x:sheetData"},
        // Unescaped text inside a CDATA section must not be taken for a tag.
        {"closing tag in CDATA",
         "<worksheet><sheetData>" + rows + "</sheetData><extLst><![CDATA[</sheetData>]]></extLst></worksheet>",
         "sheetData"},
        {"opening tag in CDATA",
         "<worksheet><extLst><![CDATA[<sheetData>]]></extLst><sheetData>" + rows + "</sheetData></worksheet>",
         "sheetData"},
        {"a longer name that starts alike",
         "<worksheet><sheetDataExt/><sheetData>" + rows + "</sheetData></worksheet>", "sheetData"},
        {"no rows", "<worksheet><sheetData/><pageMargins/></worksheet>", "sheetData"},
    };
    for (const auto& c : cases) {
        test::TTempFolder folder;
        folder.Write("xl/worksheets/sheet1.xml", c.Sheet);
        const auto part = TemplatePart(folder.Str(), "/xl/worksheets/sheet1.xml", true);
        ASSERT_TRUE(part && part->Result) << c.Name;
        EXPECT_EQ(Reparsed(part->WithoutRows), Emptied(c.Sheet, c.SheetData)) << c.Name;
        // Each row is kept as its own text, found by number: as the row
        // alone saves, wherever the text was taken from.
        if (c.Sheet.find("<row") == std::string::npos) continue;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.Sheet.c_str(), kTemplateParseOptions)) << c.Name;
        pugi::xml_node row = doc.document_element().child(c.SheetData).first_child();
        for (const int number : {1, 2, 3}) {
            ASSERT_TRUE(part->Rows.count(number)) << c.Name << " row " << number;
            EXPECT_EQ(part->Rows.at(number), SavedXmlText(row)) << c.Name << " row " << number;
            row = row.next_sibling();
        }
        EXPECT_EQ(part->Rows.size(), 3u) << c.Name;
    }
}

}  // namespace
}  // namespace velta
