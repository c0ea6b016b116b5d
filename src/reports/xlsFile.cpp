#include "reports/xlsFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "foundation/Exceptions.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SafeNames.h"
#include "foundation/UserInterface.h"
#include "foundation/Version.h"
#include "reports/DrawingXML.h"
#include "reports/Sheet1XML.h"
#include "reports/TemplateParts.h"
#include "reports/ZipArchive.h"

namespace velta {

namespace fs = std::filesystem;

namespace {

constexpr int kProgressSteps = 6;
// The picture's row on the public-health sheet, counted from 0: the row the
// sheet's script writes for the map, after the zones and their costs.
constexpr int kPlumeMapRow = 26;

const char* const kStaticPartsBeforeMedia[] = {
    "/_rels/.rels",          "/docProps/app.xml",     "/docProps/core.xml",
    "/xl/calcChain.xml",     "/xl/styles.xml",        "/xl/_rels/workbook.xml.rels",
    "/xl/charts/chart1.xml", "/xl/drawings/_rels/drawing1.xml.rels",
    "/xl/drawings/_rels/drawing2.xml.rels",           "/xl/drawings/drawing2.xml",
};
const char* const kStaticPartsAfterMedia[] = {
    "/xl/theme/theme1.xml",
    "/xl/worksheets/_rels/sheet1.xml.rels", "/xl/worksheets/_rels/sheet2.xml.rels",
    "/xl/worksheets/_rels/sheet3.xml.rels", "/xl/worksheets/_rels/sheet4.xml.rels",
    "/xl/worksheets/_rels/sheet5.xml.rels", "/xl/worksheets/_rels/sheet6.xml.rels",
    "/xl/worksheets/_rels/sheet7.xml.rels", "/xl/worksheets/_rels/sheet8.xml.rels",
    "/xl/worksheets/_rels/sheet10.xml.rels",
    "/xl/worksheets/sheet7.xml",            "/xl/worksheets/sheet8.xml",
};
constexpr int kPrinterSettingsParts = 17;
const char* const kMediaPart = "/xl/media/image1.jpeg";

// Hides the progress however the run ends.
class TRunGuard {
public:
    TRunGuard() = default;
    ~TRunGuard() { Ui().ProgressHide(); }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;
};

bool ReadWholeFile(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The content types first, as readers expect them; the rest by name.
std::vector<const std::pair<const std::string, TPackagePart>*> InPackageOrder(const TPackageParts& parts) {
    std::vector<const std::pair<const std::string, TPackagePart>*> entries;
    for (const auto& part : parts.Parts()) entries.push_back(&part);
    std::stable_partition(entries.begin(), entries.end(),
                          [](const auto* part) { return part->first == "[Content_Types].xml"; });
    return entries;
}

// Deflating the many parts of a kilobyte or two cost more than it saved when
// each entry set up a deflate stream of its own; the picture is compressed
// already. A template part is deflated once for every workbook, so from
// 4 KB on. A part made for one workbook (a sheet of 5 or 6 KB) is deflated
// for it alone: from 8 KB on. Storing those sheets took a fifth off a
// batch workbook's instructions (callgrind: 4.0 M to 3.2 M) and made the
// workbook 18 KB larger (55 KB to 73 KB).
constexpr std::size_t kSmallestCompressedPart = 4096;
constexpr std::size_t kSmallestCompressedOwnPart = 8192;
bool WorthCompressing(const std::pair<const std::string, TPackagePart>& part) {
    const std::size_t least = part.second.Template ? kSmallestCompressedPart : kSmallestCompressedOwnPart;
    return part.second.Bytes().size() >= least && !part.first.ends_with(".jpeg");
}

}  // namespace

std::string ZipPackageBytes(const TPackageParts& parts, int level, const TLastPart* last) {
    // At most the parts as they are, with two headers and the name twice each.
    std::size_t expected = 22;
    for (const auto& [name, content] : parts.Parts()) expected += content.Bytes().size() + 2 * name.size() + 30 + 46;
    TZipArchive archive(level > 0 ? level : 1, expected);
    for (const auto* part : InPackageOrder(parts)) {
        const auto& [name, content] = *part;
        const bool compress = level > 0 && WorthCompressing(*part);
        if (compress && content.Stretch) {
            archive.Add(name, content.Bytes(), content.StretchAt, *content.Stretch);
            continue;
        }
        if (!compress || !content.Template) {
            archive.Add(name, content.Bytes(), compress);
            continue;
        }
        // An unedited template part is deflated once for every workbook.
        const auto data = content.Template->Derived<TZipEntryData>(
            "deflated at " + std::to_string(level), [&] { return TZipArchive::Prepare(name, content.Bytes(), level); });
        archive.Add(name, content.Bytes(), *data);
    }
    if (last) archive.Add(last->Name, last->Bytes(), false);
    return archive.Finish();
}

namespace {

// The document properties carry the version of the program that wrote the
// workbook, so a figure can be traced to the program that computed it. The
// same text for every workbook of one version of the template part, so it
// is made once.
class TCorePropertiesXML : public TXMLFile {
public:
    std::string Text() {
        Filename = "/docProps/core.xml";
        const std::shared_ptr<const TTemplatePart> part = LoadSharedTemplatePart();
        return *part->Derived<std::string>("with the version " + VeltaVersion(), [&] {
            pugi::xml_document doc;
            doc.load_buffer(part->Unchanged.data(), part->Unchanged.size(), kTemplateParseOptions);
            pugi::xml_node root = doc.document_element();
            pugi::xml_node version = ChildByLocalName(root, "version");
            if (!version) version = root.append_child("cp:version");
            version.text().set(VeltaVersion().c_str());
            return SavedXmlText(doc);
        });
    }
};

}  // namespace

int SharedStringCellCount(std::string_view sheetXml) {
    // Only a cell carries the type attribute in a worksheet, and the writer
    // always quotes with '"'; a search is enough and costs no second parse.
    int count = 0;
    const std::string_view marker = " t=\"s\"";
    for (auto at = sheetXml.find(marker); at != std::string_view::npos; at = sheetXml.find(marker, at + marker.size())) ++count;
    return count;
}

void TxlsFile::PrepareRoots(TXMLFile& part) {
    part.ReportTemplate = FReportTemplate;
    part.NewRootDirectory = FNewRootDirectory;
    part.SetPackage(&FParts);
}

bool TxlsFile::WriteReport() {
    if (!FContent) throw Exception("TxlsFile.WriteReport: no content to write.");
    FileInFolder(FNewRootDirectory, FRunName, ".xlsx");  // a stored name cannot lead elsewhere
    Ui().ProgressShow("Progress");
    Ui().ProgressStatus("Writing report file.");
    Ui().ProgressMaximum(kProgressSteps);
    Ui().ProgressStep();

    FFinalRepDir = FNewRootDirectory;
    // The package is assembled in memory: nothing reaches the output folder
    // but the finished workbook.
    FParts.Clear();
    FPrintAreas.clear();
    FSharedTextCells.clear();
    TRunGuard guard;
    const TTemplateView templateView;

    CopyStaticParts();
    Ui().ProgressStep();
    BuildSharedStrings();
    Ui().ProgressStep();
    WriteSheets();
    WriteSharedStringCounts();
    Ui().ProgressStep();
    WriteWorkbook();
    FContentTypes.Filename = "/[Content_Types].xml";
    PrepareRoots(FContentTypes);
    FContentTypes.ActivateXML();
    FContentTypes.WriteFile();
    Ui().ProgressStep();
    return ZipPackage();
}

void TxlsFile::WriteFile(const std::string& AFilename) {
    TXMLFile part;
    PrepareRoots(part);
    const bool binary = AFilename.ends_with(".bin");
    if (binary) {
        part.myCopyFile(AFilename);
        return;
    }
    // Every XML part is named by the package's relationships or content
    // types; without it the workbook would not open, so its absence is an
    // error of the template rather than something to skip.
    part.WriteFile(AFilename);
}

void TxlsFile::CopyStaticParts() {
    for (const char* part : kStaticPartsBeforeMedia) WriteFile(part);
    TCorePropertiesXML properties;
    PrepareRoots(properties);
    FParts.Put(TXMLFile::PackageName("/docProps/core.xml"), properties.Text());
    if (!FPicture) CopyMedia();
    for (int n = 1; n <= kPrinterSettingsParts; ++n)
        WriteFile("/xl/printersettings/printerSettings" + std::to_string(n) + ".bin");
    for (const char* part : kStaticPartsAfterMedia) WriteFile(part);
}

void TxlsFile::CopyMedia() {
    std::string picture;
    std::error_code ec;
    const fs::path runPicture = FileInFolder(FFinalRepDir, FRunName, ".jpeg");
    if (fs::is_regular_file(runPicture, ec) && ReadWholeFile(runPicture, picture)) {
        FParts.Put(TXMLFile::PackageName(kMediaPart), std::move(picture));
        return;
    }
    if (auto part = TemplatePart(FReportTemplate, kMediaPart, false)) {
        FParts.Put(TXMLFile::PackageName(kMediaPart), part->Bytes);
        return;
    }
    throw Exception("The workbook template is defective: part " + std::string(kMediaPart) + " is missing (" +
                        TXMLFile::PartPath(FReportTemplate, kMediaPart).string() + ").");
}

void TxlsFile::BuildSharedStrings() {
    PrepareRoots(FSharedStringsXML);
    FSharedStringsXML.ActivateXML();
    FSharedStringsXML.AddStrings(FContent->SharedStringTexts());
    // Saved once its counters are known, after the sheets.
}

int TxlsFile::WriteSheet(TReportSheet kind, const std::string& part) {
    std::unique_ptr<TSheetXML> writer = FContent->SheetWriter(kind);
    if (!writer) {
        TXMLFile copy;
        PrepareRoots(copy);
        copy.WriteFile(part);
        return 0;
    }
    writer->Filename = part;
    PrepareRoots(*writer);
    writer->ActivateXML();
    writer->SetSharedStringTable(&FSharedStringsXML);
    writer->SetCAnalysis(FContent->Analysis());
    writer->MakeTable();
    FPrintAreas[part] = writer->PrintArea(writer->WriteDimension());
    FSharedTextCells[TXMLFile::PackageName(part)] = writer->SharedTextCells();
    writer->WritePageBreaks();
    writer->WriteFile();
    return writer->NextRow();
}

void TxlsFile::WriteSheets() {
    const int nextRow = WriteSheet(TReportSheet::Sheet1, "/xl/worksheets/sheet1.xml");
    TDrawingXML chart;
    chart.Filename = "/xl/drawings/drawing1.xml";
    PrepareRoots(chart);
    chart.ActivateXML();
    if (nextRow > 0) {
        // The chart covers the last rows of the summary, its chart area.
        chart.AddChart(0, std::max(0, nextRow - TSheet1XML::kChartRows), nextRow - 1);
        chart.WriteFile();
    } else {
        chart.WriteFile(chart.Filename);
    }

    WriteSheet(TReportSheet::Sheet2, "/xl/worksheets/sheet2.xml");
    WriteSheet(TReportSheet::Sheet3, "/xl/worksheets/sheet3.xml");
    TDrawingXML map;
    map.Filename = "/xl/drawings/drawing2.xml";
    PrepareRoots(map);
    map.ActivateXML();
    map.AddPlumeBmp(FRunName + ".bmp", kPlumeMapRow, kPlumeMapRow);
    map.WriteFile();

    WriteSheet(TReportSheet::Sheet4, "/xl/worksheets/sheet4.xml");
    WriteSheet(TReportSheet::WWImpact, "/xl/worksheets/sheet5.xml");
    WriteSheet(TReportSheet::Sheet5, "/xl/worksheets/sheet6.xml");
    WriteSheet(TReportSheet::ChartData, "/xl/worksheets/sheet9.xml");
    WriteSheet(TReportSheet::Contaminant, "/xl/worksheets/sheet10.xml");
    WriteSheet(TReportSheet::Disclaimer, "/xl/worksheets/sheet11.xml");
}

// The table's count is the number of cells that use it in the finished
// sheets, copied ones included; known only once every sheet is written.
void TxlsFile::WriteSharedStringCounts() {
    int uses = 0;
    for (const auto& [name, content] : FParts.Parts()) {
        if (name.rfind("xl/worksheets/sheet", 0) != 0 || !name.ends_with(".xml")) continue;
        // A written sheet counted its cells as it wrote them; a sheet copied
        // unedited is counted once per version of the template.
        const auto written = FSharedTextCells.find(name);
        if (written != FSharedTextCells.end())
            uses += written->second;
        else if (content.Template)
            uses += *content.Template->Derived<int>("string table cells",
                                                    [&] { return SharedStringCellCount(content.Bytes()); });
        else
            uses += SharedStringCellCount(content.Bytes());
    }
    FSharedStringsXML.SetCounts(uses, static_cast<int>(FSharedStringsXML.SharedStringsList().size()));
    FSharedStringsXML.WriteFile();
}

void TxlsFile::WriteWorkbook() {
    FWorkbookNames.Filename = "/xl/workbook.xml";
    PrepareRoots(FWorkbookNames);
    FWorkbookNames.ActivateXML();
    for (const std::string& name : SheetsToHide(FContent->Visibility())) FWorkbookNames.HideWorksheet(name);
    // Each written sheet prints exactly what it holds; the part's number is
    // its sheetId in the template.
    for (const auto& [part, range] : FPrintAreas) {
        const std::string file = fs::path(part).stem().string();  // "sheet4"
        FWorkbookNames.SetPrintArea(std::stoi(file.substr(5)), range);
    }
    FWorkbookNames.WriteFile();
}

bool TxlsFile::ZipPackage() {
    // The caller's picture is waited for only once the rest is compressed.
    const TLastPart picture{TXMLFile::PackageName(kMediaPart), FPicture};
    const std::string workbook = ZipPackageBytes(FParts, kCompressionLevel, FPicture ? &picture : nullptr);
    FParts.Clear();
    // Written beside the target and renamed over it: readers see the old
    // workbook or the new one, never a part.
    const fs::path target = FileInFolder(FFinalRepDir, FRunName, ".xlsx");
    for (;;) {
        try {
            WriteFileAtomically(target, workbook, FFlush);
            return true;
        } catch (const EInOutError&) {
            const std::string question = "The file " + target.string() +
                                         " could not be written. If it is open, try closing it. Try again?";
            if (Ui().Ask(question, TButtons::YesNo) != TAnswer::Yes) return false;
        }
    }
}

}  // namespace velta
