// The zip writer of the workbook packages, read back with libzip, which
// checks every entry's sizes and CRC-32 against its data.
#include <gtest/gtest.h>
#include <zip.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Exceptions.h"
#include "reports/ZipArchive.h"

using namespace velta;

namespace {

struct TReadEntry {
    std::string Name;
    std::string Bytes;
    zip_uint16_t Method = 0;
};

// Every entry in archive order; fails the test where libzip refuses a byte.
std::vector<TReadEntry> ReadBack(const std::string& archive) {
    std::vector<TReadEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* za = source ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error) : nullptr;
    if (!za) {
        ADD_FAILURE() << "libzip refused the archive: " << zip_error_strerror(&error);
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        TReadEntry entry{st.name, std::string(st.size, '\0'), st.comp_method};
        zip_file_t* f = zip_fopen_index(za, i, 0);
        // libzip reports a CRC mismatch as a failed read at the entry's end.
        const zip_int64_t read = f ? zip_fread(f, entry.Bytes.data(), st.size) : -1;
        char past;
        const zip_int64_t more = f ? zip_fread(f, &past, 1) : -1;
        EXPECT_EQ(read, static_cast<zip_int64_t>(st.size)) << entry.Name << ": " << (f ? zip_file_strerror(f) : "");
        EXPECT_EQ(more, 0) << entry.Name << ": " << (f ? zip_file_strerror(f) : "");
        if (f) zip_fclose(f);
        entries.push_back(std::move(entry));
    }
    zip_close(za);
    zip_error_fini(&error);
    return entries;
}

std::string Noise(std::size_t size) {
    std::mt19937 random(26);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

std::string Xml(int rows) {
    std::string text = "<?xml version=\"1.0\"?><sheetData>";
    for (int r = 1; r <= rows; ++r) text += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>1.5</v></c></row>";
    return text + "</sheetData>";
}

TEST(ZipArchiveTest, EveryEntryReadsBackAsWrittenInItsOrder) {
    const struct {
        std::string Name;
        std::string Bytes;
        bool Compress;
        zip_uint16_t Method;  // as stored
    } cases[] = {
        {"[Content_Types].xml", Xml(3), false, ZIP_CM_STORE},
        {"xl/worksheets/sheet1.xml", Xml(2000), true, ZIP_CM_DEFLATE},
        // What deflate cannot shrink goes in as it is.
        {"xl/media/image1.jpeg", Noise(5000), true, ZIP_CM_STORE},
        {"xl/empty.xml", "", true, ZIP_CM_STORE},
        {"docProps/caf\xc3\xa9.xml", Xml(1), false, ZIP_CM_STORE},
        // The same stream deflates a second entry after the first.
        {"xl/worksheets/sheet2.xml", Xml(500), true, ZIP_CM_DEFLATE},
    };
    TZipArchive archive(1);
    for (const auto& c : cases) archive.Add(c.Name, c.Bytes, c.Compress);
    const std::string bytes = archive.Finish();
    const std::vector<TReadEntry> entries = ReadBack(bytes);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Name, cases[i].Name);
        EXPECT_EQ(entries[i].Bytes, cases[i].Bytes) << cases[i].Name;
        EXPECT_EQ(entries[i].Method, cases[i].Method) << cases[i].Name;
    }
    EXPECT_LT(bytes.size(), Xml(2000).size() / 4) << "the sheets were not compressed";
}

TEST(ZipArchiveTest, TheSameEntriesGiveTheSameBytes) {
    auto build = [] {
        TZipArchive archive(6);
        archive.Add("a.xml", Xml(100), true);
        archive.Add("b.xml", Xml(1), false);
        return archive.Finish();
    };
    EXPECT_EQ(build(), build());
}

