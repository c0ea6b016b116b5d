#pragma once
// Assembles the workbook package: static parts, media, shared strings, the
// sheets, the drawings and the workbook part, zipped into a work folder
// in memory and written beside the output, then renamed into place.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "reports/ContentTypesXML.h"
#include "reports/SharedStringsXML.h"
#include "reports/SheetXML.h"
#include "reports/WorkbookNames.h"

namespace velta {

class TCAnalysis;

// The sheets of the workbook in the order they are written.
enum class TReportSheet { Sheet1, Sheet2, Sheet3, Sheet4, WWImpact, Sheet5, ChartData, Contaminant, Disclaimer };

// What a report is written from. The analysis provides it; a sheet without a
// writer goes into the package as the template has it.
class IReportContent {
public:
    virtual ~IReportContent() = default;
    virtual const TCAnalysis* Analysis() const { return nullptr; }
    // The texts the sheets will show, in the order they join the table.
    virtual std::vector<std::string> SharedStringTexts() const = 0;
    virtual TSheetVisibility Visibility() const = 0;
    virtual std::unique_ptr<TSheetXML> SheetWriter(TReportSheet sheet) const = 0;
};

class TxlsFile {
public:
    TxlsFile() = default;
    TxlsFile(const TxlsFile&) = delete;
    TxlsFile& operator=(const TxlsFile&) = delete;

    std::string FNewRootDirectory;  // the output folder; the work folder while writing
    std::string FRunName;           // the workbook's name without extension
    std::string FReportTemplate;
    const IReportContent* FContent = nullptr;
    TFlush FFlush = TFlush::Now;  // when the workbook reaches the disk
    // The picture's bytes from the caller, asked for last, once every other
    // part is compressed, so that a picture drawn meanwhile is waited for as
    // late as possible. Without it: <name>.jpeg beside the output, or the
    // template's own.
    std::function<std::string()> FPicture;

    // The whole run. True when the workbook is in place; false when the
    // planner gave up replacing it. Errors leave any earlier workbook as it
    // was and remove the work folder.
    bool WriteReport();
    // Copies one static part (XML through the document, ".bin" byte for byte
    // and only if present).
    void WriteFile(const std::string& AFilename);

    const std::string& FinalReportDirectory() const { return FFinalRepDir; }

    static constexpr const char* WorkFolderPrefix = ".velta-work-";
    // Chosen by measurement (BM_ZipPackageLevel in bench/WorkbookBench.cpp):
    // with libdeflate, level 1 took 0.23 ms for the template's parts against
    // 0.62 ms at level 6, for an archive 2 % larger (52.1 KB against
    // 51.0 KB), not worth a slower batch.
    static constexpr int kCompressionLevel = 1;

private:
    void CopyStaticParts();
    void CopyMedia();
    void BuildSharedStrings();
    void WriteSheets();
    int WriteSheet(TReportSheet kind, const std::string& part);
    void WriteSharedStringCounts();
    void WriteWorkbook();
    bool ZipPackage();
    void PrepareRoots(TXMLFile& part);

    std::string FFinalRepDir;
    // The parts of the package until they are zipped into the work folder.
    TPackageParts FParts;
    TSharedStringsXML FSharedStringsXML;
    TWorkbookNames FWorkbookNames;
    TContentTypesXML FContentTypes;
    std::map<std::string, std::string> FPrintAreas;  // part -> the range it holds
    std::map<std::string, int> FSharedTextCells;    // written sheet -> its cells showing table entries
};

// A part whose bytes are asked for only once every other part is in the
// archive: a picture drawn meanwhile on another thread. It goes in last,
// stored, as pictures are.
struct TLastPart {
    std::string Name;  // inside the package, without a leading separator
    std::function<std::string()> Bytes;
};

// The package as a zip archive in memory. level: the deflate level of the
// larger parts, 1 to 9; 0 stores every part as it is.
std::string ZipPackageBytes(const TPackageParts& parts, int level, const TLastPart* last = nullptr);

// The cells of one worksheet part that take their text from the shared table.
int SharedStringCellCount(std::string_view sheetXml);

}  // namespace velta
