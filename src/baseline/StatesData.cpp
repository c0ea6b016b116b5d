#include "baseline/StatesData.h"

#include "foundation/ReferenceValues.h"

namespace velta {

float TStatesData::GetFishingProb(const std::string& StateAbbrev) const {
    TQueryResult r =
        ExecuteQuery("SELECT * FROM STATES WHERE StateAbbreviation = :StateAbbrev", {{"StateAbbrev", StateAbbrev}});
    if (r.Eof()) return 0.0f;
    RequireReferenceValues(r, "States", {"FishingProbability"}, "state " + StateAbbrev, kDownstreamEffects);
    return static_cast<float>(r.AsFloat("FishingProbability"));
}

std::string StateNameFromCode(const std::string& code) {
    // The code may come from a file or a field; it is bound, never spliced
    // into the command text.
    TQueryResult r =
        TDbObject().ExecuteQuery("SELECT StateName FROM States WHERE StateAbbreviation = :StateCode",
                                 {{"StateCode", code}});
    return r.Eof() ? std::string() : r.AsString("StateName");
}

std::string CountyFIPSCode(const std::string& stateCode, const std::string& countyName) {
    TQueryResult r = TDbObject().ExecuteQuery(
        "SELECT FIPSCode FROM Counties WHERE StateAbbreviation = :StateCode and CountyName = :CountyName",
        {{"StateCode", stateCode}, {"CountyName", countyName}});
    return r.Eof() ? std::string() : r.AsString("FIPSCode");
}

std::string CountyCode(const std::string& stateCode, const std::string& countyName) {
    const std::string fips = CountyFIPSCode(stateCode, countyName);
    return fips.size() > 2 ? fips.substr(2, 3) : std::string();
}

TStringArray StateNames() {
    TStringArray names;
    for (TQueryResult r = TDbObject().ExecuteQuery("SELECT Statename FROM States ORDER BY Statename"); !r.Eof();
         r.Next())
        names.push_back(r.AsString("StateName"));
    return names;
}

}  // namespace velta
