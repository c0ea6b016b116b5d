#include "reports/AnalysisReport.h"

#include "baseline/StatesData.h"
#include "engine/CAnalysis.h"
#include "engine/ReferenceData.h"
#include "reports/ChartDataXML.h"
#include "reports/ContaminantXML.h"
#include "reports/DisclaimerXML.h"
#include "reports/Sheet1XML.h"
#include "reports/Sheet2XML.h"
#include "reports/Sheet3XML.h"
#include "reports/Sheet4XML.h"
#include "reports/Sheet5XML.h"
#include "reports/WWImpactXML.h"

namespace velta {

namespace {
constexpr int kReportedServiceLosses = 6;

void AddAssetTexts(const TCAnalysis& a, std::vector<std::string>& texts) {
    int n = 0;
    for (const auto& asset : a.LossOfOperatingAssets().Assets) {
        const TAsset& x = *asset;
        texts.push_back("Asset " + std::to_string(++n));
        texts.push_back(x.AssetName);
        texts.push_back(x.AssetClass());
        texts.push_back(x.AssetType());
        texts.push_back(AssetConditionText(x.Condition));
        const std::string label = AssetMeasureLabel(x);
        if (!label.empty()) texts.push_back(label);
        if (a.SystemType() == sttDrinkingWater) texts.push_back(ServiceRestrictionText(x.DisruptionType));
        if (a.SystemType() == sttWastewater) texts.push_back(WWServiceLossText(x.WWServiceLoss));
    }
}
}  // namespace

std::vector<std::string> ReportSharedStrings(const TCAnalysis& a) {
    const TBaseline& b = a.Baseline();
    const THazardousGas& g = a.HazardousGas();
    const TContaminantScenario& c = a.Contaminant();
    std::vector<std::string> texts{b.BaselineName, b.Description, a.RunDate(),
                                   a.RunBaselineStateName ? *a.RunBaselineStateName : StateNameFromCode(b.StateCode)};
    texts.insert(texts.end(), b.BaselineCounties().begin(), b.BaselineCounties().end());
    texts.push_back(a.POTWData->FACILITY_NAME);
    texts.push_back(a.NPDES_ID);
    texts.push_back(a.POTWCityStateZip());
    texts.push_back(a.Title());
    texts.push_back(a.Description());
    texts.push_back(ScenarioTypeText(a.ScenarioType()));
    texts.push_back(HazardousGasTypeText(g.HazardousGas));
    texts.push_back(HazardousGasSourceText(g.HazardousGasSource));
    texts.push_back(ReleaseLocationText(g.ReleaseLocation));
    texts.push_back(DamageTypeText(g.DamageType));
    AddAssetTexts(a, texts);
    texts.push_back("Asset Length (Feet)");
    for (const char* stability : {"Very unstable", "Slightly unstable", "Stable", "Gaseous"}) texts.push_back(stability);
    for (int i = 0; i < kReportedServiceLosses; ++i) texts.push_back(a.ServiceLossReport[i].ServiceLossType);
    texts.push_back(OwnershipTypeText(b.PrivatePublic));
    texts.push_back(b.Address1);
    texts.push_back(b.CityStateZip());
    texts.push_back(ContaminantTypeText(c.ContaminantType));
    texts.push_back(c.ShortSummary());
    const auto& states = a.StateEconomicActivityArray;
    for (std::size_t k = 0; states.size() > 1 && k < states.size(); ++k)
        texts.push_back(RegionalBlockHeading(states[k].State, k == 0));
    texts.push_back(IllustrativeDataStatement(ReferenceDataOf(a)));
    texts.push_back(TDisclaimerXML::ProgramVersionText());
    return texts;
}

TSheetVisibility ReportVisibility(const TCAnalysis& a) {
    TSheetVisibility f;
    f.PhysicalDamage = a.ScenarioType() == stPhysicalDamage;
    f.HazardousGas = a.ScenarioType() == stHazardousGas;
    f.ContaminatedWater = a.ScenarioType() == stContaminatedWater;
    f.ReleasedInBuilding100 = a.HazardousGas().ReleaseLocation == rlBuilding100;
    f.DaysEvacuated = a.HazardousGas().DaysEvacuated;
    f.HasAssets = a.LossOfOperatingAssets().Count() > 0;
    f.Wastewater = a.SystemType() == sttWastewater;
    f.HasTreatmentLoss = a.HasTreatmentLoss(1);
    f.HasNoPOTW = a.HasNoPOTW;
    return f;
}

std::vector<std::string> TAnalysisReportContent::SharedStringTexts() const { return ReportSharedStrings(FCAnalysis); }

TSheetVisibility TAnalysisReportContent::Visibility() const { return ReportVisibility(FCAnalysis); }

std::unique_ptr<TSheetXML> TAnalysisReportContent::SheetWriter(TReportSheet sheet) const {
    switch (sheet) {
        case TReportSheet::Sheet1: {
            auto writer = std::make_unique<TSheet1XML>();
            writer->FRunDate = FCAnalysis.RunDate();
            writer->FBaselineCounties = FCAnalysis.Baseline().BaselineCounties();
            return writer;
        }
        case TReportSheet::Sheet2: return std::make_unique<TSheet2XML>();
        case TReportSheet::Sheet3: return std::make_unique<TSheet3XML>();
        case TReportSheet::Sheet4: return std::make_unique<TSheet4XML>();
        case TReportSheet::WWImpact: return std::make_unique<TWWImpactXML>();
        case TReportSheet::Sheet5: return std::make_unique<TSheet5XML>();
        case TReportSheet::ChartData: return std::make_unique<TChartDataXML>();
        case TReportSheet::Contaminant: return std::make_unique<TContaminantXML>();
        case TReportSheet::Disclaimer: return std::make_unique<TDisclaimerXML>();
    }
    return nullptr;
}

}  // namespace velta
