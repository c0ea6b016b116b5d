#include "reports/Sheet5XML.h"

#include "engine/CAnalysis.h"
#include "reports/RAMCAP.h"

namespace velta {

namespace {
constexpr double kMillion = 1000000;
}  // namespace

double TSheet5XML::AssetLossTotal() const {
    double total = 0;
    for (const auto& asset : Analysis().LossOfOperatingAssets().Assets) total += asset->Cost;
    return total;
}

void TSheet5XML::AddBin(int firstRow, double value) {
    AppendTemplateRows({firstRow, firstRow + 1});
    MergeNextRow("B", "Q");
    AppendTemplateRow(firstRow + 2);
    MergeNextRow("B", "Q");
    AppendTemplateRow(firstRow + 3);
    AppendTemplateRow(firstRow + 4);

    const std::string column = GetLevel(RamcapLevel(value));
    TSheetRow row = CopyTemplateRow(firstRow + 5, rNum);
    if (column != "B") {
        // The template highlights level 0 (column B); D carries the plain
        // style. The highlight moves to the level reached.
        const int b = row.CellIndex("B"), d = row.CellIndex("D"), level = row.CellIndex(column);
        if (b < 0 || d < 0 || level < 0)
            TemplateDefect("row " + std::to_string(firstRow + 5) + " lacks a cell of the levels B to Q.");
        const std::string sB = row.CellAttribute(b, "s"), sD = row.CellAttribute(d, "s");
        row.SetCellAttribute(b, "s", sD);
        row.SetCellAttribute(level, "s", sB);
    }
    AppendRow(row);
    MergeNextRow("A", "Q");
    AppendTemplateRow(firstRow + 6);
}

void TSheet5XML::MakeTable() {
    const TCAnalysis& a = Analysis();
    WriteAnalysisTitle("Q");
    MergeNextRow("A", "Q");
    AppendTemplateRow(4);
    if (a.ScenarioType() == stHazardousGas) {
        AddBin(5, a.AEGL3Count);
        AddBin(12, a.AEGL1Count + a.AEGL2Count);
    }
    AddBin(19, (AssetLossTotal() + a.TotalOperatingLoss) / kMillion);
    AddBin(26, a.RegionalOutputLoss / kMillion);
    AppendTemplateRow(33);
    WriteMergeCount();
}

}  // namespace velta
