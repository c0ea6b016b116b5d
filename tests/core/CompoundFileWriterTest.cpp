// Compound files we write: read back by our own reader and by olefile (an
// independent, strict reader) with the same entries and bytes, and laid out
// as the format requires of other readers: sector tables marked, free
// sectors free, each folder's names in a valid red-black tree in the
// format's order.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "TempFolder.h"
#include "foundation/Exceptions.h"
#include "storage/CompoundFileReader.h"
#include "storage/CompoundFileWriter.h"

using namespace velta;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatMark = 0xFFFFFFFD;
constexpr std::uint32_t kDifatMark = 0xFFFFFFFC;

using TBytes = std::vector<std::uint8_t>;

TBytes Pattern(std::size_t size, unsigned seed) {
    TBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + seed) % 251);
    return bytes;
}

// What a file holds: a path ("a/b") to its bytes, or to nullopt for a folder.
using TContents = std::map<std::string, std::optional<TBytes>>;

// A file to write: entries in the order they are added.
struct TPlannedEntry {
    std::string Folder;  // "" for the root
    std::string Name;
    std::optional<TBytes> Bytes;  // nullopt: a folder
};

std::string Join(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

std::string Build(const std::vector<TPlannedEntry>& planned, TContents* expected = nullptr) {
    TCompoundFileWriter writer;
    std::map<std::string, int> folders{{"", TCompoundFileWriter::kRoot}};
    for (const auto& entry : planned) {
        const std::string path = Join(entry.Folder, entry.Name);
        if (entry.Bytes)
            writer.AddStream(folders.at(entry.Folder), entry.Name, *entry.Bytes);
        else
            folders[path] = writer.AddFolder(folders.at(entry.Folder), entry.Name);
        if (expected) (*expected)[path] = entry.Bytes;
    }
    return writer.File();
}

void Save(const fs::path& file, const std::string& bytes) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

TContents ReadWithOurReader(const fs::path& file) {
    TContents seen;
    std::vector<std::string> paths;
    for (auto& item : ReadCompoundFile(file.string())) {
        const std::string path = Join(item.Parent < 0 ? "" : paths[static_cast<std::size_t>(item.Parent)], item.Name);
        paths.push_back(path);
        if (item.IsFolder)
            seen[path] = std::nullopt;
        else
            seen[path] = std::move(item.Bytes);
    }
    return seen;
}

// olefile, strict about what it finds wrong, mirrors each file's tree into a
// folder `<file>.seen`: folders as folders, streams as files of their bytes.
// Returns olefile's complaints, empty when every file was read.
std::string MirrorWithOlefile(const std::vector<fs::path>& files) {
    std::string command =
        "/usr/bin/python3 -c \"import olefile,os,sys\n"
        "for f in sys.argv[1:]:\n"
        "  o=olefile.OleFileIO(f, raise_defects=olefile.DEFECT_INCORRECT)\n"
        "  os.makedirs(f+'.seen')\n"
        "  for p in o.listdir(streams=True, storages=True):\n"
        "    out=os.path.join(f+'.seen',*p)\n"
        "    if o.get_type(p)==olefile.STGTY_STORAGE: os.makedirs(out, exist_ok=True)\n"
        "    else:\n"
        "      os.makedirs(os.path.dirname(out), exist_ok=True)\n"
        "      open(out,'wb').write(o.openstream(p).read())\n"
        "  o.close()\n\"";
    for (const auto& f : files) command += " '" + f.string() + "'";
    command += " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "python3 cannot be started";
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    if (pclose(pipe) != 0 && out.empty()) out = "python3 failed";
    return out;
}

TContents ReadMirror(const fs::path& file) {
    TContents seen;
    const fs::path root = file.string() + ".seen";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string path = fs::relative(e.path(), root).generic_string();
        if (e.is_directory()) {
            seen[path] = std::nullopt;
        } else {
            const std::string bytes = test::ReadFile(e.path());
            seen[path] = TBytes(bytes.begin(), bytes.end());
        }
    }
    return seen;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// The format's name order, for the ASCII names of these tests.
bool NameLess(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return up(a[i]) < up(b[i]);
    }
    return false;
}

struct TRawEntry {
    std::u16string Name;
    std::uint8_t Type, Color;
    std::uint32_t Left, Right, Child;
};

