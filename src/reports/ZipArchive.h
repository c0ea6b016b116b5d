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
#include <set>
#include <string>
#include <string_view>

namespace velta {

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
    // The archive's bytes; the archive takes no more entries.
    std::string Finish();

private:
    // The entry compressed by this thread's compressor, valid until the
    // thread compresses again.
    std::string_view Deflated(std::string_view name, std::string_view bytes);

    int FLevel;
    std::string FBytes;
    std::string FDirectory;
    std::set<std::string, std::less<>> FNames;
    bool FFinished = false;
};

}  // namespace velta
