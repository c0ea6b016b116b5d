#include "scenario/ReachData.h"

#include "foundation/ReferenceValues.h"

namespace velta {

void TReachData::GetValues(const std::string& npdesId) {
    TQueryResult q = ExecuteQuery("SELECT * FROM REACHES WHERE NPDES_ID = :NPDES_ID", {{"NPDES_ID", npdesId}});
    if (q.Eof()) return;
    RequireReferenceValues(q, "REACHES", {"CCount", "Population", "LLength"}, "permit " + npdesId, kDownstreamEffects);
    Count = q.AsInteger("CCount");
    Population = q.AsFloat("Population");
    Length = q.AsFloat("LLength");
}

}  // namespace velta
