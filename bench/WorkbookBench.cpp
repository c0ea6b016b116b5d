// Writing workbooks: the package alone (no sheet filling), and the whole
// report of sample analyses run on the shipped reference database.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/support/SampleAnalyses.h"
#include "BenchRuntime.h"
#include "foundation/DataModule.h"
#include "foundation/Log.h"
#include "foundation/RecordingInterface.h"
#include "reports/PreparedTemplate.h"
#include "reports/TemplateParts.h"
#include "reports/XLReport.h"
#include "reports/xlsFile.h"

namespace {

namespace fs = std::filesystem;

using velta::bench::RuntimeFolder;
using velta::bench::TOutputFolder;

class TNoSheets : public velta::IReportContent {
public:
    std::vector<std::string> SharedStringTexts() const override {
        std::vector<std::string> texts{"Baseline North", "A utility on the river", "14/12/2025"};
        for (int i = 0; i < 60; ++i) texts.push_back("Asset text " + std::to_string(i));
        return texts;
    }
    velta::TSheetVisibility Visibility() const override { return {}; }
    std::unique_ptr<velta::TSheetXML> SheetWriter(velta::TReportSheet) const override { return nullptr; }
};

void BM_WriteWorkbookPackage(benchmark::State& state) {
    const fs::path templateDir = RuntimeFolder() / "XLTemplate";
    if (!fs::exists(templateDir / "xl/workbook.xml")) {
        state.SkipWithError("no generated template; set VELTA_RUNTIME_DIR or build into build/");
        return;
    }
    TOutputFolder out;
    velta::TRecordingInterface ui;
    velta::TUiScope scope(ui);
    TNoSheets content;
    velta::TXLReport report;
    report.FContent = &content;
    report.FReportDirectory = out.Path().string();
    report.FReportTemplate = templateDir.string();
    report.FReportname = "Bench";
    for (auto _ : state) {
        benchmark::DoNotOptimize(report.MakeReport());
        ui.ProgressLog.clear();
    }
}
BENCHMARK(BM_WriteWorkbookPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole report after a run: string table, nine sheets, drawings,
// workbook part, zip and move. Argument 0 is a drinking-water loss of assets,
// 1 a gas release, 2 a wastewater treatment loss on a river.
void BM_WriteAnalysisReport(benchmark::State& state) {
    const fs::path runtime = RuntimeFolder();
    if (!fs::exists(runtime / "XLTemplate/xl/workbook.xml") || !fs::exists(runtime / "Database/Velta.db")) {
        state.SkipWithError("no template or database; set VELTA_RUNTIME_DIR or build into build/");
        return;
    }
    TOutputFolder out;
    velta::TRecordingInterface ui;
    velta::TUiScope scope(ui);
    velta::TDataMod module(runtime / "Database/Velta.db");
    velta::TDataModScope moduleScope(module);
    velta::TLog::SetFolder(out.Path());
    velta::TCAnalysis analysis;
    velta::bench::MakeSampleAnalysis(analysis, state.range(0));
    analysis.RunAnalysis();
    velta::TXLReport report;
    report.FReportTemplate = (runtime / "XLTemplate").string();
    for (auto _ : state) {
        // As a job of the command line writes it: inside the job's one read
        // transaction, not one per query.
        const velta::TReadTransaction snapshot;
        benchmark::DoNotOptimize(report.MakeReport(analysis, out.Path().string(), analysis.Name()));
        ui.ProgressLog.clear();
    }
    velta::TLog::SetFolder({});
}
BENCHMARK(BM_WriteAnalysisReport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The template as a workbook finds it: every part looked up in the shared
// template inside one view of it, as a workbook does (one question to the
// kernel about changes; the parse happened once, before the loop). Compare
// with a workbook's whole time above.
// A file of the template folder that a workbook holds: not the build's
// prepared parts beside them.
bool IsPackagePart(const fs::directory_entry& e) {
    return e.is_regular_file() && e.path().filename() != velta::kPreparedPartsName;
}

void BM_TemplatePartLookup(benchmark::State& state) {
    const fs::path templateDir = RuntimeFolder() / "XLTemplate";
    std::vector<std::pair<std::string, bool>> parts;
    for (const auto& e : fs::recursive_directory_iterator(templateDir))
        if (IsPackagePart(e))
            parts.emplace_back(fs::relative(e.path(), templateDir).string(),
                               e.path().extension() == ".xml" || e.path().extension() == ".rels");
    if (parts.empty()) {
        state.SkipWithError("no generated template; set VELTA_RUNTIME_DIR or build into build/");
        return;
    }
    for (auto _ : state) {
        const velta::TTemplateView view;
        for (const auto& [part, xml] : parts) benchmark::DoNotOptimize(velta::TemplatePart(templateDir.string(), part, xml));
    }
    state.counters["parts"] = static_cast<double>(parts.size());
}
BENCHMARK(BM_TemplatePartLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the first workbook of a process spends on the template: every XML
// part made ready from its file's bytes, taken from the prepared parts the
// build writes (1) or parsed and saved again (0). Time per template.
void BM_ReadTemplateParts(benchmark::State& state) {
    const fs::path templateDir = RuntimeFolder() / "XLTemplate";
    std::vector<std::pair<std::string, std::string>> parts;  // name, bytes
    for (const auto& e : fs::recursive_directory_iterator(templateDir)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || !(name.ends_with(".xml") || name.ends_with(".rels"))) continue;
        std::ifstream in(e.path(), std::ios::binary);
        parts.emplace_back("/" + fs::relative(e.path(), templateDir).generic_string(),
                           std::string(std::istreambuf_iterator<char>(in), {}));
    }
    const bool prepared = state.range(0) == 1;
    if (parts.empty() || (prepared && !velta::PreparedPart(templateDir.string(), parts[0].first, parts[0].second))) {
        state.SkipWithError("no generated or prepared template; set VELTA_RUNTIME_DIR or build into build/");
        return;
    }
    for (auto _ : state)
        for (const auto& [name, bytes] : parts)
            benchmark::DoNotOptimize(prepared ? velta::PreparedPart(templateDir.string(), name, bytes)
                                              : velta::ParseTemplatePart(bytes));
    state.counters["parts"] = static_cast<double>(parts.size());
}
BENCHMARK(BM_ReadTemplateParts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The archive of a package as large as a workbook (the template's own
// parts) at deflate level 0 (all stored), 1, 6 and 9: time per archive, and
// its size as the "bytes" counter. The writer's level is chosen from this.
void BM_ZipPackageLevel(benchmark::State& state) {
    const fs::path templateDir = RuntimeFolder() / "XLTemplate";
    velta::TPackageParts parts;
    for (const auto& e : fs::recursive_directory_iterator(templateDir))
        if (IsPackagePart(e)) {
            auto part = velta::TemplatePart(templateDir.string(), fs::relative(e.path(), templateDir).string(), false);
            if (part) parts.Put(fs::relative(e.path(), templateDir).generic_string(), part->Bytes);
        }
    if (parts.Parts().empty()) {
        state.SkipWithError("no generated template; set VELTA_RUNTIME_DIR or build into build/");
        return;
    }
    std::size_t size = 0;
    for (auto _ : state) size = velta::ZipPackageBytes(parts, static_cast<int>(state.range(0))).size();
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ZipPackageLevel)->Arg(0)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
