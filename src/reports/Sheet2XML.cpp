#include "reports/Sheet2XML.h"

#include "engine/CAnalysis.h"

namespace velta {

namespace {
constexpr int kDescriptionCharsPerLine = 80;
constexpr int kReportedServiceLosses = 6;
constexpr double kHoursPerDay = 8;

// Stability classes of the plume model by their category number.
std::string StabilityText(float category) {
    if (category == 1) return "Very unstable";
    if (category == 3) return "Slightly unstable";
    if (category == 6) return "Stable";
    return {};
}

bool ShowsSizeAndCost(TSystemType system, const TAsset& x) {
    return system == sttDrinkingWater || (system == sttWastewater && x.Condition == acNeedsReplacing);
}
}  // namespace

std::string AssetMeasureLabel(const TAsset& asset) {
    if (asset.AssetType().empty()) return {};
    const std::string unit = asset.Units();
    if (unit == "MGD") return "Average Daily Flow (MGD):";
    if (unit == "MG") return "Capacity (MG):";
    if (unit == "PopulationServed") return "People Served:";
    if (unit == "Kilowatts") return "Capacity (Kilowatts):";
    if (unit == "Diameter" || unit == "LengthAndDiameter") return "Diameter (Inches):";
    return {};
}

float ReplacementWaterPerDay(const TCAnalysis& a) {
    const TBaseline& b = a.Baseline();
    const double population = static_cast<double>(b.PopulationServedRetail) + b.PopulationServedWholesale;
    const float people = static_cast<float>(population * a.RepWaterPct / 100);
    return static_cast<float>(static_cast<double>(a.RepWaterCost) * people);
}

void TSheet2XML::MakeTable() {
    const TCAnalysis& a = Analysis();
    WriteAnalysisTitle("C");
    WriteAnalysis();
    if (a.ScenarioType() == stHazardousGas) WriteGasSection();
    if (a.LossOfOperatingAssets().Count() > 0) WriteAssetSection();
    if (a.HasTreatmentLoss(1)) WriteReceivingPlant();
    WriteCostSection();
    WriteServiceLoss();
    AppendTemplateRow(50);
    WriteMergeCount();
}

void TSheet2XML::WriteAnalysis() {
    const TCAnalysis& a = Analysis();
    AppendTemplateRows({4, 5, 6});
    MergeNextRow("A", "C");
    AppendTextRow(7, "A", a.Title());
    AppendTemplateRows({8, 9});
    TSheetRow row = CopyTemplateRow(10, rNum);
    FitRowHeight(a.Description(), kDescriptionCharsPerLine, row);
    SetTextCell(row, "A", a.Description());
    MergeNextRow("A", "C");
    AppendRow(row);
    AppendTemplateRows({11, 12});
    AppendTextRow(13, "A", ScenarioTypeText(a.ScenarioType()));
    AppendTemplateRow(14);
}

void TSheet2XML::WriteGasSection() {
    const THazardousGas& g = Analysis().HazardousGas();
    AppendTemplateRow(15);
    AppendTextRow(16, "B", HazardousGasTypeText(g.HazardousGas));
    AppendTextRow(17, "B", HazardousGasSourceText(g.HazardousGasSource));
    AppendTextRow(18, "B", DamageTypeText(g.DamageType));
    AppendTextRow(19, "B", ReleaseLocationText(g.ReleaseLocation));
    // A release fully contained in a building has no neighbourhood to evacuate.
    if (g.ReleaseLocation != rlBuilding100) {
        AppendNumberRow(20, "B", g.DaysEvacuated);
        AppendNumberRow(21, "B", g.PopulationDensity);
    }
    AppendTemplateRow(22);
    if (g.ReleaseLocation == rlBuilding100) {
        // No outdoor plume: a weather of 0 and a gaseous phase would be made up.
        MergeNextRow("A", "C");
        AppendTemplateRow(91);
        AppendTemplateRow(22);
        return;
    }
    AppendNumberRow(85, "B", g.AirTemperature);
    AppendNumberRow(86, "B", g.WindSpeed);
    AppendNumberRow(87, "B", static_cast<double>(g.Humidity) / 100);
    TSheetRow row = CopyTemplateRow(88, rNum);
    const std::string stability = StabilityText(g.StabilityCategory);
    if (stability.empty())
        ClearCellValue(row, "B");
    else
        SetTextCell(row, "B", stability);
    AppendRow(row);
    AppendNumberRow(89, "B", g.SurfaceRoughness);
    AppendTemplateRow(90);
    row = CopyTemplateRow(92, rNum);
    if (g.GSA.ReleasePhase == 0)
        SetTextCell(row, "B", "Gaseous");
    else
        ClearCellValue(row, "B");
    AppendRow(row);
    AppendIntegerRow(93, "B", g.GSA.ReleaseDuration);
    AppendNumberRow(94, "B", g.GSA.SustainedReleaseRate);
    AppendNumberRow(95, "B", g.GSA.TotalAmountReleased);
    AppendTemplateRow(22);
}

void TSheet2XML::WriteAssetSection() {
    AppendTemplateRows({23, 24});
    for (const auto& asset : Analysis().LossOfOperatingAssets().Assets) WriteAsset(*asset);
}

void TSheet2XML::WriteAsset(const TAsset& x) {
    const TSystemType system = Analysis().SystemType();
    AppendTextRow(25, "B", x.AssetName);
    AppendTextRow(26, "B", x.AssetClass());
    AppendTextRow(27, "B", x.AssetType());
    AppendIntegerRow(120, "B", x.NumInstances);
    AppendTextRow(28, "B", AssetConditionText(x.Condition));
    if (ShowsSizeAndCost(system, x)) {
        if (x.Parameter > 0) {
            TSheetRow row = CopyTemplateRow(32, rNum);
            const std::string label = AssetMeasureLabel(x);
            if (label.empty())
                ClearCellValue(row, "A");
            else
                SetTextCell(row, "A", label);
            SetNumberCell(row, "B", x.Parameter);
            AppendRow(row);
        }
        if (x.Parameter2 > 0) {
            TSheetRow row = CopyTemplateRow(32, rNum);
            SetTextCell(row, "A", "Asset Length (Feet)");
            SetNumberCell(row, "B", x.Parameter2);
            AppendRow(row);
        }
    }
    if (system == sttDrinkingWater) AppendNumberRow(33, "B", x.Cost);
    if (system == sttWastewater && x.Condition == acNeedsReplacing) {
        AppendNumberRow(60, "B", x.Cost);
        AppendNumberRow(61, "B", x.WWAdditionalFees);
        AppendNumberRow(62, "B", x.Cost + x.WWAdditionalFees);
    }
    AppendTemplateRow(34);
}

void TSheet2XML::WriteReceivingPlant() {
    const TCAnalysis& a = Analysis();
    AppendTemplateRows({75, 38});
    if (!a.KnowsPlant()) {
        MergeNextRow("A", "C");
        AppendTemplateRows({78, 38});
        return;
    }
    AppendTextRow(76, "A", a.POTWData->FACILITY_NAME);
    AppendTextRow(76, "A", a.NPDES_ID);
    AppendTextRow(76, "A", a.POTWCityStateZip());
    AppendTextRow(77, "B", a.POTWData->Outfall_Type == "C" ? "Coastal" : "Riverine");
    AppendTemplateRow(38);
}

void TSheet2XML::AppendCostRow(int templateRow, double perDay, double days) {
    TSheetRow row = CopyTemplateRow(templateRow, rNum);
    SetNumberCell(row, "B", perDay);
    SetNumberCell(row, "C", days);
    AppendRow(row);
}

void TSheet2XML::WriteCostSection() {
    const TCAnalysis& a = Analysis();
    auto staff = [](std::int32_t emps, float wage) { return static_cast<double>(emps) * wage * kHoursPerDay; };
    AppendTemplateRows({98, 99});
    AppendCostRow(100, staff(a.OperatorsEmps, a.OperatorsWage), a.OperatorsDays);
    AppendCostRow(101, staff(a.ManagersEmps, a.ManagersWage), a.ManagersDays);
    AppendCostRow(102, staff(a.AdminEmps, a.AdminWage), a.AdminDays);
    AppendCostRow(103, staff(a.OtherEmps, a.OtherWage), a.OtherDays);
    AppendCostRow(104, staff(a.ContractEmps, a.ContractWage), a.ContractDays);
    AppendTemplateRow(105);
    if (a.SystemType() == sttDrinkingWater) AppendCostRow(106, ReplacementWaterPerDay(a), a.RepWaterDays);
    AppendCostRow(107, a.DailyOtherCost, a.DailyOtherDays);
    AppendTemplateRows({108, 109, 110});
    AppendNumberRow(111, "B", a.OneTimeEquipment);
    AppendNumberRow(112, "B", a.OneTimeMaterials);
    AppendNumberRow(113, "B", a.OneTimePower);
    AppendNumberRow(114, "B", a.OneTimeRegulatory);
    AppendNumberRow(115, "B", a.OneTimeOther);
    AppendTemplateRow(116);
    AppendNumberRow(117, "B", a.PrivatePropertyRemediation);
}

void TSheet2XML::WriteServiceLoss() {
    const TCAnalysis& a = Analysis();
    AppendTemplateRows({44, 45, 125, 126});
    for (int i = 0; i < kReportedServiceLosses; ++i) {
        const TServiceLossReportRecord& e = a.ServiceLossReport[i];
        if (e.NumberDays <= 0) continue;
        TSheetRow row = CopyTemplateRow(127, rNum);
        SetTextCell(row, "A", e.ServiceLossType);
        SetIntegerCell(row, "B", e.NumberDays);
        SetNumberCell(row, "C", e.PercentAffected);
        AppendRow(row);
    }
}

}  // namespace velta
