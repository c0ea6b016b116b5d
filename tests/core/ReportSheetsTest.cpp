// The sheet writers on the shipped template: which template rows each writes
// for an analysis, and the values that need care (single precision, rounding,
// blanks, the level highlight).
#include <algorithm>
#include <filesystem>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include "FixtureDatabase.h"
#include "TempFolder.h"
#include "engine/CAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/NumberFormat.h"
#include "foundation/RecordingInterface.h"
#include "foundation/Version.h"
#include "reports/AnalysisReport.h"
#include "reports/ContaminantXML.h"
#include "reports/DisclaimerXML.h"
#include "reports/RAMCAP.h"
#include "reports/SharedStringsXML.h"
#include "reports/Sheet1XML.h"
#include "reports/Sheet2XML.h"
#include "reports/Sheet3XML.h"
#include "reports/Sheet4XML.h"
#include "reports/Sheet5XML.h"
#include "reports/WWImpactXML.h"
#include "reports/WorkbookNames.h"
#include "reports/XLReport.h"

namespace velta {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;
using Rows = std::vector<int>;

// The unpacked workbook template. SetUp stops each fixture test if its workbook.xml is missing.
const fs::path kTemplate = fs::path(VELTA_RUNTIME_DIR) / "XLTemplate";

// Columns of InfrastructureCost: SystemType, AssetClass, AssetType,
// CostAtSampleValue, CostDeterminant, FunctionType, OriginalFunctionOrCost,
// SampleValue, C1, C2, C3, MinValue, DollarYear.
const char* kReportRows = R"sql(
INSERT INTO States VALUES ('Ohio', 'OH', '39', 0.5);
INSERT INTO InfrastructureCost VALUES
 (0,'Distribution','Water main',10,'LengthAndDiameter','UnitCost','',1,0,0,0,0,2017),
 (0,'Storage','Tank',100,'MG','UnitCost','',1,0,0,0,0,2017),
 (1,'Treatment','Clarifier',100,'MGD','UnitCost','',1,0,0,0,0,2017);
INSERT INTO Crypto VALUES
 ('OH0000001','Far Town',9000,0.01,40.5),
 ('OH0000001','Near Town',5000,0.2,3.25),
 ('OH0000001','Mid Town',7000,0.05,12);
)sql";

// The class and type setters look up the asset's cost function. The pairs used in these tests are
// the ones kReportRows gives InfrastructureCost rows for.
std::unique_ptr<TAsset> MakeAsset(TSystemType system, const std::string& cls, const std::string& type,
                                  const std::string& name) {
    auto x = std::make_unique<TAsset>();
    x->SystemType = system;
    x->SetAssetClass(cls);
    x->SetAssetType(type);
    x->AssetName = name;
    return x;
}

// Index of the first output row (0-based) written from a template row,
// starting the search at from.
std::size_t Position(const Rows& rows, int templateRow, std::size_t from = 0) {
    // Returns rows.size() when the template row is not found at or after from, so callers compare
    // against the size. from must not exceed the size.
    auto it = std::find(rows.begin() + static_cast<long>(from), rows.end(), templateRow);
    return static_cast<std::size_t>(it - rows.begin());
}

// Output rows strictly between the first row written from afterRow and the next row from beforeRow
// after it. For example, written rows {24, 25, 26, 98} give {25, 26} for Between(rows, 24, 98).
Rows Between(const Rows& rows, int afterRow, int beforeRow) {
    const std::size_t first = Position(rows, afterRow) + 1;
    const std::size_t last = Position(rows, beforeRow, first);
    return Rows(rows.begin() + static_cast<long>(first), rows.begin() + static_cast<long>(last));
}

class ReportSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every writer reads the template's files, so without them all checks would fail for the
        // wrong reason.
        ASSERT_TRUE(fs::exists(kTemplate / "xl/workbook.xml")) << "build the velta_xltemplate target first";
        a.SetName("North plant outage");
        a.SetDescription("Pump station lost in a flood");
        // The defaults give a drinking-water physical-damage analysis in Ohio serving 10000
        // people. The summary shows the interest rate of 5 as 0.05 and the residential flow of 80
        // as 0.8.
        a.SetRunDate("14/12/2025");
        a.SetSystemType(sttDrinkingWater);
        a.SetScenarioType(stPhysicalDamage);
        TBaseline& b = a.Baseline();
        b.BaselineName = "North Water";
        b.StateCode = "OH";
        b.PopulationServedRetail = 10000;
        b.InterestRate = 5;
        b.PctWWResidentialFlow = 80;
    }

    // Runs one writer on the template with the analysis's string table.
    template <class W>
    std::unique_ptr<W> Write() {
        // The string table is built first from the analysis's own texts, and its list is copied
        // into strings. Each writer then points at that member, which outlives the writer, and
        // TextOf uses it to turn cell indexes back into text. Each call rebuilds strings from the
        // analysis as it stands, so a test can change the analysis and write again.
        TSharedStringsXML table;
        table.ReportTemplate = kTemplate.string();
        table.NewRootDirectory = work.Str();
        table.ActivateXML();
        table.AddStrings(ReportSharedStrings(a));
        strings = table.SharedStringsList();
        auto writer = std::make_unique<W>();
        writer->ReportTemplate = kTemplate.string();
        writer->NewRootDirectory = work.Str();
        writer->ActivateXML();
        writer->SetSharedStrings(&strings);
        writer->SetCAnalysis(&a);
        writer->MakeTable();
        return writer;
    }

    // The cell of the n-th output row written from a template row.
    // The writer's sheet as it would be saved; each parse is kept for the
    // test's life, so that the cells handed out stay valid.
    pugi::xml_node SheetData(const TSheetXML& w) {
        const std::string text = w.Text();
        saved.push_back(std::make_unique<pugi::xml_document>());
        // load_buffer returns false if the text is not well-formed XML, which fails the test here.
        EXPECT_TRUE(saved.back()->load_buffer(text.data(), text.size()));
        return saved.back()->document_element().child("sheetData");
    }
    // The cell of the n-th output row written from a template row.
    pugi::xml_node CellOf(const TSheetXML& w, int templateRow, const std::string& column, int occurrence = 0) {
        // Steps occurrence times past each earlier match to reach the n-th output row from that
        // template row. Its 0-based position plus one is the sheet's row number, so column "B" and
        // position 3 give the cell ref "B4".
        const Rows& rows = w.WrittenTemplateRows();
        std::size_t at = Position(rows, templateRow);
        for (int i = 0; i < occurrence; ++i) at = Position(rows, templateRow, at + 1);
        // Too few rows from that template row: a null node, whose child and attribute reads come
        // back empty.
        if (at >= rows.size()) return {};
        const std::string ref = column + std::to_string(at + 1);
        for (pugi::xml_node row : SheetData(w).children("row"))
            if (row.attribute("r").as_int() == static_cast<int>(at + 1)) return row.find_child_by_attribute("c", "r", ref.c_str());
        return {};
    }
    std::string ValueOf(const TSheetXML& w, int templateRow, const std::string& column, int occurrence = 0) {
        return CellOf(w, templateRow, column, occurrence).child_value("v");
    }
    std::string TextOf(const TSheetXML& w, int templateRow, const std::string& column, int occurrence = 0) {
        pugi::xml_node cell = CellOf(w, templateRow, column, occurrence);
        // Only cells of type "s" hold an index into the shared strings, and their v is that index.
        // Any other cell gives a marker string that no expected text equals.
        if (std::string(cell.attribute("t").value()) != "s" || !cell.child("v")) return "<no text>";
        return strings.at(cell.child("v").text().as_uint());
    }
    static std::vector<std::string> Merges(const TSheetXML& w) {
        std::vector<std::string> refs;
        // Merges are returned in document order, which the ElementsAre checks rely on.
        for (pugi::xml_node m : w.RootNode().child("mergeCells").children("mergeCell")) refs.push_back(m.attribute("ref").value());
        return refs;
    }
    std::size_t RowCount(const TSheetXML& w) {
        const auto rows = SheetData(w).children("row");
        return static_cast<std::size_t>(std::distance(rows.begin(), rows.end()));
    }

    // The main needs replacing with diameter 12, length 300 and cost 0.1. The tank needs replacing
    // with cost 0.2 and no parameters. Summed in single precision, 0.1f + 0.2f is
    // 0.300000011920929, the total the economic sheet must show.
    void AddTwoDrinkingWaterAssets() {
        TAsset& main = a.LossOfOperatingAssets().AddAsset(MakeAsset(sttDrinkingWater, "Distribution", "Water main", "Main on 5th"));
        main.Condition = acNeedsReplacing;
        main.Parameter = 12;
        main.Parameter2 = 300;
        main.Cost = 0.1;
        TAsset& tank = a.LossOfOperatingAssets().AddAsset(MakeAsset(sttDrinkingWater, "Storage", "Tank", "Hill tank"));
        tank.Condition = acNeedsReplacing;
        tank.Cost = 0.2;
    }

    // The permit matches the three Crypto rows in kReportRows, so the riverine layout has intakes
    // to list. An empty or unknown outfall type chooses the layout the tests check.
    void UseTreatmentPlant(const std::string& outfallType) {
        a.SetSystemType(sttWastewater);
        a.NPDES_ID = "OH0000001";
        a.POTWData->NPDES_ID = "OH0000001";
        a.POTWData->FACILITY_NAME = "River Road WWTP";
        a.POTWData->CITY = "Riverton";
        a.POTWData->STATE_CODE = "OH";
        a.POTWData->ZIP = "43001";
        a.POTWData->Outfall_Type = outfallType;
        a.ServiceLossArray[0] = {1, 4, slNoImpactDW, slNoTreatment, 0, 100, 1};
    }

    // Declared before the analysis a, so the fixture database exists when a is constructed.
    // Members are destroyed in reverse order, so the saved parses go before the analysis they
    // describe.
    test::TFixtureDatabase db{kReportRows};
    test::TTempFolder work;
    TRecordingInterface ui;
    TUiScope scope{ui};
    TCAnalysis a;
    std::vector<std::string> strings;
    std::vector<std::unique_ptr<pugi::xml_document>> saved;
};

// ---------------------------------------------------------------------------
// Baseline summary

