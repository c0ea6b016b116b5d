/*
 * Checks that each reference-table lookup behind a run refuses a missing value and accepts a
 * stored zero. For each case, a fresh fixture database is built from kRows, one column is
 * overwritten with NULL, empty text, 'n/a' or 0, and the case's lookup is called. The three
 * missing forms must throw an Exception whose text names the table, the column, the row and the
 * result that cannot be computed, while 0 must not throw. A recording UI scope collects anything
 * that is shown instead of thrown, and the log folder is set because the gas analysis writes one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FixtureDatabase.h"
#include "TempFolder.h"
#include "baseline/StatesData.h"
#include "baseline/UtilityDefaults.h"
#include "engine/CAnalysis.h"
#include "engine/EconomicAnalysis.h"
#include "engine/HumanHealthAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "foundation/RecordingInterface.h"
#include "scenario/Asset.h"
#include "scenario/CoastalBeachesData.h"
#include "scenario/CryptoData.h"
#include "scenario/EColiData.h"
#include "scenario/GasScenarioAttributes.h"
#include "scenario/ReachData.h"

using namespace velta;

namespace {

// One row for every lookup a run makes besides the economic tables' own: a
// plant with its receiving waters, a gas release and its footprint (for the
// scenario numbered 0 too, a genuine number), an asset's cost function, the
// defaults of a small utility and a state of two counties.
const char* kRows = R"sql(
INSERT INTO States VALUES ('Virginia','VA','51',0.1);
INSERT INTO CountyPopDensity2017 VALUES (51,1,'A',1,10000,10), (51,3,'B',1,5000,10);
INSERT INTO Sectors VALUES ('111',1,'Crops');
INSERT INTO StateEconomicData VALUES ('51','Virginia','111','Crops',365,1.8,0.5,12,'11','Farming');
INSERT INTO EconomicLossFactorData VALUES ('111',1,'Crops','Farming',0.4,0.2,0.1,0.3);
INSERT INTO ScenarioIDDefinition VALUES (0, 2, 0, 0, 0, 7);
INSERT INTO Zipcodes VALUES ('10001', '36', '061', 'NY', 'New York', 40.75, -73.99);
INSERT INTO GasPlumeData VALUES ('36061', 7, 0.4, 1.5, 2.0, 0.2, 0.8, 0.5, 0.1, 0.3, 0.1, 22.5, 3, 50, 4, 0.1),
  ('36061', 0, 0.4, 1.5, 2.0, 0.2, 0.8, 0.5, 0.1, 0.3, 0.1, 22.5, 3, 50, 4, 0.1);
INSERT INTO UtilityDefaults VALUES (0, 25, 100, 50, 0, 19, 2, 0, 1, 0.0035, 0.00122, 0.0, 15321.6, 2325.05, 0.0,
  529.4, 264.7, 806.4, 11999.72, 2470.53, 1235.27, 882.33, 41.04, 22.05, 17.68, 62.0);
INSERT INTO GasScenarioAttributes VALUES (0, 2, 0, 22, 1, 3, 60, 10, 600, 12);
INSERT INTO InfrastructureCost VALUES (0, 'Pumping', 'Pump station', 1000, 'MGD', 'UnitCost', '', 1, 2, 3, 4, 5, 2010);
INSERT INTO REACHES VALUES ('IL0000001', 3, 12000, 45.5);
INSERT INTO DownstreamEColi VALUES ('IL0000001', 20.25);
INSERT INTO CoastalBeaches VALUES ('IL0000001', 1,2,3,4,5,6,7,8,9,10, 11,12,13,14,15,16,17,18,19,20,
  21,22,23,24,25,26,27,28,29,30);
INSERT INTO Crypto VALUES ('IL0000001', 'Intake A', 5000, 0.5, 12);
)sql";

// Building THumanHealthAnalysis is the lookup. Zip 10001 maps through its Zipcodes row to county
// 36061, the gas inputs select a ScenarioIDDefinition row, and that row's scenario selects a
// GasPlumeData row. The object is otherwise unused.
void RunHealth() {
    TCAnalysis a;
    THazardousGas& gas = a.HazardousGas();
    gas.HazardousGas = gtChlorine;
    gas.HazardousGasSource = gs1tonCylinder1;
    gas.DamageType = dtValve;
    gas.GroundRoughness = grOpenCountry;
    gas.ReleaseLocation = rlOpen;
    gas.PopulationDensity = 1000;
    a.Baseline().Zipcode = "10001";
    THumanHealthAnalysis health(a);
}

// A private utility serving 50 people falls in the row the message names "private utilities
// serving 25 to 100".
void ReadDefaults() {
    TUtilityDefaultsData defaults;
    defaults.PrivatePublic = otPrivate;
    defaults.PopulationServedRetail = 50;
    defaults.GetValues(sttDrinkingWater);
}

// No other call is made, so the cost lookup happens inside the class and type setters.
void PriceAsset() {
    TAsset asset;
    asset.SystemType = sttDrinkingWater;
    asset.SetAssetClass("Pumping");
    asset.SetAssetType("Pump station");
}

}  // namespace

// A NULL, an empty text or a text that is no number in a row a result is
// computed from stops the lookup naming the table, the column and the row; a
// 0 is a genuine 0 and is read as one.
TEST(ReferenceValues, EveryLookupOfARunRefusesEmptyValuesButKeepsZeros) {
    TRecordingInterface ui;  // a failed statement would be shown here, not thrown
    TUiScope scope(ui);
    test::TTempFolder logs;  // the gas run notes what it read
    // Reset to an empty folder at the end, so later tests do not log into this temporary folder.
    TLog::SetFolder(logs.Path());
    struct TCase {
        const char* Table;
        const char* Column;
        const char* Where;  // the row changed
        std::function<void()> Lookup;
        const char* Row;     // as the message names it
        const char* Result;  // what cannot be computed
        // Set to false where the schema already refuses a NULL. The NULL value is then skipped,
        // since the UPDATE could not store it.
        bool Nullable = true;  // false: the schema refuses a NULL already
    };
    // "1" as the WHERE clause is true for every row, so the column is changed in the table's only
    // row. The county case changes only county 3, so the message must name that county even though
    // county 1 reads fine. When ScenarioIDDefinition is set to 0, the lookup goes to plume
    // scenario 0, which is why kRows gives GasPlumeData a row for 0 as well as for 7.
    const TCase cases[] = {
        {"REACHES", "CCount", "1", [] { TReachData().GetValues("IL0000001"); }, "permit IL0000001",
         "the plant's downstream effects"},
        {"REACHES", "LLength", "1", [] { TReachData().GetValues("IL0000001"); }, "permit IL0000001",
         "the plant's downstream effects"},
        {"DownstreamEColi", "LLength", "1", [] { TEColiData().GetValues("IL0000001"); }, "permit IL0000001",
         "the plant's downstream effects"},
        {"CoastalBeaches", "VISITS_7", "1", [] { TCoastalBeachesData().GetValues("IL0000001"); }, "permit IL0000001",
         "the plant's downstream effects"},
        {"Crypto", "Concentration", "1",
         [] {
             TIntakeCryptoRecordArray intakes;
             TCryptoData().GetIntakes("IL0000001", intakes);
         },
         "permit IL0000001, intake Intake A", "the plant's downstream effects"},
        {"States", "FishingProbability", "1", [] { TStatesData().GetFishingProb("VA"); }, "state VA",
         "the plant's downstream effects"},
        {"GasPlumeData", "A2_Area", "1", RunHealth, "county FIPS 36061, scenario 7", "the gas release's health effects"},
        {"ScenarioIDDefinition", "ScenarioID", "1", RunHealth,
         "gas 0, source 2, damage 0, roughness 0, location 0", "the gas release's health effects", false},
        {"GasScenarioAttributes", "TotalAmountReleased", "1",
         [] { TGasScenarioAttributes().GetValues(0, 2, 0, 22); }, "gas 0, container 2, damage 0, 22 C",
         "the gas release"},
        {"UtilityDefaults", "Managers", "1", ReadDefaults, "private utilities serving 25 to 100",
         "the utility's default figures"},
        {"InfrastructureCost", "C1", "1", PriceAsset, "asset class Pumping, type Pump station",
         "the asset's infrastructure cost"},
        {"CountyPopDensity2017", "POPULATION_2017", "CNTY_FIPS = 3", [] { TEconomicRunData("51"); },
         "state FIPS 51, county 3", "the regional economic losses"},
    };
    for (const TCase& c : cases) {
        // SQL literals spliced into the UPDATE: a NULL, an empty text, a text that is no number,
        // and a genuine zero.
        for (const char* value : {"NULL", "''", "'n/a'", "0"}) {
            if (!c.Nullable && std::string(value) == "NULL") continue;
            SCOPED_TRACE(std::string(c.Table) + "." + c.Column + " = " + value);
            // A new database for each value, so a value written in an earlier pass never reaches a
            // later one.
            test::TFixtureDatabase db{kRows};
            db.Execute(std::string("UPDATE ") + c.Table + " SET " + c.Column + " = " + value + " WHERE " + c.Where);
            if (std::string(value) == "0") {
                EXPECT_NO_THROW(c.Lookup());
                continue;
            }
            try {
                c.Lookup();
                // Reached only when the missing value was read as if it were a number.
                ADD_FAILURE() << "read as a value";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("The reference table ") + c.Table + " has no value for " + c.Column +
                              " in the row of " + c.Row + ", so " + c.Result + " cannot be computed. Restore the "
                              "shipped table (velta-cli refdata reset " + c.Table + ") or import a complete one.");
            }
        }
    }
    // Every failure must have come as an exception. None was shown through the recording
    // interface.
    EXPECT_TRUE(ui.Messages.empty());
    TLog::SetFolder({});
}
