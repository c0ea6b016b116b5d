#pragma once
// One consequence analysis: the planner's description of one adverse event
// against one utility, and the results of running it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baseline/Baseline.h"
#include "engine/ReferenceData.h"
#include "engine/RevenueData.h"
#include "foundation/dDefTypes.h"
#include "scenario/CoastalBeachesData.h"
#include "scenario/ContaminantScenario.h"
#include "scenario/CryptoData.h"
#include "scenario/EColiData.h"
#include "scenario/HazardousGas.h"
#include "scenario/LossOfOperatingAssets.h"
#include "scenario/POTWData.h"
#include "scenario/ReachData.h"
#include "storage/PellamLoggingObject.h"

namespace velta {

struct TAnalysisRecord {
    std::string Name;
    std::string Description;
    std::string RunDate;
    TSystemType SystemType = sttDrinkingWater;
    TScenarioType ScenarioType = stHazardousGas;
    double BottledWaterCost = 0;
    double EquipmentCost = 0;
    double RemediationCost = 0;
    double OtherCostsPerDay = 0;
    double WWAdditionalCost = 0;
    double WWAdditionalEquipmentCost = 0;
    double WWAverageCleanupCost = 0;
    bool WWDownStreamIntakes = false;
    bool WWRecreationalFishing = false;
    bool WWSwimmingBeaches = false;
    std::int32_t WWIntakePeople1 = 0, WWIntakePeople2 = 0, WWIntakePeople3 = 0;
    double WWIntakeDistance1 = 0, WWIntakeDistance2 = 0, WWIntakeDistance3 = 0;
};

// One service-loss segment as the planner answered it. A row is in use when
// Days > 0.
struct TServiceLossRecord {
    std::int32_t StateIndex = 0;  // 1, 2 or 3; 0 in a row never written
    std::int32_t Days = 0;
    TServiceLossDW ServiceLossDW = slNoImpactDW;
    TServiceLossWW ServiceLossWW = slNoImpactWW;
    float PctReductionService = 0;
    float PctSystemAffected = 0;
    std::int32_t Group = 0;  // chain of events the row belongs to
};

// An older form of the drinking-water profile, carried unchanged in files.
struct TServiceLossDWRecord {
    std::int32_t Days = 0;
    std::uint8_t NoImpact = 0, NoService = 0, DoNotUse = 0, DoNotDrink = 0, BoilWater = 0,
                 CustomServiceReduction = 0;
    float PctReductionService = 0;
    float PctSystemAffected = 0;
    std::uint8_t NoTreatment = 0, NoCollection = 0;
};

struct TServiceLossReportRecord {
    std::string ServiceLossType;
    std::int32_t NumberDays = 0;
    float PercentAffected = 0;  // fraction 0-1
};

struct TStateEconomicActivityRecord {
    std::string State;  // full name
    double WaterSalesRevenueLoss = 0;
    double ChangeInOperatingExpenses = 0;
    double TotalOperatingLoss = 0;
    double WaterBillIncrease = 0;
    double WaterBillPctIncrease = 0;
    double RegionalDirectLoss = 0;
    double RegionalOutputLoss = 0;
    double RegionalEarningsLoss = 0;
    double RegionalEmploymentLoss = 0;
    double CapitalChargeTotal = 0;
    double CapitalChargeResidential = 0;
    double PercentEconomyServed = 0;
    double TotalOutputPerDay = 0;
};

constexpr int kServiceLossRows = 15;
constexpr int kServiceLossRowsPerState = 5;
constexpr int kServiceLossReportRows = 16;
constexpr int kServiceLossDWRows = 5;

// First row of a state's block in ServiceLossArray (state index 1 to 3).
int ServiceLossBlockStart(int stateIndex);

class TStream;
class TMemoryStream;
class TStructuredStorage;

class TCAnalysis : public TPellamLoggingObject {
public:
    TCAnalysis();
    ~TCAnalysis() override;
    TCAnalysis(const TCAnalysis&) = delete;
    TCAnalysis& operator=(const TCAnalysis&) = delete;

    // Identity (the five fields the analysis record property copies).
    TAnalysisRecord AnalysisRecord() const;
    void SetAnalysisRecord(const TAnalysisRecord& record);
    TAnalysisRecord& Record() { return FAnalysisR; }
    const TAnalysisRecord& Record() const { return FAnalysisR; }

