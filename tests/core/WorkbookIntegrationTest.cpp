// Whole workbooks of the sample analyses on the shipped reference database,
// read back by independent clients: openpyxl and LibreOffice.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <zip.h>

#include "SampleAnalyses.h"
#include "TempFolder.h"
#include "foundation/DataModule.h"
#include "foundation/Log.h"
#include "foundation/RecordingInterface.h"
#include "reports/XLReport.h"

namespace velta {
namespace {

namespace fs = std::filesystem;

const fs::path kRuntime = fs::path(VELTA_RUNTIME_DIR);

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        pclose(pipe);
    }
    return out;
}

// The string table's counters against the workbook itself: "count" is the
// cells of every sheet that show one of its entries, "uniqueCount" its
// entries. Read with the zip library and a parse of each sheet.
void ExpectStringTableCountsTheCells(const fs::path& workbook) {
    int error = 0;
    zip_t* za = zip_open(workbook.c_str(), ZIP_RDONLY, &error);
    ASSERT_TRUE(za) << workbook;
    auto read = [&](zip_int64_t index) {
        zip_stat_t st;
        zip_stat_index(za, index, 0, &st);
        std::string content(st.size, '\0');
        zip_file_t* f = zip_fopen_index(za, index, 0);
        if (f) zip_fread(f, content.data(), st.size);
        if (f) zip_fclose(f);
        return content;
    };
    int cells = 0, entries = -1;
    std::string count, unique;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        const std::string name = zip_get_name(za, i, 0);
        pugi::xml_document doc;
        const std::string text = read(i);
        if (name.rfind("xl/worksheets/sheet", 0) == 0 && name.ends_with(".xml")) {
            ASSERT_TRUE(doc.load_buffer(text.data(), text.size())) << name;
            for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
                for (pugi::xml_node c : row.children("c")) cells += std::string(c.attribute("t").value()) == "s";
        } else if (name == "xl/Sharedstrings.xml") {
            ASSERT_TRUE(doc.load_buffer(text.data(), text.size())) << name;
            count = doc.child("sst").attribute("count").value();
            unique = doc.child("sst").attribute("uniqueCount").value();
            const auto list = doc.child("sst").children("si");
            entries = static_cast<int>(std::distance(list.begin(), list.end()));
        }
    }
    zip_close(za);
    EXPECT_EQ(count, std::to_string(cells)) << workbook;
    EXPECT_EQ(unique, std::to_string(entries)) << workbook;
}

bool Available(const std::string& probe) { return std::system((probe + " >/dev/null 2>&1").c_str()) == 0; }

// Prints, per workbook: the visible sheets, then "cell=value" for each
// requested cell of "Sheet!A1".
std::string ReadWithOpenpyxl(const fs::path& workbook, const std::vector<std::string>& cells) {
    test::TTempFolder scripts;
    std::ostringstream py;
    py << "import sys, openpyxl\n"
          "wb = openpyxl.load_workbook(sys.argv[1])\n"
          "print('visible:' + '|'.join(ws.title for ws in wb.worksheets if ws.sheet_state == 'visible'))\n"
          "for ref in sys.argv[2:]:\n"
          "    sheet, cell = ref.split('!')\n"
          "    print(ref + '=' + repr(wb[sheet][cell].value))\n";
    scripts.Write("read.py", py.str());
    std::string command = "/usr/bin/python3 " + (scripts.Path() / "read.py").string() + " '" + workbook.string() + "'";
    for (const std::string& c : cells) command += " '" + c + "'";
    return RunCommand(command);
}

class WorkbookIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path db = kRuntime / "Database/Velta.db";
        ASSERT_TRUE(fs::exists(db)) << "no shipped database at " << db;
        FModule = std::make_unique<TDataMod>(db);
        FScope = std::make_unique<TDataModScope>(*FModule);
        TLog::SetFolder(out.Path());
        report.FReportTemplate = (kRuntime / "XLTemplate").string();
    }
    void TearDown() override { TLog::SetFolder({}); }

    fs::path Write(const std::function<void(TCAnalysis&)>& make) {
        TCAnalysis a;
        make(a);
        a.RunAnalysis();
        EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front().Text;
        EXPECT_TRUE(report.MakeReport(a, out.Str(), a.Name()));
        const fs::path book = out.Path() / (RemoveAnalysisExtension(a.Name()) + ".xlsx");
        ExpectStringTableCountsTheCells(book);
        return book;
    }

    // LibreOffice converts the workbook to PDF; with VELTA_WORKBOOK_PAGES set
    // the PDF is also kept there for a look at its pages.
    void ExpectConvertsToPdf(const fs::path& workbook) {
        ASSERT_TRUE(Available("command -v soffice")) << "LibreOffice (soffice) is not installed (tools/install-deps.sh installs it)";
        const std::string profile = "file://" + (out.Path() / "lo-profile").string();
        const std::string log = RunCommand("soffice -env:UserInstallation=" + profile +
                                    " --headless --convert-to pdf --outdir '" + out.Str() + "' '" +
                                    workbook.string() + "'");
        const fs::path pdf = fs::path(workbook).replace_extension(".pdf");
        ASSERT_TRUE(fs::exists(pdf)) << log;
        EXPECT_GT(fs::file_size(pdf), 10000u) << log;
        EXPECT_THAT(log, ::testing::Not(::testing::HasSubstr("Error"))) << log;
        if (const char* keep = std::getenv("VELTA_WORKBOOK_PAGES")) {
            fs::create_directories(keep);
            fs::copy_file(pdf, fs::path(keep) / pdf.filename(), fs::copy_options::overwrite_existing);
            fs::copy_file(workbook, fs::path(keep) / workbook.filename(), fs::copy_options::overwrite_existing);
        }
    }

    std::string Read(const fs::path& workbook, const std::vector<std::string>& cells) {
        if (!Available("/usr/bin/python3 -c 'import openpyxl'")) {
            ADD_FAILURE() << "python3-openpyxl is not installed (tools/install-deps.sh installs it)";
            return {};
        }
        return ReadWithOpenpyxl(workbook, cells);
    }

    test::TTempFolder out;
    TRecordingInterface ui;
    TUiScope scope{ui};
    std::unique_ptr<TDataMod> FModule;
    std::unique_ptr<TDataModScope> FScope;
    TXLReport report;
};

