#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include "TempFolder.h"
#include "foundation/Exceptions.h"
#include "foundation/RecordingInterface.h"
#include "reports/TemplateParts.h"
#include "reports/XLReport.h"

namespace velta {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kTemplate = fs::path(VELTA_RUNTIME_DIR) / "XLTemplate";

// ---------------------------------------------------------------------------
// What the sheet writers need of the template: every row they copy, and the
// columns of the cells they fill. "18-26:B" is rows 18 to 26, column B.
const std::map<std::string, std::string> kTemplateRows = {
    {"sheet1", "1:A 2 3:A 4-6 7:A 121:A 122:A 8 9 10:A 11-13 18-26:B 120:B 27-29 34:B 35:B 66:B 59:B 48:B 49-51 "
               "65:B 69-71 72-74:B 36 89-109 125 76 77-80:B 81 82 83-86:B 113 114-118:B"},
    {"sheet2", "1:A 2 3:A 4-6 7:A 8 9 10:A 11 12 13:A 14 15 16-21:B 22 85-89:B 90 92-95:B 23 24 25-28:B 120:B "
               "32:AB 33:B 60-62:B 34 75 38 76:A 77:B 98 99 100-104:BC 105 106:BC 107:BC 108-110 111-115:B 116 "
               "117:B 44 45 125 126 127:ABC 50"},
    {"sheet3", "1:A 2 3:A 4-9 10-12:C 13 14-16:C 17-19 20-22:C 25:C 23 27 28 30-36"},
    {"sheet4", "1:A 2 3:A 4-8 9:B 10 11:B 12 13:B 14-16 17:AB 18 19:B 20-22 23:B 24 25:B 26-30 31:B 32 33:B 34 "
               "35:B 36 37 40-42 43:B 44 45:B 46 47:B 48 49 53:B 54-56 57:B 58 59:B 60-64 65:B 66 67:B 68 69:B 70 "
               "81-89 92-95 96:B 97:B 98 99:B 100:B 101 102:B 103:B"},
    {"sheet5", "1:A 2 3:A 4-20 70 21:ABC 24 26 27-32 33:C 71 34-36:C 38-43 44:C 67 75-78 47-56 57-66:BCD 72"},
    {"sheet6", "1:A 2 3:A 4-33"},
    {"sheet9", "1 2:ABC"},
    {"sheet10", "1:A 2 3:A 4-6 8-10:B 11-13 14-15:BCD 16 17-19:BCD 20 21:B 22-26"},
    {"sheet11", "1-6"},
};

struct TRowNeed {
    int Row;
    std::string Columns;
};

std::vector<TRowNeed> ParseNeeds(const std::string& spec) {
    std::vector<TRowNeed> needs;
    std::istringstream in(spec);
    std::string item;
    while (in >> item) {
        const auto colon = item.find(':');
        const std::string rows = item.substr(0, colon);
        const std::string columns = colon == std::string::npos ? "" : item.substr(colon + 1);
        const auto dash = rows.find('-');
        const int first = std::stoi(rows.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(rows.substr(dash + 1));
        for (int r = first; r <= last; ++r) needs.push_back({r, columns});
    }
    return needs;
}

pugi::xml_node RowOf(pugi::xml_node sheetData, int number) {
    for (pugi::xml_node row : sheetData.children("row"))
        if (row.attribute("r").as_int() == number) return row;
    return {};
}

TEST(WorkbookTemplate, HoldsEveryRowAndValueCellTheSheetsUse) {
    for (const auto& [sheet, spec] : kTemplateRows) {
        pugi::xml_document doc;
        const fs::path part = kTemplate / "xl/worksheets" / (sheet + ".xml");
        ASSERT_TRUE(doc.load_file(part.c_str())) << part;
        pugi::xml_node data = doc.document_element().child("sheetData");
        for (const TRowNeed& need : ParseNeeds(spec)) {
            pugi::xml_node row = RowOf(data, need.Row);
            ASSERT_TRUE(row) << sheet << " row " << need.Row;
            for (char column : need.Columns) {
                const std::string ref = std::string(1, column) + std::to_string(need.Row);
                pugi::xml_node cell = row.find_child_by_attribute("c", "r", ref.c_str());
                ASSERT_TRUE(cell) << sheet << " " << ref;
                EXPECT_TRUE(cell.child("v") && !cell.child("v").next_sibling() && cell.first_child() == cell.child("v"))
                    << sheet << " " << ref << " must hold a single value";
            }
        }
    }
}

TEST(WorkbookTemplate, BinRowsHoldTheHighlightOnBAndThePlainStyleOnD) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kTemplate / "xl/worksheets/sheet6.xml").c_str()));
    pugi::xml_node data = doc.document_element().child("sheetData");
    for (int first : {5, 12, 19, 26}) {
        pugi::xml_node row = RowOf(data, first + 5);
        for (char c = 'B'; c <= 'Q'; ++c)
            ASSERT_TRUE(row.find_child_by_attribute("c", "r", (std::string(1, c) + std::to_string(first + 5)).c_str()));
        const std::string b = row.find_child_by_attribute("c", "r", ("B" + std::to_string(first + 5)).c_str()).attribute("s").value();
        const std::string d = row.find_child_by_attribute("c", "r", ("D" + std::to_string(first + 5)).c_str()).attribute("s").value();
        EXPECT_NE(b, d) << "row " << first + 5;
    }
}

