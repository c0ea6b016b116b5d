// The analysis file: every stored field comes back, the stream has the
// documented layout, files of every earlier version open, damaged files are
// refused cleanly, and a failed save keeps the previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "AnalysisSamples.h"
#include "FixtureDatabase.h"
#include "TempFolder.h"
#include "engine/CAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/Log.h"
#include "foundation/RecordingInterface.h"
#include "foundation/Stream.h"
#include "foundation/dUtils.h"
#include "storage/StreamVersion.h"
#include "storage/StructuredStorage.h"

using namespace velta;
using velta::test::FillEveryStoredField;
using velta::test::MakeAsset;
using velta::test::OldAnalysisFile;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> StreamBytes(const TCAnalysis& a) {
    TMemoryStream s;
    a.SaveToStream(s);
    return s.Bytes();
}

void ExpectSameAsset(const TAsset& x, const TAsset& y) {
    EXPECT_EQ(y.AssetName, x.AssetName);
    EXPECT_EQ(y.AssetClass(), x.AssetClass());
    EXPECT_EQ(y.AssetType(), x.AssetType());
    EXPECT_EQ(y.AssetClassIndex(), -1);
    EXPECT_EQ(y.AssetTypeIndex(), -1);
    EXPECT_FALSE(y.IsNew());
    EXPECT_FALSE(y.InfrastructureCosts().empty());
    EXPECT_EQ(y.Condition, x.Condition);
    EXPECT_EQ(y.DisruptionType, x.DisruptionType);
    EXPECT_EQ(y.DisruptionTime, x.DisruptionTime);
    EXPECT_EQ(y.PercentCustomersAffected, x.PercentCustomersAffected);
    EXPECT_EQ(y.Cost, x.Cost);
    EXPECT_EQ(y.Parameter, x.Parameter);
    EXPECT_EQ(y.Parameter2, x.Parameter2);
    EXPECT_EQ(y.SystemType, x.SystemType);
    EXPECT_EQ(y.WWServiceLoss, x.WWServiceLoss);
    EXPECT_EQ(y.WWPctCustomersAffected, x.WWPctCustomersAffected);
    EXPECT_EQ(y.WWPctRequireCleanup, x.WWPctRequireCleanup);
    EXPECT_EQ(y.WWDurationTreatment, x.WWDurationTreatment);
    EXPECT_EQ(y.WWTimeCleanup, x.WWTimeCleanup);
    EXPECT_EQ(y.WWDurationCollection, x.WWDurationCollection);
    EXPECT_EQ(y.WWPctDischargedUntreated, x.WWPctDischargedUntreated);
    EXPECT_EQ(y.HasAdditionalFees, x.HasAdditionalFees);
    EXPECT_EQ(y.WWAdditionalFees, 0);  // recomputed by the cost page
    EXPECT_EQ(y.NumInstances, x.NumInstances);
}

