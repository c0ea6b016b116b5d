#include "scenario/Asset.h"

#include <cmath>
#include <limits>

#include "foundation/Exceptions.h"
#include "foundation/ListControl.h"
#include "foundation/NumberFormat.h"
#include "foundation/ReferenceValues.h"
#include "foundation/dUtils.h"

namespace velta {

namespace {

const TStringArray kNoTexts;

// Position of the last entry equal to value (exact), else -1.
std::int32_t LastPositionOf(const TStringArray& list, const std::string& value) {
    for (std::size_t i = list.size(); i-- > 0;)
        if (list[i] == value) return static_cast<std::int32_t>(i);
    return -1;
}

std::string NumberText(double value) { return FormatGeneral(value); }

TInfrastructureCost OtherCostRow() {
    TInfrastructureCost row;
    row.AssetType = kOtherChoice;
    row.FunctionType = "UnitCost";
    row.CostDeterminant = "None";
    return row;
}

}  // namespace

TCurrency CurrencyFromTenThousandths(double tenThousandths, const std::string& operation) {
    const double rounded = RoundHalfEven(tenThousandths);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(rounded) || rounded >= kLimit || rounded < -kLimit)
        throw Exception(operation + ": cost cannot be represented (" + NumberText(tenThousandths / kCurrencyScale) +
                        " dollars).");
    return static_cast<TCurrency>(rounded);
}

TCurrency CurrencyFromDollars(double dollars, const std::string& operation) {
    return CurrencyFromTenThousandths(dollars * kCurrencyScale, operation);
}

TAsset::TAsset() = default;

void TAsset::LoadAssetClasses() {
    if (!FAssetClasses) FAssetClasses = std::make_unique<TStringArray>();
    FAssetClasses->clear();
    const std::string ordinal = std::to_string(static_cast<int>(SystemType));
    TQueryResult q = ExecuteQuery("SELECT AssetClass FROM InfrastructureCost WHERE (SystemType = " + ordinal +
                                  ") OR " + "(SystemType = " + "2" + ") " + "Group BY AssetClass ORDER BY AssetClass");
    for (; !q.Eof(); q.Next()) FAssetClasses->push_back(q.AsString("AssetClass"));
    FAssetClasses->push_back(kOtherChoice);
}

void TAsset::LoadAssetTypes() {
    FAssetTypes = std::make_unique<TStringArray>();
    TQueryResult q = ExecuteQuery(
        std::string("SELECT AssetType FROM InfrastructureCost WHERE AssetClass = :AssetClass ") +
            "GROUP BY AssetType ORDER BY AssetType",
        {{"AssetClass", FAssetClass}});
    for (; !q.Eof(); q.Next()) FAssetTypes->push_back(q.AsString("AssetType"));
    FAssetTypes->push_back(kOtherChoice);
}

const TStringArray& TAsset::AssetTypes() {
    LoadAssetTypes();
    return *FAssetTypes;
}

const TStringArray& TAsset::AssetClasses() const { return FAssetClasses ? *FAssetClasses : kNoTexts; }

void TAsset::LoadInfrastructureCosts() {
    FInfrastructureCosts.clear();
    if (FAssetType == kOtherChoice) {
        FInfrastructureCosts.push_back(OtherCostRow());
        return;
    }
    TQueryResult q =
        ExecuteQuery("SELECT * FROM InfrastructureCost WHERE AssetClass = :AssetClass AND AssetType = :AssetType",
                     {{"AssetClass", FAssetClass}, {"AssetType", FAssetType}});
    if (q.Eof())
        throw Exception("TAsset.LoadInfrastructureCosts: No values returned (asset type = " + FAssetType + ")");
    for (; !q.Eof(); q.Next()) {
        // An empty coefficient would price the asset at nothing.
        RequireReferenceValues(q, "InfrastructureCost",
                               {"CostAtSampleValue", "SampleValue", "C1", "C2", "C3", "MinValue", "DollarYear"},
                               "asset class " + FAssetClass + ", type " + FAssetType, "the asset's infrastructure cost");
        TInfrastructureCost row;
        row.AssetClass = q.AsString("AssetClass");
        row.AssetType = q.AsString("AssetType");
        row.CostAtSampleValue =
            CurrencyFromDollars(q.AsFloat("CostAtSampleValue"), "TAsset.LoadInfrastructureCosts");
        row.CostDeterminant = q.AsString("CostDeterminant");
        row.FunctionType = q.AsString("FunctionType");
        row.OriginalFunctionOrCost = q.AsString("OriginalFunctionOrCost");
        row.SampleValue = q.AsFloat("SampleValue");
        row.C1 = q.AsFloat("C1");
        row.C2 = q.AsFloat("C2");
        row.C3 = q.AsFloat("C3");
        row.MinValue = q.AsFloat("MinValue");
        row.DollarYear = q.AsInteger("DollarYear");
        FInfrastructureCosts.push_back(std::move(row));
    }
}

