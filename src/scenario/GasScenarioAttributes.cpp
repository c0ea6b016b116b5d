#include "scenario/GasScenarioAttributes.h"

#include "foundation/Exceptions.h"
#include "foundation/ReferenceValues.h"
#include "foundation/dDefTypes.h"

namespace velta {

void TGasScenarioAttributes::GetValues(int TypeOfGas, int TypeOfContainer, int TypeOfDamage, int TempC) {
    // The table describes one one-ton cylinder; two or three of them release
    // the same way, with rates and amount multiplied by their count.
    double containers = 1;
    if (TypeOfContainer == gs1tonCylinder2 || TypeOfContainer == gs1tonCylinder3) {
        containers = TypeOfContainer - 1;
        TypeOfContainer = gs1tonCylinder1;
    }
    TQueryResult q = ExecuteQuery(
        "SELECT * FROM GasScenarioAttributes "
        "WHERE TypeOfGas = :TypeOfGas "
        "AND TypeOfContainer = :TypeOfContainer "
        "AND TypeOfDamage = :TypeOfDamage "
        "AND TempC = :TempC ",
        {{"TypeOfGas", TypeOfGas},
         {"TypeOfContainer", TypeOfContainer},
         {"TypeOfDamage", TypeOfDamage},
         {"TempC", TempC}});
    if (q.Eof()) throw Exception("GasScenarioAttributes row not found in lookup table.");
    RequireReferenceValues(q, "GasScenarioAttributes",
                           {"ReleasePhase", "ReleaseHeight", "ReleaseDuration", "SustainedReleaseRate",
                            "TotalAmountReleased", "ComputedReleaseRate"},
                           "gas " + std::to_string(TypeOfGas) + ", container " + std::to_string(TypeOfContainer) +
                               ", damage " + std::to_string(TypeOfDamage) + ", " + std::to_string(TempC) + " C",
                           "the gas release");
    ReleasePhase = q.AsInteger("ReleasePhase");
    ReleaseHeight = static_cast<float>(q.AsInteger("ReleaseHeight"));
    ReleaseDuration = q.AsInteger("ReleaseDuration");
    SustainedReleaseRate = static_cast<float>(q.AsFloat("SustainedReleaseRate") * containers);
    TotalAmountReleased = static_cast<float>(q.AsFloat("TotalAmountReleased") * containers);
    ComputedReleaseRate = static_cast<float>(q.AsFloat("ComputedReleaseRate") * containers);
}

}  // namespace velta
