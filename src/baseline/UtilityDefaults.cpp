#include "baseline/UtilityDefaults.h"

#include <algorithm>

#include "foundation/ReferenceValues.h"
#include "foundation/UserInterface.h"
#include "foundation/PriceYear.h"
#include "foundation/dUtils.h"

namespace velta {

namespace {

// The smallest band of the table starts at 25 people.
constexpr std::int32_t kSmallestPopulation = 25;

// A population share of a band average; a band without an average (0)
// is taken as it stands.
double ScaleFactor(double population, double average) { return average >= 1 ? population / average : 1.0; }

std::int32_t NearestInteger(double x) { return static_cast<std::int32_t>(RoundHalfEven(x)); }

}  // namespace

void TUtilityDefaultsData::ClearOutputs() {
    const TOwnershipType ownership = PrivatePublic;
    const std::int32_t retail = PopulationServedRetail, wholesale = PopulationServedWholesale;
    *this = TUtilityDefaultsData();
    PrivatePublic = ownership;
    PopulationServedRetail = retail;
    PopulationServedWholesale = wholesale;
}

void TUtilityDefaultsData::GetValues(TSystemType SystemType) {
    ClearOutputs();
    const std::int32_t population =
        std::max(PopulationServedRetail + PopulationServedWholesale, kSmallestPopulation);
    const double deflator = PriceDeflator(kPriceBaseYear, "Utility");

    TQueryResult row = ExecuteQuery("SELECT * FROM UtilityDefaults WHERE PrivatePublic = :PrivatePublic",
                                    {{"PrivatePublic", static_cast<std::int32_t>(PrivatePublic)}});
    while (!row.Eof() && !(row.AsInteger("PopulationServedLowerBound") <= population &&
                           population <= row.AsInteger("PopulationServedUpperBound")))
        row.Next();
    if (row.Eof()) {
        Ui().ShowMessage(TMessageKind::Warning, "No defaults were found for utility level inputs.");
        return;
    }

    RequireReferenceValues(
        row, "UtilityDefaults",
        {"AveragePopulationRetail", "AveragePopulationWholesale", "ConnectionsResidential", "ConnectionsNonResidential",
         "ConnectionsWholesale", "LengthDistributionSystem", "MGDResidential", "MGDNonResidential", "MGDWholesale",
         "OperatingRevenuesResidential", "OperatingRevenuesNonResidential", "OperatingRevenuesWholesale",
         "IncomeNonOperating", "IncomeMiscellaneous", "HouseholdWaterCost", "ExpensesGeneralOperations",
         "ExpensesDepreciation", "ExpensesInterest", "ExpensesIncomeTaxes", "Managers", "Operators", "Administrative",
         "Contractors"},
        std::string(PrivatePublic == otPrivate ? "private" : "public") + " utilities serving " +
            std::to_string(row.AsInteger("PopulationServedLowerBound")) + " to " +
            std::to_string(row.AsInteger("PopulationServedUpperBound")),
        "the utility's default figures");
    AveragePopulationRetail = row.AsInteger("AveragePopulationRetail");
    AveragePopulationWholesale = row.AsInteger("AveragePopulationWholesale");
    const double fR = ScaleFactor(PopulationServedRetail, AveragePopulationRetail);
    const double fW = ScaleFactor(PopulationServedWholesale, AveragePopulationWholesale);
    // A wastewater utility has no wholesale customers to size it by.
    const double fT = SystemType != sttDrinkingWater
                          ? fR
                          : ScaleFactor(static_cast<double>(PopulationServedRetail) + PopulationServedWholesale,
                                        static_cast<double>(AveragePopulationRetail) + AveragePopulationWholesale);

    ConnectionsResidential = NearestInteger(fR * row.AsFloat("ConnectionsResidential"));
    ConnectionsNonResidential = NearestInteger(fR * row.AsFloat("ConnectionsNonResidential"));
    ConnectionsWholesale = NearestInteger(fW * row.AsFloat("ConnectionsWholesale"));
    MGDResidential = fR * row.AsFloat("MGDResidential");
    MGDNonResidential = fR * row.AsFloat("MGDNonResidential");
    MGDWholesale = fW * row.AsFloat("MGDWholesale");
    LengthDistributionSystem = NearestInteger(fT * row.AsFloat("LengthDistributionSystem"));

    RevenuesResidential = deflator * fR * row.AsFloat("OperatingRevenuesResidential");
    RevenuesNonResidential = deflator * fR * row.AsFloat("OperatingRevenuesNonResidential");
    RevenuesOther = deflator * fW * row.AsFloat("OperatingRevenuesWholesale");
    NonConsumptionFixedFees = deflator * fT * row.AsFloat("IncomeNonOperating");
    NonConsumptionGovtSources = deflator * fT * row.AsFloat("IncomeMiscellaneous");
    NonConsumptionOther = 0;
    HouseholdWaterCost = deflator * row.AsFloat("HouseholdWaterCost");

    Managers = static_cast<float>(row.AsFloat("Managers"));
    Operators = static_cast<float>(row.AsFloat("Operators"));
    Administrative = static_cast<float>(row.AsFloat("Administrative"));
    Contractors = static_cast<float>(row.AsFloat("Contractors"));

    ExpensesGeneralOperations = deflator * fT * row.AsFloat("ExpensesGeneralOperations");
    ExpensesDepreciation = deflator * fT * row.AsFloat("ExpensesDepreciation");
    ExpensesInterest = deflator * fT * row.AsFloat("ExpensesInterest");
    ExpensesIncomeTaxes = deflator * fT * row.AsFloat("ExpensesIncomeTaxes");
}

}  // namespace velta
