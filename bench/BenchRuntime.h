#pragma once
// What the benchmarks share: the build's runtime folder (template and
// shipped database) and a scratch folder for the workbooks they write.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/support/SampleAnalyses.h"

namespace velta::bench {

// The sample analyses a benchmark's argument picks: 0 a drinking-water loss
// of assets, 1 a gas release, 2 a wastewater treatment loss on a river.
inline void MakeSampleAnalysis(velta::TCAnalysis& analysis, std::int64_t kind) {
    switch (kind) {
        case 0: velta::test::MakeDrinkingWaterAssetLoss(analysis); break;
        case 1: velta::test::MakeGasRelease(analysis); break;
        default: velta::test::MakeWastewaterTreatmentLoss(analysis, false); break;
    }
}

inline std::filesystem::path RuntimeFolder() {
    const char* runtime = std::getenv("VELTA_RUNTIME_DIR");
    return runtime ? std::filesystem::path(runtime) : std::filesystem::path(VELTA_SOURCE_DIR) / "build/bin";
}

class TOutputFolder {
public:
    TOutputFolder()
        : FPath(std::filesystem::temp_directory_path() / ("velta-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(FPath);
    }
    ~TOutputFolder() {
        std::error_code ec;
        std::filesystem::remove_all(FPath, ec);
    }
    TOutputFolder(const TOutputFolder&) = delete;
    TOutputFolder& operator=(const TOutputFolder&) = delete;
    const std::filesystem::path& Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

}  // namespace velta::bench