TEST_F(ReportSheetsTest, DrinkingWaterSummaryHas82RowsEndingInTheChartArea) {
    auto w = Write<TSheet1XML>();
    // NextRow is one past the last written row, here 83 after 82.
    EXPECT_EQ(RowCount(*w), 82u);
    EXPECT_EQ(w->NextRow(), 83);
    const Rows& rows = w->WrittenTemplateRows();
    // The last 22 written rows come from template rows 89 to 109 and 125. The vector comparison
    // therefore also requires kChartRows to be 22.
    Rows chartArea(rows.end() - TSheet1XML::kChartRows, rows.end());
    Rows expected;
    for (int r = 89; r <= 109; ++r) expected.push_back(r);
    expected.push_back(125);
    EXPECT_EQ(chartArea, expected);
    EXPECT_EQ(ValueOf(*w, 34, "B"), "0.05");
    EXPECT_EQ(TextOf(*w, 7, "A"), "North Water");
    // The description sits under the baseline name at template row 127.
    EXPECT_THAT(Merges(*w), ElementsAre("A1:B1", "A2:B2", "A3:B3", "A7:B7", "A12:B12", "A15:B15"));
    // Under the description, the origin of the data: this fixture records none.
    EXPECT_THAT(TextOf(*w, 127, "A"), HasSubstr("records no origin for: States, Counties"));
}

TEST_F(ReportSheetsTest, SummaryRowsFollowTheSystemType) {
    a.SetSystemType(sttWastewater);
    auto ww = Write<TSheet1XML>();
    const Rows& rows = ww->WrittenTemplateRows();
    // Positions 18 to 23 of the wastewater summary come from template rows 59, 120 and 48 to 51.
    // Template row 65 shows the residential flow of 80 as 0.8.
    EXPECT_EQ(Rows(rows.begin() + 18, rows.begin() + 24), (Rows{59, 120, 48, 49, 50, 51}));
    EXPECT_EQ(Between(rows, 118, 69), (Rows{81, 34, 35, 65, 66}));
    EXPECT_EQ(ValueOf(*ww, 65, "B"), "0.8");

    a.SetSystemType(sttBoth);
    auto both = Write<TSheet1XML>();
    // With both systems, template rows 69 to 71 are written between 13 and 72.
    EXPECT_EQ(Between(both->WrittenTemplateRows(), 13, 72), (Rows{69, 70, 71}));
}

TEST_F(ReportSheetsTest, DescriptionRowGrowsWithItsLines) {
    // Three lines joined by CRLF. The row's height must grow to fit them, here to 65.
    a.Baseline().Description = "Line one\r\nLine two\r\nLine three";
    auto w = Write<TSheet1XML>();
    pugi::xml_node row = CellOf(*w, 10, "A").parent();
    EXPECT_STREQ(row.attribute("ht").value(), "65");
}

// Reads one entry of the saved workbook with libzip. It returns an empty string when the archive
// cannot be opened or the entry is missing, so load_string on that result fails the ASSERT.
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

TEST_F(ReportSheetsTest, WorkbookAnchorsTheChartOverTheSummarysLast22Rows) {
    AddTwoDrinkingWaterAssets();
    // The ".kda" extension is replaced, giving "North plant outage.xlsx".
    a.SetName("North plant outage.kda");
    TXLReport report;
    report.FReportTemplate = kTemplate.string();
    ASSERT_TRUE(report.MakeReport(a, work.Str(), a.Name()));
    const fs::path book = work.Path() / "North plant outage.xlsx";
    ASSERT_TRUE(fs::exists(book));
    // MakeReport leaves no folder or file whose name starts with the work-folder prefix behind.
    for (const auto& e : fs::directory_iterator(work.Path()))
        EXPECT_NE(e.path().filename().string().rfind(TxlsFile::WorkFolderPrefix, 0), 0u) << e.path();
    pugi::xml_document drawing;
    ASSERT_TRUE(drawing.load_string(ZipEntry(book, "xl/drawings/drawing1.xml").c_str()));
    pugi::xml_node anchor = drawing.document_element().first_child();
    // Drawing rows are 0-based. The chart's anchor spans rows 61 to 82, over the summary's last 22
    // rows.
    EXPECT_STREQ(anchor.child("xdr:from").child_value("xdr:row"), "61");
    EXPECT_STREQ(anchor.child("xdr:to").child_value("xdr:row"), "82");
    const std::string economics = ZipEntry(book, "xl/worksheets/sheet4.xml");
    // The saved economics sheet carries the single-precision sum from AddTwoDrinkingWaterAssets.
    EXPECT_THAT(economics, HasSubstr("<v>0.300000011920929</v>"));
    const std::string workbook = ZipEntry(book, "xl/workbook.xml");
    // A physical-damage analysis has no health results, so that sheet is saved hidden.
    EXPECT_THAT(workbook, HasSubstr(R"(name="Public Health Consequences" sheetId="3" r:id="rId3" state="hidden")"));
}

// ---------------------------------------------------------------------------
// Scenario inputs

