#pragma once
// Writes a compound file (the published Compound File Binary format) of the
// shape an analysis file has: a root holding a few streams and folders.
// Version 3 (512-byte sectors), which every reader of the format accepts.
// The bytes depend on the entries alone: no clock, no class identifier, no
// leftover memory, so saving the same analysis twice gives the same file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velta {

class TCompoundFileWriter {
public:
    static constexpr int kRoot = -1;

    // Entries are placed in `folder` (kRoot or a number AddFolder returned).
    // A name the format cannot hold, or one the folder already holds in any
    // letter case, raises EInOutError naming it; so does what our reader
    // would refuse: streams beyond 64 MiB each and together, more entries or
    // deeper folders than it accepts.
    int AddFolder(int folder, const std::string& name);
    // The bytes are read only by File() and must live until then.
    void AddStream(int folder, const std::string& name, std::span<const std::uint8_t> bytes);

    // The whole file.
    std::string File() const;

private:
    struct TEntry {
        int Folder;
        bool IsFolder;
        int Nesting;  // folders around it, itself included
        std::u16string Name;
        std::span<const std::uint8_t> Bytes;
    };
    std::vector<TEntry> fEntries;
    std::uint64_t fTotal = 0;

    void Add(TEntry entry, const std::string& name);
    int Nesting(int folder) const;
};

}  // namespace velta
