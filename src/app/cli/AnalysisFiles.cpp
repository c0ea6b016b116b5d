#include "AnalysisFiles.h"

#include "engine/CAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/SafeNames.h"
#include "foundation/dUtils.h"
#include "reports/XLReport.h"

namespace velta::cli {

std::filesystem::path SaveAnalysisFile(TCAnalysis& analysis) {
    analysis.SaveToStorage();
    return FileInFolder(analysis.Folder, analysis.Name(), ".kda");
}

std::unique_ptr<TCAnalysis> LoadAnalysisFile(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path)) throw EInOutError("No analysis file at " + path.string());
    return velta::LoadAnalysisFile(path.string());
}

std::filesystem::path WriteWorkbook(TCAnalysis& analysis, const std::filesystem::path& folder,
                                    const std::string& name, TFlush flush, std::function<std::string()> picture) {
    const std::filesystem::path workbook = FileInFolder(folder, name, ".xlsx");
    TXLReport report;
    report.FFlush = flush;
    report.FPicture = std::move(picture);
    // False only when the old workbook could not be replaced and nobody was
    // there to say "Retry".
    if (!report.MakeReport(analysis, folder.string(), name))
        throw EInOutError("The workbook " + workbook.string() + " was not written: the existing file could not be "
                          "replaced.");
    return workbook;
}

}  // namespace velta::cli
