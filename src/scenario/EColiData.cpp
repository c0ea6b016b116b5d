#include "scenario/EColiData.h"

#include "foundation/ReferenceValues.h"

namespace velta {

void TEColiData::GetValues(const std::string& npdesId) {
    TQueryResult q = ExecuteQuery("SELECT * FROM DownstreamEColi WHERE NPDES_ID = :NPDES_ID", {{"NPDES_ID", npdesId}});
    if (q.Eof()) return;
    RequireReferenceValues(q, "DownstreamEColi", {"LLength"}, "permit " + npdesId, kDownstreamEffects);
    Length = q.AsFloat("LLength");
}

}  // namespace velta
