#include "reports/XLReport.h"

#include "foundation/ProgramPaths.h"
#include "foundation/dUtils.h"
#include "reports/AnalysisReport.h"

namespace velta {

bool TXLReport::MakeReport() { return WritePackage(FContent); }

bool TXLReport::WritePackage(const IReportContent* content) const {
    TxlsFile xlsFile;
    xlsFile.FRunName = FReportname;
    xlsFile.FReportTemplate = FReportTemplate;
    xlsFile.FNewRootDirectory = FReportDirectory;
    xlsFile.FContent = content;
    xlsFile.FFlush = FFlush;
    xlsFile.FPicture = FPicture;
    return xlsFile.WriteReport();
}

bool TXLReport::MakeReport(const TCAnalysis& analysis, const std::string& folder, const std::string& name) {
    const TAnalysisReportContent content(analysis);
    FReportDirectory = folder;
    FReportname = RemoveAnalysisExtension(name);
    if (FReportTemplate.empty()) FReportTemplate = DefaultTemplateFolder();
    return WritePackage(&content);
}

std::string TXLReport::DefaultTemplateFolder() { return (ProgramFolder() / "XLTemplate").string(); }

}  // namespace velta