TEST(WorkbookTemplate, StringTableStartsPlainAndHoldsTheLookedUpTexts) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kTemplate / "xl/Sharedstrings.xml").c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
    pugi::xml_node first = doc.document_element().child("si");
    ASSERT_TRUE(first.child("t"));
    EXPECT_FALSE(first.child("t").next_sibling());
    std::vector<std::string> entries;
    for (pugi::xml_node si : doc.document_element().children("si")) entries.push_back(si.child_value("t"));
    std::vector<std::string> wanted{"Riverine", "Coastal"};
    std::istringstream sectors(test::ReadFile(fs::path(VELTA_SOURCE_DIR) / "tools/xltemplate/sectors.txt"));
    for (std::string line; std::getline(sectors, line);)
        if (!line.empty() && line[0] != '#') wanted.push_back(line);
    for (const std::string& text : wanted)
        EXPECT_NE(std::find(entries.begin(), entries.end(), text), entries.end()) << text;
    EXPECT_EQ(doc.document_element().attribute("uniqueCount").as_int(), static_cast<int>(entries.size()));
}

// ---------------------------------------------------------------------------
// Writing packages

class TFakeContent : public IReportContent {
public:
    std::vector<std::string> Texts{"Baseline North", "A utility on the river", "14/12/2025"};
    TSheetVisibility Facts;
    std::function<std::unique_ptr<TSheetXML>(TReportSheet)> Writers = [](TReportSheet) { return nullptr; };

    std::vector<std::string> SharedStringTexts() const override { return Texts; }
    TSheetVisibility Visibility() const override { return Facts; }
    std::unique_ptr<TSheetXML> SheetWriter(TReportSheet sheet) const override { return Writers(sheet); }
};

// A summary sheet of a given length: the title block and empty rows.
class TRowsSheet : public TSheetXML {
public:
    TRowsSheet(int rows, int templateRow) : FRows(rows), FTemplateRow(templateRow) {}
    void MakeTable() override {
        WriteTitleBlock("B", "Baseline North", "14/12/2025");
        while (rNum <= FRows) AppendTemplateRow(FTemplateRow);
        WriteMergeCount();
    }

private:
    int FRows, FTemplateRow;
};

std::vector<std::string> ZipEntries(const fs::path& file) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.push_back(zip_get_name(za, i, 0));
    zip_close(za);
    return names;
}

std::string ZipEntry(const fs::path& file, const std::string& name) {
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!za) return {};
    std::string content;
    zip_stat_t st;
    if (zip_stat(za, name.c_str(), 0, &st) == 0) {
        zip_file_t* f = zip_fopen(za, name.c_str(), 0);
        content.resize(st.size);
        zip_fread(f, content.data(), st.size);
        zip_fclose(f);
    }
    zip_close(za);
    return content;
}

bool HasOpenpyxl() { return std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0; }

