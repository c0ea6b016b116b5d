#pragma once
// Where the reference tables come from: the database's provenance table, the
// tables a kind of analysis reads, and the plain statement of which of them
// are illustrative that every workbook, the window and the command line give.
#include <string>
#include <vector>

#include "foundation/dDefTypes.h"

namespace velta {

class TCAnalysis;

// Kinds of origin a table can have.
inline constexpr const char* kKindPublicData = "public data";
inline constexpr const char* kKindModelOutput = "model output";
inline constexpr const char* kKindIllustrative = "illustrative";
inline constexpr const char* kKindPartlyIllustrative = "partly illustrative";
inline constexpr const char* kKindImported = "imported";

struct TReferenceTable {
    std::string Table;      // as the schema names it
    std::string PlainName;  // for planners: "treatment plant list"
    std::string Kind;       // one of the kinds above; empty when nothing is recorded
    std::string Source;     // for an imported table: the file it came from
    std::string Vintage;
    std::string Licence;
    std::string Built;  // YYYY-MM-DD, the date it was built or imported
    // False when an analysis reads only the real part of a partly
    // illustrative table (the states' names, not their fishing shares).
    bool IllustrativePartRead = true;

    bool Recorded() const { return !Kind.empty(); }
    // Made up, wholly or in part: results resting on it are examples only.
    bool Illustrative() const { return Kind == kKindIllustrative || Kind == kKindPartlyIllustrative; }
};

// Every row of the provenance table of the thread's database, by table name.
// A database without the table gives an empty list.
std::vector<TReferenceTable> ReadReferenceTables();

// The reference tables an analysis of this kind reads, in the order a
// planner meets them.
std::vector<std::string> TablesReadBy(TSystemType system, TScenarioType scenario);

// The provenance of each table the analysis reads, as its last run found it
// (as the database has it now before a run); a table without a row comes
// back with its name only (Recorded() false).
std::vector<TReferenceTable> ReferenceDataOf(const TCAnalysis& analysis);

// One or two sentences naming the illustrative tables among these by plain
// name, and any table whose origin is not recorded; says so plainly when none
// is illustrative.
std::string IllustrativeDataStatement(const std::vector<TReferenceTable>& tables);

}  // namespace velta
