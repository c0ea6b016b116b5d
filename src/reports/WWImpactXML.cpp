#include "reports/WWImpactXML.h"

#include "engine/CAnalysis.h"

namespace velta {

void TWWImpactXML::MakeTable() {
    const TCAnalysis& a = Analysis();
    WriteAnalysisTitle("E");
    if (a.POTWData->Outfall_Type == "C")
        WriteCoastal();
    else if (a.POTWData->Outfall_Type == "R")
        WriteRiverine();
    else {
        AppendTemplateRow(4);
        MergeNextRow("A", "E");
        AppendTemplateRow(73);
    }
    WriteMergeCount();
}

void TWWImpactXML::MergeParagraph(int rows) {
    AddMergeCell("A" + std::to_string(rNum), "D" + std::to_string(rNum + rows - 1));
}

void TWWImpactXML::WriteRiverine() {
    const TCAnalysis& a = Analysis();
    TIntakeCryptoRecordArray intakes;
    a.CryptoData->GetIntakes(a.NPDES_ID, intakes);

    AppendTemplateRows({4, 5, 6, 7, 8});
    AddMergeCell("A8", "D16");
    for (int templateRow = 9; templateRow <= 20; ++templateRow) AppendTemplateRow(templateRow);
    if (intakes.empty()) AppendTemplateRow(70);
    for (const TIntakeCryptoRecord& intake : intakes) {
        TSheetRow row = CopyTemplateRow(21, rNum);
        SetNumberCell(row, "A", intake.Distance);
        SetNumberCell(row, "B", intake.PopServed);
        SetNumberCell(row, "C", intake.Concentration);
        AppendRow(row);
    }
    AppendTemplateRows({24, 26});
    MergeParagraph(5);
    AppendTemplateRows({27, 28, 29, 30, 31, 32});
    AppendTextRow(33, "C", a.POTWData->FACILITY_NAME);
    AppendTemplateRow(32);
    if (a.ReachData->Count <= 0) {
        AppendTemplateRow(71);
    } else {
        AppendIntegerRow(34, "C", a.ReachData->Count);
        AppendNumberRow(35, "C", a.GetLostFishermanDays(1));
        AppendNumberRow(36, "C", a.GetFishingWelfareLoss(1));
    }
    AppendTemplateRows({38, 39});
    MergeParagraph(3);
    AppendTemplateRows({40, 41, 42, 43});
    AppendNumberRow(44, "C", a.EColiData->Length);
    AppendTemplateRow(67);
    for (int templateRow = 75; templateRow <= 78; ++templateRow) {
        MergeNextRow("A", "E");
        AppendTemplateRow(templateRow);
    }
}

void TWWImpactXML::WriteCoastal() {
    const TCoastalBeachesData& b = *Analysis().CoastalBeachesData;
    AppendTemplateRows({4, 47, 48, 49});
    MergeParagraph(5);
    for (int templateRow = 50; templateRow <= 56; ++templateRow) AppendTemplateRow(templateRow);
    if (b.HasBeaches) {
        for (int band = 0; band < kBeachGroups; ++band) {
            TSheetRow row = CopyTemplateRow(57 + band, rNum);
            SetIntegerCell(row, "B", b.BEACHES[band]);
            SetIntegerCell(row, "C", b.VISITS[band]);
            SetIntegerCell(row, "D", b.WELFARE[band]);
            AppendRow(row);
        }
    } else {
        AppendTemplateRows({48, 72});
    }
    AppendTemplateRow(67);
}

}  // namespace velta