void ExpectSameStoredFields(const TCAnalysis& x, const TCAnalysis& y) {
    const auto &a = x.Record(), &b = y.Record();
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.Description, a.Description);
    EXPECT_EQ(b.RunDate, a.RunDate);
    EXPECT_EQ(b.SystemType, a.SystemType);
    EXPECT_EQ(b.ScenarioType, a.ScenarioType);
    EXPECT_EQ(y.ContaminantClass(), x.ContaminantClass());
    for (auto field : {&TAnalysisRecord::BottledWaterCost, &TAnalysisRecord::EquipmentCost,
                       &TAnalysisRecord::RemediationCost, &TAnalysisRecord::OtherCostsPerDay,
                       &TAnalysisRecord::WWAdditionalCost, &TAnalysisRecord::WWAdditionalEquipmentCost,
                       &TAnalysisRecord::WWAverageCleanupCost})
        EXPECT_EQ(b.*field, a.*field);
    EXPECT_EQ(y.NPDES_ID, x.NPDES_ID);
    EXPECT_EQ(y.POTWData->FACILITY_NAME, x.POTWData->FACILITY_NAME);
    EXPECT_EQ(y.POTWData->CITY, x.POTWData->CITY);
    EXPECT_EQ(y.POTWData->STATE_CODE, x.POTWData->STATE_CODE);
    EXPECT_EQ(y.POTWData->ZIP, x.POTWData->ZIP);
    EXPECT_EQ(y.POTWData->Outfall_Type, x.POTWData->Outfall_Type);
    for (auto field : {&TCAnalysis::OperatorsEmps, &TCAnalysis::ManagersEmps, &TCAnalysis::AdminEmps,
                       &TCAnalysis::OtherEmps, &TCAnalysis::ContractEmps, &TCAnalysis::OperatorsDays,
                       &TCAnalysis::ManagersDays, &TCAnalysis::AdminDays, &TCAnalysis::OtherDays,
                       &TCAnalysis::ContractDays, &TCAnalysis::RepWaterDays, &TCAnalysis::DailyOtherDays})
        EXPECT_EQ(y.*field, x.*field);
    for (auto field : {&TCAnalysis::OperatorsWage, &TCAnalysis::ManagersWage, &TCAnalysis::AdminWage,
                       &TCAnalysis::OtherWage, &TCAnalysis::ContractWage, &TCAnalysis::RepWaterCost,
                       &TCAnalysis::RepWaterPct, &TCAnalysis::DailyOtherCost, &TCAnalysis::WWPercentCleanup})
        EXPECT_EQ(y.*field, x.*field);
    for (auto field : {&TCAnalysis::OneTimeEquipment, &TCAnalysis::OneTimeMaterials, &TCAnalysis::OneTimePower,
                       &TCAnalysis::OneTimeRegulatory, &TCAnalysis::OneTimeOther,
                       &TCAnalysis::PrivatePropertyRemediation})
        EXPECT_EQ(y.*field, x.*field);
    EXPECT_EQ(y.PlumeStreet, x.PlumeStreet);
    EXPECT_EQ(y.PlumeCity, x.PlumeCity);
    EXPECT_EQ(y.PlumeState, x.PlumeState);
    EXPECT_EQ(y.PlumeZip, x.PlumeZip);
    for (std::size_t i = 0; i < kServiceLossDWRows; ++i) {
        const auto &p = x.ServiceLossDWArray[i], &q = y.ServiceLossDWArray[i];
        EXPECT_EQ(q.Days, p.Days) << i;
        EXPECT_EQ(std::vector<int>({q.NoImpact, q.NoService, q.DoNotUse, q.DoNotDrink, q.BoilWater,
                                    q.CustomServiceReduction, q.NoTreatment, q.NoCollection}),
                  std::vector<int>({p.NoImpact, p.NoService, p.DoNotUse, p.DoNotDrink, p.BoilWater,
                                    p.CustomServiceReduction, p.NoTreatment, p.NoCollection}))
            << i;
        EXPECT_EQ(q.PctReductionService, p.PctReductionService) << i;
        EXPECT_EQ(q.PctSystemAffected, p.PctSystemAffected) << i;
    }
    for (std::size_t i = 0; i < kServiceLossRows; ++i) {
        const auto &p = x.ServiceLossArray[i], &q = y.ServiceLossArray[i];
        EXPECT_EQ(q.StateIndex, p.StateIndex) << i;
        EXPECT_EQ(q.Days, p.Days) << i;
        EXPECT_EQ(q.ServiceLossDW, p.ServiceLossDW) << i;
        EXPECT_EQ(q.ServiceLossWW, p.ServiceLossWW) << i;
        EXPECT_EQ(q.PctReductionService, p.PctReductionService) << i;
        EXPECT_EQ(q.PctSystemAffected, p.PctSystemAffected) << i;
        EXPECT_EQ(q.Group, p.Group) << i;
    }
    EXPECT_TRUE(y.Baseline().EqualTo(x.Baseline()));
    EXPECT_EQ(y.Baseline().BaselineID, x.Baseline().BaselineID);
    EXPECT_TRUE(y.Baseline().SavedInAnalysis());
    ASSERT_EQ(y.LossOfOperatingAssets().Count(), x.LossOfOperatingAssets().Count());
    for (std::size_t i = 0; i < x.LossOfOperatingAssets().Count(); ++i)
        ExpectSameAsset(x.LossOfOperatingAssets().Asset(i), y.LossOfOperatingAssets().Asset(i));
}

