#pragma once
// A zip archive assembled in memory, as the workbook packages need it: each
// entry stored or deflated, with its CRC-32, entries in the order given.
// Written here on zlib rather than with a zip library, whose chain of
// shared libraries cost every start of the command line more than the
// packaging itself. Only what a package of a few megabytes needs: no zip64,
// no reading, no encryption.
#include <set>
#include <string>
#include <string_view>

struct z_stream_s;

namespace velta {

class TZipArchive {
public:
    // The deflate level of the compressed entries, 1 to 9.
    explicit TZipArchive(int level);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Raises EInOutError naming the entry when its name is taken or empty, or
    // when the archive would outgrow what a zip without zip64 can hold.
    void Add(std::string_view name, std::string_view bytes, bool compress);
    // The archive's bytes; the archive takes no more entries.
    std::string Finish();

private:
    std::string Deflated(std::string_view name, std::string_view bytes);

    int FLevel;
    z_stream_s* FStream = nullptr;  // one for every entry: setting one up costs more than a small entry
    std::string FBytes;
    std::string FDirectory;
    std::set<std::string, std::less<>> FNames;
    bool FFinished = false;
};

}  // namespace velta
