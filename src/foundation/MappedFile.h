#pragma once
// A file mapped read-only into memory: its pages are read when first
// touched, and a reader that needs a few of them never copies the rest. On
// this kind of machine copying a file into fresh memory, page by page, cost
// more than the work done with it.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace velta {

class TMappedFile {
public:
    // Null when the file is not a regular file or cannot be opened or mapped;
    // the caller's message names what the file was for. readAhead asks for
    // every page at once, for a reader that touches them all.
    static std::unique_ptr<TMappedFile> Map(const std::filesystem::path& file, bool readAhead = false);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;

    std::string_view Bytes() const { return {FBytes, FSize}; }

private:
    TMappedFile(const char* bytes, std::size_t size) : FBytes(bytes), FSize(size) {}

    const char* FBytes;
    std::size_t FSize;
};

}  // namespace velta
