/*
 * Computes the economic effects of one state's part of a water or wastewater service-loss
 * scenario: regional direct, output, earnings and employment losses, the utility's lost sales
 * revenue, its added operating expenses and the resulting rise in household water bills.
 * TEconomicRunData loads the state's population and the sector, economy and loss-factor tables
 * once, aligned by sector index. TEconomicAnalysis borrows such run data or builds its own, then
 * its constructor runs the steps in a fixed order. The bill increase depends on the sales loss and
 * the operating expenses computed before it. When debugging is on, the header step recreates a CSV
 * file and every later step appends rows to it.
 */
#include "engine/EconomicAnalysis.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "engine/CAnalysis.h"
#include "foundation/Exceptions.h"
#include "foundation/NumberFormat.h"
#include "foundation/PriceYear.h"
#include "foundation/ReferenceValues.h"
#include "foundation/dUtils.h"

namespace velta {

namespace fs = std::filesystem;

namespace {

// Cell text for numbers goes through CellNumberText; integers are written as plain decimal digits.
std::string Num(double value) { return CellNumberText(value); }
std::string Int(std::int64_t value) { return std::to_string(value); }

// A single-precision answer as the planner typed it ("33.3", not its widened
// double 33.2999992370605).
std::string SingleText(float value) {
    // std::to_chars on a float yields the shortest text that reads back as the same float; 32
    // characters is ample, and on failure the text falls back to "0".
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Copies one StateEconomicData row into a record; the callers check the required numeric columns
// with RequireRowValues before reading.
TStateEconomicDataRecord ReadStateEconomicData(const TQueryResult& q) {
    TStateEconomicDataRecord r;
    r.FIPSCode = q.AsString("FIPSCode");
    r.StateName = q.AsString("StateName");
    r.NAICS3 = q.AsString("NAICS3");
    r.NAICS3Description = q.AsString("NAICS3Description");
    r.AnnualRevenues2012 = q.AsFloat("AnnualRevenues2012");
    r.RIMSII_Output = q.AsFloat("RIMSII_Output");
    r.RIMSII_Earnings = q.AsFloat("RIMSII_Earnings");
    r.RIMSII_Employment = q.AsFloat("RIMSII_Employment");
    return r;
}

// Copies one EconomicLossFactorData row into a record; the four loss factors are read as floats.
TEconomicLossFactorData ReadLossFactors(const TQueryResult& q) {
    TEconomicLossFactorData r;
    r.NAICS3 = q.AsString("NAICS3");
    r.RIMS = q.AsInteger("RIMS");
    r.NAICS3Description = q.AsString("NAICS3Description");
    r.AggregateSectorCategory = q.AsString("AggregateSectorCategory");
    r.Do_Not_Use_ELF = q.AsFloat("Do_Not_Use_ELF");
    r.Do_Not_Drink_ELF = q.AsFloat("Do_Not_Drink_ELF");
    r.Boil_Water_ELF = q.AsFloat("Boil_Water_ELF");
    r.Wastewater_ELF = q.AsFloat("Wastewater_ELF");
    return r;
}

// What cannot be computed when the economic tables lack a row or a value.
constexpr const char* kRegionalLosses = "the regional economic losses";

// The NAICS3 ordering fixes each sector's index, and SectorEconomy and SectorFactors in
// TEconomicRunData are filled in that same order.
TSectorArray ReadSectors(const TDbObject& db) {
    TSectorArray sectors;
    for (TQueryResult q = db.ExecuteQuery("SELECT * from Sectors ORDER BY NAICS3"); !q.Eof(); q.Next())
        sectors.push_back({q.AsString("NAICS3"), q.AsInteger("RIMS"), q.AsString("NAICS3Description")});
    return sectors;
}

// A county without its population would shrink the state's share of the
// economy without a word; a state without counties is told later.
std::int64_t ReadStatePopulation(const TDbObject& db, const std::string& fips) {
    // Sums the populations of every county in the state; with no county rows the result stays 0,
    // which the callers test.
    std::int64_t population = 0;
    for (TQueryResult q = db.ExecuteQuery(
             "SELECT CNTY_FIPS, POPULATION_2017 FROM CountyPopDensity2017 WHERE ST_FIPS = :FIPS", {{"FIPS", fips}});
         !q.Eof(); q.Next()) {
        // The location text is passed as a callable built from the current row, naming both the
        // state and the county.
        RequireRowValues(
            q, "CountyPopDensity2017", {"POPULATION_2017"},
            [&] { return "state FIPS " + fips + ", county " + q.AsString("CNTY_FIPS"); }, kRegionalLosses);
        // Summed as a 64-bit integer so that large state totals do not overflow.
        population += q.AsInt64("POPULATION_2017");
    }
    return population;
}

// Fraction of drinking-water sales lost by a restriction.
double SalesReduction(const TServiceLossRecord& row) {
    // Example: a custom reduction of 25 percent gives 0.25, while no service and do-not-use lose
    // every sale.
    switch (row.ServiceLossDW) {
        case slNoService:
        case slDoNotUse: return 1;
        case slDoNotDrink: return 0.1;
        case slBoilWater: return 0.03;
        case slCustomReduction: return static_cast<double>(row.PctReductionService) / 100;
        default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Reference rows of a run

TEconomicRunData::TEconomicRunData(const std::string& stateFIPSCode) : FIPS(stateFIPSCode) {
    // Read first, because the check on empty StateEconomicData below depends on it.
    StatePopulation = ReadStatePopulation(*this, FIPS);
    Sectors = ReadSectors(*this);
    // Every per-sector vector is built from this table, so an empty Sectors table is reported as
    // missing reference data.
    if (Sectors.empty()) MissingReferenceData("Sectors", "has no rows", kRegionalLosses);

    // Keyed by NAICS3; emplace keeps the first row and ignores later duplicates of the same
    // sector.
    std::unordered_map<std::string, TStateEconomicDataRecord> economy;
    for (TQueryResult q = ExecuteQuery("SELECT * FROM StateEconomicData WHERE FIPSCode = :FIPS", {{"FIPS", FIPS}});
         !q.Eof(); q.Next()) {
        RequireRowValues(
            q, "StateEconomicData", {"AnnualRevenues2012", "RIMSII_Output", "RIMSII_Earnings", "RIMSII_Employment"},
            [&] { return "state FIPS " + FIPS + ", sector " + q.AsString("NAICS3"); }, kRegionalLosses);
        economy.emplace(q.AsString("NAICS3"), ReadStateEconomicData(q));
    }
    // A state without a population stops the run later with its own message.
    if (economy.empty() && StatePopulation > 0)
        MissingReferenceData("StateEconomicData", "has no rows for the state with FIPS code " + FIPS, kRegionalLosses);
    // The loss factors are not filtered by state; one row per sector applies to every state.
    std::unordered_map<std::string, TEconomicLossFactorData> factors;
    for (TQueryResult q = ExecuteQuery("SELECT * FROM EconomicLossFactorData"); !q.Eof(); q.Next()) {
        RequireRowValues(
            q, "EconomicLossFactorData", {"Do_Not_Use_ELF", "Do_Not_Drink_ELF", "Boil_Water_ELF", "Wastewater_ELF"},
            [&] { return "sector " + q.AsString("NAICS3"); }, kRegionalLosses);
        factors.emplace(q.AsString("NAICS3"), ReadLossFactors(q));
    }
    if (factors.empty()) MissingReferenceData("EconomicLossFactorData", "has no rows", kRegionalLosses);

    // A sector the tables leave out reads as zeros and contributes nothing.
    for (const TSector& sector : Sectors) {
        // After this loop both vectors match Sectors in length and order, so one index s addresses
        // all three.
        auto e = economy.find(sector.NAICS3);
        SectorEconomy.push_back(e == economy.end() ? TStateEconomicDataRecord{} : e->second);
        auto f = factors.find(sector.NAICS3);
        SectorFactors.push_back(f == factors.end() ? TEconomicLossFactorData{} : f->second);
    }
}

// ---------------------------------------------------------------------------
// The analysis of one state

struct TEconomicAnalysis::TSalesLoss {
    // Index into ServiceLossArray, or kServiceLossRowsPerState for the evacuation entry.
    int Slot;
    std::int32_t Days;
    std::string Restriction;
    // Fraction of the system affected, from 0 to 1.
    double Affected;
    // Fraction of sales lost for drinking water; 0 is recorded for wastewater and evacuation
    // entries, whose Amount does not use it.
    double Reduction;
    // Revenue per day times days times Affected, times Reduction when that applies.
    double Amount;
};

// When runData is null, the analysis loads and owns its run data for the baseline's FIPS code; a
// borrowed pointer must outlive this object.
TEconomicAnalysis::TEconomicAnalysis(TCAnalysis& iCAnalysis, int stateIndex, const TEconomicRunData* runData)
    : StateIndex(stateIndex), FCAnalysis(iCAnalysis), FRunData(runData) {
    ServiceLossBlockStart(stateIndex);  // rejects anything but 1, 2 and 3
    if (!FRunData) {
        FOwnRunData = std::make_unique<TEconomicRunData>(FCAnalysis.Baseline().FIPS());
        FRunData = FOwnRunData.get();
    }
    // Regional losses write the service-loss summary, and the bill increase uses the operating
    // expenses and sales loss computed just before it, so this order must hold.
    WriteDebugHeader();
    ComputeRegionalLosses();
    ComputeChangeInOperatingExpenses();
    ComputeWaterSalesRevenueLoss();
    ComputeWaterBillIncrease();
}

// Defined here, where TEconomicRunData is a complete type, so the owning unique_ptr can destroy
// it.
TEconomicAnalysis::~TEconomicAnalysis() = default;

bool TEconomicAnalysis::Debugging() const { return FCAnalysis.FDebugEconAnalysis; }

// Only hazardous-gas scenarios can evacuate, and only when the rounded day count reaches at least
// one.
bool TEconomicAnalysis::EvacuationApplies() const {
    return FCAnalysis.ScenarioType() == stHazardousGas && EvacuationDays() >= 1;
}

// The rounded day count also becomes the whole number of days stored in the summary and in the
// sales losses.
double TEconomicAnalysis::EvacuationDays() const { return RoundHalfEven(FCAnalysis.HazardousGas().DaysEvacuated); }

double TEconomicAnalysis::EvacuationShare(double servedPopulation) const {
    const double density = FCAnalysis.HazardousGas().PopulationDensity;
    // An unknown density (-1) or a utility serving nobody evacuates none of
    // its customers; the share must not turn into a negative or endless loss.
    if (servedPopulation <= 0 || density <= 0) return 0;
    // Example: a density of 500 over an AEGL1Area of 2 with 10,000 people served gives a share of
    // 0.1.
    return density * FCAnalysis.AEGL1Area / servedPopulation;
}

// --- lookups ---------------------------------------------------------------

TSectorArray TEconomicAnalysis::GetSectors() const { return ReadSectors(*this); }

// Reads only the first matching row; when no row matches, a default-constructed record is
// returned.
TStateEconomicDataRecord TEconomicAnalysis::GetStateEconomicData(const std::string& stateFIPSCode,
                                                                 const std::string& sectorNAICS3) const {
    TQueryResult q = ExecuteQuery("SELECT * FROM StateEconomicData WHERE FIPSCode = :FIPS AND NAICS3 = :NAICS3",
                                  {{"FIPS", stateFIPSCode}, {"NAICS3", sectorNAICS3}});
    return q.Eof() ? TStateEconomicDataRecord{} : ReadStateEconomicData(q);
}

// As with the economy lookup, a sector without a row yields a default-constructed record.
TEconomicLossFactorData TEconomicAnalysis::GetEconomicLossFactorData(const std::string& sectorNAICS3) const {
    TQueryResult q =
        ExecuteQuery("SELECT * FROM EconomicLossFactorData WHERE NAICS3 = :NAICS3", {{"NAICS3", sectorNAICS3}});
    return q.Eof() ? TEconomicLossFactorData{} : ReadLossFactors(q);
}

std::int64_t TEconomicAnalysis::GetStatePopulation(const std::string& stateFIPSCode) const {
    return ReadStatePopulation(*this, stateFIPSCode);
}

// srNoneSome is charged like do-not-use; any other restriction falls to the default and
// contributes no loss.
double TEconomicAnalysis::GetLossFactor(TServiceRestriction restriction, const TEconomicLossFactorData& data) {
    switch (restriction) {
        case srNoneSome:
        case srDoNotUse: return data.Do_Not_Use_ELF;
        case srDoNotDrink: return data.Do_Not_Drink_ELF;
        case srBoilWater: return data.Boil_Water_ELF;
        default: return 0;  // no loss; an evacuation order is counted by the caller
    }
}

// No service and evacuation use the do-not-use factor, and both wastewater failures use the
// wastewater factor.
double TEconomicAnalysis::GetLossFactorDW(TDWServiceLoss restriction, const TEconomicLossFactorData& data) {
    switch (restriction) {
        case srNoService:
        case srDoNotUseDW:
        case srEvacuationDW: return data.Do_Not_Use_ELF;
        case srDoNotDrinkDW: return data.Do_Not_Drink_ELF;
        case srBoilWaterDW: return data.Boil_Water_ELF;
        case srNoTreatment:
        case srNoCollection: return data.Wastewater_ELF;
        default: return 0;  // no impact; custom reductions are scaled by the caller
    }
}

// The overload for a slot's drinking-water loss returns 0 for a custom reduction; AddSectorLosses
// scales the do-not-use factor itself in that case.
double TEconomicAnalysis::GetLossFactorDW(TServiceLossDW restriction, const TEconomicLossFactorData& data) {
    switch (restriction) {
        case slNoService:
        case slDoNotUse: return data.Do_Not_Use_ELF;
        case slDoNotDrink: return data.Do_Not_Drink_ELF;
        case slBoilWater: return data.Boil_Water_ELF;
        default: return 0;
    }
}

// The restriction is ignored, so every wastewater loss uses the same factor.
double TEconomicAnalysis::GetLossFactorWW(TWWServiceLoss, const TEconomicLossFactorData& data) {
    return data.Wastewater_ELF;
}

// As above, the slot's wastewater restriction does not change the factor.
double TEconomicAnalysis::GetLossFactorWW(TServiceLossWW, const TEconomicLossFactorData& data) {
    return data.Wastewater_ELF;
}

// --- service-loss summary --------------------------------------------------

void TEconomicAnalysis::WriteServiceLossSummary() {
    // The workbook prints entries 0 to 5 as the primary state's profile with
    // the evacuation in entry 5, so only the primary state's analysis writes
    // them: an additional state's segment in slot 5 would otherwise be shown
    // as the primary state's.
    if (StateIndex != 1) return;
    // Report entries share their index with ServiceLossArray, and the entry at
    // kServiceLossRowsPerState holds the evacuation.
    auto& report = FCAnalysis.ServiceLossReport;
    const bool drinkingWater = FCAnalysis.SystemType() == sttDrinkingWater;
    for (int i = 0; i < kServiceLossRowsPerState; ++i) {
        const TServiceLossRecord& row = FCAnalysis.ServiceLossArray[static_cast<std::size_t>(i)];
        if (row.StateIndex != StateIndex) continue;
        TServiceLossReportRecord& entry = report[static_cast<std::size_t>(i)];
        // A row of less than one day is blanked by zeroing its days, so an entry left over from an
        // earlier run is not printed.
        if (row.Days < 1) {
            entry.NumberDays = 0;
            continue;
        }
        if (drinkingWater) {
            entry.ServiceLossType = ServiceLossDWText(row.ServiceLossDW);
            // Example: a custom reduction typed as 33.3 is labelled with " (33.3%)" after its
            // restriction text.
            if (row.ServiceLossDW == slCustomReduction)
                entry.ServiceLossType += " (" + SingleText(row.PctReductionService) + "%)";
        } else {
            entry.ServiceLossType = ServiceLossWWText(row.ServiceLossWW);
        }
        entry.NumberDays = row.Days;
        // The percentage is stored as a fraction, so 40 percent becomes 0.4.
        entry.PercentAffected = row.PctSystemAffected / 100;
    }
    TServiceLossReportRecord& evacuation = report[kServiceLossRowsPerState];
    if (EvacuationApplies()) {
        const TBaseline& b = FCAnalysis.Baseline();
        evacuation.ServiceLossType = "Evacuation";
        // EvacuationDays is already rounded, so the cast drops no fraction.
        evacuation.NumberDays = static_cast<std::int32_t>(EvacuationDays());
        // Kept in single precision; SalesLosses rounds the share the same way, so its Amount
        // matches the printed figure.
        evacuation.PercentAffected = static_cast<float>(
            EvacuationShare(static_cast<double>(b.PopulationServedRetail) + b.PopulationServedWholesale));
    } else {
        // A row left from an earlier gas run must not be printed for this one.
        evacuation.NumberDays = 0;
    }
}

// --- regional losses -------------------------------------------------------

void TEconomicAnalysis::ComputeRegionalLosses() {
    // Reset first so that the sums gathered by AddContribution start from zero.
    FRegionalDirectLoss = FRegionalOutputLoss = FRegionalEarningsLoss = FRegionalEmploymentLoss = 0;
    // Written before the losses are computed; it depends only on the service-loss rows and the
    // baseline.
    WriteServiceLossSummary();

    const TBaseline& b = FCAnalysis.Baseline();
    const double statePopulation = static_cast<double>(FRunData->StatePopulation);
    // Drinking water counts retail and wholesale customers, while wastewater counts retail
    // customers only.
    const double populationServed = FCAnalysis.SystemType() == sttDrinkingWater
                                        ? static_cast<double>(b.PopulationServedRetail) + b.PopulationServedWholesale
                                        : static_cast<double>(b.PopulationServedRetail);
    // Tested before the division below; a state with no county population on record would
    // otherwise give an infinite share.
    if (statePopulation <= 0) {
        // Some island areas have no county population on record; say which
        // figure is missing in the planner's terms, not the table's.
        TQueryResult st = ExecuteQuery("SELECT StateName FROM States WHERE FIPSCode = :FIPS", {{"FIPS", FRunData->FIPS}});
        // When the States table has no name for the FIPS code, the message names the code instead.
        const std::string name = st.Eof() ? "the state with FIPS code " + FRunData->FIPS : st.AsString("StateName");
        throw Exception("No population figure is on record for " + name +
                        " (county populations of the reference data), so the share of its economy that the "
                        "utility serves, and with it the regional economic losses, cannot be computed.");
    }
    // Example: 50,000 people served in a state of 5,000,000 gives 0.01 of the state's economy.
    FPercentEconomyServed = populationServed / statePopulation;
    FTotalOutputPerDay = 0;

    if (Debugging()) {
        WriteDebugRow({"--REGIONAL and SALES LOSSES--"});
        WriteDebugRow({"Population Served", "State Population", "Percent Economy Served", "Baseline Revenue Per Day",
                       "Sector", "Output Per Day", "Service Loss Segment", "Days Affected", "Service Restriction",
                       "Percent affected", "Loss Factor", "Direct Loss", "RIMS Output Multiplier", "Output Loss",
                       "RIMS Earnings Multiplier", "Earnings Loss", "RIMS Employment Multiplier", "Employment Loss"});
    }
    // Each sector adds one contribution per active service-loss row, plus one more when an
    // evacuation applies.
    for (std::size_t s = 0; s < FRunData->Sectors.size(); ++s) AddSectorLosses(s, populationServed, statePopulation);

    if (Debugging()) {
        double salesLoss = 0;
        // Computed here only for the debug total; the stored sales loss is set later by
        // ComputeWaterSalesRevenueLoss.
        for (const TSalesLoss& loss : SalesLosses()) salesLoss += loss.Amount;
        WriteDebugRow({"Regional Final Output: ", "Direct Loss", "Output Loss", "Earnings Loss", "Employment Loss",
                       "Sales Revenue Loss"});
        WriteDebugRow({"", Num(FRegionalDirectLoss), Num(FRegionalOutputLoss), Num(FRegionalEarningsLoss),
                       Num(FRegionalEmploymentLoss), Num(salesLoss)});
    }
}

void TEconomicAnalysis::AddSectorLosses(std::size_t sector, double populationServed, double statePopulation) {
    const TStateEconomicDataRecord& e = FRunData->SectorEconomy[sector];
    const TEconomicLossFactorData& l = FRunData->SectorFactors[sector];
    // Brings the sector revenues to the price level of kPriceBaseYear.
    const double deflator = PriceDeflator(kPriceBaseYear, "Utility");
    // Example: annual revenues of 365,000 scaled by 1000 give 1,000,000 times the deflator per
    // day.
    const double outputPerDay = e.AnnualRevenues2012 * 1000 * deflator / 365;
    // Accumulates only the served share of each sector's daily output.
    FTotalOutputPerDay += FPercentEconomyServed * outputPerDay;

    const TSystemType system = FCAnalysis.SystemType();
    for (std::size_t i = 0; i < FCAnalysis.ServiceLossArray.size(); ++i) {
        const TServiceLossRecord& row = FCAnalysis.ServiceLossArray[i];
        // Only this state's rows with at least one day contribute.
        if (row.StateIndex != StateIndex || row.Days <= 0) continue;
        const double affected = static_cast<double>(row.PctSystemAffected) / 100;
        if (system == sttDrinkingWater) {
            // Example: a do-not-use factor of 0.8 with a 25 percent custom reduction gives a
            // factor of 0.2.
            const double factor = row.ServiceLossDW == slCustomReduction
                                      ? GetLossFactorDW(srDoNotUseDW, l) * row.PctReductionService / 100
                                      : GetLossFactorDW(row.ServiceLossDW, l);
            AddContribution(sector, outputPerDay, affected, factor, row.Days, Int(static_cast<std::int64_t>(i)),
                            ServiceLossDWText(row.ServiceLossDW), populationServed, statePopulation);
        } else if (system == sttWastewater && row.ServiceLossWW == slNoCollection) {
            AddContribution(sector, outputPerDay, affected, l.Wastewater_ELF, row.Days,
                            Int(static_cast<std::int64_t>(i)), ServiceLossWWText(row.ServiceLossWW), populationServed,
                            statePopulation);
        }
    }

    // The evacuation adds one contribution per sector, charged at the do-not-use factor for the
    // rounded number of days.
    if (EvacuationApplies() && (system == sttDrinkingWater || system == sttWastewater)) {
        const TBaseline& b = FCAnalysis.Baseline();
        const double n = system == sttDrinkingWater
                             ? static_cast<double>(b.PopulationServedRetail) + b.PopulationServedWholesale
                             : static_cast<double>(b.PopulationServedRetail);
        AddContribution(sector, outputPerDay, EvacuationShare(n), GetLossFactorDW(srEvacuationDW, l),
                        EvacuationDays(), Int(kServiceLossRowsPerState), "Evacuation", populationServed,
                        statePopulation);
    }
}

void TEconomicAnalysis::AddContribution(std::size_t sector, double outputPerDay, double affected, double factor,
                                        double days, const std::string& slot, const std::string& restriction,
                                        double populationServed, double statePopulation) {
    const TStateEconomicDataRecord& e = FRunData->SectorEconomy[sector];
    // Example: 0.01 × 1,000,000 × 0.5 affected × 0.2 factor × 3 days gives a direct loss of 3,000.
    const double direct = FPercentEconomyServed * outputPerDay * affected * factor * days;
    const double output = direct * e.RIMSII_Output;
    const double earnings = direct * e.RIMSII_Earnings;
    // Employment multipliers apply per million dollars: 3,000 / 1,000,000 × 10 gives 0.03 jobs.
    const double employment = direct / 1000000 * e.RIMSII_Employment;
    FRegionalDirectLoss += direct;
    FRegionalOutputLoss += output;
    FRegionalEarningsLoss += earnings;
    FRegionalEmploymentLoss += employment;
    // The sums above are updated whether or not debugging is on; only the row output depends on
    // it.
    if (!Debugging()) return;
    WriteDebugRow({Num(populationServed), Num(statePopulation), Num(FPercentEconomyServed),
                   Num(FCAnalysis.Baseline().RevenuePerDay()), FRunData->Sectors[sector].NAICS3, Num(outputPerDay),
                   slot, Num(days), restriction, Num(affected), Num(factor), Num(direct), Num(e.RIMSII_Output),
                   Num(output), Num(e.RIMSII_Earnings), Num(earnings), Num(e.RIMSII_Employment), Num(employment)});
}

// --- utility impacts -------------------------------------------------------

void TEconomicAnalysis::ComputeChangeInOperatingExpenses() {
    // The daily and one-time costs are added exactly as TCAnalysis reports them.
    FChangeInOperatingExpenses = FCAnalysis.GetAdditionalDailyCost() + FCAnalysis.GetAdditionalOneTimeCost();
}

std::vector<TEconomicAnalysis::TSalesLoss> TEconomicAnalysis::SalesLosses() const {
    std::vector<TSalesLoss> losses;
    const double rpd = FCAnalysis.Baseline().RevenuePerDay();
    const TSystemType system = FCAnalysis.SystemType();
    for (std::size_t i = 0; i < FCAnalysis.ServiceLossArray.size(); ++i) {
        const TServiceLossRecord& row = FCAnalysis.ServiceLossArray[i];
        // The same filter as AddSectorLosses, so both walk the same set of rows.
        if (row.StateIndex != StateIndex || row.Days <= 0) continue;
        const double affected = static_cast<double>(row.PctSystemAffected) / 100;
        const int slot = static_cast<int>(i);
        if (system == sttDrinkingWater) {
            const double reduction = SalesReduction(row);
            losses.push_back({slot, row.Days, ServiceLossDWText(row.ServiceLossDW), affected, reduction,
                              rpd * row.Days * affected * reduction});
        } else if (system == sttWastewater && row.ServiceLossWW == slNoCollection) {
            // A no-collection row loses all revenue from the affected share, so no reduction
            // factor is applied.
            losses.push_back({slot, row.Days, ServiceLossWWText(row.ServiceLossWW), affected, 0,
                              rpd * row.Days * affected});
        }
    }
    // The evacuation entry is added whenever one applies; its share is always based on retail plus
    // wholesale customers.
    if (EvacuationApplies()) {
        const TBaseline& b = FCAnalysis.Baseline();
        // Held in single precision, as the printed summary holds it.
        const float share = static_cast<float>(
            EvacuationShare(static_cast<double>(b.PopulationServedRetail) + b.PopulationServedWholesale));
        // Converted to an integer once, so the Amount and the printed days agree.
        const auto days = static_cast<std::int32_t>(EvacuationDays());
        losses.push_back({kServiceLossRowsPerState, days, "Evacuation", share, 0, rpd * days * share});
    }
    return losses;
}

void TEconomicAnalysis::ComputeWaterSalesRevenueLoss() {
    const std::vector<TSalesLoss> losses = SalesLosses();
    FWaterSalesRevenueLoss = 0;
    // The stored loss is the sum of every entry's Amount.
    for (const TSalesLoss& loss : losses) FWaterSalesRevenueLoss += loss.Amount;
    if (!Debugging()) return;
    const double rpd = FCAnalysis.Baseline().RevenuePerDay();
    WriteDebugRow({"--WATER SALES REVENUE LOSS--"});
    WriteDebugRow({"ServiceLossSegment", "DaysAffected", "ServiceRestriction", "Restriction Percent", "RevenuePerDay",
                   "Reduction Percent"});
    // One row is printed per entry; the Amount itself is not printed, only the figures that
    // produce it.
    for (const TSalesLoss& loss : losses)
        WriteDebugRow({Int(loss.Slot), Int(loss.Days), loss.Restriction, Num(loss.Affected), Num(rpd),
                       Num(loss.Reduction)});
    WriteDebugRow({"Water Sales Revenue Loss: ", Num(FWaterSalesRevenueLoss)});
}

double TEconomicAnalysis::CapitalCharge(double principal, double interestRatePercent, std::int32_t years) {
    // A period under one year would make the annuity formula and the straight-line fallback
    // meaningless, so it is rejected.
    if (years < 1)
        throw Exception("TEconomicAnalysis.ComputeWaterBillIncrease: The cost recovery period must be at least " +
                        std::string("1 year (it is ") + std::to_string(years) + "); the capital charge cannot be " +
                        "computed.");
    // Converts the rate from a percentage to a fraction.
    const double r = interestRatePercent / 100;
    // r (1+r)^N / ((1+r)^N - 1) written with (1+r)^-N, which stays finite
    // for long periods; a rate too small to move (1+r)^N is no interest.
    const double remaining = std::pow(1 + r, -static_cast<double>(years));
    const double denominator = 1 - remaining;
    // With no usable interest the charge is straight-line, so 100,000 over 10 years gives 10,000.
    if (r == 0 || denominator == 0 || !std::isfinite(denominator)) return principal / years;
    return principal * r / denominator;
}

void TEconomicAnalysis::ComputeWaterBillIncrease() {
    const TBaseline& b = FCAnalysis.Baseline();
    // Includes the sales loss and operating expenses, which must already have been computed.
    const double principal = FCAnalysis.InfrastructureCost() + FWaterSalesRevenueLoss + FChangeInOperatingExpenses;
    FCapitalChargeTotal = CapitalCharge(principal, b.InterestRate, b.CostRecoveryYears);
    const bool drinkingWater = FCAnalysis.SystemType() == sttDrinkingWater;
    // Drinking water uses the baseline's residential fraction, while wastewater converts its
    // residential flow percentage to a fraction.
    const double residentialShare = drinkingWater ? b.FractionResidential() : b.PctWWResidentialFlow / 100;
    FCapitalChargeResidential = residentialShare * FCapitalChargeTotal;
    // Without at least one residential connection the increase per connection is left at 0 instead
    // of dividing by zero.
    FWaterBillIncrease = b.ConnectionsResidential >= 1 ? FCapitalChargeResidential / b.ConnectionsResidential : 0;
    // The result is a fraction of the household water cost, not a percentage.
    FWaterBillPctIncrease = b.HouseholdWaterCost > 0 ? FWaterBillIncrease / b.HouseholdWaterCost : 0;
    if (!Debugging()) return;
    WriteDebugRow({"--WATER BILL INCREASE--"});
    WriteDebugRow({"Total Operating Loss", "Infrastructure Cost", "Interest Rate", "Cost Recovery Years",
                   "Capital Charge Total", "Fraction Residential", "Capital Charge Residential",
                   "Connections Residential", "Water Bill Increase", "Water Bill Pct. Increase"});
    WriteDebugRow({Num(TotalOperatingLoss()), Num(FCAnalysis.InfrastructureCost()), Num(b.InterestRate),
                   Int(b.CostRecoveryYears), Num(FCapitalChargeTotal),
                   Num(drinkingWater ? b.FractionResidential() : b.PctWWResidentialFlow),
                   Num(FCapitalChargeResidential), Int(b.ConnectionsResidential), Num(FWaterBillIncrease),
                   Num(FWaterBillPctIncrease)});
}

// --- debug file ------------------------------------------------------------

void TEconomicAnalysis::WriteDebugHeader() {
    if (!Debugging()) return;
    // The file sits in the analysis folder and is named after the analysis.
    const fs::path file = fs::path(FCAnalysis.Folder) / (FCAnalysis.Name() + "_debug_output.csv");
    FCSVFile = file.string();
    std::error_code ec;
    // A file that does not exist is not an error for std::filesystem::remove; only a failed
    // removal sets ec.
    fs::remove(file, ec);
    if (ec) throw EInOutError("Cannot delete the file \"" + FCSVFile + "\": " + ec.message());
    // Opened in binary mode so the CRLF line endings are written exactly as given.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "Economic Analysis Detailed Output\r\n";
    out.close();
    // Checked after close, so a failure either to open or to write the file is caught.
    if (!out) throw EInOutError("Cannot create the file \"" + FCSVFile + "\".");
}

// Reopens the file in append mode for each row, so no handle is held between steps;
// WriteDebugHeader must have set FCSVFile first.
void TEconomicAnalysis::WriteDebugRow(const std::vector<std::string>& row) const {
    if (!Debugging()) return;
    std::ofstream out(FCSVFile, std::ios::binary | std::ios::app);
    if (!out) throw EInOutError("Cannot open the file \"" + FCSVFile + "\".");
    // Every cell, including the last one, is followed by a comma.
    for (const std::string& text : row) out << text << ',';
    out << "\r\n";
    out.close();
    // The stream state after close shows whether the appended row reached the file.
    if (!out) throw EInOutError("Cannot write to the file \"" + FCSVFile + "\".");
}

}  // namespace velta
