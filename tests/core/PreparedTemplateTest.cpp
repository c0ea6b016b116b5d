// The template's parts prepared by the build: taken only for the very bytes
// they were prepared from, the same as a parse would make them, and passed
// over when their file is damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "reports/PreparedTemplate.h"
#include "reports/SheetRow.h"
#include "reports/TemplateParts.h"

namespace velta {
namespace {

const std::string kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"urn:s\"><dimension ref=\"A1:B3\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
    "</row><row r=\"2\"/><row r=\"3\"><c r=\"B3\"><f>A1&amp;\"x\"</f></c><c r=\"C3\" s=\"2\"><v>4.5</v></c>"
    "<c r=\"D3\" s=\"1\"/></row></sheetData><pageMargins/>"
    "</worksheet>";
const std::string kStyles = "<styleSheet xmlns=\"urn:s\"><fonts count=\"1\"><font/></fonts></styleSheet>";

// A template folder of a worksheet, another part and a part that does not
// parse, prepared.
struct TPreparedFolder {
    test::TTempFolder Folder;
    TPreparedFolder() {
        Folder.Write("xl/worksheets/sheet1.xml", kSheet);
        Folder.Write("xl/styles.xml", kStyles);
        Folder.Write("xl/broken.xml", "<a><b></a>");
        Prepared = WritePreparedParts(Folder.Str(), {"/xl/worksheets/sheet1.xml", "/xl/styles.xml", "/xl/broken.xml"});
    }
    std::string File() const { return (Folder.Path() / kPreparedPartsName).string(); }
    int Prepared = 0;
};

TEST(PreparedTemplate, APreparedPartIsThePartAsParsed) {
    const TPreparedFolder folder;
    EXPECT_EQ(folder.Prepared, 2);
    for (const auto& [name, bytes] : {std::pair{"/xl/worksheets/sheet1.xml", kSheet}, {"xl/styles.xml", kStyles}}) {
        SCOPED_TRACE(name);
        const auto prepared = PreparedPart(folder.Folder.Str(), name, bytes);
        ASSERT_TRUE(prepared);
        const auto parsed = ParseTemplatePart(bytes);
        EXPECT_TRUE(prepared->IsXml && prepared->Result);
        EXPECT_EQ(prepared->HasRoot, parsed->HasRoot);
        EXPECT_EQ(prepared->Unchanged, parsed->Unchanged);
        EXPECT_EQ(prepared->HasSheetData, parsed->HasSheetData);
        EXPECT_EQ(prepared->WithoutRows, parsed->WithoutRows);
        EXPECT_EQ(prepared->Rows, parsed->Rows);
        EXPECT_EQ(static_cast<bool>(prepared->PreparedRows), static_cast<bool>(parsed->PreparedRows));
    }
    EXPECT_EQ(PreparedPart(folder.Folder.Str(), "/xl/worksheets/sheet1.xml", kSheet)->Rows.size(), 3u);
    // Not prepared: a part that does not parse, one that is not there, and
    // a part whose file no longer holds the bytes prepared.
    EXPECT_FALSE(PreparedPart(folder.Folder.Str(), "/xl/broken.xml", "<a><b></a>"));
    EXPECT_FALSE(PreparedPart(folder.Folder.Str(), "/xl/theme/theme1.xml", kStyles));
    EXPECT_FALSE(PreparedPart(folder.Folder.Str(), "/xl/styles.xml", kStyles + " "));
}

// Every piece a copy of the row is made from.
void ExpectSameRow(const TPreparedRow& a, const TPreparedRow& b) {
    const auto spans = [](const TTextSpan& s) { return std::pair{s.Begin, s.End}; };
    EXPECT_EQ(*a.Text, *b.Text);
    EXPECT_EQ(std::tuple(a.Readable, a.SelfClosing, a.HasReference, spans(a.Name), spans(a.Tag), spans(a.Reference)),
              std::tuple(b.Readable, b.SelfClosing, b.HasReference, spans(b.Name), spans(b.Tag), spans(b.Reference)));
    ASSERT_EQ(a.Children.size(), b.Children.size());
    for (std::size_t i = 0; i < a.Children.size(); ++i) {
        const TPreparedCell &x = a.Children[i], &y = b.Children[i];
        EXPECT_EQ(std::tuple(x.IsCell, x.SelfClosing, x.HasReference, x.SingleValue, x.SharedText, x.Column),
                  std::tuple(y.IsCell, y.SelfClosing, y.HasReference, y.SingleValue, y.SharedText, y.Column));
        EXPECT_EQ(std::vector({spans(x.Whole), spans(x.Name), spans(x.Tag), spans(x.Reference), spans(x.ValueName),
                               spans(x.Value)}),
                  std::vector({spans(y.Whole), spans(y.Name), spans(y.Tag), spans(y.Reference), spans(y.ValueName),
                               spans(y.Value)}));
    }
}

TEST(PreparedTemplate, APreparedRowIsTheRowAsRead) {
    const TPreparedFolder folder;
    const auto prepared = PreparedPart(folder.Folder.Str(), "/xl/worksheets/sheet1.xml", kSheet);
    const auto parsed = ParseTemplatePart(kSheet);
    ASSERT_TRUE(prepared && prepared->PreparedRows);
    for (int number : {1, 2, 3}) {
        SCOPED_TRACE(number);
        const TPreparedRow* fromFile = prepared->PreparedRows->Row(number, prepared->Rows);
        const TPreparedRow* fromText = parsed->PreparedRows->Row(number, parsed->Rows);
        ASSERT_TRUE(fromFile && fromText);
        EXPECT_TRUE(fromFile->Readable);
        ExpectSameRow(*fromFile, *fromText);
    }
    EXPECT_FALSE(prepared->PreparedRows->Row(4, prepared->Rows));
    // A form that does not fit the row's text (of a text of another length,
    // or cut short) is passed over and the text read instead.
    const std::unordered_map<int, std::string> texts{{1, parsed->Rows.at(1)}, {3, parsed->Rows.at(3)}};
    const std::string ofRow3 = WritePreparedRow(parsed->Rows.at(3));
    const TRowCache mismatched({{1, ofRow3}, {3, std::string_view(ofRow3).substr(0, ofRow3.size() - 1)}});
    for (int number : {1, 3}) {
        SCOPED_TRACE(number);
        ExpectSameRow(*mismatched.Row(number, texts), *parsed->PreparedRows->Row(number, parsed->Rows));
    }
}

TEST(PreparedTemplate, AnEditedPartIsReadFromItsFile) {
    const TPreparedFolder folder;
    const std::string edited = "<styleSheet xmlns=\"urn:s\"><fonts count=\"2\"><font/><font/></fonts></styleSheet>";
    folder.Folder.Write("xl/styles.xml", edited);
    const auto part = TemplatePart(folder.Folder.Str(), "/xl/styles.xml", true);
    ASSERT_TRUE(part && part->Result);
    EXPECT_EQ(part->Unchanged, ParseTemplatePart(edited)->Unchanged);
    // The broken part, left out of the file, is still read and reported.
    const auto broken = TemplatePart(folder.Folder.Str(), "/xl/broken.xml", true);
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->Result);
}

TEST(PreparedTemplate, ADamagedOrForeignFileIsPassedOver) {
    const struct {
        const char* Name;
        void (*Damage)(std::string&);
    } cases[] = {
        {"cut short", [](std::string& f) { f.resize(f.size() / 2); }},
        {"a byte changed", [](std::string& f) { f[f.size() / 2] ^= 0x20; }},
        {"another version", [](std::string& f) { f[f.find('\n') - 1] = '9'; }},
        {"empty", [](std::string& f) { f.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPreparedFolder folder;
        std::string file;
        {
            std::ifstream in(folder.File(), std::ios::binary);
            file.assign(std::istreambuf_iterator<char>(in), {});
        }
        c.Damage(file);
        std::ofstream(folder.File(), std::ios::binary | std::ios::trunc) << file;
        EXPECT_FALSE(PreparedPart(folder.Folder.Str(), "/xl/styles.xml", kStyles));
        // The part is read from its file instead.
        const auto part = TemplatePart(folder.Folder.Str(), "/xl/styles.xml", true);
        ASSERT_TRUE(part && part->Result);
        EXPECT_EQ(part->Unchanged, ParseTemplatePart(kStyles)->Unchanged);
    }
}

}  // namespace
}  // namespace velta
