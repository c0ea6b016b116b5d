// Which reference tables an analysis reads and the statement of which of them
// are illustrative, on a fixture database with a few provenance rows.
#include <gtest/gtest.h>

#include <filesystem>

#include "FixtureDatabase.h"
#include "SampleAnalyses.h"
#include "TempFolder.h"
#include "engine/CAnalysis.h"
#include "engine/ReferenceData.h"
#include "foundation/DataModule.h"
#include "foundation/DbObject.h"
#include "foundation/RecordingInterface.h"
#include "reports/AnalysisReport.h"

using namespace velta;

namespace {

// Five provenance rows whose third value is the kind the statement sorts on: 'illustrative' and
// 'partly illustrative' tables are named, 'public data' and 'imported' ones are not. The tests
// search the statement for the second value, the plain name, and the partly illustrative States
// row comes out as "states, with fishing shares (in part)". Tables an analysis reads that have no
// row here fall into the statement's "records no origin" list.
const char* kOrigins = R"(
INSERT INTO ReferenceTables VALUES ('States', 'states, with fishing shares', 'partly illustrative', 's', '', '', '2026-01-02');
INSERT INTO ReferenceTables VALUES ('Zipcodes', 'zip codes', 'public data', 'z', '2024', 'CC BY 4.0', '2026-01-02');
INSERT INTO ReferenceTables VALUES ('StateEconomicData', 'regional economic multipliers', 'illustrative', 'm', '', '', '2026-01-02');
INSERT INTO ReferenceTables VALUES ('InfrastructureCost', 'cost curves', 'imported', 'official.csv', '', '', '2026-03-04');
INSERT INTO ReferenceTables VALUES ('POTW', 'treatment plant list', 'illustrative', 'p', '', '', '2026-01-02');
)";

// Members are built in declaration order, so FUi exists before FUiScope routes messages to it, and
// the fixture database exists before any analysis in a test reads it. Anything shown to the user
// lands in FUi.Messages, which the tests expect to stay empty.
class ReferenceOriginsTest : public ::testing::Test {
protected:
    TRecordingInterface FUi;
    TUiScope FUiScope{FUi};
    test::TFixtureDatabase FDb{kOrigins};

    // The analysis is never run: only its system and scenario types are set, and those alone
    // decide which reference tables go into the statement.
    std::string StatementFor(TSystemType system, TScenarioType scenario) {
        TCAnalysis a;
        a.SetSystemType(system);
        a.SetScenarioType(scenario);
        return IllustrativeDataStatement(ReferenceDataOf(a));
    }
};

TEST_F(ReferenceOriginsTest, StatementNamesTheIllustrativeTablesEachKindOfAnalysisReads) {
    struct TCase {
        TSystemType System;
        TScenarioType Scenario;
        std::vector<std::string> Named, NotNamed;
    };
    // Drinking-water physical damage reads the multipliers but not the plant list. Wastewater adds
    // the plant list and the partly illustrative States row, and contamination reads the
    // multipliers but not the plant list.
    const TCase cases[] = {
        // An imported table is the planner's own data, not illustrative.
        {sttDrinkingWater, stPhysicalDamage, {"regional economic multipliers"},
         {"cost curves", "treatment plant list", "fishing", "zip codes"}},
        {sttWastewater, stPhysicalDamage,
         {"regional economic multipliers", "treatment plant list", "states, with fishing shares (in part)"},
         {"cost curves"}},
        {sttDrinkingWater, stContaminatedWater, {"regional economic multipliers"}, {"treatment plant list"}},
    };
    for (const TCase& c : cases) {
        const std::string text = StatementFor(c.System, c.Scenario);
        SCOPED_TRACE(text);
        // rfind with position 0 can only match at the start, so this checks that the statement
        // opens with the phrase.
        EXPECT_EQ(text.rfind("Illustrative reference data", 0), 0u);
        for (const auto& name : c.Named) EXPECT_NE(text.find(name), std::string::npos) << name;
        for (const auto& name : c.NotNamed) EXPECT_EQ(text.find(name), std::string::npos) << name;
    }
    // Across all three statements, reading provenance shows nothing to the user.
    EXPECT_TRUE(FUi.Messages.empty());
}

