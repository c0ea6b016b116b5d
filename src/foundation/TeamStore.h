#pragma once
// A team's shared store on a PostgreSQL server: the planners' baselines and
// the reference tables they imported, in place of each planner's own file.
// The shipped reference database stays local and read-only; the store's
// imported tables are copied into the local connection's temp schema when it
// connects, where a table name resolves before the planner's file and the
// shipped database. Copying (rather than reading every reference table
// through the server) keeps the engine's many small lookups local and fast,
// and a run that has its baseline goes on if the server goes away.
//
// Credentials are libpq's business (password file, service file, PG*
// environment); the program never keeps a password and shows the connection
// only through Shown(), which masks one written into it.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/DbObject.h"
#include "foundation/Exceptions.h"

struct pg_conn;
struct sqlite3;

namespace velta {

// The refusals of the server that name a right the role lacks.
class EStoreRefused : public Exception {
public:
    using Exception::Exception;
};

struct TStoredBaseline {
    std::int32_t Id = 0;
    std::int32_t RowVersion = 0;
    TParamArray Fields;  // the baseline's columns, as its storage writes them
    std::vector<std::string> Counties;
};

enum class TStoreSave { Saved, ChangedByOther, Gone };

struct TStoreStatus {
    std::string Server;       // the server's version
    std::string Role;         // the role the store sees
    int SchemaVersion = 0;
    bool MayChangeBaselines = false;
    bool MayImportTables = false;
    std::vector<std::string> Baselines;
    std::vector<std::string> ImportedTables;  // "Name (source, date)"
};

class TTeamStore {
public:
    // The version of the store's layout this program writes.
    static constexpr int kSchemaVersion = 2;
    // Group roles made by Initialize: planners change baselines; importers
    // may also import and reset reference tables.
    static constexpr const char* kPlannerRole = "velta_planner";
    static constexpr const char* kImporterRole = "velta_importer";

    // Does not connect; an unparsable connection text raises.
    explicit TTeamStore(const std::string& connection);
    ~TTeamStore();
    TTeamStore(const TTeamStore&) = delete;
    TTeamStore& operator=(const TTeamStore&) = delete;

    // The connection as it may be shown or logged: any password masked.
    const std::string& Shown() const { return FShown; }
    static std::string MaskPassword(const std::string& connection);

    // The store's client library (libpq) is opened at the first store made,
    // not at program start. This opens the one of that name and resolves
    // what the store calls: raises naming the library, or the function it
    // lacks.
    static void CheckClientLibrary(const std::string& soname);

    // Connects and checks the layout: raises naming the store when the server
    // cannot be reached, the store is not set up, or a newer program set it
    // up. An older layout is upgraded once, by the first program that may.
    void Connect();
    // Sets the store up or upgrades it, and makes the group roles where the
    // role may; returns what was done, one line each.
    std::vector<std::string> Initialize();
    TStoreStatus Status();

    // Baselines. Reading one marks it open for this connection, so that no
    // other planner can delete it until this connection ends.
    std::vector<std::string> BaselineNames(int systemType);
    std::optional<TStoredBaseline> LoadBaseline(const std::string& name);
    // A new baseline, or the stored one of its name replaced (its version
    // goes up, so whoever has that one open learns of it when saving); its id
    // and row version.
    std::pair<std::int32_t, std::int32_t> InsertBaseline(const std::string& name, int systemType,
                                                         const TParamArray& fields,
                                                         const std::vector<std::string>& counties);
    // Saves over the stored row only while it still has rowVersion (unless
    // force), which then becomes the new version.
    TStoreSave UpdateBaseline(std::int32_t id, std::int32_t& rowVersion, bool force, const TParamArray& fields,
                              const std::vector<std::string>& counties);
    // False when there is none of that name; raises EStoreRefused when
    // another planner has it open.
    bool DeleteBaseline(const std::string& name);

    // Imported reference tables.
    void RequireImportRight();
    // Copies every imported table of the store into the temp schema of db.
    void ShadowImportedTables(sqlite3* db);
    // A temp copy of the shipped table (definition, no rows) to import into.
    static void PrepareTempTable(sqlite3* db, const std::string& table);
    // Sends the temp copy of an imported table, with its origin, to the store.
    void PutImportedTable(sqlite3* db, const std::string& table, const std::string& source, const std::string& date);
    bool ResetImportedTable(sqlite3* db, const std::string& table);

private:
    pg_conn* Require();
    void Migrate(int from);
    bool GrantRights();
    int ReadSchemaVersion();
    bool HasRight(const char* table, const char* privilege);
    std::string Role();
    void MarkOpen(std::int32_t id);

    std::string FConnection;  // as given; never shown
    std::string FShown;
    pg_conn* FConn = nullptr;
    std::set<std::int32_t> FOpen;
};

}  // namespace velta