    const std::string& Name() const { return FAnalysisR.Name; }
    void SetName(const std::string& v) { FAnalysisR.Name = v; }
    // The name as reports show it: an analysis opened in the window is named
    // after its file, ".kda" included, and its workbook must read as the
    // command line's does.
    std::string Title() const;
    const std::string& Description() const { return FAnalysisR.Description; }
    void SetDescription(const std::string& v) { FAnalysisR.Description = v; }
    const std::string& RunDate() const { return FAnalysisR.RunDate; }
    void SetRunDate(const std::string& v) { FAnalysisR.RunDate = v; }
    TSystemType SystemType() const { return FAnalysisR.SystemType; }
    void SetSystemType(TSystemType v) { FAnalysisR.SystemType = v; }
    TScenarioType ScenarioType() const { return FAnalysisR.ScenarioType; }
    void SetScenarioType(TScenarioType v) { FAnalysisR.ScenarioType = v; }

    TBaseline& Baseline() { return *FBaseline; }
    const TBaseline& Baseline() const { return *FBaseline; }
    TContaminantClassType ContaminantClass() const { return FContaminantClass; }
    void SetContaminantClass(TContaminantClassType v) { FContaminantClass = v; }
    TLossOfOperatingAssets& LossOfOperatingAssets() { return *FLossOfOperatingAssets; }
    const TLossOfOperatingAssets& LossOfOperatingAssets() const { return *FLossOfOperatingAssets; }
    THazardousGas& HazardousGas() { return *FHazardousGas; }
    const THazardousGas& HazardousGas() const { return *FHazardousGas; }
    TContaminantScenario& Contaminant() { return *FContaminant; }
    const TContaminantScenario& Contaminant() const { return *FContaminant; }
    // Replacement cost of the lost assets, dollars.
    double InfrastructureCost() const;

    // Throws, naming the missing answer and where to give it, when the run
    // cannot go on (an older file without the utility's state or a release
    // zip code).
    void CheckRunInputs() const;
    // Runs the analysis; results land in the fields below.
    void RunAnalysis();
    // The public-health run of a gas release alone (the plume page shows its
    // zones before a full run): fills the twelve AEGL fields.
    void RunHumanHealthAnalysis();

    double GetAdditionalDailyCost() const;
    double GetAdditionalOneTimeCost() const;

    bool HasServiceLoss(int slpStateIndex) const;
    bool HasTreatmentLoss(int slpStateIndex) const;
    bool HasCollectionLoss(int slpStateIndex) const;
    void ClearServiceLossArray(int slpStateIndex);

    // Hourly wages of the utility-defaults row of the primary state's
    // population; OtherWage has no default and keeps its value.
    void SetWageDefaults();
    // The stored baselines of the analysis's system type.
    void GetBaselineNames(TStringArray& Names) const;
    // Recreational fishing lost below the treatment plant when treatment
    // fails in the state: fisherman days, and their welfare loss in dollars.
    double GetLostFishermanDays(int slpStateIndex) const;
    double GetFishingWelfareLoss(int slpStateIndex) const;

    // A facility list entry ("<permit>: <name>") chosen: its permit number and
    // everything known of the plant and its receiving waters.
    void ChoosePOTW(const std::string& entry);
    // Every reference row of the chosen plant its pages and the run read:
    // the plant, its reach, E. coli figures and beaches. Choosing a plant and
    // opening a saved analysis read the same rows.
    void ReadPlantReferenceRows();
    // The chosen plant has a row in the reference data (not "not in the list",
    // not a permit the data no longer holds).
    bool KnowsPlant() const { return !HasNoPOTW && !POTWData->Outfall_Type.empty(); }
    std::string POTWCityStateZip() const;

    // The analysis file: the stream "TCAnalysis", then the log.
    using TPellamLoggingObject::LoadFromStorage;
    using TPellamLoggingObject::SaveToStorage;
    void SaveToStorage(TStructuredStorage& stg) override;
    void LoadFromStorage(TStructuredStorage& stg) override;
    // Saves to Folder/Name.kda (Name without a ".kda" of its own), replacing
    // the file only once the new one is complete; then records the path as
    // the last one and clears NewAnalysis.
    void SaveToStorage();
    // The content of the stream "TCAnalysis". Loading reads the reference
    // database again for the treatment plant and the assets' cost rows.
    void SaveToStream(TStream& stream) const;
    void LoadFromStream(TMemoryStream& stream);
    // The results block, present when FStoreAnalysisOutput is set.
    void SaveOutputToStream(TStream& stream) const;
    void LoadOutputFromStream(TMemoryStream& stream);

protected:
    void ComputeOperatingStatement();
    void ReadStateRevenueMix();
    void RunEconomicAnalyses();