TEST_F(ReferenceOriginsTest, TablesWithoutAnOriginAreNamedAndNoneIllustrativeIsSaidPlainly) {
    // The gas tables have no row here.
    std::string text = StatementFor(sttDrinkingWater, stHazardousGas);
    // A gas analysis reads GasPlumeData, which has no provenance row, so it is listed. Zipcodes
    // has a 'public data' row, so it appears in neither part of the statement.
    EXPECT_NE(text.find("records no origin for: "), std::string::npos) << text;
    EXPECT_NE(text.find("GasPlumeData"), std::string::npos) << text;
    EXPECT_EQ(text.find("Zipcodes"), std::string::npos) << text;

    // LIKE '%illustrative' matches both 'illustrative' and 'partly illustrative'. Every table in
    // the database that still lacks a row then gets one marked 'public data'. No table is left
    // without an origin and none is illustrative, so the statement shrinks to its single fixed
    // sentence.
    FDb.Execute("DELETE FROM ReferenceTables WHERE Kind LIKE '%illustrative';"
                "INSERT INTO ReferenceTables (TableName, PlainName, Kind) SELECT name, name, 'public data' "
                "FROM sqlite_master WHERE type = 'table' AND name NOT IN (SELECT TableName FROM ReferenceTables);");
    text = StatementFor(sttWastewater, stHazardousGas);
    EXPECT_EQ(text, "None of the reference tables behind these results is marked illustrative.");
}

TEST_F(ReferenceOriginsTest, DatabaseWithoutTheTableGivesNoRowsAndNoErrorMessage) {
    // Five rows, one for each INSERT in kOrigins.
    EXPECT_EQ(ReadReferenceTables().size(), 5u);
    FDb.Execute("DROP TABLE ReferenceTables");
    // Once the provenance table is dropped, reading it gives an empty list rather than an error,
    // and nothing is reported to the UI.
    EXPECT_TRUE(ReadReferenceTables().empty());
    EXPECT_TRUE(FUi.Messages.empty());
    const std::string text = StatementFor(sttDrinkingWater, stContaminatedWater);
    // Without the table, every table the analysis reads counts as having no origin, States among
    // them.
    EXPECT_NE(text.find("records no origin for: States"), std::string::npos) << text;
}

// Every output of a run (its workbook's three places, the command line's
// results) names the tables as the run found them: a provenance row changed
// after the run, by an import say, must not make one output disagree with
// another or with the data that fed the results.
TEST(ReferenceOriginsOfARun, AreThoseTheRunRead) {
    namespace fs = std::filesystem;
    // The shipped database is copied into a temporary folder, so the updates below change only the
    // copy.
    test::TTempFolder folder;
    const fs::path db = folder.Path() / "Velta.db";
    fs::copy_file(fs::path(VELTA_RUNTIME_DIR) / "Database/Velta.db", db);
    TRecordingInterface ui;
    TUiScope uiScope(ui);
    // Scoping the data module makes the copy the database that TDbObject and the lookups use for
    // the rest of the test.
    TDataMod module(db);
    TDataModScope scope(module);

    TCAnalysis run;
    test::MakeDrinkingWaterAssetLoss(run);
    // The run records the provenance and reference values it read. The checks after the updates
    // depend on that recorded copy.
    run.RunAnalysis();
    const std::string atRun = IllustrativeDataStatement(ReferenceDataOf(run));
    ASSERT_NE(atRun.find("Illustrative reference data"), std::string::npos) << atRun;

    // Index 3 of the shared strings holds the state's name, as read from States.
    const std::string stateAtRun = ReportSharedStrings(run).at(3);
    ASSERT_FALSE(stateAtRun.empty());

    // Both updates change the database after the run. The run's statement and its workbook string
    // must not follow them until it runs again.
    TDbObject().ExecuteNonQuery("UPDATE ReferenceTables SET Kind = 'public data'");
    TDbObject().ExecuteNonQuery("UPDATE States SET StateName = 'Renamed State'");
    EXPECT_EQ(IllustrativeDataStatement(ReferenceDataOf(run)), atRun);
    EXPECT_EQ(ReportSharedStrings(run).at(3), stateAtRun) << "the workbook names the state as the run read it";
    // A fresh analysis that has not been run reads the current rows, which are now all 'public
    // data'.
    TCAnalysis notRun;
    test::MakeDrinkingWaterAssetLoss(notRun);
    EXPECT_EQ(IllustrativeDataStatement(ReferenceDataOf(notRun)),
              "None of the reference tables behind these results is marked illustrative.");
    // Running again replaces the recorded provenance and state name with the updated ones.
    run.RunAnalysis();
    EXPECT_EQ(IllustrativeDataStatement(ReferenceDataOf(run)),
              "None of the reference tables behind these results is marked illustrative.");
    EXPECT_EQ(ReportSharedStrings(run).at(3), "Renamed State");
}

}  // namespace
