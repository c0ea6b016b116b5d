#include "engine/CAnalysis.h"

#include <algorithm>

#include "baseline/StatesData.h"
#include "baseline/UtilityDefaults.h"
#include "baseline/ZipCodesData.h"
#include "engine/EconomicAnalysis.h"
#include "engine/HumanHealthAnalysis.h"
#include "engine/StateEconomicData.h"
#include "foundation/DataModule.h"
#include "foundation/Exceptions.h"
#include "foundation/dUtils.h"

namespace velta {

int ServiceLossBlockStart(int stateIndex) {
    if (stateIndex < 1 || stateIndex > 3)
        throw Exception("TCAnalysis: state index must be 1, 2 or 3, not " + std::to_string(stateIndex) + ".");
    return (stateIndex - 1) * kServiceLossRowsPerState;
}

TCAnalysis::TCAnalysis()
    : FBaseline(std::make_unique<TBaseline>()),
      FLossOfOperatingAssets(std::make_unique<TLossOfOperatingAssets>()),
      FHazardousGas(std::make_unique<THazardousGas>()),
      FContaminant(std::make_unique<TContaminantScenario>()),
      POTWData(std::make_unique<TPOTWData>()),
      CryptoData(std::make_unique<TCryptoData>()),
      ReachData(std::make_unique<TReachData>()),
      EColiData(std::make_unique<TEColiData>()),
      CoastalBeachesData(std::make_unique<TCoastalBeachesData>()) {}

TCAnalysis::~TCAnalysis() = default;

TAnalysisRecord TCAnalysis::AnalysisRecord() const {
    TAnalysisRecord r;
    r.Name = FAnalysisR.Name;
    r.Description = FAnalysisR.Description;
    r.RunDate = FAnalysisR.RunDate;
    r.SystemType = FAnalysisR.SystemType;
    r.ScenarioType = FAnalysisR.ScenarioType;
    return r;
}

void TCAnalysis::SetAnalysisRecord(const TAnalysisRecord& record) {
    FAnalysisR.Name = record.Name;
    FAnalysisR.Description = record.Description;
    FAnalysisR.RunDate = record.RunDate;
    FAnalysisR.SystemType = record.SystemType;
    FAnalysisR.ScenarioType = record.ScenarioType;
}

double TCAnalysis::InfrastructureCost() const { return FLossOfOperatingAssets->InfrastructureCostTotal(); }

// A file saved by an older version may lack an answer the run needs. Say
// which one and where it is given, rather than failing deep in a lookup.
void TCAnalysis::CheckRunInputs() const {
    const std::string cannotRun = "The analysis \"" + Name() + "\" cannot run: ";
    const std::string saveAgain = ", then save the analysis again.";
    // A contamination runs no regional economy and needs no state.
    if (ScenarioType() == stContaminatedWater) return;
    if (FBaseline->State.empty() || FBaseline->FIPS().empty())
        throw Exception(cannotRun + "its utility (baseline \"" + FBaseline->BaselineName + "\") has no known state \"" +
                        FBaseline->State + "\". Choose the utility's state on the baseline's address page (in a "
                        "description: \"State\" of \"Baseline\")" + saveAgain);
    // A saved permit the reference data no longer (or never) knew: the plant's
    // rows would be empty or another plant's, and its downstream effects 0.
    if (SystemType() == sttWastewater && !HasNoPOTW && !NPDES_ID.empty() && POTWData->NPDES_ID != NPDES_ID)
        throw Exception(cannotRun + "its treatment plant (permit " + NPDES_ID + ") is not in the reference data, "
                        "so the plant's downstream effects cannot be estimated. Choose a plant of the utility's "
                        "state on the treatment-plant page (velta-cli list plants " + FBaseline->State +
                        "; in a description: \"Plant\"), or answer that the utility has no treatment plant "
                        "(\"HasNoPOTW\": true)" + saveAgain);
    // A release fully contained in a building has no plume to look up.
    if (ScenarioType() != stHazardousGas || HazardousGas().ReleaseLocation == rlBuilding100) return;
    const std::string& zip = PlumeZip.empty() ? FBaseline->Zipcode : PlumeZip;
    if (ZipcodeFIPS(zip).empty())
        throw Exception(cannotRun + "the gas release has no known zip code \"" + zip + "\". Enter the release "
                        "address with its zip code on the hazardous-gas page (in a description: \"PlumeZip\" of "
                        "\"Gas\")" + saveAgain);
}

void TCAnalysis::RunAnalysis() {
    const TReadTransaction snapshot;
    CheckRunInputs();
    RunReferenceTables = ReadReferenceTables();
    HasRunReferenceTables = true;
    RunBaselineStateName = StateNameFromCode(FBaseline->StateCode);
    ReadStateRevenueMix();
    if (ScenarioType() == stContaminatedWater) return;
    // The AEGL fields of an earlier gas run stay when the scenario changes.
    if (ScenarioType() == stHazardousGas) {
        RunHumanHealthAnalysis();
        if (OnZonesKnown) OnZonesKnown();
    }
    RunEconomicAnalyses();
    ComputeOperatingStatement();
}

void TCAnalysis::ReadStateRevenueMix() {
    TStateEconomicData economy;
    economy.GetRevenueData(FBaseline->FIPS());
    StateRevenueData = std::move(economy.RevenueDataList);
}

namespace {

TStateEconomicActivityRecord ActivityOf(const TEconomicAnalysis& e, const std::string& stateCode) {
    TStateEconomicActivityRecord r;
    r.State = StateNameFromCode(stateCode);
    r.WaterSalesRevenueLoss = e.WaterSalesRevenueLoss();
    r.ChangeInOperatingExpenses = e.ChangeInOperatingExpenses();
    r.TotalOperatingLoss = e.TotalOperatingLoss();
    r.WaterBillIncrease = e.WaterBillIncrease();
    r.WaterBillPctIncrease = e.WaterBillPctIncrease();
    r.RegionalDirectLoss = e.RegionalDirectLoss();
    r.RegionalOutputLoss = e.RegionalOutputLoss();
    r.RegionalEarningsLoss = e.RegionalEarningsLoss();
    r.RegionalEmploymentLoss = e.RegionalEmploymentLoss();
    r.CapitalChargeTotal = e.CapitalChargeTotal();
    r.CapitalChargeResidential = e.CapitalChargeResidential();
    r.PercentEconomyServed = e.PercentEconomyServed();
    r.TotalOutputPerDay = e.TotalOutputPerDay();
    return r;
}

}  // namespace

// One economic analysis per state served. The totals are the primary
// state's alone; the additional states' rows stand beside them. "XX" marks an
// additional state that is not used, and the third row does not depend on
// the second.
void TCAnalysis::RunEconomicAnalyses() {
    const TEconomicRunData runData(FBaseline->FIPS());
    const TEconomicAnalysis primary(*this, 1, &runData);
    const TStateEconomicActivityRecord totals = ActivityOf(primary, FBaseline->State);
    WaterSalesRevenueLoss = totals.WaterSalesRevenueLoss;
    ChangeInOperatingExpenses = totals.ChangeInOperatingExpenses;
    TotalOperatingLoss = totals.TotalOperatingLoss;
    WaterBillIncrease = totals.WaterBillIncrease;
    WaterBillPctIncrease = totals.WaterBillPctIncrease;
    RegionalDirectLoss = totals.RegionalDirectLoss;
    RegionalOutputLoss = totals.RegionalOutputLoss;
    RegionalEarningsLoss = totals.RegionalEarningsLoss;
    RegionalEmploymentLoss = totals.RegionalEmploymentLoss;
    CapitalChargeTotal = totals.CapitalChargeTotal;
    CapitalChargeResidential = totals.CapitalChargeResidential;
    PercentEconomyServed = totals.PercentEconomyServed;
    TotalOutputPerDay = totals.TotalOutputPerDay;
    StateEconomicActivityArray.assign(1, totals);

    const std::string* additional[] = {&FBaseline->AdditionalState1, &FBaseline->AdditionalState2};
    for (int k = 0; k < 2; ++k) {
        const std::string& code = *additional[k];
        if (code == "XX") continue;
        const TEconomicAnalysis state(*this, k + 2, &runData);
        StateEconomicActivityArray.resize(static_cast<std::size_t>(k) + 2);
        StateEconomicActivityArray[static_cast<std::size_t>(k) + 1] = ActivityOf(state, code);
    }
}

void TCAnalysis::ComputeOperatingStatement() {
    const TBaseline& b = *FBaseline;
    const double revenue = b.RevenuesResidential + b.RevenuesNonResidential + b.RevenuesOther +
                           b.NonConsumptionFixedFees + b.NonConsumptionGovtSources + b.NonConsumptionOther;
    const double expenses =
        b.ExpensesGeneralOperations + b.ExpensesDepreciation + b.ExpensesInterest + b.ExpensesIncomeTaxes;
    OSA_Annual_Baseline = revenue - expenses;
    OSA_Annual_PostScenario =
        (revenue - WaterSalesRevenueLoss) - (expenses + GetAdditionalDailyCost() + GetAdditionalOneTimeCost());
    OSA_Quarterly_Baseline = OSA_Annual_Baseline / 4;
    OSA_Quarterly_PostScenario = OSA_Annual_PostScenario / 4;
    OSA_Monthly_Baseline = OSA_Annual_Baseline / 12;
    OSA_Monthly_PostScenario = OSA_Annual_PostScenario / 12;
}

double TCAnalysis::GetAdditionalDailyCost() const {
    constexpr double kHoursPerDay = 8;
    double staff = OperatorsEmps * static_cast<double>(OperatorsWage) * kHoursPerDay * OperatorsDays +
                   ManagersEmps * static_cast<double>(ManagersWage) * kHoursPerDay * ManagersDays +
                   AdminEmps * static_cast<double>(AdminWage) * kHoursPerDay * AdminDays +
                   OtherEmps * static_cast<double>(OtherWage) * kHoursPerDay * OtherDays +
                   ContractEmps * static_cast<double>(ContractWage) * kHoursPerDay * ContractDays;
    // The people given replacement water, and their daily cost, are carried
    // in single precision as the stored answers are.
    const float people =
        static_cast<float>(FBaseline->PopulationServedRetail + FBaseline->PopulationServedWholesale) * RepWaterPct /
        100.0f;
    const float waterPerDay = RepWaterCost * people;
    return staff + static_cast<double>(waterPerDay) * RepWaterDays +
           static_cast<double>(DailyOtherDays) * DailyOtherCost;
}

double TCAnalysis::GetAdditionalOneTimeCost() const {
    return OneTimeEquipment + OneTimeMaterials + OneTimePower + OneTimeRegulatory + OneTimeOther +
           PrivatePropertyRemediation;
}

bool TCAnalysis::HasServiceLoss(int slpStateIndex) const {
    for (const auto& row : ServiceLossArray)
        if (row.StateIndex == slpStateIndex && row.Days > 0) return true;
    return false;
}

bool TCAnalysis::HasTreatmentLoss(int slpStateIndex) const {
    for (const auto& row : ServiceLossArray)
        if (row.StateIndex == slpStateIndex && row.ServiceLossWW == slNoTreatment) return true;
    return false;
}

bool TCAnalysis::HasCollectionLoss(int slpStateIndex) const {
    for (const auto& row : ServiceLossArray)
        if (row.StateIndex == slpStateIndex && row.ServiceLossWW == slNoCollection) return true;
    return false;
}

void TCAnalysis::ClearServiceLossArray(int slpStateIndex) {
    for (auto& row : ServiceLossArray) {
        if (row.StateIndex != slpStateIndex) continue;
        row.Days = 0;
        row.ServiceLossDW = slNoImpactDW;
        row.ServiceLossWW = slNoImpactWW;
        row.PctReductionService = 0;
        row.PctSystemAffected = 0;
    }
}

void TCAnalysis::SetWageDefaults() {
    TUtilityDefaultsData defaults;
    defaults.PrivatePublic = FBaseline->PrivatePublic;
    defaults.PopulationServedRetail = FBaseline->PopulationServedRetail;
    defaults.PopulationServedWholesale = FBaseline->PopulationServedWholesale;
    defaults.GetValues(SystemType());
    OperatorsWage = defaults.Operators;
    ManagersWage = defaults.Managers;
    AdminWage = defaults.Administrative;
    ContractWage = defaults.Contractors;
}

void TCAnalysis::GetBaselineNames(TStringArray& Names) const { FBaseline->GetBaselineNames(SystemType(), Names); }
void TCAnalysis::RunHumanHealthAnalysis() {
    const THumanHealthAnalysis health(*this);
    AEGL1Length = health.AEGL1Length();
    AEGL2Length = health.AEGL2Length();
    AEGL3Length = health.AEGL3Length();
    AEGL1Area = health.AEGL1Area();
    AEGL2Area = health.AEGL2Area();
    AEGL3Area = health.AEGL3Area();
    AEGL1Count = health.AEGL1Count();
    AEGL2Count = health.AEGL2Count();
    AEGL3Count = health.AEGL3Count();
    AEGL1Cost = health.AEGL1Cost();
    AEGL2Cost = health.AEGL2Cost();
    AEGL3Cost = health.AEGL3Cost();
}

namespace {

// Dollars of welfare lost per lost fisherman day.
constexpr double kFishingWelfarePerDay = 4.98;

// Days without treatment in the state: the longest treatment-loss segment.
double TreatmentLossDays(const std::array<TServiceLossRecord, kServiceLossRows>& rows, int slpStateIndex) {
    std::int32_t days = 0;
    for (const auto& row : rows)
        if (row.StateIndex == slpStateIndex && row.ServiceLossWW == slNoTreatment) days = std::max(days, row.Days);
    return days;
}

}  // namespace

double TCAnalysis::GetLostFishermanDays(int slpStateIndex) const {
    return ReachData->Population * TStatesData().GetFishingProb(FBaseline->StateCode) *
           TreatmentLossDays(ServiceLossArray, slpStateIndex);
}

double TCAnalysis::GetFishingWelfareLoss(int slpStateIndex) const {
    return ReachData->Population * TStatesData().GetFishingProb(FBaseline->StateCode) * kFishingWelfarePerDay *
           TreatmentLossDays(ServiceLossArray, slpStateIndex);
}

void TCAnalysis::ChoosePOTW(const std::string& entry) {
    NPDES_ID = PermitNumberOfEntry(entry);
    ReadPlantReferenceRows();
}

void TCAnalysis::ReadPlantReferenceRows() {
    POTWData->ReadPOTWValues(NPDES_ID);
    ReachData->GetValues(NPDES_ID);
    EColiData->GetValues(NPDES_ID);
    CoastalBeachesData->GetValues(NPDES_ID);
}

std::string TCAnalysis::POTWCityStateZip() const {
    return POTWData->CITY + ", " + POTWData->STATE_CODE + " " + POTWData->ZIP;
}

std::string TCAnalysis::Title() const { return RemoveAnalysisExtension(Name()); }

}  // namespace velta