// Checks what other readers rely on and ours does not look at: the marks in
// the sector table, free sectors, the red-black trees and their order.
void ExpectSoundLayout(const std::string& file) {
    ASSERT_EQ(file.size() % 512, 0u);
    const std::uint64_t sectors = file.size() / 512 - 1;
    const auto sector = [&](std::uint64_t s) { return (s + 1) * 512; };

    std::vector<std::uint32_t> fatSectors, difatSectors;
    const std::uint32_t fatCount = U32(file, 0x2C);
    for (std::uint32_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(U32(file, 0x4C + 4 * i));
    for (std::uint32_t i = static_cast<std::uint32_t>(fatSectors.size()); i < 109; ++i) EXPECT_EQ(U32(file, 0x4C + 4 * i), kFree);
    std::uint32_t d = U32(file, 0x44);
    for (std::uint32_t n = 0; n < U32(file, 0x48); ++n) {
        ASSERT_LT(d, sectors);
        difatSectors.push_back(d);
        for (std::uint32_t i = 0; i < 127; ++i) {
            const std::uint32_t s = U32(file, sector(d) + 4 * i);
            if (fatSectors.size() < fatCount)
                fatSectors.push_back(s);
            else
                EXPECT_EQ(s, kFree);
        }
        d = U32(file, sector(d) + 508);
    }
    EXPECT_EQ(d, kEnd);
    ASSERT_EQ(fatSectors.size(), fatCount);

    std::vector<std::uint32_t> fat;
    for (std::uint32_t s : fatSectors) {
        ASSERT_LT(s, sectors);
        for (std::uint32_t i = 0; i < 128; ++i) fat.push_back(U32(file, sector(s) + 4 * i));
    }
    for (std::uint32_t s : fatSectors) EXPECT_EQ(fat[s], kFatMark);
    for (std::uint32_t s : difatSectors) EXPECT_EQ(fat[s], kDifatMark);
    ASSERT_GE(fat.size(), sectors);
    for (std::size_t s = 0; s < fat.size(); ++s) {
        if (s < sectors)
            EXPECT_NE(fat[s], kFree) << "sector " << s << " is in the file but marked free";
        else
            ASSERT_EQ(fat[s], kFree) << "sector " << s << " lies beyond the file";
    }

    std::vector<TRawEntry> dir;
    for (std::uint32_t s = U32(file, 0x30); s != kEnd; s = fat[s]) {
        ASSERT_LT(s, sectors);
        for (std::size_t off = 0; off < 512; off += 128) {
            const std::size_t at = sector(s) + off;
            TRawEntry e{{}, static_cast<std::uint8_t>(file[at + 0x42]), static_cast<std::uint8_t>(file[at + 0x43]),
                        U32(file, at + 0x44), U32(file, at + 0x48), U32(file, at + 0x4C)};
            const std::size_t units = (static_cast<std::uint8_t>(file[at + 0x40]) | static_cast<std::uint8_t>(file[at + 0x41]) << 8) / 2;
            for (std::size_t c = 0; c + 1 < units; ++c)
                e.Name += static_cast<char16_t>(static_cast<std::uint8_t>(file[at + 2 * c]) |
                                                static_cast<std::uint8_t>(file[at + 2 * c + 1]) << 8);
            // Class, state bits and both timestamps stay zero.
            EXPECT_EQ(std::string(&file[at + 0x50], 0x24), std::string(0x24, '\0'));
            if (e.Type == 0) {  // unused: zero but for links to nothing
                EXPECT_EQ(std::string(&file[at], 0x44), std::string(0x44, '\0'));
                EXPECT_EQ(std::make_tuple(e.Left, e.Right, e.Child), std::make_tuple(kNone, kNone, kNone));
                EXPECT_EQ(std::string(&file[at + 0x50], 0x30), std::string(0x30, '\0'));
            }
            dir.push_back(e);
        }
    }
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(dir[0].Type, 5);

    // Every tree: its root black, no red entry under a red one, the same
    // number of black entries on every path, names in order.
    std::size_t reached = 1;
    std::function<int(std::uint32_t, bool, std::vector<std::uint32_t>&)> walk =
        [&](std::uint32_t at, bool parentRed, std::vector<std::uint32_t>& inOrder) -> int {
        if (at == kNone) return 1;
        EXPECT_LT(at, dir.size());
        if (at >= dir.size()) return 0;
        const TRawEntry& e = dir[at];
        const bool red = e.Color == 0;
        EXPECT_FALSE(red && parentRed) << "red entry " << at << " under a red one";
        const int left = walk(e.Left, red, inOrder);
        inOrder.push_back(at);
        const int right = walk(e.Right, red, inOrder);
        EXPECT_EQ(left, right) << "black counts differ below entry " << at;
        return left + (red ? 0 : 1);
    };
    for (std::size_t i = 0; i < dir.size(); ++i) {
        if (dir[i].Type != 5 && dir[i].Type != 1) continue;
        if (dir[i].Child == kNone) continue;
        EXPECT_EQ(dir[dir[i].Child].Color, 1) << "the tree of entry " << i << " has a red root";
        std::vector<std::uint32_t> inOrder;
        walk(dir[i].Child, false, inOrder);
        reached += inOrder.size();
        for (std::size_t k = 1; k < inOrder.size(); ++k)
            EXPECT_TRUE(NameLess(dir[inOrder[k - 1]].Name, dir[inOrder[k]].Name)) << "names out of order in entry " << i;
    }
    std::size_t used = 0;
    for (const auto& e : dir) used += e.Type != 0;
    EXPECT_EQ(reached, used);
}

TEST(CompoundFileWriter, OurReaderAndOlefileReadBackEveryShape) {
    struct TCase {
        std::string Shape;
        std::vector<TPlannedEntry> Entries;
    };
    std::vector<TCase> cases;
    // Sizes at the edges of mini sectors, the small-stream limit, sectors,
    // and past 109 sector-table sectors (the table's own index is needed),
    // up to the 64 MiB our reader accepts.
    for (std::size_t size : {0u, 1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 511u, 512u, 513u, 512u * 9 - 1, 512u * 9 + 1,
                             7'400'000u, static_cast<unsigned>(kMaxCompoundStreamBytes)})
        cases.push_back({"one stream of " + std::to_string(size) + " bytes", {{"", "TCAnalysis", Pattern(size, 7)}}});
    cases.push_back({"an empty file", {}});
    cases.push_back({"names that sort by length, then regardless of case",
                     {{"", "TCAnalysis", Pattern(300, 1)},
                      {"", "Log", Pattern(8, 2)},
                      {"", "b", Pattern(5000, 3)},
                      {"", "A", Pattern(0, 4)},
                      {"", "ab", Pattern(4096, 5)},
                      {"", "AA", Pattern(64, 6)},
                      {"", "Zz9", Pattern(1, 8)},
                      {"", "lOg2", Pattern(70, 9)},
                      {"", "C", Pattern(3, 10)},
                      {"", "Ba", Pattern(3, 11)}}});
    cases.push_back({"nested folders, empty and full",
                     {{"", "Log", Pattern(8, 1)},
                      {"", "Extra", std::nullopt},
                      {"Extra", "Inner", std::nullopt},
                      {"Extra/Inner", "Deep", Pattern(5000, 2)},
                      {"Extra/Inner", "deeper", Pattern(10, 3)},
                      {"Extra", "Log", Pattern(100, 4)},
                      {"Extra", "Empty", std::nullopt},
                      {"", "TCAnalysis", Pattern(2000, 5)},
                      {"", "Résumé", Pattern(3, 6)},
                      {"", std::string(31, 'n'), Pattern(2, 7)}}});
    TCase deep{"16 folders each in the one before", {}};
    std::string path;
    for (int i = 1; i <= 16; ++i) {
        deep.Entries.push_back({path, "f" + std::to_string(i), std::nullopt});
        path = Join(path, "f" + std::to_string(i));
    }
    deep.Entries.push_back({path, "Deepest", Pattern(10, 1)});
    cases.push_back(deep);
    for (std::size_t count : {3u, 4u, 5u, 6u, 7u, 8u, 15u, 16u, 17u, 40u}) {
        TCase c{std::to_string(count) + " streams in one folder", {{"", "F", std::nullopt}}};
        for (std::size_t i = 0; i < count; ++i)
            c.Entries.push_back({"F", std::string(1 + i % 4, i % 3 ? 's' : 'S') + std::to_string(i), Pattern(i, 1)});
        cases.push_back(c);
    }

    test::TTempFolder folder;
    std::vector<fs::path> files;
    std::vector<TContents> expected(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Shape);
        const std::string bytes = Build(cases[i].Entries, &expected[i]);
        if (bytes.size() < (1u << 20)) EXPECT_EQ(bytes, Build(cases[i].Entries)) << "the same entries gave other bytes";
        ExpectSoundLayout(bytes);
        files.push_back(folder.Path() / ("case-" + std::to_string(i) + ".kda"));
        Save(files.back(), bytes);
        EXPECT_EQ(ReadWithOurReader(files.back()), expected[i]);
    }
    ASSERT_EQ(MirrorWithOlefile(files), "");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Shape);
        EXPECT_EQ(ReadMirror(files[i]), expected[i]);
    }
}