TEST_F(ReportSheetsTest, AssetRowsShowTheParametersThatAreSet) {
    AddTwoDrinkingWaterAssets();
    auto w = Write<TSheet2XML>();
    // Each asset writes template rows 25 to 28 and 120. The main adds row 32 twice, once for
    // diameter and once for length, then rows 33 and 34. The tank, with no parameters, skips row
    // 32.
    EXPECT_EQ(Between(w->WrittenTemplateRows(), 24, 98),
              (Rows{25, 26, 27, 120, 28, 32, 32, 33, 34, 25, 26, 27, 120, 28, 33, 34}));
    EXPECT_EQ(TextOf(*w, 32, "A"), "Diameter (Inches):");
    EXPECT_EQ(ValueOf(*w, 32, "B"), "12");
    EXPECT_EQ(TextOf(*w, 32, "A", 1), "Asset Length (Feet)");
    EXPECT_EQ(ValueOf(*w, 32, "B", 1), "300");
    // The second row from template 25 is the tank's, so its B cell holds the tank's name.
    EXPECT_EQ(TextOf(*w, 25, "B", 1), "Hill tank");
}

TEST_F(ReportSheetsTest, UndamagedWastewaterAssetShowsOnlyItsIdentity) {
    a.SetSystemType(sttWastewater);
    TAsset& x = a.LossOfOperatingAssets().AddAsset(MakeAsset(sttWastewater, "Treatment", "Clarifier", "Clarifier 2"));
    x.Condition = acUndamaged;
    x.Parameter = 3;
    auto w = Write<TSheet2XML>();
    // An undamaged asset keeps its identity rows and row 34, and its Parameter of 3 is not shown.
    EXPECT_EQ(Between(w->WrittenTemplateRows(), 24, 98), (Rows{25, 26, 27, 120, 28, 34}));
}

TEST_F(ReportSheetsTest, ContainedGasReleaseOmitsEvacuationDensityWeatherAndRelease) {
    a.SetScenarioType(stHazardousGas);
    THazardousGas& g = a.HazardousGas();
    g.ReleaseLocation = rlBuilding100;
    g.StabilityCategory = 2;
    g.GSA.ReleasePhase = 1;
    auto w = Write<TSheet2XML>();
    // In rlBuilding100 the rows from 20 and 21 and the weather and release rows 85 to 90 and 92 to
    // 95 are all left out.
    EXPECT_EQ(Between(w->WrittenTemplateRows(), 14, 98),
              (Rows{15, 16, 17, 18, 19, 22, 91, 22}));
    // No outdoor plume: weather and release figures would be made up.
    g.ReleaseLocation = rlBuilding45;
    w = Write<TSheet2XML>();
    EXPECT_EQ(Between(w->WrittenTemplateRows(), 14, 98),
              (Rows{15, 16, 17, 18, 19, 20, 21, 22, 85, 86, 87, 88, 89, 90, 92, 93, 94, 95, 22}));
    // Stability class 2 and release phase 1 have no text: the cells stay empty.
    EXPECT_FALSE(CellOf(*w, 88, "B").child("v"));
    EXPECT_FALSE(CellOf(*w, 92, "B").child("v"));

    g.ReleaseLocation = rlOpen;
    g.StabilityCategory = 6;
    g.GSA.ReleasePhase = 0;
    g.Humidity = 65;
    auto open = Write<TSheet2XML>();
    // An open release writes rows 20 and 21. Its stability 6 and phase 0 have texts, and humidity
    // 65 is written as the fraction 0.65.
    EXPECT_EQ(Between(open->WrittenTemplateRows(), 19, 22), (Rows{20, 21}));
    EXPECT_EQ(TextOf(*open, 88, "B"), "Stable");
    EXPECT_EQ(TextOf(*open, 92, "B"), "Gaseous");
    EXPECT_EQ(ValueOf(*open, 87, "B"), "0.65");
}

TEST_F(ReportSheetsTest, ReceivingPlantShowsItsOutfallType) {
    // An unknown outfall type is shown as Riverine, like "R".
    const std::pair<std::string, std::string> cases[] = {{"R", "Riverine"}, {"C", "Coastal"}, {"X", "Riverine"}};
    for (const auto& [type, shown] : cases) {
        UseTreatmentPlant(type);
        auto w = Write<TSheet2XML>();
        EXPECT_EQ(Between(w->WrittenTemplateRows(), 14, 98), (Rows{75, 38, 76, 76, 76, 77, 38})) << type;
        EXPECT_EQ(TextOf(*w, 77, "B"), shown) << type;
        // The third row from template 76 holds the plant's city, state and zip.
        EXPECT_EQ(TextOf(*w, 76, "A", 2), "Riverton, OH 43001") << type;
    }
}

TEST_F(ReportSheetsTest, ServiceLossListsOnlyEntriesWithDays) {
    a.ServiceLossReport[1] = {"Boil water", 5, 0.25f};
    a.ServiceLossReport[4] = {"Do not drink", 2, 1.0f};
    // Only entries 1 and 4 come out as the two rows from template 127. The entry at index 7 is not
    // written, although it has days.
    a.ServiceLossReport[7] = {"Beyond the six", 9, 1.0f};
    auto w = Write<TSheet2XML>();
    const Rows& rows = w->WrittenTemplateRows();
    EXPECT_EQ(Rows(rows.end() - 7, rows.end()), (Rows{44, 45, 125, 126, 127, 127, 50}));
    EXPECT_EQ(TextOf(*w, 127, "A"), "Boil water");
    // The second row from template 127 is entry 4, with 2 days. The first row's C cell is entry
    // 1's 0.25.
    EXPECT_EQ(ValueOf(*w, 127, "B", 1), "2");
    EXPECT_EQ(ValueOf(*w, 127, "C"), "0.25");
}