class AnalysisFile : public ::testing::Test {
protected:
    void SetUp() override { TLog::SetFolder(FLogFolder.Path()); }
    void TearDown() override { TLog::SetFolder({}); }

    test::TFixtureDatabase FDb{test::kAnalysisFixtureRows};
    test::TTempFolder FFolder;
    test::TTempFolder FLogFolder;
    TRecordingInterface FUi;
    TUiScope FUiScope{FUi};
};

struct TScenarioCase {
    TSystemType System;
    TScenarioType Scenario;
};

TEST_F(AnalysisFile, EveryScenarioComesBackWithEveryStoredField) {
    const TScenarioCase cases[] = {
        {sttDrinkingWater, stPhysicalDamage}, {sttDrinkingWater, stHazardousGas},
        {sttDrinkingWater, stContaminatedWater}, {sttWastewater, stPhysicalDamage},
        {sttWastewater, stHazardousGas},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.System) + "/" + std::to_string(c.Scenario));
        TCAnalysis original;
        FillEveryStoredField(original, c.System, c.Scenario);
        original.Folder = FFolder.Str();
        original.NewAnalysis = true;
        original.SaveToStorage();
        EXPECT_FALSE(original.NewAnalysis);

        const std::string path = FFolder.Str() + "/" + original.Name() + ".kda";
        auto read = LoadAnalysisFile(path);
        EXPECT_FALSE(read->NewAnalysis);
        ExpectSameStoredFields(original, *read);
        const THazardousGas &g = original.HazardousGas(), &h = read->HazardousGas();
        if (c.Scenario == stHazardousGas) {
            EXPECT_EQ(h.GasTypeSet, g.GasTypeSet);
            EXPECT_EQ(h.ReleaseLocation, g.ReleaseLocation);
            EXPECT_EQ(h.HazardousGas, g.HazardousGas);
            EXPECT_EQ(h.HazardousGasSource, g.HazardousGasSource);
            EXPECT_EQ(h.DamageType, g.DamageType);
            EXPECT_EQ(h.DaysEvacuated, g.DaysEvacuated);
            EXPECT_EQ(h.PopulationDensity, g.PopulationDensity);
            EXPECT_EQ(h.GroundRoughness, g.GroundRoughness);
            EXPECT_EQ(h.AirTemperature, g.AirTemperature);
            EXPECT_EQ(h.WindSpeed, g.WindSpeed);
            EXPECT_EQ(h.Humidity, g.Humidity);
            EXPECT_EQ(h.StabilityCategory, g.StabilityCategory);
            EXPECT_EQ(h.SurfaceRoughness, g.SurfaceRoughness);
        } else {
            EXPECT_FALSE(h.GasTypeSet);  // no gas block in the file
        }
        EXPECT_EQ(read->Contaminant().ContaminantType,
                  c.Scenario == stContaminatedWater ? original.Contaminant().ContaminantType : ccPetroleum);
        // Nothing stored is lost on the way: the same stream again.
        EXPECT_EQ(StreamBytes(*read), StreamBytes(original));
    }
}