TEST(CompoundFileWriter, ReaderListsNamesInTheFormatsOrder) {
    test::TTempFolder folder;
    const auto file = folder.Path() / "a.kda";
    Save(file, Build({{"", "TCAnalysis", Pattern(3, 0)},
                      {"", "b", Pattern(3, 0)},
                      {"", "Log", Pattern(3, 0)},
                      {"", "ab", Pattern(3, 0)},
                      {"", "A", Pattern(3, 0)},
                      {"", "AA", Pattern(3, 0)},
                      {"", "C", Pattern(3, 0)},
                      {"", "Ba", Pattern(3, 0)}}));
    std::vector<std::string> names;
    for (const auto& item : ReadCompoundFile(file.string())) names.push_back(item.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "C", "AA", "ab", "Ba", "Log", "TCAnalysis"}));
}

TEST(CompoundFileWriter, RefusesWhatTheFormatOrOurReaderCannotHold) {
    struct TCase {
        const char* What;
        std::function<void(TCompoundFileWriter&)> Add;
        const char* Message;
    };
    const TBytes few(3);
    const std::vector<TCase> cases = {
        {"an empty name", [&](TCompoundFileWriter& w) { w.AddStream(TCompoundFileWriter::kRoot, "", few); },
         "A name in a compound file cannot be empty."},
        {"32 characters", [&](TCompoundFileWriter& w) { w.AddFolder(TCompoundFileWriter::kRoot, std::string(32, 'x')); },
         "Name 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' is longer than a compound file allows (31 characters)."},
        {"a slash", [&](TCompoundFileWriter& w) { w.AddStream(TCompoundFileWriter::kRoot, "a/b", few); },
         "Name 'a/b' holds a character a compound file does not allow (/ \\ : !)."},
        {"a backslash", [&](TCompoundFileWriter& w) { w.AddStream(TCompoundFileWriter::kRoot, "a\\b", few); },
         "Name 'a\\b' holds a character a compound file does not allow (/ \\ : !)."},
        {"a colon", [&](TCompoundFileWriter& w) { w.AddStream(TCompoundFileWriter::kRoot, "a:", few); },
         "Name 'a:' holds a character a compound file does not allow (/ \\ : !)."},
        {"an exclamation mark", [&](TCompoundFileWriter& w) { w.AddFolder(TCompoundFileWriter::kRoot, "!"); },
         "Name '!' holds a character a compound file does not allow (/ \\ : !)."},
        {"a name its folder holds in another case",
         [&](TCompoundFileWriter& w) {
             w.AddStream(TCompoundFileWriter::kRoot, "Log", few);
             w.AddFolder(TCompoundFileWriter::kRoot, "LOG");
         },
         "Name 'LOG' is already used in its folder."},
        {"a folder that does not exist", [&](TCompoundFileWriter& w) { w.AddStream(0, "a", few); },
         "Cannot place 'a': its folder does not exist."},
        {"a stream as a folder",
         [&](TCompoundFileWriter& w) {
             w.AddStream(TCompoundFileWriter::kRoot, "a", few);
             w.AddStream(0, "b", few);
         },
         "Cannot place 'b': its folder does not exist."},
        {"17 folders each in the one before",
         [&](TCompoundFileWriter& w) {
             int f = TCompoundFileWriter::kRoot;
             for (int i = 1; i <= 17; ++i) f = w.AddFolder(f, "f" + std::to_string(i));
         },
         "Folder 'f17' lies deeper than 16 folders in a compound file can."},
        {"more entries than our reader accepts",
         [&](TCompoundFileWriter& w) {
             for (int i = 0; i < 1024; ++i) w.AddStream(TCompoundFileWriter::kRoot, std::to_string(i), few);
         },
         "A compound file cannot hold more than 1023 streams and folders."},
        {"streams beyond 64 MiB together",
         [](TCompoundFileWriter& w) {
             static const TBytes half(kMaxCompoundStreamBytes / 2 + 1);
             w.AddStream(TCompoundFileWriter::kRoot, "a", half);
             w.AddStream(TCompoundFileWriter::kRoot, "b", half);
         },
         "Stream 'b' is too large to be saved (more than 64 MiB)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TCompoundFileWriter writer;
        try {
            c.Add(writer);
            ADD_FAILURE() << "accepted";
        } catch (const EInOutError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }

    // The same name in two folders is two entries.
    TCompoundFileWriter writer;
    writer.AddStream(TCompoundFileWriter::kRoot, "Log", few);
    writer.AddStream(writer.AddFolder(TCompoundFileWriter::kRoot, "F"), "Log", few);
    ExpectSoundLayout(writer.File());
}

}  // namespace
