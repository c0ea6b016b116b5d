// Turns the national atlas's TopoJSON into the compact outline form the
// programs read (see baseline/Boundaries.h). Run by the build; the result is
// read back and compared before it is written, so a form that would lose
// anything fails the build instead of drawing wrong maps.
#include <cstdio>
#include <exception>

#include "baseline/Boundaries.h"
#include "foundation/ProgramPaths.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TOPOJSON OUTLINES\n", argv[0]);
        return 2;
    }
    try {
        const velta::TBoundaries boundaries = velta::TBoundaries::FromFile(argv[1]);
        const std::string compact = boundaries.ToCompact();
        if (velta::TBoundaries::FromCompact(compact).ToCompact() != compact) {
            std::fprintf(stderr, "%s: the compact outlines do not read back the same\n", argv[1]);
            return 1;
        }
        velta::WriteFileAtomically(argv[2], compact);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
