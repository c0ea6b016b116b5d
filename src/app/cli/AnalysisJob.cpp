#include "AnalysisJob.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <sstream>
#include <system_error>

#include "AnalysisFiles.h"
#include "AnalysisSpec.h"
#include "CliInterface.h"
#include "PlumeMapAhead.h"
#include "ResultsJson.h"
#include "engine/CAnalysis.h"
#include "foundation/DataModule.h"
#include "foundation/dUtils.h"
#include "map/PlumePicture.h"

namespace velta::cli {

namespace {
std::string Extension(const std::filesystem::path& p) {
    std::string e = p.extension().string();
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

std::filesystem::path FolderFor(const std::filesystem::path& input, const TJobOptions& options) {
    if (!options.OutDir.empty()) return options.OutDir;
    const std::filesystem::path parent = input.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}
// A saved file keeps the planner's answers but not what the pages compute
// from them when the window walks a loaded analysis to its run: the plant's
// name, each asset's one-instance estimate and mark-up, and the
// contamination results. They are computed again the same way.
void RestorePageResults(TCAnalysis& a) {
    if (!a.NPDES_ID.empty()) a.Facility_name = a.POTWData->FACILITY_NAME;
    for (auto& asset : a.LossOfOperatingAssets().Assets) {
        if (asset->Condition == acNeedsReplacing && !asset->AssetType().empty()) {
            // Positions in the class and type lists are not stored either.
            const std::string assetClass = asset->AssetClass(), assetType = asset->AssetType();
            asset->SetAssetClass(assetClass);
            asset->SetAssetType(assetType);
            if (asset->EstimatedReplacementCost() < 0) asset->ReplacementCost = 0;
        }
        // After the estimate, which clears the mark-up.
        asset->RestoreWWAdditionalFees();
    }
    if (a.ScenarioType() == stContaminatedWater) {
        a.Contaminant().SetSystemFromBaseline(a.Baseline());
        a.Contaminant().ComputeResults();
    }
}

// The workbook of a gas release shows the plume map the window's page
// draws. Here the picture only goes into the workbook, drawn on a second
// thread (TPlumeMapAhead) started when the run began, or here. Without a
// map, an old <name>.jpeg is removed as the window does, so that the writer
// shows its "no map" picture rather than a stale release.
std::filesystem::path WriteWorkbookWithMap(TCAnalysis& analysis, const std::filesystem::path& folder,
                                           const std::string& name, TFlush flush, TPlumeMapAhead* map) {
    if (analysis.ScenarioType() != stHazardousGas) return WriteWorkbook(analysis, folder, name, flush);
    std::optional<TPlumeMapAhead> own;
    if (!map) map = &own.emplace();
    map->Place(analysis);
    if (!map->Scene()) {
        SavePlumePicture(folder.string(), name, nullptr);
        Ui().ShowMessage(TMessageKind::Warning, "The release address could not be placed on the map; the workbook "
                                                "shows no plume map.");
        return WriteWorkbook(analysis, folder, name, flush);
    }
    return WriteWorkbook(analysis, folder, name, flush, [map] { return map->Picture(); });
}

std::filesystem::path WriteJobWorkbook(TCAnalysis& analysis, const std::filesystem::path& folder,
                                       const TJobOptions& options, TPlumeMapAhead* map) {
    const std::string name =
        options.WorkbookName.empty() ? RemoveAnalysisExtension(analysis.Name()) : options.WorkbookName;
    if (options.StagingFolder.empty()) return WriteWorkbookWithMap(analysis, folder, name, options.FlushWorkbook, map);
    std::filesystem::create_directories(options.StagingFolder);
    const auto staged = WriteWorkbookWithMap(analysis, options.StagingFolder, name, options.FlushWorkbook, map);
    const std::filesystem::path workbook = folder / staged.filename();
    std::filesystem::rename(staged, workbook);
    return workbook;
}

}  // namespace

std::filesystem::path WriteRunWorkbook(TCAnalysis& analysis, const std::filesystem::path& folder,
                                       const TJobOptions& options) {
    return WriteJobWorkbook(analysis, folder, options, nullptr);
}

bool IsDescription(const std::filesystem::path& input) {
    return input == kStandardInput || Extension(input) == ".json";
}
bool IsAnalysisFile(const std::filesystem::path& input) { return Extension(input) == ".kda"; }

std::string TodayText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%Y", &local);
    return text;
}

std::unique_ptr<TCAnalysis> OpenAnalysis(const std::filesystem::path& input, const std::filesystem::path& folder) {
    if (IsDescription(input)) return BuildAnalysis(ReadJsonFile(input), folder);
    if (IsAnalysisFile(input)) {
        auto analysis = LoadAnalysisFile(input);
        analysis->Folder = folder.string();
        RestorePageResults(*analysis);
        return analysis;
    }
    throw Exception(input.string() + ": not an analysis file (.kda) or description (.json)");
}

TJobResult RunJob(const std::filesystem::path& input, const TJobOptions& options, TCliInterface& port) {
    TJobResult result;
    result.Input = input.string();
    const auto start = std::chrono::steady_clock::now();
    try {
        const std::filesystem::path folder = FolderFor(input, options);
        std::filesystem::create_directories(folder);
        // The job only reads the databases: one read transaction for all of
        // it, rather than one per query.
        const TReadTransaction snapshot;
        std::unique_ptr<TCAnalysis> analysis = OpenAnalysis(input, folder);
        ThrowOnReportedErrors(port, "Reading " + input.filename().string());
        result.Name = analysis->Name();
        if (options.SaveAnalysis) {
            analysis->SetRunDate(TodayText());
            result.AnalysisFile = SaveAnalysisFile(*analysis);
            if (options.ReloadSaved) {
                analysis = OpenAnalysis(result.AnalysisFile, folder);
            }
        }
        if (options.Run) {
            std::optional<TPlumeMapAhead> map;
            if (options.Workbook && analysis->ScenarioType() == stHazardousGas) {
                map.emplace(options.MapHeapBytes);
                analysis->OnZonesKnown = [&map, &analysis = *analysis] { map->Place(analysis); };
            }
            analysis->SetRunDate(TodayText());
            analysis->RunAnalysis();
            analysis->OnZonesKnown = nullptr;
            ThrowOnReportedErrors(port, "The run");
            if (options.Workbook) {
                result.WorkbookFile = WriteJobWorkbook(*analysis, folder, options, map ? &*map : nullptr);
                ThrowOnReportedErrors(port, "Writing the workbook");
            }
            if (options.ResultsJson) result.Results = ResultsToJson(*analysis);
            std::ostringstream summary;
            PrintSummary(*analysis, summary);
            result.Summary = summary.str();
        }
        // The results and the summary still read the database (the fishing
        // loss): a fault there would otherwise pass as a zero.
        ThrowOnReportedErrors(port, options.Run ? "Reporting the results" : "Saving the analysis");
        result.Ok = true;
    } catch (const std::exception& e) {
        result.Message = e.what();
        // A failed statement reads as an empty result, so a check after it
        // fails for the wrong reason ("unknown state code"); the error the
        // planner saw first is the cause and leads the message.
        if (!port.Errors().empty() && result.Message.find(port.Errors().front()) == std::string::npos)
            result.Message = port.Errors().front() + "; then: " + result.Message;
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace velta::cli