std::string RunPython(const std::string& script) {
    const std::string command = "/usr/bin/python3 -c '" + script + "' 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

class WorkbookPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kTemplate / "xl/workbook.xml")) << "build the velta_xltemplate target first";
        report.FContent = &content;
        report.FReportDirectory = out.Str();
        report.FReportTemplate = kTemplate.string();
        report.FReportname = "North plant";
        content.Facts.PhysicalDamage = true;
    }
    fs::path Workbook() const { return out.Path() / "North plant.xlsx"; }
    // True while a work folder of a run is left in the output folder.
    bool WorkFolderLeft() const {
        for (const auto& e : fs::directory_iterator(out.Path()))
            if (e.path().filename().string().rfind(TxlsFile::WorkFolderPrefix, 0) == 0) return true;
        return false;
    }

    // A copy of the template that a test may damage.
    std::string DamagedTemplate(const std::function<void(const fs::path&)>& damage) {
        fs::copy(kTemplate, damagedTemplate.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        damage(damagedTemplate.Path());
        return damagedTemplate.Str();
    }

    test::TTempFolder out, damagedTemplate;
    TRecordingInterface ui;
    TUiScope scope{ui};
    TFakeContent content;
    TXLReport report;
};

TEST_F(WorkbookPackageTest, TemplateWithoutSheetFillingOpensInOpenpyxl) {
    ASSERT_TRUE(report.MakeReport());
    ASSERT_TRUE(fs::exists(Workbook()));
    EXPECT_FALSE(WorkFolderLeft());
    const std::vector<std::string> entries = ZipEntries(Workbook());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "[Content_Types].xml");
    EXPECT_THAT(ui.ProgressLog, ::testing::Contains("status:Writing report file."));
    EXPECT_EQ(ui.ProgressLog.back(), "hide");

    ASSERT_TRUE(HasOpenpyxl()) << "python3-openpyxl is not installed (tools/install-deps.sh installs it)";
    const std::string result = RunPython(
        "import openpyxl\n"
        "wb = openpyxl.load_workbook(\"" + Workbook().string() + "\")\n"
        "print(\"|\".join(wb.sheetnames))\n"
        "print(\"|\".join(ws.title for ws in wb.worksheets if ws.sheet_state == \"hidden\"))\n"
        "print(wb[\"Baseline Summary\"][\"A18\"].value)\n");
    EXPECT_EQ(result,
              "Baseline Summary|Scenario Inputs|Economic Consequences|Public Health Consequences|Consequence Bins|"
              "Downstream Impact|Contaminant|Consequence Scale|Terms|Disclaimer|RevenueData\n"
              "Public Health Consequences|Downstream Impact|Contaminant|RevenueData\n"
              "Population served, retail customers\n");
}

TEST_F(WorkbookPackageTest, TheAnalysisTextsJoinTheStringTable) {
    ASSERT_TRUE(report.MakeReport());
    const std::string table = ZipEntry(Workbook(), "xl/Sharedstrings.xml");
    EXPECT_THAT(table, HasSubstr(">Baseline North</t>"));
    EXPECT_THAT(table, HasSubstr(">A utility on the river</t>"));
}

TEST_F(WorkbookPackageTest, ChartIsAnchoredOverTheLastRowsOfTheSummary) {
    // 79 rows, as a drinking-water summary has: N = 80 puts the chart on drawing rows 58 to 79.
    content.Writers = [](TReportSheet sheet) -> std::unique_ptr<TSheetXML> {
        if (sheet == TReportSheet::Sheet1) return std::make_unique<TRowsSheet>(79, 89);
        return nullptr;
    };
    ASSERT_TRUE(report.MakeReport());
    pugi::xml_document drawing;
    ASSERT_TRUE(drawing.load_string(ZipEntry(Workbook(), "xl/drawings/drawing1.xml").c_str()));
    pugi::xml_node anchor = drawing.document_element().first_child();
    EXPECT_STREQ(anchor.child("xdr:from").child_value("xdr:row"), "58");
    EXPECT_STREQ(anchor.child("xdr:to").child_value("xdr:row"), "79");
    pugi::xml_document map;
    ASSERT_TRUE(map.load_string(ZipEntry(Workbook(), "xl/drawings/drawing2.xml").c_str()));
    EXPECT_STREQ(map.document_element().first_child().child("xdr:from").child_value("xdr:row"), "26");

    pugi::xml_document sheet;
    ASSERT_TRUE(sheet.load_string(ZipEntry(Workbook(), "xl/worksheets/sheet1.xml").c_str()));
    EXPECT_EQ(std::distance(sheet.document_element().child("sheetData").children("row").begin(),
                            sheet.document_element().child("sheetData").children("row").end()),
              79);
}

