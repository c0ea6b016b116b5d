#include "reports/ContaminantXML.h"

#include "engine/CAnalysis.h"
#include "foundation/dUtils.h"

namespace velta {

namespace {
constexpr int kDescriptionCharsPerLine = 48;  // columns B to D
}

void TContaminantXML::AppendEstimates(int templateRow, double low, double central, double high,
                                      bool notEstimatedBlank) {
    TSheetRow row = CopyTemplateRow(templateRow, rNum);
    const std::pair<const char*, double> cells[] = {{"B", low}, {"C", central}, {"D", high}};
    for (const auto& [column, value] : cells) {
        if (notEstimatedBlank && value == kNotEstimated)
            ClearCellValue(row, column);
        else
            SetNumberCell(row, column, RoundSignificant(value));
    }
    AppendRow(row);
}

void TContaminantXML::MakeTable() {
    const TContaminantScenario& c = Analysis().Contaminant();
    WriteAnalysisTitle("D");
    AppendTemplateRows({4, 5, 6});
    // The inputs sheet is hidden for a contamination, so the planner's
    // description of the analysis is shown here.
    if (!Analysis().Description().empty()) {
        TSheetRow row = CopyTemplateRow(7, rNum);
        FitRowHeight(Analysis().Description(), kDescriptionCharsPerLine, row);
        SetTextCell(row, "B", Analysis().Description());
        MergeNextRow("B", "D");
        AppendRow(row);
    }
    AppendTemplateRow(4);
    AppendTextRow(8, "B", ContaminantTypeText(c.ContaminantType));
    AppendNumberRow(9, "B", c.Population);
    AppendIntegerRow(10, "B", c.LengthSystem);
    AppendTemplateRows({11, 12, 13});
    AppendEstimates(14, c.FatalitiesLB, c.Fatalities, c.FatalitiesUB, true);
    AppendEstimates(15, c.IllnessesLB, c.Illnesses, c.IllnessesUB, true);
    AppendTemplateRow(16);
    AppendEstimates(17, c.PctPipeContaminatedLB, c.PctPipeContaminated, c.PctPipeContaminatedUB, false);
    auto miles = [&c](double percent) { return percent / 100 * c.LengthSystem; };
    AppendEstimates(18, miles(c.PctPipeContaminatedLB), miles(c.PctPipeContaminated),
                    miles(c.PctPipeContaminatedUB), false);
    AppendEstimates(19, c.RemediationCostLB, c.RemediationCost, c.RemediationCostUB, false);
    AppendTemplateRow(20);
    MergeNextRow("B", "D");
    AppendTextRow(21, "B", c.ShortSummary());
    for (int templateRow = 22; templateRow <= 26; ++templateRow) {
        MergeNextRow("A", "D");
        AppendTemplateRow(templateRow);
    }
    WriteMergeCount();
}

}  // namespace velta
