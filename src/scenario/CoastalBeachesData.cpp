#include "scenario/CoastalBeachesData.h"

#include "foundation/ReferenceValues.h"

namespace velta {

void TCoastalBeachesData::GetValues(const std::string& npdesId) {
    NPDES_ID = npdesId;
    TQueryResult q = ExecuteQuery("SELECT * FROM CoastalBeaches WHERE NPDES_ID = :NPDES_ID", {{"NPDES_ID", npdesId}});
    if (q.Eof()) {
        HasBeaches = false;
        return;
    }
    std::vector<std::string> columns;
    for (const char* figure : {"BEACHES_", "VISITS_", "WELFARE_"})
        for (int i = 1; i <= kBeachGroups; ++i) columns.push_back(figure + std::to_string(i));
    RequireReferenceValues(q, "CoastalBeaches", columns, "permit " + npdesId, kDownstreamEffects);
    for (int i = 0; i < kBeachGroups; ++i) {
        const std::string suffix = "_" + std::to_string(i + 1);
        BEACHES[static_cast<std::size_t>(i)] = q.AsInteger("BEACHES" + suffix);
        VISITS[static_cast<std::size_t>(i)] = q.AsInteger("VISITS" + suffix);
        WELFARE[static_cast<std::size_t>(i)] = q.AsInteger("WELFARE" + suffix);
    }
    HasBeaches = true;
}

}  // namespace velta