TEST_F(ReportSheetsTest, ReplacementWaterPerDayIsCarriedInSinglePrecision) {
    a.RepWaterCost = 3.3f;
    a.RepWaterPct = 33.3f;
    a.RepWaterDays = 4;
    auto w = Write<TSheet2XML>();
    // The expected value repeats the writer's arithmetic: each product is taken in double and
    // narrowed to float. 10000 × 33.3f / 100 gives about 3330 people, and 3.3f times that gives
    // about 10989 per day.
    const float people = static_cast<float>(10000.0 * static_cast<double>(33.3f) / 100);
    const float perDay = static_cast<float>(static_cast<double>(3.3f) * people);
    EXPECT_EQ(ValueOf(*w, 106, "B"), CellNumberText(perDay));
    EXPECT_EQ(ValueOf(*w, 106, "C"), "4");
}

// ---------------------------------------------------------------------------
// Economic consequences and public health

TEST_F(ReportSheetsTest, AssetTotalIsSummedInSinglePrecision) {
    AddTwoDrinkingWaterAssets();
    auto w = Write<TSheet4XML>();
    EXPECT_EQ(ValueOf(*w, 19, "B"), "0.300000011920929");
    // Template row 17 is written once for each asset. The second one, the tank's, shows its cost
    // of 0.2.
    EXPECT_EQ(Between(w->WrittenTemplateRows(), 15, 19), (Rows{16, 17, 17, 18}));
    EXPECT_EQ(ValueOf(*w, 17, "B", 1), "0.2");
}

TEST_F(ReportSheetsTest, OperatingCostsCountEightHoursADay) {
    a.OtherEmps = 1;
    a.OtherWage = 20;
    a.OtherDays = 10;
    a.WaterSalesRevenueLoss = 400;
    auto w = Write<TSheet4XML>();
    // One employee at 20 an hour for eight hours on 10 days gives 1600. Adding the revenue loss of
    // 400 gives the operating total of 2000, which is also the grand total when there are no
    // assets.
    EXPECT_EQ(ValueOf(*w, 11, "B"), "1600");
    EXPECT_EQ(ValueOf(*w, 13, "B"), "2000");
    EXPECT_EQ(ValueOf(*w, 19, "B"), "2000");
    EXPECT_EQ(Between(w->WrittenTemplateRows(), 15, 19), Rows{}) << "no assets, no asset list";
}

TEST_F(ReportSheetsTest, WastewaterWithoutImpactWritesZeroRegionalLosses) {
    a.SetSystemType(sttBoth);  // takes the wastewater layout
    a.RegionalDirectLoss = a.RegionalOutputLoss = a.RegionalEarningsLoss = 5e6;
    auto w = Write<TSheet4XML>();
    // With no water sales revenue loss, the regional rows show 0 even though the analysis holds
    // 5e6 for each loss.
    for (int row : {43, 65, 67, 69}) EXPECT_EQ(ValueOf(*w, row, "B"), "0") << row;
    // Position returns the size when template row 9 is never written.
    EXPECT_EQ(Position(w->WrittenTemplateRows(), 9), w->WrittenTemplateRows().size()) << "no drinking-water rows";

    a.WaterSalesRevenueLoss = 10;
    auto impact = Write<TSheet4XML>();
    // Once there is a revenue loss, the regional loss is written as computed.
    EXPECT_EQ(ValueOf(*impact, 67, "B"), "5000000");
}

TEST_F(ReportSheetsTest, PublicHealthSheetAlwaysHas34RowsWithTheCostOfEachSeriousZone) {
    a.AEGL2Count = 120;
    a.AEGL2Cost = 45000;
    a.AEGL3Count = 2;
    a.AEGL3Cost = 15000000;
    auto w = Write<TSheet3XML>();
    EXPECT_EQ(RowCount(*w), 34u);
    // Template rows 25 and 24, which carry the AEGL2 and AEGL3 costs, are written among rows 20 to
    // 22.
    EXPECT_EQ(Between(w->WrittenTemplateRows(), 19, 23), (Rows{20, 21, 25, 22, 24}));
    EXPECT_EQ(ValueOf(*w, 25, "C"), "45000");
    EXPECT_EQ(ValueOf(*w, 24, "C"), "15000000");
    // The map's row, where the workbook anchors the picture (row 27, 0-based 26).
    EXPECT_EQ(w->WrittenTemplateRows().at(26), 28);
    EXPECT_EQ(w->MergeCellsCount(), 12);
}

// ---------------------------------------------------------------------------
// Consequence bins

