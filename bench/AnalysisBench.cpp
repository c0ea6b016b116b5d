// One analysis run on the shipped reference database, and one reference
// query as the analysis makes dozens of: the database side of a workbook.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "../tests/support/SampleAnalyses.h"
#include "BenchRuntime.h"
#include "foundation/DataModule.h"
#include "foundation/DbObject.h"
#include "foundation/Log.h"
#include "foundation/RecordingInterface.h"

namespace {

namespace fs = std::filesystem;

bool HaveDatabase(benchmark::State& state) {
    if (fs::exists(velta::bench::RuntimeFolder() / "Database/Velta.db")) return true;
    state.SkipWithError("no database; set VELTA_RUNTIME_DIR or build into build/");
    return false;
}

// Argument 0 is a drinking-water loss of assets, 1 a gas release, 2 a
// wastewater treatment loss on a river.
void BM_RunSampleAnalysis(benchmark::State& state) {
    if (!HaveDatabase(state)) return;
    velta::bench::TOutputFolder out;
    velta::TRecordingInterface ui;
    velta::TUiScope scope(ui);
    velta::TDataMod module(velta::bench::RuntimeFolder() / "Database/Velta.db");
    velta::TDataModScope moduleScope(module);
    velta::TLog::SetFolder(out.Path());
    velta::TCAnalysis analysis;
    velta::bench::MakeSampleAnalysis(analysis, state.range(0));
    for (auto _ : state) {
        analysis.RunAnalysis();
        benchmark::ClobberMemory();  // see BM_EconomicRunThreeStates
    }
    for (const auto& message : ui.Messages)
        if (message.Kind == velta::TMessageKind::Error) state.SkipWithError("the run reported an error");
    velta::TLog::SetFolder({});
}
BENCHMARK(BM_RunSampleAnalysis)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A state's economic rows, the largest lookup of a run.
void BM_ReferenceQuery(benchmark::State& state) {
    if (!HaveDatabase(state)) return;
    velta::TRecordingInterface ui;
    velta::TUiScope scope(ui);
    velta::TDataMod module(velta::bench::RuntimeFolder() / "Database/Velta.db");
    velta::TDataModScope moduleScope(module);
    const velta::TDbObject db;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = db.ExecuteQuery("SELECT * FROM StateEconomicData WHERE FIPSCode = :FIPS", {{"FIPS", std::string("39")}})
                   .RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    if (rows == 0) state.SkipWithError("the query found no rows");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReferenceQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