TEST_F(WorkbookPackageTest, RunPictureReplacesTheTemplatePicture) {
    ASSERT_TRUE(report.MakeReport());
    EXPECT_EQ(ZipEntry(Workbook(), "xl/media/image1.jpeg"), test::ReadFile(kTemplate / "xl/media/image1.jpeg"));
    out.Write("North plant.jpeg", "\xff\xd8 the run's map \xff\xd9");
    ASSERT_TRUE(report.MakeReport());
    EXPECT_EQ(ZipEntry(Workbook(), "xl/media/image1.jpeg"), "\xff\xd8 the run's map \xff\xd9");
}

TEST_F(WorkbookPackageTest, FoldersTheRunDidNotMakeAreNeitherPackedNorRemoved) {
    // A planner's own folder that happens to bear a work folder's name.
    const std::vector<std::string> owners = {"Tempdir", ".velta-batch-0", std::string(TxlsFile::WorkFolderPrefix) + "mine"};
    for (const std::string& owner : owners) {
        out.Write(owner + "/North plant.zip", "old archive");
        out.Write(owner + "/xl/stray.xml", "<stray/>");
    }
    ASSERT_TRUE(report.MakeReport());
    for (const std::string& entry : ZipEntries(Workbook())) {
        EXPECT_NE(entry, "North plant.zip");
        EXPECT_NE(entry, "xl/stray.xml");
    }
    for (const std::string& owner : owners)
        EXPECT_EQ(test::ReadFile(out.Path() / owner / "xl/stray.xml"), "<stray/>") << owner;
}

