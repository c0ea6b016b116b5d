#include "Warmup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <link.h>
#endif

namespace velta::cli {

namespace {

std::uintptr_t PageSize() { return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)); }

#ifdef __linux__
// The first object listed is the program itself; its executable segments.
int MakeSegmentsPresent(dl_phdr_info* info, std::size_t, void*) {
    const std::uintptr_t page = PageSize();
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        const std::uintptr_t start = (info->dlpi_addr + segment.p_vaddr) / page * page;
        const std::uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
#ifdef MADV_POPULATE_READ
        // Kernels before 5.14 refuse it, which costs nothing.
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#endif
    }
    return 1;  // the program only
}
#endif

}  // namespace

void MakeCodePresent() {
#ifdef __linux__
    dl_iterate_phdr(MakeSegmentsPresent, nullptr);
#endif
}

void MakeHeapPresent(std::size_t bytes, bool largePage) {
    void* block = std::malloc(bytes);
    if (!block) return;
    const std::uintptr_t page = PageSize();
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (first + page - 1) / page * page, end = (first + bytes) / page * page;
    void* pages = reinterpret_cast<void*>(start);
#ifdef MADV_HUGEPAGE
    if (largePage) ::madvise(pages, end - start, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Kernels before 5.14 refuse it, which costs nothing.
    ::madvise(pages, end - start, MADV_POPULATE_WRITE);
#endif
    std::free(block);
}

}  // namespace velta::cli
