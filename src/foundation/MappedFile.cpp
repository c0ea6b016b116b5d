#include "foundation/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velta {

std::unique_ptr<TMappedFile> TMappedFile::Map(const std::filesystem::path& file, bool readAhead) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // A folder opens too, with a nonsense length.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (readAhead ? MAP_POPULATE : 0), fd, 0)
                        : nullptr;
    ::close(fd);
    if (mapped == MAP_FAILED) return nullptr;
    return std::unique_ptr<TMappedFile>(new TMappedFile(static_cast<const char*>(mapped), size));
}

TMappedFile::~TMappedFile() {
    if (FBytes) ::munmap(const_cast<char*>(FBytes), FSize);
}

}  // namespace velta
