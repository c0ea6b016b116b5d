#pragma once
// Memory made present before a one-shot run needs it, in one call each
// instead of one fault per page or stretch of pages: on the machine measured
// a fault cost the kernel 15 to 25 microseconds, and a run took some four
// hundred of them in its heap and sixty in its code.
#include <cstddef>

namespace velta::cli {

// The program's own machine code, mapped from the page cache in one call:
// a run faulted in some sixty stretches of it, one by one.
void MakeCodePresent();

// bytes of heap for the calling thread, grown once and all its pages made
// present (as a large page where asked and the system grants one), then
// freed back to the heap, which keeps them (the trim threshold).
void MakeHeapPresent(std::size_t bytes, bool largePage);

}  // namespace velta::cli