TEST(Ramcap, LevelsFollowTheThresholdsAfterHalfToEvenRounding) {
    // Values are rounded half to even before the levels are found: 0.5 gives 0, and 1.5 and 2.5
    // both give 2. The cases fit doubling upper bounds, with level 2 ending at 25, level 3 at 50
    // and level 14 at 102400 = 25 × 2^12. Anything above that is level 15.
    const std::pair<double, int> cases[] = {{0, 0},     {0.5, 0},      {-0.4, 0},      {1.5, 1},  {2.5, 1},
                                            {5.5, 2},   {25, 2},       {26, 3},        {50, 3},   {51, 4},
                                            {102400, 14}, {102401, 15}, {1e9, 15},      {1e300, 15}};
    for (const auto& [value, level] : cases) EXPECT_EQ(RamcapLevel(value), level) << value;
    // GetLevel turns a level into a column letter, counting from B: level 2 is D and level 15 is
    // Q.
    EXPECT_EQ(GetLevel(0), "B");
    EXPECT_EQ(GetLevel(2), "D");
    EXPECT_EQ(GetLevel(15), "Q");
}

TEST(Ramcap, NegativeValueStopsTheReport) {
    try {
        // -0.6 rounds to -1, which is below zero. The message shows the input before rounding.
        RamcapLevel(-0.6);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "RAMCAP input value less than zero (input = -0.6)");
    }
    EXPECT_THROW(RamcapLevel(std::nan("")), Exception);
}

TEST_F(ReportSheetsTest, GasReleaseWritesFourBinsAndOtherScenariosTwo) {
    a.SetScenarioType(stHazardousGas);
    EXPECT_EQ(RowCount(*Write<TSheet5XML>()), 33u);
    a.SetScenarioType(stPhysicalDamage);
    auto w = Write<TSheet5XML>();
    EXPECT_EQ(RowCount(*w), 19u);
    // Without a gas release, the output keeps template rows 1 to 4 and skips straight to rows 19
    // to 33, which gives 19 rows instead of 33.
    Rows expected{1, 2, 3, 4};
    for (int r = 19; r <= 33; ++r) expected.push_back(r);
    EXPECT_EQ(w->WrittenTemplateRows(), expected);
    EXPECT_THAT(Merges(*w), ElementsAre("A1:Q1", "A2:Q2", "A3:Q3", "A4:Q4", "B7:Q7", "B8:Q8", "A11:Q11", "B14:Q14",
                                        "B15:Q15", "A18:Q18"));
}

TEST_F(ReportSheetsTest, LevelReachedTakesTheHighlightFromB) {
    pugi::xml_document templ;
    // The expected styles come from the template itself: its B24 style is the highlight, and its
    // D24 style is the plain one.
    ASSERT_TRUE(templ.load_file((kTemplate / "xl/worksheets/sheet6.xml").c_str()));
    pugi::xml_node levels = templ.document_element().child("sheetData").find_child_by_attribute("row", "r", "24");
    const std::string hot = levels.find_child_by_attribute("c", "r", "B24").attribute("s").value();
    const std::string plain = levels.find_child_by_attribute("c", "r", "D24").attribute("s").value();

    a.TotalOperatingLoss = 10e6;  // 10 million dollars: level 2, column D
    auto w = Write<TSheet5XML>();
    EXPECT_EQ(CellOf(*w, 24, "B").attribute("s").value(), plain);
    EXPECT_EQ(CellOf(*w, 24, "D").attribute("s").value(), hot);
    EXPECT_EQ(CellOf(*w, 24, "C").attribute("s").value(), plain);
    // The regional loss of 0 stays at level 0, highlighted where the template has it.
    EXPECT_EQ(CellOf(*w, 31, "B").attribute("s").value(), hot);

    // A negative loss fails RamcapLevel, and the error passes out of Write.
    a.TotalOperatingLoss = -2e6;
    EXPECT_THROW(Write<TSheet5XML>(), Exception);
}

// ---------------------------------------------------------------------------
// Downstream impact

TEST_F(ReportSheetsTest, RiverineLayoutListsIntakesNearestFirst) {
    UseTreatmentPlant("R");
    a.ReachData->Count = 2;
    a.ReachData->Population = 1000;
    a.EColiData->Length = 7.5;
    auto w = Write<TWWImpactXML>();
    const Rows& rows = w->WrittenTemplateRows();
    Rows firstTwenty(rows.begin(), rows.begin() + 20);
    // The riverine header is template rows 1 to 20, in order.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(firstTwenty[i], i + 1);
    // Template row 21 is written once for each of the three intakes, sorted by the Crypto rows'
    // last value: 3.25 (Near Town), 12 (Mid Town, 7000) and 40.5 (Far Town).
    EXPECT_EQ(Rows(rows.begin() + 20, rows.begin() + 25), (Rows{21, 21, 21, 24, 26}));
    EXPECT_EQ(ValueOf(*w, 21, "A"), "3.25");
    EXPECT_EQ(ValueOf(*w, 21, "B", 1), "7000");
    EXPECT_EQ(ValueOf(*w, 21, "A", 2), "40.5");
    EXPECT_EQ(Between(rows, 33, 38), (Rows{32, 34, 35, 36}));
    EXPECT_EQ(TextOf(*w, 33, "C"), "River Road WWTP");
    // 1000 people along the reach, fishing probability 0.5, four days without treatment.
    EXPECT_EQ(ValueOf(*w, 35, "C"), "2000");
    EXPECT_EQ(ValueOf(*w, 36, "C"), "9960");
    EXPECT_EQ(ValueOf(*w, 44, "C"), "7.5");
    EXPECT_THAT(Merges(*w), ElementsAre("A1:E1", "A2:E2", "A3:E3", "A8:D16", "A26:D30", "A39:D41", "A45:E45",
                                        "A46:E46", "A47:E47", "A48:E48"));
}