TEST_F(AnalysisFile, ResultsTravelOnlyWhenAsked) {
    TCAnalysis original;
    FillEveryStoredField(original, sttDrinkingWater, stHazardousGas);
    double value = 1;
    for (double* v : {&original.TotalOperatingLoss, &original.RegionalDirectLoss, &original.WaterBillPctIncrease,
                      &original.AEGL1Length, &original.AEGL2Count, &original.AEGL3Cost, &original.AEGL3Count})
        *v = (value *= 3.5);
    const auto plain = StreamBytes(original);
    original.FStoreAnalysisOutput = true;
    const auto withResults = StreamBytes(original);
    ASSERT_EQ(withResults.size(), plain.size() + 30 + 23 * 8);

    TCAnalysis read;
    read.FStoreAnalysisOutput = true;
    TMemoryStream s(withResults);
    read.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(read.TotalOperatingLoss, original.TotalOperatingLoss);
    EXPECT_EQ(read.RegionalDirectLoss, original.RegionalDirectLoss);
    EXPECT_EQ(read.WaterBillPctIncrease, original.WaterBillPctIncrease);
    EXPECT_EQ(read.AEGL1Length, original.AEGL1Length);
    EXPECT_EQ(read.AEGL2Count, original.AEGL2Count);
    EXPECT_EQ(read.AEGL3Cost, original.AEGL3Cost);
    EXPECT_EQ(read.AEGL3Count, original.AEGL3Count);
    EXPECT_EQ(StreamBytes(read), withResults);
}

std::int32_t Int32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

bool IdentifierAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    TMemoryStream id;
    WriteStreamVersion(id);
    return offset + 30 <= bytes.size() && std::equal(id.Bytes().begin(), id.Bytes().end(), bytes.begin() + offset);
}

TEST_F(AnalysisFile, NewDrinkingWaterAssetAnalysisHasTheDocumentedLayout) {
    TCAnalysis a;
    a.SetSystemType(sttDrinkingWater);
    a.SetScenarioType(stPhysicalDamage);
    const auto bytes = StreamBytes(a);

    // identifier, three texts, three bytes, four doubles, six texts, three
    // doubles, the cost answers, five 18-byte rows, four texts, ten bytes,
    // one single, five 18-byte rows, the count and 15 rows of 22 bytes.
    const std::size_t costAnswers = 30 + 3 * 4 + 3 + 4 * 8 + 6 * 4 + 3 * 8;
    const std::size_t dwRows = costAnswers + 5 * 4 + 5 * 4 + 5 * 4 + 4 + 4 + 4 + 4 + 6 * 8 + 4;
    const std::size_t plumeTexts = dwRows + 5 * 18;
    const std::size_t firstRows = plumeTexts + 4 * 4 + 10 + 4;
    const std::size_t rowCount = firstRows + 5 * 18;
    const std::size_t baseline = rowCount + 4 + 15 * 22;
    ASSERT_EQ(baseline, 797u);

    TMemoryStream baselineBlock;
    a.Baseline().SaveToStream(baselineBlock);
    const std::size_t assets = baseline + baselineBlock.Size();
    EXPECT_EQ(bytes.size(), assets + 30 + 4);
    EXPECT_TRUE(IdentifierAt(bytes, 0));
    float repWaterCost;
    std::memcpy(&repWaterCost, bytes.data() + costAnswers + 60, 4);
    EXPECT_EQ(repWaterCost, 3.0f);
    EXPECT_EQ(Int32At(bytes, rowCount), 15);
    EXPECT_TRUE(IdentifierAt(bytes, baseline));
    EXPECT_TRUE(std::equal(baselineBlock.Bytes().begin(), baselineBlock.Bytes().end(), bytes.begin() + baseline));
    EXPECT_TRUE(IdentifierAt(bytes, assets));
    EXPECT_EQ(Int32At(bytes, assets + 30), 0);
}

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
    return out;
}

TEST_F(AnalysisFile, OtherReadersSeeTheTwoStreams) {
    TCAnalysis a;
    a.SetName("Two streams.kda");  // the extension is not doubled
    a.Folder = FFolder.Str();
    a.SaveToStorage();
    const std::string path = FFolder.Str() + "/Two streams.kda";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(ReadLastPath(), path);

    ASSERT_EQ(RunCommand("/usr/bin/python3 -c 'import olefile; print(1)' 2>/dev/null"), "1\n")
        << "python3-olefile is not installed (tools/install-deps.sh installs it)";
    const std::string out = RunCommand(
        "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
        "print(sorted(o.listdir())); print(o.openstream('Log').read().hex()); "
        "print(len(o.openstream('TCAnalysis').read()))\" '" + path + "'");
    EXPECT_EQ(out, "[['Log'], ['TCAnalysis']]\n0000000000000000\n" + std::to_string(StreamBytes(a).size()) + "\n");
}