TEST_F(WorkbookPackageTest, ANameThatWouldLeaveTheFolderWritesNothing) {
    for (const std::string name : {"../escaped", "/tmp/velta-escaped-workbook", "sub/dir", "ends "}) {
        report.FReportname = name;
        EXPECT_THROW(report.MakeReport(), EInOutError) << name;
    }
    EXPECT_FALSE(fs::exists(out.Path().parent_path() / "escaped.xlsx"));
    EXPECT_FALSE(fs::exists("/tmp/velta-escaped-workbook.xlsx"));
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

TEST_F(WorkbookPackageTest, WorkbookThatCannotBeReplacedAsksAgainUntilNo) {
    fs::create_directories(Workbook() / "in the way");  // a rename cannot replace it
    ui.ScriptedAnswers = {TAnswer::Yes, TAnswer::No};
    EXPECT_FALSE(report.MakeReport());
    ASSERT_EQ(ui.Questions.size(), 2u);
    EXPECT_EQ(ui.Questions[0], "The file " + Workbook().string() +
                                   " could not be written. If it is open, try closing it. Try again?");
    EXPECT_TRUE(fs::is_directory(Workbook() / "in the way"));
    EXPECT_FALSE(WorkFolderLeft());
}

TEST_F(WorkbookPackageTest, DefectiveTemplateStopsTheReportAndKeepsTheOldWorkbook) {
    out.Write("North plant.xlsx", "the planner's earlier workbook");
    struct TCase {
        const char* Name;
        std::function<void(const fs::path&)> Damage;
        bool WithSummaryWriter;
        std::vector<std::string> MessageParts;
    } cases[] = {
        {"missing static part", [](const fs::path& t) { fs::remove(t / "xl/styles.xml"); }, false,
         {"part /xl/styles.xml is missing"}},
        {"malformed sheet", [](const fs::path& t) { std::ofstream(t / "xl/worksheets/sheet4.xml") << "<worksheet><sheetData>"; },
         false, {"part /xl/worksheets/sheet4.xml cannot be read"}},
        {"missing string table", [](const fs::path& t) { fs::remove(t / "xl/Sharedstrings.xml"); }, false,
         {"part /xl/Sharedstrings.xml is missing"}},
        {"missing picture", [](const fs::path& t) { fs::remove(t / "xl/media/image1.jpeg"); }, false,
         {"part /xl/media/image1.jpeg is missing"}},
        {"missing named row",
         [](const fs::path& t) {
             pugi::xml_document doc;
             doc.load_file((t / "xl/worksheets/sheet1.xml").c_str());
             pugi::xml_node data = doc.document_element().child("sheetData");
             data.remove_child(data.find_child_by_attribute("row", "r", "89"));
             doc.save_file((t / "xl/worksheets/sheet1.xml").c_str());
         },
         true, {"part /xl/worksheets/sheet1.xml has no row 89."}},
        {"title cell without a value",
         [](const fs::path& t) {
             pugi::xml_document doc;
             doc.load_file((t / "xl/worksheets/sheet1.xml").c_str());
             pugi::xml_node a1 = doc.document_element().child("sheetData").child("row").child("c");
             a1.remove_child("v");
             doc.save_file((t / "xl/worksheets/sheet1.xml").c_str());
         },
         true, {"row 1: cell A1 does not hold a single value"}},
    };
    for (const TCase& c : cases) {
        report.FReportTemplate = DamagedTemplate(c.Damage);
        content.Writers = [&c](TReportSheet sheet) -> std::unique_ptr<TSheetXML> {
            if (c.WithSummaryWriter && sheet == TReportSheet::Sheet1) return std::make_unique<TRowsSheet>(30, 89);
            return nullptr;
        };
        try {
            report.MakeReport();
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const Exception& e) {
            for (const std::string& part : c.MessageParts) EXPECT_THAT(e.what(), HasSubstr(part)) << c.Name;
        }
        EXPECT_EQ(test::ReadFile(Workbook()), "the planner's earlier workbook") << c.Name;
        EXPECT_FALSE(WorkFolderLeft()) << c.Name;
        EXPECT_EQ(ui.ProgressLog.back(), "hide") << c.Name;
        fs::remove_all(damagedTemplate.Path());
    }
}

// The template is read once per process and shared, and its files are not
// looked at again until something in its folders changes: a part changed on
// disk, however it changes, must still reach the next workbook.
TEST_F(WorkbookPackageTest, APartChangedOnDiskReachesTheNextWorkbook) {
    const fs::path inner = damagedTemplate.Path() / "inner";
    const fs::path root = inner / "XLTemplate";
    const auto changedApp = [&] {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file((root / "docProps/app.xml").c_str()));
        doc.document_element().append_child("Company").text().set("Changed Company");
        std::ostringstream text;
        doc.save(text);
        return text.str();
    };
    const auto write = [](const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    const auto install = [&] {
        fs::create_directories(root);
        fs::copy(kTemplate, root, fs::copy_options::recursive);
    };
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        const char* Error;  // what the next workbook fails with, if it does
        bool StartsWithoutTemplate = false;
    } cases[] = {
        {"edited in place", [&] { write(root / "docProps/app.xml", changedApp()); }, nullptr},
        {"replaced by another file",
         [&] {
             write(root / "docProps/app.new", changedApp());
             fs::rename(root / "docProps/app.new", root / "docProps/app.xml");
         },
         nullptr},
        {"its folder replaced",
         [&] {
             const std::string text = changedApp();
             fs::rename(root / "docProps", root / "docProps.old");
             fs::copy(root / "docProps.old", root / "docProps");
             write(root / "docProps/app.xml", text);
         },
         nullptr},
        {"a folder above the template replaced",
         [&] {
             const std::string text = changedApp();
             fs::rename(inner, damagedTemplate.Path() / "inner.old");
             fs::create_directories(root);
             fs::copy(kTemplate, root, fs::copy_options::recursive);
             write(root / "docProps/app.xml", text);
         },
         nullptr},
        {"removed", [&] { fs::remove(root / "docProps/app.xml"); }, "part /docProps/app.xml is missing"},
        {"installed after a workbook failed without it",
         [&] {
             install();
             write(root / "docProps/app.xml", changedApp());
         },
         nullptr, true},
    };
    for (const TCase& c : cases) {
        fs::remove_all(damagedTemplate.Path());
        fs::create_directories(damagedTemplate.Path());
        report.FReportTemplate = root.string();
        if (c.StartsWithoutTemplate) {
            EXPECT_THROW(report.MakeReport(), Exception) << c.Name;
            EXPECT_THROW(report.MakeReport(), Exception) << c.Name;
        } else {
            install();
            // Twice, as in a batch: from the second workbook on, the parts
            // are no longer looked at unless their folders report a change.
            ASSERT_TRUE(report.MakeReport()) << c.Name;
            ASSERT_TRUE(report.MakeReport()) << c.Name;
            EXPECT_THAT(ZipEntry(Workbook(), "docProps/app.xml"), Not(HasSubstr("Changed Company"))) << c.Name;
        }
        c.Change();
        if (c.Error) {
            try {
                report.MakeReport();
                ADD_FAILURE() << c.Name << ": no error";
            } catch (const Exception& e) {
                EXPECT_THAT(e.what(), HasSubstr(c.Error)) << c.Name;
            }
            continue;
        }
        ASSERT_TRUE(report.MakeReport()) << c.Name;
        EXPECT_THAT(ZipEntry(Workbook(), "docProps/app.xml"), HasSubstr("Changed Company")) << c.Name;
    }
}