void TAsset::SetAssetClassIndex(std::int32_t value) {
    if (value >= static_cast<std::int32_t>(AssetClasses().size()))
        throw Exception("TAsset.SetAssetClassIndex: Index out of bounds (" + std::to_string(value) + ")");
    // Any negative position means "nothing chosen"; keep it as the one value
    // the other operations test for.
    if (value < 0) value = -1;
    FAssetClass = value < 0 ? std::string() : (*FAssetClasses)[static_cast<std::size_t>(value)];
    FAssetClassIndex = value;
    FAssetType.clear();
    FAssetTypeIndex = -1;
    FInfrastructureCosts.clear();
    LoadAssetTypes();
}

void TAsset::SetAssetTypeIndex(std::int32_t value) {
    if (FAssetClassIndex == -1) throw Exception("TAsset.SetAssetTypeIndex: Must set asset class first.");
    if (!FAssetTypes) LoadAssetTypes();
    if (value >= static_cast<std::int32_t>(FAssetTypes->size()))
        throw Exception("TAsset.SetAssetTypeIndex: Index out of bounds (" + std::to_string(value) + ")");
    if (value < 0) value = -1;
    FAssetType = value < 0 ? std::string() : (*FAssetTypes)[static_cast<std::size_t>(value)];
    FAssetTypeIndex = value;
    FInfrastructureCosts.clear();
    if (value != -1) LoadInfrastructureCosts();
}

void TAsset::SetAssetClass(const std::string& value) {
    if (!FAssetClasses) LoadAssetClasses();
    const std::int32_t position = LastPositionOf(*FAssetClasses, value);
    if (!value.empty() && position < 0)
        throw Exception("TAsset.SetAssetClass: unknown asset class (" + value + ")");
    SetAssetClassIndex(position);
}

void TAsset::SetAssetType(const std::string& value) {
    const std::int32_t position = LastPositionOf(AssetTypes(), value);
    if (!value.empty() && position < 0) throw Exception("TAsset.SetAssetType: unknown asset type (" + value + ")");
    SetAssetTypeIndex(position);
}

void TAsset::SetupAssetClassComboBox(IListControl& box) {
    box.Clear();
    if (!FAssetClasses) LoadAssetClasses();
    FAssetClassIndex = -1;
    for (std::size_t i = 0; i < FAssetClasses->size(); ++i) {
        box.Add((*FAssetClasses)[i]);
        if ((*FAssetClasses)[i] == FAssetClass) FAssetClassIndex = static_cast<std::int32_t>(i);
    }
    box.SetItemIndex(FAssetClassIndex);
}

void TAsset::SetupAssetTypeListBox(IListControl& box) {
    box.Clear();
    if (!FAssetTypes) LoadAssetTypes();
    FAssetTypeIndex = -1;
    for (std::size_t i = 0; i < FAssetTypes->size(); ++i) {
        box.Add((*FAssetTypes)[i]);
        if ((*FAssetTypes)[i] == FAssetType) FAssetTypeIndex = static_cast<std::int32_t>(i);
    }
    box.SetItemIndex(FAssetTypeIndex);
    if (FAssetTypeIndex != -1) LoadInfrastructureCosts();
}

const TInfrastructureCost& TAsset::FirstCostRow(const char* operation) const {
    if (FInfrastructureCosts.empty())
        throw Exception(std::string(operation) + ": No cost rows loaded (asset type = " + FAssetType + ")");
    return FInfrastructureCosts.front();
}

std::string TAsset::Units() const {
    if (FAssetType.empty()) throw Exception("TAsset.GetUnits: No asset type specified.");
    return FirstCostRow("TAsset.GetUnits").CostDeterminant;
}

double TAsset::ParameterMin() const {
    if (FAssetType.empty()) throw Exception("TAsset.GetUnits: No asset type specified.");
    return FirstCostRow("TAsset.GetUnits").MinValue;
}