TEST_F(AnalysisFile, OpeningReadsTheTreatmentPlantAgainAndIsLogged) {
    TCAnalysis a;
    FillEveryStoredField(a, sttWastewater, stPhysicalDamage);
    a.POTWData->FACILITY_NAME = "Old name";  // the reference data has changed since
    a.POTWData->CITY = "Old city";
    a.ReachData->Population = 0;
    a.Folder = FFolder.Str();
    a.SaveToStorage();
    const std::string path = FFolder.Str() + "/" + a.Name() + ".kda";
    auto read = LoadAnalysisFile(path);
    EXPECT_EQ(read->POTWData->FACILITY_NAME, "Stickney WRP");
    EXPECT_EQ(read->POTWData->CITY, "Cicero");
    EXPECT_EQ(read->ReachData->Count, 3);
    EXPECT_EQ(read->ReachData->Population, 12000);
    EXPECT_EQ(read->EColiData->Length, 20.25);
    EXPECT_NE(test::ReadFile(TLog::LogFile()).find("Analysis record loaded from kda file (" + path + ")"),
              std::string::npos);

    // A plant the database no longer knows keeps the stored texts.
    FDb.Execute("DELETE FROM POTW; DELETE FROM REACHES; DELETE FROM DownstreamEColi;");
    read = LoadAnalysisFile(path);
    EXPECT_EQ(read->POTWData->FACILITY_NAME, "Old name");
    EXPECT_EQ(read->POTWData->ZIP, "60804");
    EXPECT_EQ(read->ReachData->Population, 0);
}

TEST_F(AnalysisFile, AFailedSaveKeepsThePreviousFile) {
    TCAnalysis a;
    a.SetName("Kept");
    a.SetDescription("first save");
    a.Folder = FFolder.Str();
    a.SaveToStorage();
    const std::string path = FFolder.Str() + "/Kept.kda";

    a.SetDescription("second save");
    a.NewAnalysis = true;
    // The disk fills during the save (a file-size limit stands in for it).
    {
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 512;
        setrlimit(RLIMIT_FSIZE, &small);
        EXPECT_THROW(a.SaveToStorage(), EInOutError);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
    }
    EXPECT_TRUE(a.NewAnalysis);
    EXPECT_EQ(LoadAnalysisFile(path)->Description(), "first save");
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder.Path()), fs::directory_iterator()), 1);
}


