#include "reports/Sheet1XML.h"

#include "engine/CAnalysis.h"
#include "engine/ReferenceData.h"
#include "foundation/NumberFormat.h"

namespace velta {

namespace {
constexpr int kDescriptionCharsPerLine = 80;
// Words wrap before the column's edge, so a line holds fewer characters.
constexpr std::size_t kStatementCharsPerLine = 70;
constexpr double kWrappedLineHeight = 16.25;
}

void TSheet1XML::MakeTable() {
    const TCAnalysis& a = Analysis();
    const TBaseline& b = a.Baseline();
    WriteAnalysisTitle("B");
    AppendTemplateRows({4, 5, 6});
    WriteIdentity(b);
    switch (a.SystemType()) {
        case sttDrinkingWater: WriteDrinkingWater(b); break;
        case sttWastewater: WriteWastewater(b); break;
        case sttBoth: break;
    }
    WriteRegionalEconomy();
    WriteChartArea();
    WriteMergeCount();
}

void TSheet1XML::WriteIdentity(const TBaseline& b) {
    MergeNextRow("A", "B");
    AppendTextRow(7, "A", b.BaselineName);
    AppendTextRow(121, "A", b.Address1);
    AppendTextRow(122, "A", b.CityStateZip());
    AppendTemplateRows({8, 9});
    TSheetRow row = CopyTemplateRow(10, rNum);
    FitRowHeight(b.Description, kDescriptionCharsPerLine, row);
    SetTextCell(row, "A", b.Description);
    MergeNextRow("A", "B");
    AppendRow(row);
    AppendTemplateRow(11);
    WriteReferenceData();
    AppendTemplateRows({12, 13});
}

// Near the top, so that nobody reads a figure without knowing which of the
// tables under it were made up.
void TSheet1XML::WriteReferenceData() {
    AppendTemplateRow(126);
    const std::string statement = IllustrativeDataStatement(ReferenceDataOf(Analysis()));
    TSheetRow row = CopyTemplateRow(127, rNum);
    // One long sentence: as many lines as the merged width needs, each as tall
    // as a line of the description.
    const std::size_t lines = statement.size() / kStatementCharsPerLine + 1;
    row.SetAttribute("ht", CellNumberText(static_cast<double>(lines) * kWrappedLineHeight));
    SetTextCell(row, "A", statement);
    MergeNextRow("A", "B");
    AppendRow(row);
    AppendTemplateRow(128);
}

void TSheet1XML::WriteDrinkingWater(const TBaseline& b) {
    AppendIntegerRow(18, "B", b.PopulationServedRetail);
    AppendIntegerRow(19, "B", b.PopulationServedWholesale);
    AppendTextRow(120, "B", OwnershipTypeText(b.PrivatePublic));
    AppendIntegerRow(20, "B", b.ConnectionsResidential);
    AppendIntegerRow(21, "B", b.ConnectionsNonResidential);
    AppendIntegerRow(22, "B", b.ConnectionsWholesale);
    AppendNumberRow(23, "B", b.MGDResidential);
    AppendNumberRow(24, "B", b.MGDNonResidential);
    AppendNumberRow(25, "B", b.MGDWholesale);
    AppendIntegerRow(26, "B", b.LengthDistributionSystem);
    AppendTemplateRows({27, 28, 29});
    WriteRevenueBlock(b);
    WriteExpenseBlock(b);
    AppendNumberRow(34, "B", static_cast<double>(b.InterestRate) / 100);
    AppendNumberRow(35, "B", b.HouseholdWaterCost);
    AppendNumberRow(66, "B", b.CostRecoveryYears);
}

void TSheet1XML::WriteWastewater(const TBaseline& b) {
    AppendIntegerRow(59, "B", b.PopulationServedRetail);
    AppendTextRow(120, "B", OwnershipTypeText(b.PrivatePublic));
    AppendNumberRow(48, "B", b.ConnectionsResidential);
    AppendTemplateRows({49, 50, 51});
    WriteRevenueBlock(b);
    WriteExpenseBlock(b);
    AppendNumberRow(34, "B", static_cast<double>(b.InterestRate) / 100);
    AppendNumberRow(35, "B", b.HouseholdWaterCost);
    AppendNumberRow(65, "B", b.PctWWResidentialFlow / 100);
    AppendNumberRow(66, "B", b.CostRecoveryYears);
}

void TSheet1XML::WriteRevenueBlock(const TBaseline& b) {
    AppendTemplateRow(76);
    AppendNumberRow(77, "B", b.RevenuesResidential);
    AppendNumberRow(78, "B", b.RevenuesNonResidential);
    AppendNumberRow(79, "B", b.RevenuesOther);
    AppendNumberRow(80, "B", b.RevenuesResidential + b.RevenuesNonResidential + b.RevenuesOther);
    AppendTemplateRows({81, 82});
    AppendNumberRow(83, "B", b.NonConsumptionFixedFees);
    AppendNumberRow(84, "B", b.NonConsumptionGovtSources);
    AppendNumberRow(85, "B", b.NonConsumptionOther);
    AppendNumberRow(86, "B", b.NonConsumptionFixedFees + b.NonConsumptionGovtSources + b.NonConsumptionOther);
    AppendTemplateRow(81);
}

void TSheet1XML::WriteExpenseBlock(const TBaseline& b) {
    AppendTemplateRow(113);
    AppendNumberRow(114, "B", b.ExpensesGeneralOperations);
    AppendNumberRow(115, "B", b.ExpensesDepreciation);
    AppendNumberRow(116, "B", b.ExpensesInterest);
    AppendNumberRow(117, "B", b.ExpensesIncomeTaxes);
    AppendNumberRow(118, "B", b.ExpensesGeneralOperations + b.ExpensesDepreciation + b.ExpensesInterest +
                                  b.ExpensesIncomeTaxes);
    AppendTemplateRow(81);
}

void TSheet1XML::WriteRegionalEconomy() {
    const TCAnalysis& a = Analysis();
    AppendTemplateRows({69, 70, 71});
    if (a.ScenarioType() == stContaminatedWater) {
        // Not computed for a contamination: a 0 would read as "none served".
        AppendTemplateRows({130, 131, 132, 36});
        return;
    }
    AppendNumberRow(72, "B", a.PercentEconomyServed);
    AppendNumberRow(73, "B", a.TotalOutputPerDay * 365);
    AppendNumberRow(74, "B", a.TotalOutputPerDay);
    AppendTemplateRow(36);
}

void TSheet1XML::WriteChartArea() {
    for (int templateRow = 89; templateRow <= 109; ++templateRow) AppendTemplateRow(templateRow);
    AppendTemplateRow(125);
}

}  // namespace velta
