#include "storage/CompoundFileWriter.h"

#include <algorithm>
#include <cstring>

#include "foundation/Exceptions.h"
#include "foundation/dUtils.h"
#include "storage/CompoundFileReader.h"

namespace velta {

namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kPerSector = kSectorSize / 4;  // sector numbers in a table sector
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint32_t kEntrySize = 128;
constexpr std::uint32_t kHeaderFatSlots = 109;

constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

enum : std::uint8_t { kTypeFolder = 1, kTypeStream = 2, kTypeRoot = 5 };
enum : std::uint8_t { kRed = 0, kBlack = 1 };

constexpr std::size_t kMaxNameUnits = 31;  // the 32nd unit is the terminator

void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

std::uint64_t Ceil(std::uint64_t n, std::uint64_t unit) { return (n + unit - 1) / unit; }

// The format orders names by their upper-case form. The names an analysis
// file holds are ASCII; Latin-1 letters are folded too, other characters are
// compared as they are.
char16_t Upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF) return 0x178;
    return c;
}

// Shorter names first, then the upper-case forms unit by unit.
int CompareNames(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = Upper(a[i]), y = Upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

struct TDirEntry {
    std::u16string Name;
    std::uint8_t Type = 0;
    std::uint8_t Color = kBlack;
    std::uint32_t Left = kNoEntry, Right = kNoEntry, Child = kNoEntry;
    std::uint32_t Start = kEndOfChain;
    std::uint32_t Size = 0;
};

// A folder's names as a balanced tree: the middle name at the top, each
// half below it. Every level but the last is full, so colouring the last
// level red and the rest black keeps the black count equal on every path.
std::uint32_t BuildTree(std::vector<TDirEntry>& dir, const std::vector<std::uint32_t>& sorted, std::size_t lo,
                        std::size_t hi, int depth, int fullDepth) {
    if (lo >= hi) return kNoEntry;
    const std::size_t mid = lo + (hi - lo) / 2;
    TDirEntry& e = dir[sorted[mid]];
    e.Color = depth >= fullDepth ? kRed : kBlack;
    e.Left = BuildTree(dir, sorted, lo, mid, depth + 1, fullDepth);
    e.Right = BuildTree(dir, sorted, mid + 1, hi, depth + 1, fullDepth);
    return sorted[mid];
}

int FullDepth(std::size_t count) {
    int depth = 0;
    while ((std::size_t{2} << depth) - 1 <= count) ++depth;  // levels of 2^d - 1 entries that fit
    return depth;
}

// Where each part of the file lies, in sectors: the sector table, its index,
// the directory, the small-stream table, the mini stream, the large streams.
struct TLayout {
    std::uint64_t FatSectors = 1, DifatSectors = 0, DirSectors, MiniFatSectors, MiniStreamSectors, Total;
    std::uint32_t FirstDifat, FirstDir, FirstMiniFat, FirstMiniStream, FirstLarge;
};

TLayout PlanLayout(std::size_t entries, std::uint32_t miniSectors, std::uint64_t largeSectors) {
    TLayout l;
    l.DirSectors = Ceil(entries, kSectorSize / kEntrySize);
    l.MiniFatSectors = Ceil(miniSectors, kPerSector);
    l.MiniStreamSectors = Ceil(std::uint64_t{miniSectors} * kMiniSectorSize, kSectorSize);
    const std::uint64_t content = l.DirSectors + l.MiniFatSectors + l.MiniStreamSectors + largeSectors;
    // The sector table must also place its own sectors and those of its index.
    while (l.FatSectors * kPerSector < content + l.FatSectors + l.DifatSectors) {
        ++l.FatSectors;
        l.DifatSectors = l.FatSectors > kHeaderFatSlots ? Ceil(l.FatSectors - kHeaderFatSlots, kPerSector - 1) : 0;
    }
    l.Total = l.FatSectors + l.DifatSectors + content;
    l.FirstDifat = static_cast<std::uint32_t>(l.FatSectors);
    l.FirstDir = static_cast<std::uint32_t>(l.FirstDifat + l.DifatSectors);
    l.FirstMiniFat = static_cast<std::uint32_t>(l.FirstDir + l.DirSectors);
    l.FirstMiniStream = static_cast<std::uint32_t>(l.FirstMiniFat + l.MiniFatSectors);
    l.FirstLarge = static_cast<std::uint32_t>(l.FirstMiniStream + l.MiniStreamSectors);
    return l;
}

std::size_t At(std::uint64_t sector) { return static_cast<std::size_t>((sector + 1) * kSectorSize); }

void WriteHeader(std::string& file, const TLayout& l) {
    static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file.data(), kSignature, sizeof kSignature);
    Put16(file, 0x18, 0x003E);
    Put16(file, 0x1A, 3);
    Put16(file, 0x1C, 0xFFFE);
    Put16(file, 0x1E, 9);
    Put16(file, 0x20, 6);
    Put32(file, 0x2C, static_cast<std::uint32_t>(l.FatSectors));
    Put32(file, 0x30, l.FirstDir);
    Put32(file, 0x38, kMiniStreamCutoff);
    Put32(file, 0x3C, l.MiniFatSectors ? l.FirstMiniFat : kEndOfChain);
    Put32(file, 0x40, static_cast<std::uint32_t>(l.MiniFatSectors));
    Put32(file, 0x44, l.DifatSectors ? l.FirstDifat : kEndOfChain);
    Put32(file, 0x48, static_cast<std::uint32_t>(l.DifatSectors));
    for (std::uint32_t i = 0; i < kHeaderFatSlots; ++i) Put32(file, 0x4C + 4 * i, i < l.FatSectors ? i : kFree);
}