TEST_F(AnalysisFile, EveryEarlierVersionReadsTheFieldsItHolds) {
    for (int v : {10000, 20000, 20001, 20002, 20003, 20004, 20005, 20006, 30001, 30002, 30003, 30004, 30005}) {
        SCOPED_TRACE(v);
        TMemoryStream s(OldAnalysisFile(v, stHazardousGas));
        TCAnalysis a;
        a.LoadFromStream(s);
        EXPECT_EQ(s.Remaining(), 0u);  // every field of the version read, none more

        EXPECT_EQ(a.Name(), "Old plant");
        EXPECT_EQ(a.RunDate(), "1/2/2008");
        EXPECT_EQ(a.SystemType(), sttWastewater);
        EXPECT_EQ(a.ContaminantClass(), static_cast<TContaminantClassType>(2));
        EXPECT_EQ(a.Record().OtherCostsPerDay, 14.0);
        EXPECT_EQ(a.NPDES_ID, v > 10000 ? "IL0000999" : "");
        EXPECT_EQ(a.POTWData->Outfall_Type, v > 10000 ? "Lake" : "");
        EXPECT_EQ(a.Record().WWAverageCleanupCost, v > 10000 ? 23.0 : 0.0);
        EXPECT_EQ(a.OperatorsEmps, v >= 20002 ? 1 : 0);
        EXPECT_EQ(a.ContractWage, v >= 20002 ? 5.5f : 0.0f);
        EXPECT_EQ(a.RepWaterCost, v >= 20002 ? 4.5f : 3.0f);
        EXPECT_EQ(a.PrivatePropertyRemediation, v >= 20002 ? 36.0 : 0.0);
        EXPECT_EQ(a.RepWaterPct, v >= 20003 ? 12.5f : 0.0f);
        EXPECT_EQ(a.ServiceLossDWArray[4].Days, v >= 20005 ? 14 : 0);
        EXPECT_EQ(a.ServiceLossDWArray[4].PctSystemAffected, v >= 20005 ? 3.5f : 0.0f);
        EXPECT_EQ(a.PlumeZip, v >= 20006 ? "60432" : "");
        EXPECT_EQ(a.ServiceLossDWArray[4].NoCollection, v >= 20006 ? 1 : 0);
        EXPECT_EQ(a.WWPercentCleanup, v >= 20006 ? 6.5f : 0.0f);
        const int firstDays = v >= 30004 ? 50 : v >= 30002 ? 40 : 0;
        EXPECT_EQ(a.ServiceLossArray[0].Days, firstDays);
        EXPECT_EQ(a.ServiceLossArray[0].StateIndex, firstDays > 0 ? 1 : 0);
        EXPECT_EQ(a.HasTreatmentLoss(1), v == 30002 || v == 30003);
        EXPECT_EQ(a.ServiceLossArray[14].Days, v >= 30004 ? 64 : 0);
        EXPECT_EQ(a.ServiceLossArray[14].StateIndex, v >= 30004 ? 3 : 0);

        const TBaseline& b = a.Baseline();
        EXPECT_EQ(b.BaselineName, "Old base");
        EXPECT_EQ(b.HouseholdWaterCost, 420.0);
        EXPECT_EQ(b.SystemType, v > 10000 ? sttWastewater : sttDrinkingWater);
        EXPECT_EQ(b.RevenuesOther, v >= 20002 ? 3.0 : 0.0);
        EXPECT_EQ(b.CostRecoveryYears, v >= 20004 ? 12 : 20);
        EXPECT_EQ(b.ExpensesIncomeTaxes, v >= 20005 ? 10.0 : 0.0);
        EXPECT_EQ(b.Zipcode, v >= 30001 ? "60601" : "");

        ASSERT_EQ(a.LossOfOperatingAssets().Count(), 1u);
        const TAsset& asset = a.LossOfOperatingAssets().Asset(0);
        EXPECT_EQ(asset.AssetType(), "Pump station");
        EXPECT_EQ(asset.Cost, 125000.0);
        EXPECT_FALSE(asset.IsNew());
        EXPECT_EQ(asset.InfrastructureCosts().size(), 1u);
        EXPECT_EQ(asset.SystemType, v >= 20000 ? sttWastewater : sttDrinkingWater);
        EXPECT_EQ(asset.WWPctDischargedUntreated, v >= 20000 ? 15.0f : 0.0f);
        EXPECT_EQ(asset.HasAdditionalFees, v >= 20001);
        EXPECT_EQ(asset.NumInstances, v >= 20003 ? 2 : 1);

        const THazardousGas& g = a.HazardousGas();
        EXPECT_EQ(g.HazardousGas, gtSO2);
        EXPECT_EQ(g.PopulationDensity, 1500.0);
        EXPECT_EQ(g.DamageType, dtHole);
        EXPECT_EQ(g.GroundRoughness, v >= 30003 ? grUrbanForest : grOpenCountry);
        EXPECT_EQ(g.GasTypeSet, v >= 30005);
        EXPECT_EQ(g.AirTemperature, v >= 20002 ? 21.5f : 0.0f);
        EXPECT_EQ(g.SurfaceRoughness, v >= 20002 ? 0.1f : 0.0f);

        TMemoryStream c(OldAnalysisFile(v, stContaminatedWater));
        TCAnalysis contaminated;
        contaminated.LoadFromStream(c);
        EXPECT_EQ(c.Remaining(), 0u);
        EXPECT_EQ(contaminated.Contaminant().ContaminantType, v >= 30004 ? ccBioToxin : ccPetroleum);
    }
}

