#include "engine/ReferenceData.h"

#include <algorithm>
#include <cctype>

#include "engine/CAnalysis.h"
#include "foundation/DbObject.h"

namespace velta {

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? (names.size() > 2 ? ", and " : " and ") : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace

std::vector<TReferenceTable> ReadReferenceTables() {
    const TDbObject db;
    // An older database has no provenance table; asking for it would show
    // the planner a database error instead of "nothing recorded". The table
    // list covers the planner's file and the attached reference database.
    const auto exists = [&](const char* table) { return db.HasTable(table); };
    std::vector<TReferenceTable> tables;
    if (exists("ReferenceTables"))
        for (TQueryResult q = db.ExecuteQuery("SELECT * FROM ReferenceTables ORDER BY TableName"); !q.Eof(); q.Next())
            tables.push_back({q.AsString("TableName"), q.AsString("PlainName"), q.AsString("Kind"),
                              q.AsString("Source"), q.AsString("Vintage"), q.AsString("Licence"), q.AsString("Built")});
    if (!exists("ImportedTables")) return tables;
    // A planner's import replaces what the shipped row says of the table.
    for (TQueryResult q = db.ExecuteQuery("SELECT * FROM ImportedTables"); !q.Eof(); q.Next()) {
        const std::string name = q.AsString("TableName");
        auto row = std::find_if(tables.begin(), tables.end(), [&](const TReferenceTable& t) { return t.Table == name; });
        if (row == tables.end()) {
            TReferenceTable unlisted;
            unlisted.Table = unlisted.PlainName = name;
            row = tables.insert(tables.end(), unlisted);
        }
        row->Kind = kKindImported;
        row->Source = q.AsString("Source");
        row->Vintage.clear();
        row->Licence.clear();
        row->Built = q.AsString("Imported");
    }
    return tables;
}

std::vector<std::string> TablesReadBy(TSystemType system, TScenarioType scenario) {
    // Every analysis places the utility and reads its state's economy.
    std::vector<std::string> tables = {"States", "Counties", "Zipcodes", "UtilityDefaults", "StateEconomicData"};
    if (scenario != stContaminatedWater)
        for (const char* t : {"Sectors", "EconomicLossFactorData", "CountyPopDensity2017"}) tables.emplace_back(t);
    if (scenario == stPhysicalDamage)
        for (const char* t : {"InfrastructureCost", "AssetClass_Description", "AssetType_Description"})
            tables.emplace_back(t);
    if (scenario == stHazardousGas)
        for (const char* t : {"ScenarioIDDefinition", "GasScenarioAttributes", "GasPlumeData"}) tables.emplace_back(t);
    if (system == sttWastewater)
        for (const char* t : {"POTW", "Crypto", "REACHES", "DownstreamEColi", "CoastalBeaches"}) tables.emplace_back(t);
    return tables;
}

std::vector<TReferenceTable> ReferenceDataOf(const TCAnalysis& analysis) {
    std::vector<TReferenceTable> readNow;
    if (!analysis.HasRunReferenceTables) readNow = ReadReferenceTables();
    const std::vector<TReferenceTable>& recorded =
        analysis.HasRunReferenceTables ? analysis.RunReferenceTables : readNow;
    std::vector<TReferenceTable> used;
    for (const std::string& name : TablesReadBy(analysis.SystemType(), analysis.ScenarioType())) {
        auto it = std::find_if(recorded.begin(), recorded.end(),
                               [&](const TReferenceTable& t) { return SameName(t.Table, name); });
        used.push_back(it != recorded.end() ? *it : TReferenceTable{name, name, "", "", "", "", ""});
        // Only the wastewater analysis reads the states' fishing shares.
        if (name == "States" && analysis.SystemType() != sttWastewater) used.back().IllustrativePartRead = false;
    }
    return used;
}

std::string IllustrativeDataStatement(const std::vector<TReferenceTable>& tables) {
    std::vector<std::string> illustrative, unknown;
    for (const TReferenceTable& t : tables) {
        if (t.Illustrative() && t.IllustrativePartRead)
            illustrative.push_back(t.Kind == kKindPartlyIllustrative ? t.PlainName + " (in part)" : t.PlainName);
        else if (!t.Recorded())
            unknown.push_back(t.Table);
    }
    std::string text;
    if (illustrative.empty())
        text = "None of the reference tables behind these results is marked illustrative.";
    else
        text = "Illustrative reference data, invented to show how the program works and not taken from any "
               "published source, fed these results: " +
               JoinNames(illustrative) +
               ". Figures that rest on them are examples only; replace these tables with official data "
               "before relying on any result.";
    if (!unknown.empty())
        text += " The database records no origin for: " + JoinNames(unknown) + ".";
    return text;
}

}  // namespace velta
