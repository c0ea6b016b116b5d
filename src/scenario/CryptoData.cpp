#include "scenario/CryptoData.h"

#include "foundation/ReferenceValues.h"

namespace velta {

void TCryptoData::GetIntakes(const std::string& npdesId, TIntakeCryptoRecordArray& Intakes) const {
    TQueryResult q = ExecuteQuery(
        "SELECT NPDES_ID, SystemName, PopServed, Concentration, Distance FROM Crypto "
        "WHERE NPDES_ID = :NPDES_ID "
        "ORDER BY Distance",
        {{"NPDES_ID", npdesId}});
    for (std::size_t i = 0; !q.Eof(); q.Next(), ++i) {
        RequireReferenceValues(q, "Crypto", {"PopServed", "Concentration", "Distance"},
                               "permit " + npdesId + ", intake " + q.AsString("SystemName"), kDownstreamEffects);
        Intakes.resize(i + 1);
        TIntakeCryptoRecord& intake = Intakes[i];
        intake.NPDES_ID = q.AsString("NPDES_ID");
        intake.SystemName = q.AsString("SystemName");
        intake.PopServed = q.AsFloat("PopServed");
        intake.Concentration = q.AsFloat("Concentration");
        intake.Distance = q.AsFloat("Distance");
    }
}

}  // namespace velta
