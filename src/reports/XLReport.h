#pragma once
// The workbook report of one run, as the window and the command line call it.
#include <string>

#include "reports/xlsFile.h"

namespace velta {

class TCAnalysis;

class TXLReport {
public:
    const IReportContent* FContent = nullptr;  // what the analysis gives the report
    std::string FReportDirectory;              // the analysis folder
    std::string FReportTemplate;               // the template folder beside the program
    std::string FReportname;                   // the workbook's name without extension
    TFlush FFlush = TFlush::Now;               // when the workbook reaches the disk
    std::function<std::string()> FPicture;     // see TxlsFile::FPicture

    // Writes FReportname + ".xlsx" into FReportDirectory; false when the
    // planner chose not to replace a workbook that could not be replaced.
    bool MakeReport();
    // The workbook of an analysis after its run: <folder>/<name>.xlsx, the
    // name without its analysis extension. The template is the one beside
    // the program unless FReportTemplate names another.
    bool MakeReport(const TCAnalysis& analysis, const std::string& folder, const std::string& name);

    static std::string DefaultTemplateFolder();

private:
    bool WritePackage(const IReportContent* content) const;
};

}  // namespace velta
