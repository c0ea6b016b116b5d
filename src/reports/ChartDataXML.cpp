#include "reports/ChartDataXML.h"

#include "engine/CAnalysis.h"

namespace velta {

void TChartDataXML::MakeTable() {
    const TCAnalysis& a = Analysis();
    rNum = 1;
    AppendTemplateRow(1);
    for (const TRevenueData& sector : a.StateRevenueData) {
        TSheetRow row = CopyTemplateRow(2, rNum);
        ClearCellValue(row, "A");
        // Sector names are entries of the template's table; one it lacks
        // stays an empty cell.
        SetTextCell(row, "B", sector.AggregateSectorName);
        SetNumberCell(row, "C", sector.Revenue);
        AppendRow(row);
    }
}

}  // namespace velta