TCurrency TAsset::EstimatedReplacementCost() {
    if (FAssetTypeIndex == -1) throw Exception("TAsset.EstimatedReplacement cost: Asset Type not defined");
    constexpr const char* kOperation = "TAsset.EstimatedReplacementCost";
    const TInfrastructureCost& r0 = FirstCostRow(kOperation);
    const bool stepped = r0.FunctionType == "Step" || r0.FunctionType == "Interpolated" ||
                         r0.FunctionType == "StepExp";
    // Below the smallest step there is no cost: the caller asks the planner.
    if (r0.FunctionType == "Step" && !(Parameter >= r0.SampleValue)) return -1;
    TCurrency cost = stepped ? SteppedCost(r0) : CurveCost(r0);

    if (r0.CostDeterminant == "LengthAndDiameter")
        cost = CurrencyFromTenThousandths(static_cast<double>(cost) * Parameter2, kOperation);
    cost = CurrencyFromTenThousandths(static_cast<double>(cost) * PriceDeflator(r0.DollarYear, "Asset"), kOperation);
    WWAdditionalFees = 0;
    ReplacementCost = cost;
    return cost;
}

TCurrency TAsset::CurveCost(const TInfrastructureCost& r0) const {
    constexpr const char* kOperation = "TAsset.EstimatedReplacementCost";
    const double p = Parameter;
    if (r0.FunctionType == "Exp") return CurrencyFromDollars(r0.C1 * std::pow(p, r0.C2), kOperation);
    if (r0.FunctionType == "Quadratic")
        return CurrencyFromDollars(r0.C1 * p * p + r0.C2 * p + r0.C3, kOperation);
    if (r0.FunctionType == "Logarithm") return CurrencyFromDollars(r0.C1 * std::log(p) + r0.C2, kOperation);
    if (r0.FunctionType == "UnitCost") return r0.CostAtSampleValue;
    throw Exception("TAsset.EstimatedReplacementCost: invalid function type (" + r0.FunctionType + ")");
}

TCurrency TAsset::SteppedCost(const TInfrastructureCost& r0) const {
    constexpr const char* kOperation = "TAsset.EstimatedReplacementCost";
    const auto& rows = FInfrastructureCosts;
    const std::size_t n = rows.size();
    std::size_t k = 0;  // leading rows whose breakpoint is not above the parameter
    while (k < n && rows[k].SampleValue <= Parameter) ++k;

    if (r0.FunctionType == "Step") return k == 0 ? -1 : rows[k - 1].CostAtSampleValue;

    if (r0.FunctionType == "Interpolated") {
        if (n < 2)
            throw Exception(std::string(kOperation) + ": the \"Interpolated\" cost curve of asset type " + FAssetType +
                            " has fewer than two rows.");
        const std::size_t i = k == 0 ? 1 : (k == n ? n - 1 : k);
        const TInfrastructureCost& a = rows[i - 1];
        const TInfrastructureCost& b = rows[i];
        if (b.SampleValue == a.SampleValue)
            throw Exception(std::string(kOperation) + ": the \"Interpolated\" cost curve of asset type " + FAssetType +
                            " has two rows at the same value (" + NumberText(a.SampleValue) + ").");
        const double t = (Parameter - a.SampleValue) / (b.SampleValue - a.SampleValue);
        const double ten_thousandths = static_cast<double>(a.CostAtSampleValue) +
                                       static_cast<double>(b.CostAtSampleValue - a.CostAtSampleValue) * t;
        return CurrencyFromTenThousandths(ten_thousandths, kOperation);
    }

    // "StepExp": the curve of the step the parameter falls in.
    if (k == 0)
        throw Exception(std::string(kOperation) + ": the parameter (" + NumberText(Parameter) +
                        ") lies below the first step (" + NumberText(rows[0].SampleValue) +
                        ") of the cost curve of asset type " + FAssetType + ".");
    const TInfrastructureCost& row = rows[k - 1];
    return CurrencyFromDollars(row.C1 * std::pow(Parameter, row.C2), kOperation);
}

void TAsset::ComputeWWAdditionalFees(double baseCost) {
    if (SystemType != sttWastewater) return;
    // Engineering design, licensing and the other indirect costs, 46 % in all.
    WWAdditionalFees = 0.15 * baseCost + 0.02 * baseCost + 0.02 * baseCost + 0.10 * baseCost + 0.02 * baseCost +
                       0.15 * baseCost;
}

void TAsset::RestoreWWAdditionalFees() {
    WWAdditionalFees = 0;
    // Nothing is replaced on an undamaged asset, so nothing is marked up.
    if (!HasAdditionalFees || SystemType != sttWastewater || Condition != acNeedsReplacing) return;
    ComputeWWAdditionalFees(Cost);
    WWAdditionalFees = ReadFloat(FormatRoundedThousands(WWAdditionalFees));
}

std::string ReplacementCostFieldText(const TAsset& asset, double dollars) {
    return asset.AssetClass() == "Chemical Storage" ? FormatRoundedHundreds(dollars) : FormatRoundedThousands(dollars);
}

}  // namespace velta