// The index of the sector table beyond the header's 109: 127 sector numbers
// a sector, then the next index sector.
void WriteDifat(std::string& file, const TLayout& l) {
    for (std::uint64_t d = 0; d < l.DifatSectors; ++d) {
        const std::size_t base = At(l.FirstDifat + d);
        for (std::uint32_t i = 0; i + 1 < kPerSector; ++i) {
            const std::uint64_t fatIndex = kHeaderFatSlots + d * (kPerSector - 1) + i;
            Put32(file, base + 4 * i, fatIndex < l.FatSectors ? static_cast<std::uint32_t>(fatIndex) : kFree);
        }
        Put32(file, base + 4 * (kPerSector - 1),
              d + 1 < l.DifatSectors ? static_cast<std::uint32_t>(l.FirstDifat + d + 1) : kEndOfChain);
    }
}

void WriteTable(std::string& file, std::size_t at, const std::vector<std::uint32_t>& table) {
    for (std::size_t i = 0; i < table.size(); ++i) Put32(file, at + 4 * i, table[i]);
}

// Unused slots of the last directory sector stay empty and unlinked.
void WriteDirectory(std::string& file, const TLayout& l, const std::vector<TDirEntry>& dir) {
    for (std::size_t i = 0; i < l.DirSectors * (kSectorSize / kEntrySize); ++i) {
        const std::size_t base = At(l.FirstDir) + i * kEntrySize;
        TDirEntry e;
        e.Color = kRed;  // an unused slot is zero but for its links
        e.Start = 0;
        if (i < dir.size()) e = dir[i];
        for (std::size_t c = 0; c < e.Name.size(); ++c) Put16(file, base + 2 * c, e.Name[c]);
        if (e.Type != 0) Put16(file, base + 0x40, static_cast<std::uint16_t>(2 * (e.Name.size() + 1)));
        file[base + 0x42] = static_cast<char>(e.Type);
        file[base + 0x43] = static_cast<char>(e.Color);
        Put32(file, base + 0x44, e.Left);
        Put32(file, base + 0x48, e.Right);
        Put32(file, base + 0x4C, e.Child);
        Put32(file, base + 0x74, e.Start);
        Put32(file, base + 0x78, e.Size);
    }
}

}  // namespace

void TCompoundFileWriter::Add(TEntry entry, const std::string& name) {
    if (entry.Folder != kRoot &&
        (entry.Folder < 0 || entry.Folder >= static_cast<int>(fEntries.size()) || !fEntries[entry.Folder].IsFolder))
        throw EInOutError("Cannot place '" + name + "': its folder does not exist.");
    if (entry.Name.empty()) throw EInOutError("A name in a compound file cannot be empty.");
    if (entry.Name.size() > kMaxNameUnits)
        throw EInOutError("Name '" + name + "' is longer than a compound file allows (31 characters).");
    if (entry.Name.find_first_of(u"/\\:!") != std::u16string::npos)
        throw EInOutError("Name '" + name + "' holds a character a compound file does not allow (/ \\ : !).");
    if (fEntries.size() + 1 >= kMaxCompoundEntries)
        throw EInOutError("A compound file cannot hold more than " + std::to_string(kMaxCompoundEntries - 1) +
                          " streams and folders.");
    if (entry.IsFolder && entry.Nesting > kMaxCompoundNesting)
        throw EInOutError("Folder '" + name + "' lies deeper than " + std::to_string(kMaxCompoundNesting) +
                          " folders in a compound file can.");
    for (const TEntry& other : fEntries)
        if (other.Folder == entry.Folder && CompareNames(other.Name, entry.Name) == 0)
            throw EInOutError("Name '" + name + "' is already used in its folder.");
    fEntries.push_back(std::move(entry));
}

int TCompoundFileWriter::Nesting(int folder) const {
    return folder >= 0 && folder < static_cast<int>(fEntries.size()) ? fEntries[folder].Nesting : 0;
}

int TCompoundFileWriter::AddFolder(int folder, const std::string& name) {
    Add({folder, true, Nesting(folder) + 1, Utf8ToUtf16(name), {}}, name);
    return static_cast<int>(fEntries.size()) - 1;
}