// --- Damaged files.

void WriteKda(const std::string& path, const std::vector<std::uint8_t>& analysis, bool withLog = true) {
    TStructuredStorage stg(path, smCreateReadWrite);
    if (!analysis.empty()) {
        TMemoryStream* s = stg.CreateStream("TCAnalysis");
        s->Write(analysis.data(), analysis.size());
    }
    if (withLog) stg.CreateStream("Log")->WriteValue(std::uint64_t{0});
    stg.Close();
}

std::string OpeningError(const std::string& path) {
    try {
        LoadAnalysisFile(path);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(opened)";
}

TEST_F(AnalysisFile, EveryCutOfAStreamIsRefused) {
    TCAnalysis a;
    FillEveryStoredField(a, sttWastewater, stHazardousGas);
    const auto bytes = StreamBytes(a);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream s(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        TCAnalysis b;
        // Mostly a read beyond the end; a cut inside a block's identifier
        // leaves a count that reads as an old block, refused by its fields.
        EXPECT_THROW(b.LoadFromStream(s), Exception) << cut;
    }
}

void PutInt32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

TEST_F(AnalysisFile, DamagedFilesGiveAClearError) {
    TCAnalysis a;
    a.SetName("Damaged");
    a.SetScenarioType(stPhysicalDamage);
    a.LossOfOperatingAssets().AddAsset(MakeAsset("Pumps", sttDrinkingWater, "Pumping", "Pump station", 0));
    const auto good = StreamBytes(a);
    const std::size_t nameCount = 30;
    const std::size_t rowCount = 463 + 14;  // the name "Damaged" adds 14 bytes to the new analysis
    ASSERT_EQ(Int32At(good, rowCount), 15);
    TMemoryStream baselineBlock;
    a.Baseline().SaveToStream(baselineBlock);
    const std::size_t assetCount = rowCount + 4 + 15 * 22 + baselineBlock.Size() + 30;
    ASSERT_EQ(Int32At(good, assetCount), 1);

    struct TCase {
        const char* What;
        std::size_t Offset;
        std::int32_t Value;
        const char* Message;
    };
    const TCase cases[] = {
        {"negative text count", nameCount, -2, "Damaged text in stream (byte count -2)."},
        {"odd text count", nameCount, 13, "Damaged text in stream (byte count 13)."},
        {"text count beyond the stream", nameCount, 0x7ffffffe, "Damaged text in stream (byte count 2147483646)."},
        {"service-loss rows above 15", rowCount, 16,
         "Damaged service-loss table: 16 rows stored, at most 15 expected."},
        {"negative service-loss rows", rowCount, -1,
         "Damaged service-loss table: -1 rows stored, at most 15 expected."},
        {"asset count beyond the stream", assetCount, 1000000, "Damaged asset list: asset count 1000000."},
        {"negative asset count", assetCount, -5, "Damaged asset list: asset count -5."},
    };
    const std::string path = FFolder.Str() + "/damaged.kda";
    for (const auto& c : cases) {
        auto bytes = good;
        PutInt32(bytes, c.Offset, c.Value);
        WriteKda(path, bytes);
        EXPECT_EQ(OpeningError(path), std::string("Error in opening saved analysis file. ") + c.Message) << c.What;
    }

    // A stream cut short, a missing analysis stream, a missing log.
    WriteKda(path, std::vector<std::uint8_t>(good.begin(), good.end() - 3));
    EXPECT_EQ(OpeningError(path), "Error in opening saved analysis file. Read beyond the end of the stream.");
    WriteKda(path, {});
    EXPECT_EQ(OpeningError(path), "Error in opening saved analysis file.");
    WriteKda(path, good, false);
    EXPECT_EQ(OpeningError(path), "Error in opening saved analysis file. The analysis file has no log.");

    // An enumeration byte outside its range: the system type after the texts.
    auto bytes = good;
    bytes[30 + 4 + 14 + 4 + 4] = 7;
    WriteKda(path, bytes);
    EXPECT_EQ(OpeningError(path), "Invalid SystemType: 7");

    // Not a compound file at all.
    std::ofstream(path, std::ios::binary) << "not an analysis";
    EXPECT_EQ(OpeningError(path),
              "FATAL ERROR: TStructuredStorage object could not be created. The file is too short to be an analysis file.");
    EXPECT_EQ(OpeningError(path + ".missing"), "FATAL ERROR: Unable to open file: " + path + ".missing.");
}

// A description the reader would refuse (33.6 million characters, over the
// 64 MiB a stream may hold) is refused when saving, not found when opening.
TEST_F(AnalysisFile, ADescriptionTooLongToOpenIsNotSaved) {
    TCAnalysis a;
    a.SetName("Long");
    a.SetDescription("short");
    a.Folder = FFolder.Str();
    a.SaveToStorage();
    a.SetDescription(std::string(33'600'000, 'd'));
    try {
        a.SaveToStorage();
        ADD_FAILURE() << "saved";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("Stream 'TCAnalysis' is too large to be saved (more than 64 MiB)."),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(LoadAnalysisFile(FFolder.Str() + "/Long.kda")->Description(), "short");
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder.Path()), fs::directory_iterator()), 1);
}