// The string table is cut into pieces and a larger part deflated once per
// version of the template's file; neither may outlive a change of the file.
TEST_F(WorkbookPackageTest, ATableOrDeflatedPartChangedOnDiskReachesTheNextWorkbook) {
    const fs::path root = damagedTemplate.Path() / "XLTemplate";
    fs::create_directories(root);
    fs::copy(kTemplate, root, fs::copy_options::recursive);
    report.FReportTemplate = root.string();
    for (const char* part : {"xl/styles.xml", "xl/Sharedstrings.xml"}) {
        ASSERT_GE(fs::file_size(root / part), 4096u) << part << " is no longer deflated";
        ASSERT_TRUE(report.MakeReport()) << part;
        ASSERT_TRUE(report.MakeReport()) << part;
        EXPECT_THAT(ZipEntry(Workbook(), part), Not(HasSubstr("Changed Company"))) << part;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((root / part).c_str(), kTemplateParseOptions));
        doc.document_element().append_child("si").append_child("t").text().set("Changed Company");
        ASSERT_TRUE(doc.save_file((root / part).c_str(), "", pugi::format_raw));
        ASSERT_TRUE(report.MakeReport()) << part;
        EXPECT_THAT(ZipEntry(Workbook(), part), HasSubstr("<si><t>Changed Company</t></si>")) << part;
    }
}

// Workers of a batch write from the one shared template at the same time;
// each workbook must be the one a lone writer makes.
TEST_F(WorkbookPackageTest, WorkbooksWrittenAtOnceEqualOneWrittenAlone) {
    content.Writers = [](TReportSheet sheet) -> std::unique_ptr<TSheetXML> {
        if (sheet == TReportSheet::Sheet1) return std::make_unique<TRowsSheet>(60, 89);
        return nullptr;
    };
    ASSERT_TRUE(report.MakeReport());
    std::map<std::string, std::string> alone;
    for (const std::string& name : ZipEntries(Workbook())) alone[name] = ZipEntry(Workbook(), name);

    constexpr int kWorkers = 4, kEach = 5;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([this, w] {
            TRecordingInterface workerUi;
            TUiScope workerScope(workerUi);
            TXLReport mine = report;
            mine.FReportname = "worker " + std::to_string(w);
            for (int n = 0; n < kEach; ++n) mine.MakeReport();
        });
    for (std::thread& t : workers) t.join();
    for (int w = 0; w < kWorkers; ++w) {
        const fs::path file = out.Path() / ("worker " + std::to_string(w) + ".xlsx");
        ASSERT_EQ(ZipEntries(file).size(), alone.size()) << file;
        for (const auto& [name, bytes] : alone) EXPECT_EQ(ZipEntry(file, name), bytes) << file << " " << name;
    }
}

}  // namespace
}  // namespace velta
