#pragma once
// A zip archive assembled in memory, as the workbook packages need it: each
// entry stored or deflated, with its CRC-32, entries in the order given.
// Written here rather than with a zip library, whose chain of shared
// libraries cost every start of the command line more than the packaging
// itself; compressed with libdeflate, which at its fastest level took a
// quarter of zlib's time on the workbook's parts for smaller output. Only
// what a package of a few megabytes needs: no zip64, no reading, no
// encryption.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace velta {

// An entry's data as an archive stores it, made once and added to any
// number of archives: a part that every workbook holds unchanged is
// compressed once, not once a workbook.
struct TZipEntryData {
    std::uint32_t Crc = 0;     // of the entry's bytes
    std::size_t Size = 0;      // of the entry's bytes
    bool Deflated = false;     // false: stored as the bytes are
    std::string Compressed;    // the raw deflate stream when deflated
};

// A stretch of an entry deflated beforehand into blocks that neither end
// the stream nor leave a bit over: an entry whose middle every workbook of
// a batch shares (the string table's template entries) is then deflated
// around that middle only.
struct TDeflatedStretch {
    std::string Raw;         // the stretch's bytes
    std::string Compressed;  // its deflate blocks, none of them final
};

class TZipArchive {
public:
    // The deflate level of the compressed entries, 1 to 9. expectedBytes:
    // about how large the archive will be, so that it grows in one step.
    explicit TZipArchive(int level, std::size_t expectedBytes = 0);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Raises EInOutError naming the entry when its name is taken or empty, or
    // when the archive would outgrow what a zip without zip64 can hold.
    void Add(std::string_view name, std::string_view bytes, bool compress);
    // The same with the data made beforehand by Prepare from these bytes;
    // raises EInOutError when the data is of bytes of another size.
    void Add(std::string_view name, std::string_view bytes, const TZipEntryData& data);
    // The same as Add(name, bytes, true), with bytes[at, at + stretch size)
    // taken from the stretch: what comes before it is stored, what comes
    // after it deflated. Bytes without the stretch there are deflated whole.
    void Add(std::string_view name, std::string_view bytes, std::size_t at, const TDeflatedStretch& stretch);
    static TDeflatedStretch DeflateStretch(std::string_view raw, int level);
    // What Add(name, bytes, true) stores for bytes at this deflate level.
    static TZipEntryData Prepare(std::string_view name, std::string_view bytes, int level);
    // The archive's bytes; the archive takes no more entries.
    std::string Finish();

private:
    void CheckEntry(std::string_view name, std::size_t size) const;
    void Append(std::string_view name, std::uint32_t crc, std::size_t size, bool stored, std::string_view data);

    int FLevel;
    std::string FBytes;
    std::string FDirectory;
    std::set<std::string, std::less<>> FNames;
    bool FFinished = false;
};

}  // namespace velta