    TAnalysisRecord FAnalysisR;
    std::unique_ptr<TBaseline> FBaseline;
    TContaminantClassType FContaminantClass = ccPetroleumProducts;
    std::unique_ptr<TLossOfOperatingAssets> FLossOfOperatingAssets;
    std::unique_ptr<THazardousGas> FHazardousGas;
    std::unique_ptr<TContaminantScenario> FContaminant;

public:
    std::string Folder;
    bool NewAnalysis = false;

    // The primary state's results.
    double WaterSalesRevenueLoss = 0;
    double ChangeInOperatingExpenses = 0;
    double TotalOperatingLoss = 0;
    double WaterBillIncrease = 0;
    double WaterBillPctIncrease = 0;
    double RegionalDirectLoss = 0;
    double RegionalOutputLoss = 0;
    double RegionalEarningsLoss = 0;
    double RegionalEmploymentLoss = 0;
    double CapitalChargeTotal = 0;
    double CapitalChargeResidential = 0;
    double PercentEconomyServed = 0;
    double TotalOutputPerDay = 0;
    std::vector<TStateEconomicActivityRecord> StateEconomicActivityArray;

    double AEGL1Length = 0, AEGL2Length = 0, AEGL3Length = 0;
    double AEGL1Area = 0, AEGL2Area = 0, AEGL3Area = 0;
    double AEGL1Count = 0, AEGL2Count = 0, AEGL3Count = 0;
    double AEGL1Cost = 0, AEGL2Cost = 0, AEGL3Cost = 0;

    bool FDebugEconAnalysis = false;
    bool FStoreAnalysisOutput = false;

    std::string NPDES_ID;
    std::string Facility_name;
    bool HasNoPOTW = false;
    std::unique_ptr<TPOTWData> POTWData;
    std::unique_ptr<TCryptoData> CryptoData;
    std::unique_ptr<TReachData> ReachData;
    std::unique_ptr<TEColiData> EColiData;
    std::unique_ptr<TCoastalBeachesData> CoastalBeachesData;

    std::int32_t OperatorsEmps = 0, ManagersEmps = 0, AdminEmps = 0, OtherEmps = 0, ContractEmps = 0;
    float OperatorsWage = 0, ManagersWage = 0, AdminWage = 0, OtherWage = 0, ContractWage = 0;
    std::int32_t OperatorsDays = 0, ManagersDays = 0, AdminDays = 0, OtherDays = 0, ContractDays = 0;
    float RepWaterCost = 3.0f;  // dollars per person per day
    float RepWaterPct = 0;
    float DailyOtherCost = 0;
    std::int32_t RepWaterDays = 0;
    std::int32_t DailyOtherDays = 0;
    double OneTimeEquipment = 0, OneTimeMaterials = 0, OneTimePower = 0, OneTimeRegulatory = 0, OneTimeOther = 0;
    double PrivatePropertyRemediation = 0;

    std::vector<TRevenueData> StateRevenueData;  // largest revenue first
    // The provenance table as the last run read it: what fed these results,
    // told the same way by every output of them. Empty before a run.
    std::vector<TReferenceTable> RunReferenceTables;
    bool HasRunReferenceTables = false;
    // The baseline state's name as the last run read it, which the outputs
    // of that run show; none before a run.
    std::optional<std::string> RunBaselineStateName;
    // Called in a gas release's run as soon as its zones are known, before
    // the economic analyses: the plume map can be drawn while they run.
    std::function<void()> OnZonesKnown;
    std::array<TServiceLossDWRecord, kServiceLossDWRows> ServiceLossDWArray{};
    std::array<TServiceLossReportRecord, kServiceLossReportRows> ServiceLossReport{};
    std::array<TServiceLossRecord, kServiceLossRows> ServiceLossArray{};

    double OSA_Annual_Baseline = 0, OSA_Annual_PostScenario = 0;
    double OSA_Quarterly_Baseline = 0, OSA_Quarterly_PostScenario = 0;
    double OSA_Monthly_Baseline = 0, OSA_Monthly_PostScenario = 0;

    std::string PlumeStreet, PlumeCity, PlumeState, PlumeZip;
    float WWPercentCleanup = 0;
};

// Opens a saved analysis into a new object, so that a file that cannot be
// read leaves the caller's analysis as it was.
std::unique_ptr<TCAnalysis> LoadAnalysisFile(const std::string& path);


}  // namespace velta
