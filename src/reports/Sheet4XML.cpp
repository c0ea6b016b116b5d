#include "reports/Sheet4XML.h"

#include "engine/CAnalysis.h"
#include "reports/Sheet2XML.h"

namespace velta {

namespace {
constexpr long double kHoursPerDay = 8;

long double Labour(const TCAnalysis& a) {
    auto group = [](std::int32_t emps, float wage, std::int32_t days) {
        return static_cast<long double>(emps) * wage * kHoursPerDay * days;
    };
    return group(a.OperatorsEmps, a.OperatorsWage, a.OperatorsDays) +
           group(a.ManagersEmps, a.ManagersWage, a.ManagersDays) +
           group(a.AdminEmps, a.AdminWage, a.AdminDays) + group(a.OtherEmps, a.OtherWage, a.OtherDays) +
           group(a.ContractEmps, a.ContractWage, a.ContractDays);
}

long double OneTime(const TCAnalysis& a) {
    return static_cast<long double>(a.OneTimeEquipment) + a.OneTimeMaterials + a.OneTimePower +
           a.OneTimeRegulatory + a.OneTimeOther + a.PrivatePropertyRemediation;
}

// What one damaged asset costs the utility: a wastewater asset carries its
// indirect fees on top of the replacement.
double AssetLoss(const TAsset& x) {
    return x.SystemType == sttWastewater ? x.Cost + x.WWAdditionalFees : x.Cost;
}
}  // namespace

std::string RegionalBlockHeading(const std::string& stateName, bool primary) {
    return stateName + (primary ? " (primary state served)" : " (also served)");
}

double ChangeInOperatingCosts(const TCAnalysis& a) {
    long double sum = Labour(a);
    if (a.SystemType() == sttDrinkingWater)
        sum += static_cast<long double>(a.RepWaterDays) * ReplacementWaterPerDay(a);
    else
        sum += static_cast<long double>(a.RepWaterDays) * a.Record().BottledWaterCost;
    sum += static_cast<long double>(a.DailyOtherDays) * a.DailyOtherCost;
    sum += OneTime(a);
    return static_cast<double>(sum);
}

void TSheet4XML::MakeTable() {
    const TCAnalysis& a = Analysis();
    WriteAnalysisTitle("C");
    AppendTemplateRows({4, 5});
    const double L = ChangeInOperatingCosts(a);
    if (a.SystemType() == sttDrinkingWater)
        WriteDrinkingWater(L);
    else
        WriteWastewater(L);
    AppendTemplateRow(37);
    WriteNotes();
    WriteMergeCount();
}

void TSheet4XML::WriteDrinkingWater(double L) {
    const TCAnalysis& a = Analysis();
    AppendTemplateRows({6, 7, 8});
    AppendNumberRow(9, "B", a.WaterSalesRevenueLoss);
    AppendTemplateRow(10);
    AppendNumberRow(11, "B", L);
    AppendTemplateRow(12);
    AppendNumberRow(13, "B", L + a.WaterSalesRevenueLoss);
    AppendTemplateRows({14, 15});
    WriteAssetList();
    AppendNumberRow(19, "B", static_cast<float>((a.WaterSalesRevenueLoss + L) + AssetImpact));
    AppendTemplateRows({20, 21});
    WriteOperatingStatement();
    AppendTemplateRows({21, 22});
    AppendNumberRow(23, "B", a.WaterBillIncrease);
    AppendTemplateRow(24);
    AppendNumberRow(25, "B", a.WaterBillPctIncrease);
    AppendTemplateRows({26, 27, 28, 29});
    WriteRegionalBlocks(30, [](double value) { return value; });
}

// One block of regional losses per state served: the primary state's (the
// totals), then each other state's, each headed by its name when there are
// several. firstRow is the block's header row; the next six are its lines.
void TSheet4XML::WriteRegionalBlocks(int firstRow, const std::function<double(double)>& shown) {
    const TCAnalysis& a = Analysis();
    const auto& states = a.StateEconomicActivityArray;
    const bool several = states.size() > 1;
    auto block = [&](const std::string& heading, double direct, double output, double earnings) {
        if (several)
            AppendTextRow(104, "A", heading);
        else
            AppendTemplateRow(firstRow);
        AppendNumberRow(firstRow + 1, "B", shown(direct));
        AppendTemplateRow(firstRow + 2);
        AppendNumberRow(firstRow + 3, "B", shown(output));
        AppendTemplateRow(firstRow + 4);
        AppendNumberRow(firstRow + 5, "B", shown(earnings));
        AppendTemplateRow(firstRow + 6);
    };
    block(several ? RegionalBlockHeading(states.front().State, true) : std::string(), a.RegionalDirectLoss,
          a.RegionalOutputLoss, a.RegionalEarningsLoss);
    for (std::size_t k = 1; k < states.size(); ++k)
        block(RegionalBlockHeading(states[k].State, false), states[k].RegionalDirectLoss,
              states[k].RegionalOutputLoss, states[k].RegionalEarningsLoss);
}

void TSheet4XML::WriteWastewater(double L) {
    const TCAnalysis& a = Analysis();
    // A wastewater event that neither stops collection nor loses revenue
    // leaves the regional economy untouched.
    const bool noImpact = !a.LossOfOperatingAssets().HasAssetCollectionLoss() && a.WaterSalesRevenueLoss <= 0;
    auto unlessNoImpact = [noImpact](double value) { return noImpact ? 0.0 : value; };
    AppendTemplateRows({40, 41, 42});
    AppendNumberRow(43, "B", unlessNoImpact(a.WaterSalesRevenueLoss));
    AppendTemplateRow(44);
    AppendNumberRow(45, "B", L);
    AppendTemplateRow(46);
    AppendNumberRow(47, "B", L + a.WaterSalesRevenueLoss);
    AppendTemplateRows({48, 49});
    WriteAssetList();
    AppendNumberRow(53, "B", static_cast<float>((a.WaterSalesRevenueLoss + L) + AssetImpact));
    AppendTemplateRows({54, 55});
    WriteOperatingStatement();
    AppendTemplateRows({55, 56});
    AppendNumberRow(57, "B", a.WaterBillIncrease);
    AppendTemplateRow(58);
    AppendNumberRow(59, "B", a.WaterBillPctIncrease);
    AppendTemplateRows({60, 61, 62, 63});
    WriteRegionalBlocks(64, unlessNoImpact);
}

void TSheet4XML::WriteAssetList() {
    const auto& assets = Analysis().LossOfOperatingAssets().Assets;
    if (assets.empty()) return;
    AssetImpact = 0;
    AppendTemplateRow(16);
    for (const auto& x : assets) {
        const double v = AssetLoss(*x);
        TSheetRow row = CopyTemplateRow(17, rNum);
        SetTextCell(row, "A", x->AssetName);
        SetNumberCell(row, "B", v);
        AppendRow(row);
        AssetImpact = static_cast<float>(AssetImpact + v);
    }
    AppendTemplateRow(18);
}

void TSheet4XML::WriteOperatingStatement() {
    const TCAnalysis& a = Analysis();
    AppendTemplateRows({92, 93, 94, 95});
    AppendNumberRow(96, "B", a.OSA_Annual_Baseline);
    AppendNumberRow(97, "B", a.OSA_Annual_PostScenario);
    AppendTemplateRow(98);
    AppendNumberRow(99, "B", a.OSA_Quarterly_Baseline);
    AppendNumberRow(100, "B", a.OSA_Quarterly_PostScenario);
    AppendTemplateRow(101);
    AppendNumberRow(102, "B", a.OSA_Monthly_Baseline);
    AppendNumberRow(103, "B", a.OSA_Monthly_PostScenario);
}

void TSheet4XML::WriteNotes() {
    for (int templateRow = 81; templateRow <= 89; ++templateRow) {
        MergeNextRow("A", "B");
        AppendTemplateRow(templateRow);
    }
}

}  // namespace velta
