// The template's parts prepared by the build: taken only for the very bytes
// they were prepared from, the same as a parse would make them, and passed
// over when their file is damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "reports/PreparedTemplate.h"
#include "reports/TemplateParts.h"

namespace velta {
namespace {

const std::string kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"urn:s\"><dimension ref=\"A1:B3\"/><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
    "</row><row r=\"2\"/><row r=\"3\"><c r=\"B3\"><f>A1&amp;\"x\"</f></c></row></sheetData><pageMargins/>"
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
