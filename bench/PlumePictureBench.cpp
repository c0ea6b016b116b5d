// The plume map of a gas release as the command line draws it for the
// workbook: the picture alone, and the picture with its JPEG.
#include <filesystem>

#include <benchmark/benchmark.h>

#include "BenchRuntime.h"
#include "map/PlumePicture.h"

namespace {

// The release of examples/chlorine-one-ton-cylinder.json: Pittsburgh, an
// AEGL-1 zone of 8.16 miles among several counties.
const velta::TPlumeScene kScene{"900 Western Avenue Pittsburgh PA 15233", "located by zip code",
                                {-80.03387, 40.45985}, 8.16};

const velta::TBoundaries* Outlines(benchmark::State& state) {
    static const auto file = velta::bench::RuntimeFolder() / "Maps/counties-10m.outlines";
    if (!std::filesystem::exists(file)) {
        state.SkipWithError("no map outlines; set VELTA_RUNTIME_DIR or build into build/");
        return nullptr;
    }
    static const velta::TBoundaries outlines = velta::TBoundaries::FromFile(file);
    return &outlines;
}

void BM_DrawPlumePicture(benchmark::State& state) {
    const velta::TBoundaries* outlines = Outlines(state);
    if (!outlines) return;
    for (auto _ : state) {
        velta::TPlumePicture picture = velta::RenderPlumePicture(kScene, outlines);
        benchmark::DoNotOptimize(picture.Rgb.data());
    }
}
BENCHMARK(BM_DrawPlumePicture)->Unit(benchmark::kMillisecond);

void BM_DrawPlumeJpeg(benchmark::State& state) {
    const velta::TBoundaries* outlines = Outlines(state);
    if (!outlines) return;
    for (auto _ : state) {
        const std::string jpeg = velta::DrawPlumeJpeg(kScene, outlines);
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(BM_DrawPlumeJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