TEST_F(ReportSheetsTest, RiverineLayoutWithoutIntakesOrReaches) {
    UseTreatmentPlant("R");
    a.NPDES_ID = "OH0000002";  // nothing downstream
    a.ReachData->Count = 0;
    auto w = Write<TWWImpactXML>();
    const Rows& rows = w->WrittenTemplateRows();
    // With no Crypto rows for the permit, template row 70 takes the intakes' place. With a reach
    // count of 0, row 71 takes the reach rows' place.
    EXPECT_EQ(Rows(rows.begin() + 19, rows.begin() + 23), (Rows{20, 70, 24, 26}));
    EXPECT_EQ(Between(rows, 33, 38), (Rows{32, 71}));
}

TEST_F(ReportSheetsTest, CoastalLayoutShowsBeachesByDistanceBand) {
    UseTreatmentPlant("C");
    auto none = Write<TWWImpactXML>();
    // Without beaches, the coastal layout writes only its fixed rows, and its merges stop at
    // A8:D12.
    EXPECT_EQ(none->WrittenTemplateRows(), (Rows{1, 2, 3, 4, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 48, 72, 67}));
    EXPECT_THAT(Merges(*none), ElementsAre("A1:E1", "A2:E2", "A3:E3", "A8:D12"));

    TCoastalBeachesData& b = *a.CoastalBeachesData;
    b.HasBeaches = true;
    for (int k = 0; k < kBeachGroups; ++k) {
        b.BEACHES[k] = k + 1;
        b.VISITS[k] = 1000 * (k + 1);
        b.WELFARE[k] = 25000 * (k + 1);
    }
    auto beaches = Write<TWWImpactXML>();
    // One row per beach group: template rows 57 to 66. The tenth group has 25000 × 10 = 250000 in
    // D, and the first has 1000 visits in C.
    EXPECT_EQ(Between(beaches->WrittenTemplateRows(), 56, 67), (Rows{57, 58, 59, 60, 61, 62, 63, 64, 65, 66}));
    EXPECT_EQ(ValueOf(*beaches, 66, "D"), "250000");
    EXPECT_EQ(ValueOf(*beaches, 57, "C"), "1000");
}

TEST_F(ReportSheetsTest, UnknownPlantIsSaidUnderTheTitle) {
    UseTreatmentPlant("");
    auto w = Write<TWWImpactXML>();
    // An empty outfall type writes the title rows and template row 73 only.
    EXPECT_EQ(w->WrittenTemplateRows(), (Rows{1, 2, 3, 4, 73}));
}

// ---------------------------------------------------------------------------
// Contaminant and disclaimer

TEST_F(ReportSheetsTest, ContaminantEstimatesAreRoundedAndMissingOnesBlank) {
    a.SetScenarioType(stContaminatedWater);
    TContaminantScenario& c = a.Contaminant();
    c.ContaminantType = ccToxicIndustrialChemical;
    c.Population = 25000;
    c.LengthSystem = 400;
    // kNotEstimated leaves a cell blank. A fatality bound of 56.7 below the estimate is written as
    // it is.
    c.FatalitiesLB = kNotEstimated;
    c.Fatalities = 1234.5;
    c.FatalitiesUB = 56.7;
    c.IllnessesLB = c.Illnesses = c.IllnessesUB = kNotEstimated;
    c.PctPipeContaminatedLB = 12.5;
    c.PctPipeContaminated = 37.5;
    c.PctPipeContaminatedUB = 50;
    c.RemediationCost = 2345678;
    auto w = Write<TContaminantXML>();
    // The inputs sheet is hidden for a contamination: the description is here.
    EXPECT_EQ(RowCount(*w), 27u);
    EXPECT_EQ(w->MergeCellsCount(), 10);
    EXPECT_EQ(Merges(*w).size(), 10u);
    EXPECT_EQ(Rows(w->WrittenTemplateRows().begin() + 3, w->WrittenTemplateRows().begin() + 9), (Rows{4, 5, 6, 7, 4, 8}));
    EXPECT_FALSE(CellOf(*w, 14, "B").child("v"));
    // The estimates fit rounding to two significant digits: 1234.5 gives 1200, 56.7 gives 57, and
    // 2345678 gives 2300000.
    EXPECT_EQ(ValueOf(*w, 14, "C"), "1200");
    EXPECT_EQ(ValueOf(*w, 14, "D"), "57");
    for (const char* column : {"B", "C", "D"}) EXPECT_FALSE(CellOf(*w, 15, column).child("v")) << column;
    EXPECT_EQ(ValueOf(*w, 17, "B"), "12") << "12.5 rounds to the even 12";
    EXPECT_EQ(ValueOf(*w, 18, "B"), "50");
    // The pipe lengths are LengthSystem × percent: 400 × 12.5% = 50, 400 × 37.5% = 150 and 400 ×
    // 50% = 200.
    EXPECT_EQ(ValueOf(*w, 18, "C"), "150");
    EXPECT_EQ(ValueOf(*w, 18, "D"), "200");
    EXPECT_EQ(ValueOf(*w, 19, "C"), "2300000");
    EXPECT_EQ(TextOf(*w, 8, "B"), ContaminantTypeText(ccToxicIndustrialChemical));
    EXPECT_EQ(TextOf(*w, 21, "B"), c.ShortSummary());
}