// Inputs the fuzzer found interesting, kept so that they stay harmless.
TEST_F(AnalysisFile, FuzzFindingsLoadOrFailCleanly) {
    const fs::path folder = fs::path(VELTA_SOURCE_DIR) / "tests/core/data/kda";
    ASSERT_TRUE(fs::is_directory(folder));
    int files = 0, opened = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string content = test::ReadFile(entry.path());
        TMemoryStream s(std::vector<std::uint8_t>(content.begin(), content.end()));
        TCAnalysis a;
        try {
            a.LoadFromStream(s);
            ++opened;
        } catch (const Exception&) {
        }
        ++files;
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(opened, 0);  // the seeds among them are good files

    // Whole files, the compound-file layer included: each opens or is refused
    // with a message, and the examples' own files open.
    int wholeFiles = 0, wholeOpened = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(VELTA_SOURCE_DIR) / "tests/core/data/kda-files")) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string said = OpeningError(entry.path().string());
        EXPECT_FALSE(said.empty());
        if (said == "(opened)") ++wholeOpened;
        ++wholeFiles;
    }
    EXPECT_GT(wholeFiles, 0);
    EXPECT_GT(wholeOpened, 0);
}

TEST_F(AnalysisFile, MoreAssetsThanOneScenarioHoldsAreRefused) {
    for (const std::size_t count : {10u, 11u, 40u}) {
        TCAnalysis a;
        test::FillEveryStoredField(a, sttDrinkingWater, stPhysicalDamage);
        TMemoryStream first;
        a.LossOfOperatingAssets().Assets.front()->SaveToStream(first);
        while (a.LossOfOperatingAssets().Count() < count) {
            first.Seek(0);
            auto copy = std::make_unique<TAsset>();
            copy->LoadFromStream(first);
            a.LossOfOperatingAssets().AddAsset(std::move(copy));
        }
        a.SetName("Assets" + std::to_string(count));
        a.Folder = FFolder.Str();
        a.SaveToStorage();
        const std::string path = FFolder.Str() + "/Assets" + std::to_string(count) + ".kda";
        if (count <= 10) {
            EXPECT_EQ(LoadAnalysisFile(path)->LossOfOperatingAssets().Count(), count);
        } else {
            EXPECT_EQ(OpeningError(path), "Error in opening saved analysis file. Damaged asset list: " +
                                              std::to_string(count) + " assets, more than the 10 one scenario can hold.");
        }
    }
}

}  // namespace