TEST(ZipArchiveTest, AnEntryItCannotTakeIsRefusedByName) {
    TZipArchive archive(1);
    archive.Add("xl/workbook.xml", Xml(1), true);
    auto refusal = [&](const std::string& name) -> std::string {
        try {
            archive.Add(name, "x", false);
        } catch (const EInOutError& e) {
            return e.what();
        }
        return "accepted";
    };
    EXPECT_NE(refusal("xl/workbook.xml").find("\"xl/workbook.xml\" already"), std::string::npos)
        << refusal("xl/workbook.xml");
    EXPECT_NE(refusal("").find("without a name"), std::string::npos);
    // The refusals leave the archive whole.
    const std::vector<TReadEntry> entries = ReadBack(archive.Finish());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Bytes, Xml(1));
    EXPECT_THROW(archive.Add("late.xml", "x", false), EInOutError);
    EXPECT_THROW(TZipArchive(0), EInOutError);
    EXPECT_THROW(TZipArchive(10), EInOutError);
}

// A part that every workbook holds unchanged is deflated once and then
// added to each archive from that: it must read back as the same entry.
TEST(ZipArchiveTest, AnEntryDeflatedBeforehandIsTheEntryAddCompresses) {
    const std::string sheet = Xml(300), noise = Noise(5000);
    const TZipEntryData sheetData = TZipArchive::Prepare("xl/styles.xml", sheet, 1);
    const TZipEntryData noiseData = TZipArchive::Prepare("xl/media/image1.jpeg", noise, 1);
    EXPECT_TRUE(sheetData.Deflated);
    EXPECT_FALSE(noiseData.Deflated) << "what deflate cannot shrink is stored";
    auto build = [&](bool prepared) {
        TZipArchive archive(1);
        for (int copy = 0; copy < 2; ++copy) {
            const std::string suffix = std::to_string(copy);
            if (prepared) {
                archive.Add("styles" + suffix + ".xml", sheet, sheetData);
                archive.Add("image" + suffix + ".jpeg", noise, noiseData);
            } else {
                archive.Add("styles" + suffix + ".xml", sheet, true);
                archive.Add("image" + suffix + ".jpeg", noise, true);
            }
        }
        return archive.Finish();
    };
    const std::string bytes = build(true);
    EXPECT_EQ(bytes, build(false));
    const std::vector<TReadEntry> entries = ReadBack(bytes);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].Bytes, sheet);
    EXPECT_EQ(entries[2].Method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries[3].Bytes, noise);

    TZipArchive archive(1);
    EXPECT_THROW(archive.Add("other.xml", Xml(301), sheetData), EInOutError) << "data of other bytes";
}

// The string table's template entries are deflated once and the rest of the
// table around them: stored before, deflated after. Whatever the stretch's
// place, the entry must read back whole, and bytes that do not hold the
// stretch where it is said to be are deflated whole instead.
TEST(ZipArchiveTest, AnEntryAroundADeflatedStretchReadsBackWhole) {
    const std::string middle = Xml(400);
    const TDeflatedStretch stretch = TZipArchive::DeflateStretch(middle, 6);
    ASSERT_LT(stretch.Compressed.size(), middle.size());
    struct TCase {
        const char* Name;
        std::string Before, After;
        std::size_t At;  // where the stretch is said to be
    } cases[] = {
        {"in the middle", "<sst count=\"12\">", "<si><t>added</t></si></sst>", 16},
        {"at the start", "", Xml(20), 0},
        {"at the end", Xml(20), "", Xml(20).size()},
        {"after more than one stored block", Noise(70000), "</sst>", 70000},
        {"said to be elsewhere", "<sst>", "</sst>", 3},
    };
    TZipArchive archive(1);
    std::vector<std::string> written;
    for (const TCase& c : cases) {
        written.push_back(c.Before + middle + c.After);
        archive.Add(c.Name, written.back(), c.At, stretch);
    }
    const std::vector<TReadEntry> entries = ReadBack(archive.Finish());
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Name, cases[i].Name);
        EXPECT_EQ(entries[i].Bytes, written[i]) << cases[i].Name;
    }
}

}  // namespace