TEST_F(ReportSheetsTest, DisclaimerHasTenRowsAndSevenMergesEndingWithTheDataStatementAndTheProgramVersion) {
    auto w = Write<TDisclaimerXML>();
    EXPECT_EQ(RowCount(*w), 10u);
    EXPECT_THAT(Merges(*w), ElementsAre("A1:E1", "A3:F3", "A5:F5", "A6:F6", "A8:F8", "A9:F9", "A10:F10"));
    // Row 9 carries the illustrative-data statement. The fixture database has no provenance table
    // rows, so States is listed as having no origin.
    EXPECT_THAT(TextOf(*w, 9, "A"), HasSubstr("records no origin for: States"));
    EXPECT_EQ(TextOf(*w, 10, "A"), "Written by VELTA " + VeltaVersion());
    // The texts stand in column A, merged across to F: a printout of A alone cuts them.
    EXPECT_EQ(w->PrintArea(w->WriteDimension()), "A1:F10");
}

// ---------------------------------------------------------------------------
// What the analysis gives the package

TEST_F(ReportSheetsTest, StringTableTakesTheAssetTextsWithTheirMeasure) {
    std::vector<std::string> texts = ReportSharedStrings(a);
    // Without assets, the only text starting with "Asset " is the length label.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Asset ", 0) == 0; }), 1)
        << "only \"Asset Length (Feet)\" without assets";
    // Index 3 is the state's name, looked up from the baseline's "OH" in the fixture's States row.
    EXPECT_EQ(texts[3], "Ohio");

    AddTwoDrinkingWaterAssets();
    texts = ReportSharedStrings(a);
    auto at = std::find(texts.begin(), texts.end(), "Asset 1");
    ASSERT_NE(at, texts.end());
    // Each asset adds seven texts in a row: its label, name, class and type, its condition, the
    // label of its first measure, and its service restriction.
    EXPECT_THAT(std::vector<std::string>(at, at + 14),
                ElementsAre("Asset 1", "Main on 5th", "Distribution", "Water main", AssetConditionText(acNeedsReplacing),
                            "Diameter (Inches):", ServiceRestrictionText(srNoLoss), "Asset 2", "Hill tank", "Storage",
                            "Tank", AssetConditionText(acNeedsReplacing), "Capacity (MG):",
                            ServiceRestrictionText(srNoLoss)));
}

TEST_F(ReportSheetsTest, HiddenSheetsFollowTheAnalysis) {
    struct TCase {
        const char* Name;
        std::function<void(TCAnalysis&)> Setup;
        std::vector<std::string> Hidden;
    } cases[] = {
        {"drinking-water assets", [](TCAnalysis&) {},
         {"Public Health Consequences", "Contaminant", "Downstream Impact", "RevenueData"}},
        {"contained gas, no evacuation, no assets",
         [](TCAnalysis& x) {
             x.SetScenarioType(stHazardousGas);
             x.HazardousGas().ReleaseLocation = rlBuilding100;
         },
         {"Public Health Consequences", "Economic Consequences", "Contaminant", "Downstream Impact", "RevenueData"}},
        {"open gas release with evacuation",
         [](TCAnalysis& x) {
             x.SetScenarioType(stHazardousGas);
             x.HazardousGas().DaysEvacuated = 2;
         },
         {"Contaminant", "Downstream Impact", "RevenueData"}},
        {"contamination", [](TCAnalysis& x) { x.SetScenarioType(stContaminatedWater); },
         {"Scenario Inputs", "Public Health Consequences", "Economic Consequences", "Consequence Bins",
          "Downstream Impact", "RevenueData"}},
        {"wastewater treatment loss at a known plant",
         [](TCAnalysis& x) {
             x.SetSystemType(sttWastewater);
             x.ServiceLossArray[0] = {1, 0, slNoImpactDW, slNoTreatment, 0, 0, 1};
         },
         {"Public Health Consequences", "Contaminant", "RevenueData"}},
        {"wastewater treatment loss without a plant",
         [](TCAnalysis& x) {
             x.SetSystemType(sttWastewater);
             x.ServiceLossArray[0] = {1, 3, slNoImpactDW, slNoTreatment, 0, 0, 1};
             x.HasNoPOTW = true;
         },
         {"Public Health Consequences", "Contaminant", "Downstream Impact", "RevenueData"}},
        {"wastewater collection loss",
         [](TCAnalysis& x) {
             x.SetSystemType(sttWastewater);
             x.ServiceLossArray[0] = {1, 3, slNoImpactDW, slNoCollection, 0, 0, 1};
         },
         {"Public Health Consequences", "Contaminant", "Downstream Impact", "RevenueData"}},
    };
    for (const TCase& c : cases) {
        TCAnalysis x;
        // Every case starts from physical damage, and its setup changes only what it names.
        x.SetScenarioType(stPhysicalDamage);
        c.Setup(x);
        EXPECT_THAT(SheetsToHide(ReportVisibility(x)), UnorderedElementsAreArray(c.Hidden)) << c.Name;
    }
}

}  // namespace
}  // namespace velta