TEST_F(WorkbookIntegrationTest, DrinkingWaterAssetLoss) {
    const fs::path book = Write(test::MakeDrinkingWaterAssetLoss);
    EXPECT_EQ(book.filename(), "Main break and pump station flood.xlsx");
    const std::string seen = Read(book, {"Baseline Summary!A1", "Baseline Summary!A7", "Baseline Summary!B19",
                                         "Baseline Summary!B51", "Scenario Inputs!B17", "Economic Consequences!A17",
                                         "RevenueData!B2"});
    if (seen.empty()) return;
    EXPECT_THAT(seen, ::testing::HasSubstr("visible:Baseline Summary|Scenario Inputs|Economic Consequences|"
                                           "Consequence Bins|Consequence Scale|Terms|Disclaimer\n"));
    // The analysis is named after its file, as the window names it; the title
    // reads as the command line's does.
    EXPECT_THAT(seen, ::testing::HasSubstr("Baseline Summary!A1='Main break and pump station flood'\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Baseline Summary!A7='Queen City Water Works'\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Baseline Summary!B19=240000\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Baseline Summary!B51=0.045\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Scenario Inputs!B17='Eastside booster station'\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Economic Consequences!A17='Eastside booster station'\n"));
    EXPECT_THAT(seen, ::testing::Not(::testing::HasSubstr("RevenueData!B2=None")));
    ExpectConvertsToPdf(book);
}

TEST_F(WorkbookIntegrationTest, GasRelease) {
    const fs::path book = Write(test::MakeGasRelease);
    const std::string seen = Read(book, {"Public Health Consequences!A1", "Scenario Inputs!B16", "Consequence Bins!A6"});
    if (seen.empty()) return;
    EXPECT_THAT(seen, ::testing::HasSubstr("visible:Baseline Summary|Scenario Inputs|Economic Consequences|"
                                           "Public Health Consequences|Consequence Bins|Consequence Scale|Terms|"
                                           "Disclaimer\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Public Health Consequences!A1='Chlorine cylinder valve failure'\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Scenario Inputs!B16='" + HazardousGasTypeText(gtChlorine) + "'\n"));
    ExpectConvertsToPdf(book);
}

TEST_F(WorkbookIntegrationTest, WastewaterTreatmentLossOnARiver) {
    const fs::path book = Write([](TCAnalysis& a) { test::MakeWastewaterTreatmentLoss(a, false); });
    const std::string seen = Read(book, {"Downstream Impact!A21", "Downstream Impact!B21", "Scenario Inputs!A36"});
    if (seen.empty()) return;
    EXPECT_THAT(seen, ::testing::HasSubstr("|Downstream Impact|"));
    EXPECT_THAT(seen, ::testing::Not(::testing::HasSubstr("Downstream Impact!A21=None")));
    ExpectConvertsToPdf(book);
}

TEST_F(WorkbookIntegrationTest, WastewaterTreatmentLossOnTheCoast) {
    const fs::path book = Write([](TCAnalysis& a) { test::MakeWastewaterTreatmentLoss(a, true); });
    const std::string seen = Read(book, {"Downstream Impact!A5", "Downstream Impact!B15"});
    if (seen.empty()) return;
    EXPECT_THAT(seen, ::testing::HasSubstr("|Downstream Impact|"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Downstream Impact!A5='Swimming beaches near the outfall'\n"));
    EXPECT_THAT(seen, ::testing::Not(::testing::HasSubstr("Downstream Impact!B15=None")));
    ExpectConvertsToPdf(book);
}

TEST_F(WorkbookIntegrationTest, Contamination) {
    const fs::path book = Write(test::MakeContamination);
    // Row 7 holds the analysis description, so the system's rows follow it.
    const std::string seen = Read(book, {"Contaminant!B9", "Contaminant!B10", "Contaminant!C15"});
    if (seen.empty()) return;
    EXPECT_THAT(seen, ::testing::HasSubstr("visible:Baseline Summary|Contaminant|Consequence Scale|Terms|Disclaimer\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Contaminant!B9='" + ContaminantTypeText(ccToxicIndustrialChemical) + "'\n"));
    EXPECT_THAT(seen, ::testing::HasSubstr("Contaminant!B10=255000\n"));
    ExpectConvertsToPdf(book);
}

}  // namespace
}  // namespace velta