void TCompoundFileWriter::AddStream(int folder, const std::string& name, std::span<const std::uint8_t> bytes) {
    // Our reader refuses what it cannot hold; a file we write must stay readable.
    if (bytes.size() > kMaxCompoundStreamBytes || fTotal + bytes.size() > kMaxCompoundStreamBytes)
        throw EInOutError("Stream '" + name + "' is too large to be saved (more than 64 MiB).");
    Add({folder, false, Nesting(folder), Utf8ToUtf16(name), bytes}, name);
    fTotal += bytes.size();
}

std::string TCompoundFileWriter::File() const {
    // Directory entry 0 is the root; entry i + 1 is fEntries[i].
    std::vector<TDirEntry> dir(fEntries.size() + 1);
    dir[0].Name = u"Root Entry";
    dir[0].Type = kTypeRoot;
    for (std::size_t i = 0; i < fEntries.size(); ++i) {
        dir[i + 1].Name = fEntries[i].Name;
        dir[i + 1].Type = fEntries[i].IsFolder ? kTypeFolder : kTypeStream;
        dir[i + 1].Size = static_cast<std::uint32_t>(fEntries[i].Bytes.size());
    }

    // Each folder's name tree.
    std::vector<std::vector<std::uint32_t>> children(dir.size());
    for (std::size_t i = 0; i < fEntries.size(); ++i)
        children[static_cast<std::size_t>(fEntries[i].Folder + 1)].push_back(static_cast<std::uint32_t>(i + 1));
    for (std::size_t f = 0; f < children.size(); ++f) {
        auto& names = children[f];
        if (names.empty()) continue;
        std::sort(names.begin(), names.end(),
                  [&dir](std::uint32_t a, std::uint32_t b) { return CompareNames(dir[a].Name, dir[b].Name) < 0; });
        dir[f].Child = BuildTree(dir, names, 0, names.size(), 0, FullDepth(names.size()));
    }

    // Small streams share the mini stream, 64 bytes a mini sector; the rest
    // take whole sectors. Every part is one run of consecutive sectors.
    std::uint32_t miniSectors = 0;
    std::uint64_t largeSectors = 0;
    for (TDirEntry& e : dir) {
        if (e.Type == kTypeFolder) {
            e.Start = 0;
        } else if (e.Type == kTypeStream && e.Size > 0 && e.Size < kMiniStreamCutoff) {
            e.Start = miniSectors;
            miniSectors += static_cast<std::uint32_t>(Ceil(e.Size, kMiniSectorSize));
        } else if (e.Type == kTypeStream) {
            largeSectors += Ceil(e.Size, kSectorSize);
        }
    }
    const TLayout l = PlanLayout(dir.size(), miniSectors, largeSectors);

    std::vector<std::uint32_t> fat(l.FatSectors * kPerSector, kFree);
    std::vector<std::uint32_t> miniFat(l.MiniFatSectors * kPerSector, kFree);
    const auto chain = [](std::vector<std::uint32_t>& table, std::uint32_t start, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i)
            table[start + i] = i + 1 < count ? static_cast<std::uint32_t>(start + i + 1) : kEndOfChain;
    };
    for (std::uint32_t s = 0; s < l.FatSectors; ++s) fat[s] = kFatSector;
    for (std::uint32_t s = l.FirstDifat; s < l.FirstDir; ++s) fat[s] = kDifatSector;
    chain(fat, l.FirstDir, l.DirSectors);
    chain(fat, l.FirstMiniFat, l.MiniFatSectors);
    chain(fat, l.FirstMiniStream, l.MiniStreamSectors);
    dir[0].Start = miniSectors ? l.FirstMiniStream : kEndOfChain;
    dir[0].Size = miniSectors * kMiniSectorSize;

    std::string file((l.Total + 1) * kSectorSize, '\0');
    std::uint32_t next = l.FirstLarge;
    for (std::size_t i = 0; i < fEntries.size(); ++i) {
        const auto& bytes = fEntries[i].Bytes;
        TDirEntry& e = dir[i + 1];
        if (e.Type != kTypeStream || bytes.empty()) continue;
        if (bytes.size() < kMiniStreamCutoff) {
            chain(miniFat, e.Start, Ceil(bytes.size(), kMiniSectorSize));
            std::memcpy(&file[At(l.FirstMiniStream) + std::size_t{e.Start} * kMiniSectorSize], bytes.data(), bytes.size());
        } else {
            e.Start = next;
            chain(fat, next, Ceil(bytes.size(), kSectorSize));
            next += static_cast<std::uint32_t>(Ceil(bytes.size(), kSectorSize));
            std::memcpy(&file[At(e.Start)], bytes.data(), bytes.size());
        }
    }

    WriteHeader(file, l);
    WriteDifat(file, l);
    WriteTable(file, At(0), fat);
    WriteDirectory(file, l, dir);
    WriteTable(file, At(l.FirstMiniFat), miniFat);
    return file;
}

}  // namespace velta
