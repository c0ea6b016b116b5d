#include "foundation/TeamStore.h"

#include <dlfcn.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "foundation/Exceptions.h"

namespace velta {

namespace {

using json = nlohmann::json;

// libpq is opened when a store is first used rather than linked: with its
// chain (Kerberos, LDAP, TLS) it cost every start of the command line a few
// tens of milliseconds, and most runs never use a store.
constexpr const char* kClientLibrary = "libpq.so.5";

#define VELTA_PQ_FUNCTIONS(X)                                                                                    \
    X(PQclear) X(PQconnectdb) X(PQconninfoFree) X(PQconninfoParse) X(PQerrorMessage) X(PQexec) X(PQexecParams) \
    X(PQfinish) X(PQfreemem) X(PQgetisnull) X(PQgetvalue) X(PQntuples) X(PQparameterStatus) X(PQreset)        \
    X(PQresultErrorField) X(PQresultStatus) X(PQsetNoticeProcessor) X(PQstatus) X(PQsendQuery) X(PQsocket)   \
    X(PQisBusy) X(PQconsumeInput) X(PQgetResult)

struct TClientLibrary {
#define VELTA_PQ_MEMBER(name) decltype(&::name) name = nullptr;
    VELTA_PQ_FUNCTIONS(VELTA_PQ_MEMBER)
#undef VELTA_PQ_MEMBER
};

TClientLibrary OpenClientLibrary(const char* soname) {
    // Never closed: connections and results may live until the program ends.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw Exception(std::string("The team store needs the PostgreSQL client library ") + soname +
                        ", which could not be loaded (" + (why ? why : "not found") +
                        "); install it (Debian: libpq5).");
    }
    TClientLibrary library;
#define VELTA_PQ_RESOLVE(name)                                                                                 \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                           \
    if (!library.name) {                                                                                       \
        dlclose(handle);                                                                                       \
        throw Exception(std::string("The PostgreSQL client library ") + soname + " lacks the function " #name \
                        " that the team store calls.");                                                        \
    }
    VELTA_PQ_FUNCTIONS(VELTA_PQ_RESOLVE)
#undef VELTA_PQ_RESOLVE
    return library;
}

#undef VELTA_PQ_FUNCTIONS

// Resolved once; a missing library is reported at each attempt.
const TClientLibrary& Pq() {
    static const TClientLibrary library = OpenClientLibrary(kClientLibrary);
    return library;
}

// The key class of the advisory locks that mark a baseline open; the second
// key is the baseline's id. The server drops a session's locks when its
// connection ends, so a planner whose program died never blocks a deletion,
// which a table of open baselines with a heartbeat would have to clean up.
constexpr int kOpenLockClass = 0x56454C54;
// Taken (per transaction) while the layout is upgraded, so that two programs
// starting at once upgrade it once.
constexpr int kMigrationLock = 0;

// The layout, one step per version, in order; a store at version n gets
// steps n+1 onwards. The baseline's fields are one document, so that a field
// added to the baseline needs no step here; name and system type are columns
// because lists and the unique name ask for them.
const char* const kMigrations[] = {
    // 1: the version table and the baselines.
    "CREATE SCHEMA IF NOT EXISTS velta;"
    "CREATE TABLE velta.schema_version (version integer PRIMARY KEY, applied timestamptz NOT NULL DEFAULT now());"
    "CREATE TABLE velta.baseline (baseline_id serial PRIMARY KEY, baseline_name text NOT NULL UNIQUE,"
    " system_type integer NOT NULL, fields jsonb NOT NULL, counties jsonb NOT NULL DEFAULT '[]',"
    " row_version integer NOT NULL DEFAULT 1, saved_by text NOT NULL DEFAULT current_user,"
    " saved_at timestamptz NOT NULL DEFAULT now());",
    // 2: imported reference tables, rows by column name so that a shipped
    // table that gains a column later still takes them.
    "CREATE TABLE velta.imported_table (table_name text PRIMARY KEY, columns jsonb NOT NULL, rows jsonb NOT NULL,"
    " source text NOT NULL, imported text NOT NULL, imported_by text NOT NULL DEFAULT current_user);",
};
static_assert(std::size(kMigrations) == TTeamStore::kSchemaVersion);

const char* kInsufficientPrivilege = "42501";
const char* kUniqueViolation = "23505";

struct TResultDeleter {
    void operator()(PGresult* r) const { Pq().PQclear(r); }
};
using TResult = std::unique_ptr<PGresult, TResultDeleter>;

std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// One statement with text parameters; a failure raises. What the failure
// means to a planner: a missing right names it (right), a lost server says so.
TResult Run(pg_conn* conn, const std::string& shown, const std::string& sql,
            const std::vector<std::optional<std::string>>& params = {}, const std::string& right = "") {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    // Without parameters several statements may go at once (a layout step).
    TResult r(values.empty() ? Pq().PQexec(conn, sql.c_str())
                             : Pq().PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                            nullptr, nullptr, 0));
    const ExecStatusType status = r ? Pq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    const char* state = r ? Pq().PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = Trimmed(Pq().PQerrorMessage(conn));
    if (Pq().PQstatus(conn) != CONNECTION_OK)
        throw Exception("The team store " + shown + " was lost during the action: " + message);
    if (state && std::string(state) == kInsufficientPrivilege && !right.empty()) throw EStoreRefused(right);
    if (state && std::string(state) == kUniqueViolation) throw Exception("The team store " + shown + " refused: " + message);
    throw Exception("The team store " + shown + ": " + message);
}

std::string Value(const TResult& r, int row, int column) {
    return Pq().PQgetisnull(r.get(), row, column) ? std::string() : std::string(Pq().PQgetvalue(r.get(), row, column));
}

json FieldsDocument(const TParamArray& fields) {
    json doc = json::object();
    for (const TParam& p : fields) {
        if (const auto* s = std::get_if<std::string>(&p.Value)) doc[p.Name] = *s;
        else if (const auto* i = std::get_if<std::int32_t>(&p.Value)) doc[p.Name] = *i;
        else doc[p.Name] = std::get<double>(p.Value);
    }
    return doc;
}

json ColumnValue(sqlite3_stmt* q, int c) {
    switch (sqlite3_column_type(q, c)) {
        case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(q, c));
        case SQLITE_FLOAT: return sqlite3_column_double(q, c);
        case SQLITE_NULL: return nullptr;
        default: return std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, c)));
    }
}

struct TStatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementDeleter>;

TStatement Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db));
    return TStatement(raw);
}

void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw Exception(text);
    }
}

bool HasTable(sqlite3* db, const std::string& schema, const std::string& table) {
    TStatement q = Prepare(db, "SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(q.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(q.get()) == SQLITE_ROW;
}

// The shipped table's rows in a temp copy: hides the planner's own import of
// it, which the team does not share.
void ShadowWithShipped(sqlite3* db, const std::string& table) {
    TTeamStore::PrepareTempTable(db, table);
    Exec(db, "INSERT INTO temp." + QuoteIdentifier(table) + " SELECT * FROM reference." + QuoteIdentifier(table));
}

void BindJson(sqlite3_stmt* q, int index, const json& v) {
    if (v.is_null()) sqlite3_bind_null(q, index);
    else if (v.is_number_integer()) sqlite3_bind_int64(q, index, v.get<std::int64_t>());
    else if (v.is_number()) sqlite3_bind_double(q, index, v.get<double>());
    else if (v.is_string()) sqlite3_bind_text(q, index, v.get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT);
    else throw Exception("a stored value is neither a number nor a text");
}

const char* kCreateTempImportedTables =
    "CREATE TABLE IF NOT EXISTS temp.ImportedTables "
    "(TableName TEXT PRIMARY KEY, Source TEXT NOT NULL, Imported TEXT NOT NULL)";

}  // namespace

void TTeamStore::CheckClientLibrary(const std::string& soname) { OpenClientLibrary(soname.c_str()); }

std::string TTeamStore::MaskPassword(const std::string& connection) {
    std::string shown = connection;
    // URI: scheme://user:password@host/...
    const std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t end = shown.find_first_of("/?", start);
        const std::size_t at = shown.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= start) {
            const std::size_t colon = shown.find(':', start);
            if (colon != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // password=... as a URI parameter or a key=value word.
    for (std::size_t pos = 0; (pos = shown.find("password=", pos)) != std::string::npos;) {
        const bool wordStart = pos == 0 || shown[pos - 1] == '?' || shown[pos - 1] == '&' ||
                               std::isspace(static_cast<unsigned char>(shown[pos - 1]));
        pos += 9;
        if (!wordStart) continue;
        std::size_t end = pos;
        if (end < shown.size() && shown[end] == '\'') {
            for (++end; end < shown.size() && shown[end] != '\''; ++end)
                if (shown[end] == '\\') ++end;
            end = std::min(end + 1, shown.size());
        } else {
            while (end < shown.size() && shown[end] != '&' && !std::isspace(static_cast<unsigned char>(shown[end]))) ++end;
        }
        shown.replace(pos, end - pos, "***");
    }
    return shown;
}

TTeamStore::TTeamStore(const std::string& connection) : FConnection(connection), FShown(MaskPassword(connection)) {
    char* error = nullptr;
    PQconninfoOption* options = Pq().PQconninfoParse(connection.c_str(), &error);
    if (!options) {
        const std::string message = error ? Trimmed(error) : "out of memory";
        Pq().PQfreemem(error);
        throw Exception("The team store connection \"" + FShown + "\" is not valid: " + message);
    }
    Pq().PQconninfoFree(options);
}

namespace {

// Asks the server to let go of the session's marks and waits a short while
// for the answer: an ending program must not hang on a server gone quiet.
void LetGoOfMarks(pg_conn* conn) {
    if (!Pq().PQsendQuery(conn, "SELECT pg_advisory_unlock_all()")) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    pollfd answer{Pq().PQsocket(conn), POLLIN, 0};
    while (Pq().PQisBusy(conn)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(&answer, 1, static_cast<int>(left.count())) <= 0 || !Pq().PQconsumeInput(conn))
            return;
    }
    while (PGresult* result = Pq().PQgetResult(conn)) Pq().PQclear(result);
}

}  // namespace

TTeamStore::~TTeamStore() {
    if (!FConn) return;
    // Closing the connection does not wait for the server to end the
    // session, so its marks would outlive the program for a moment and a
    // colleague deleting right after would be refused. Letting go of them
    // first, and waiting for the answer, frees them when the program ends.
    if (!FOpen.empty() && Pq().PQstatus(FConn) == CONNECTION_OK) LetGoOfMarks(FConn);
    Pq().PQfinish(FConn);
}

pg_conn* TTeamStore::Require() {
    if (FConn && Pq().PQstatus(FConn) == CONNECTION_OK) return FConn;
    if (FConn) Pq().PQreset(FConn);
    else FConn = Pq().PQconnectdb(FConnection.c_str());
    if (!FConn || Pq().PQstatus(FConn) != CONNECTION_OK)
        throw Exception("The team store " + FShown + " cannot be reached: " +
                        (FConn ? Trimmed(Pq().PQerrorMessage(FConn)) : std::string("out of memory")));
    // The server's notices ("already a member", "drop cascades") are not
    // the planner's business; its errors come with each statement.
    Pq().PQsetNoticeProcessor(FConn, [](void*, const char*) {}, nullptr);
    // A new session holds no locks: what this program has open, it holds again.
    for (std::int32_t id : FOpen)
        Run(FConn, FShown, "SELECT pg_advisory_lock_shared($1, $2)",
            {std::to_string(kOpenLockClass), std::to_string(id)});
    return FConn;
}

std::string TTeamStore::Role() {
    return Value(Run(Require(), FShown, "SELECT current_user"), 0, 0);
}

int TTeamStore::ReadSchemaVersion() {
    pg_conn* conn = Require();
    if (Value(Run(conn, FShown, "SELECT to_regclass('velta.schema_version') IS NOT NULL"), 0, 0) != "t") return 0;
    return std::stoi(Value(Run(conn, FShown, "SELECT coalesce(max(version), 0) FROM velta.schema_version"), 0, 0));
}

void TTeamStore::Migrate(int from) {
    pg_conn* conn = Require();
    Run(conn, FShown, "BEGIN");
    try {
        Run(conn, FShown, "SELECT pg_advisory_xact_lock($1, $2)",
            {std::to_string(kOpenLockClass), std::to_string(kMigrationLock)});
        // Another program may have upgraded it while this one waited.
        if (Value(Run(conn, FShown, "SELECT to_regclass('velta.schema_version') IS NOT NULL"), 0, 0) == "t")
            from = std::stoi(Value(Run(conn, FShown, "SELECT coalesce(max(version), 0) FROM velta.schema_version"), 0, 0));
        for (int step = from; step < kSchemaVersion; ++step) {
            Run(conn, FShown, kMigrations[step], {},
                "The role \"" + Role() + "\" may not upgrade the team store " + FShown + " from layout version " +
                    std::to_string(from) + " to " + std::to_string(kSchemaVersion) +
                    ": it lacks the right to create tables in it; its owner runs \"velta-cli store init\".");
            Run(conn, FShown, "INSERT INTO velta.schema_version (version) VALUES ($1)", {std::to_string(step + 1)});
        }
        GrantRights();
        Run(conn, FShown, "COMMIT");
    } catch (...) {
        if (Pq().PQstatus(conn) == CONNECTION_OK) Pq().PQclear(Pq().PQexec(conn, "ROLLBACK"));
        throw;
    }
}

void TTeamStore::Connect() {
    const int version = ReadSchemaVersion();
    if (version == 0)
        throw Exception("The team store " + FShown + " is not set up; \"velta-cli --store ... store init\" sets it up.");
    if (version > kSchemaVersion)
        throw Exception("The team store " + FShown + " has layout version " + std::to_string(version) +
                        ", newer than this program knows (" + std::to_string(kSchemaVersion) +
                        "); use the newer VELTA that upgraded it.");
    if (version < kSchemaVersion) Migrate(version);
}

std::vector<std::string> TTeamStore::Initialize() {
    std::vector<std::string> done;
    const int version = ReadSchemaVersion();
    if (version > kSchemaVersion)
        throw Exception("The team store " + FShown + " has layout version " + std::to_string(version) +
                        ", newer than this program knows (" + std::to_string(kSchemaVersion) + ").");
    if (version < kSchemaVersion) {
        Migrate(version);
        done.push_back("layout version " + std::to_string(version) + " -> " + std::to_string(kSchemaVersion));
    } else {
        done.push_back("layout version " + std::to_string(version) + " (current)");
    }
    pg_conn* conn = Require();
    const bool mayCreateRoles =
        Value(Run(conn, FShown, "SELECT rolcreaterole OR rolsuper FROM pg_roles WHERE rolname = current_user"), 0, 0) == "t";
    for (const char* role : {kPlannerRole, kImporterRole}) {
        const bool exists =
            Pq().PQntuples(Run(conn, FShown, "SELECT 1 FROM pg_roles WHERE rolname = $1", {std::string(role)}).get()) > 0;
        if (exists) continue;
        if (!mayCreateRoles) {
            done.push_back(std::string("role ") + role + " missing: a role with CREATEROLE runs \"store init\" to make it");
            continue;
        }
        Run(conn, FShown, std::string("CREATE ROLE ") + role + " NOLOGIN");
        done.push_back(std::string("made role ") + role);
    }
    try {
        if (GrantRights())
            done.push_back(std::string("rights: ") + kPlannerRole + " changes baselines, " + kImporterRole +
                           " also imports reference tables");
    } catch (const Exception& e) {
        done.push_back(std::string("rights not given: ") + e.what());
    }
    return done;
}

// Given again after every upgrade: a table a step made has no rights yet.
bool TTeamStore::GrantRights() {
    pg_conn* conn = Require();
    const std::string planner = kPlannerRole, importer = kImporterRole;
    if (Pq().PQntuples(Run(conn, FShown, "SELECT 1 FROM pg_roles WHERE rolname IN ($1, $2)", {planner, importer}).get()) != 2)
        return false;
    for (const std::string& grant :
         {"GRANT USAGE ON SCHEMA velta TO " + planner, "GRANT SELECT ON ALL TABLES IN SCHEMA velta TO " + planner,
          "GRANT INSERT, UPDATE, DELETE ON velta.baseline TO " + planner,
          "GRANT USAGE ON SEQUENCE velta.baseline_baseline_id_seq TO " + planner, "GRANT " + planner + " TO " + importer,
          "GRANT INSERT, UPDATE, DELETE ON velta.imported_table TO " + importer})
        Run(conn, FShown, grant);
    return true;
}

TStoreStatus TTeamStore::Status() {
    TStoreStatus status;
    pg_conn* conn = Require();
    status.Server = Pq().PQparameterStatus(conn, "server_version") ? Pq().PQparameterStatus(conn, "server_version") : "";
    status.Role = Role();
    status.SchemaVersion = ReadSchemaVersion();
    if (status.SchemaVersion == 0) return status;
    status.MayChangeBaselines = HasRight("velta.baseline", "UPDATE");
    status.MayImportTables = HasRight("velta.imported_table", "INSERT");
    status.Baselines = BaselineNames(-1);
    if (status.SchemaVersion >= 2) {
        TResult r = Run(conn, FShown, "SELECT table_name, source, imported FROM velta.imported_table ORDER BY table_name");
        for (int i = 0; i < Pq().PQntuples(r.get()); ++i)
            status.ImportedTables.push_back(Value(r, i, 0) + " (" + Value(r, i, 1) + ", " + Value(r, i, 2) + ")");
    }
    return status;
}

bool TTeamStore::HasRight(const char* table, const char* privilege) {
    return Value(Run(Require(), FShown, "SELECT has_table_privilege($1, $2)", {std::string(table), std::string(privilege)}),
                 0, 0) == "t";
}

std::vector<std::string> TTeamStore::BaselineNames(int systemType) {
    TResult r = systemType < 0
                    ? Run(Require(), FShown, "SELECT baseline_name FROM velta.baseline ORDER BY baseline_name")
                    : Run(Require(), FShown,
                          "SELECT baseline_name FROM velta.baseline WHERE system_type = $1 ORDER BY baseline_name",
                          {std::to_string(systemType)});
    std::vector<std::string> names;
    for (int i = 0; i < Pq().PQntuples(r.get()); ++i) names.push_back(Value(r, i, 0));
    // The server orders by its collation; the local file by bytes. Planners
    // see one order either way.
    std::sort(names.begin(), names.end());
    return names;
}

void TTeamStore::MarkOpen(std::int32_t id) {
    if (FOpen.count(id)) return;
    Run(Require(), FShown, "SELECT pg_advisory_lock_shared($1, $2)", {std::to_string(kOpenLockClass), std::to_string(id)});
    FOpen.insert(id);
}

std::optional<TStoredBaseline> TTeamStore::LoadBaseline(const std::string& name) {
    pg_conn* conn = Require();
    TResult id = Run(conn, FShown, "SELECT baseline_id FROM velta.baseline WHERE baseline_name = $1", {name});
    if (Pq().PQntuples(id.get()) == 0) return std::nullopt;
    // Open before it is read: a deletion either happened before (nothing
    // read) or waits for this planner to let go.
    MarkOpen(std::stoi(Value(id, 0, 0)));
    TResult r = Run(conn, FShown,
                    "SELECT baseline_id, row_version, fields::text, counties::text FROM velta.baseline WHERE baseline_name = $1",
                    {name});
    if (Pq().PQntuples(r.get()) == 0) return std::nullopt;
    TStoredBaseline stored;
    stored.Id = std::stoi(Value(r, 0, 0));
    stored.RowVersion = std::stoi(Value(r, 0, 1));
    stored.Fields.push_back({"BaselineID", stored.Id});
    const json fields = json::parse(Value(r, 0, 2));
    for (const auto& [key, value] : fields.items()) {
        if (value.is_number_integer()) stored.Fields.push_back({key, value.get<std::int32_t>()});
        else if (value.is_number()) stored.Fields.push_back({key, value.get<double>()});
        else if (value.is_string()) stored.Fields.push_back({key, value.get<std::string>()});
    }
    for (const json& county : json::parse(Value(r, 0, 3))) stored.Counties.push_back(county.get<std::string>());
    return stored;
}

namespace {
std::string BaselineRight(const std::string& role, const std::string& shown) {
    return "The role \"" + role + "\" may not change baselines in the team store " + shown +
           ": it lacks the INSERT and UPDATE rights on velta.baseline (given by membership in " +
           TTeamStore::kPlannerRole + ").";
}
}  // namespace

std::pair<std::int32_t, std::int32_t> TTeamStore::InsertBaseline(const std::string& name, int systemType,
                                                                 const TParamArray& fields,
                                                                 const std::vector<std::string>& counties) {
    pg_conn* conn = Require();
    TResult r = Run(conn, FShown,
                    "INSERT INTO velta.baseline (baseline_name, system_type, fields, counties) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (baseline_name) DO UPDATE SET system_type = excluded.system_type, fields = excluded.fields,"
                    " counties = excluded.counties, row_version = velta.baseline.row_version + 1,"
                    " saved_by = current_user, saved_at = now() RETURNING baseline_id, row_version",
                    {name, std::to_string(systemType), FieldsDocument(fields).dump(), json(counties).dump()},
                    BaselineRight(Role(), FShown));
    const std::int32_t id = std::stoi(Value(r, 0, 0));
    MarkOpen(id);
    return {id, std::stoi(Value(r, 0, 1))};
}

TStoreSave TTeamStore::UpdateBaseline(std::int32_t id, std::int32_t& rowVersion, bool force, const TParamArray& fields,
                                      const std::vector<std::string>& counties) {
    pg_conn* conn = Require();
    std::string name, systemType = "0";
    for (const TParam& p : fields) {
        if (p.Name == "BaselineName") name = std::get<std::string>(p.Value);
        if (p.Name == "SystemType") systemType = std::to_string(std::get<std::int32_t>(p.Value));
    }
    const std::optional<std::string> expected = force ? std::nullopt : std::optional<std::string>(std::to_string(rowVersion));
    TResult r = Run(conn, FShown,
                    "UPDATE velta.baseline SET baseline_name = $3, system_type = $4, fields = $5, counties = $6,"
                    " row_version = row_version + 1, saved_by = current_user, saved_at = now()"
                    " WHERE baseline_id = $1 AND ($2::integer IS NULL OR row_version = $2) RETURNING row_version",
                    {std::to_string(id), expected, name, systemType, FieldsDocument(fields).dump(), json(counties).dump()},
                    BaselineRight(Role(), FShown));
    if (Pq().PQntuples(r.get()) == 1) {
        rowVersion = std::stoi(Value(r, 0, 0));
        return TStoreSave::Saved;
    }
    const bool exists =
        Pq().PQntuples(Run(conn, FShown, "SELECT 1 FROM velta.baseline WHERE baseline_id = $1", {std::to_string(id)}).get()) > 0;
    return exists ? TStoreSave::ChangedByOther : TStoreSave::Gone;
}

bool TTeamStore::DeleteBaseline(const std::string& name) {
    pg_conn* conn = Require();
    const std::string right = "The role \"" + Role() + "\" may not delete baselines in the team store " + FShown +
                              ": it lacks the DELETE right on velta.baseline (given by membership in " + kPlannerRole + ").";
    Run(conn, FShown, "BEGIN");
    try {
        TResult r = Run(conn, FShown, "SELECT baseline_id FROM velta.baseline WHERE baseline_name = $1 FOR UPDATE", {name},
                        right);
        if (Pq().PQntuples(r.get()) == 0) {
            Run(conn, FShown, "ROLLBACK");
            return false;
        }
        const std::string id = Value(r, 0, 0);
        // This planner's own mark never stands in the way: the server does
        // not set a session's locks against each other.
        if (Value(Run(conn, FShown, "SELECT pg_try_advisory_xact_lock($1, $2)", {std::to_string(kOpenLockClass), id}), 0,
                  0) != "t")
            throw EStoreRefused("The baseline \"" + name + "\" is open by another planner; it cannot be deleted now.");
        Run(conn, FShown, "DELETE FROM velta.baseline WHERE baseline_id = $1", {id}, right);
        Run(conn, FShown, "COMMIT");
        const std::int32_t key = std::stoi(id);
        if (FOpen.erase(key))
            Run(conn, FShown, "SELECT pg_advisory_unlock_shared($1, $2)", {std::to_string(kOpenLockClass), id});
        return true;
    } catch (...) {
        if (Pq().PQstatus(conn) == CONNECTION_OK) Pq().PQclear(Pq().PQexec(conn, "ROLLBACK"));
        throw;
    }
}

void TTeamStore::RequireImportRight() {
    if (!HasRight("velta.imported_table", "INSERT"))
        throw EStoreRefused("The role \"" + Role() + "\" may not import or reset reference tables in the team store " +
                            FShown + ": it lacks the INSERT, UPDATE and DELETE rights on velta.imported_table (given by "
                            "membership in " + kImporterRole + ").");
}

void TTeamStore::PrepareTempTable(sqlite3* db, const std::string& table) {
    if (HasTable(db, "temp", table)) return;
    TStatement q = Prepare(db, "SELECT type, sql FROM reference.sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE"
                               " AND sql IS NOT NULL AND type IN ('table', 'index') ORDER BY type = 'index'");
    sqlite3_bind_text(q.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> definitions;
    while (sqlite3_step(q.get()) == SQLITE_ROW) {
        // SQLite keeps each definition with its opening words in one
        // spelling, so the schema can be put in front of the name.
        std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
        for (const std::string prefix : {"CREATE TABLE ", "CREATE INDEX ", "CREATE UNIQUE INDEX "})
            if (sql.rfind(prefix, 0) == 0) {
                sql.insert(prefix.size(), "temp.");
                break;
            }
        definitions.push_back(sql);
    }
    q.reset();
    if (definitions.empty()) throw Exception("No table named \"" + table + "\" in the reference database.");
    for (const std::string& sql : definitions) Exec(db, sql);
}

void TTeamStore::ShadowImportedTables(sqlite3* db) {
    TResult r = Run(Require(), FShown,
                    "SELECT table_name, columns::text, rows::text, source, imported FROM velta.imported_table ORDER BY table_name");
    Exec(db, "BEGIN");
    try {
        Exec(db, kCreateTempImportedTables);
        Exec(db, "DELETE FROM temp.ImportedTables");
        std::set<std::string> fromStore;
        for (int i = 0; i < Pq().PQntuples(r.get()); ++i) {
            const std::string table = Value(r, i, 0);
            fromStore.insert(table);
            Exec(db, "DROP TABLE IF EXISTS temp." + QuoteIdentifier(table));
            PrepareTempTable(db, table);
            const json columns = json::parse(Value(r, i, 1));
            std::string names, marks;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                names += (c ? ", " : "") + QuoteIdentifier(columns[c].get<std::string>());
                marks += (c ? ", ?" : "?") + std::to_string(c + 1);
            }
            TStatement insert;
            try {
                insert = Prepare(db, "INSERT INTO temp." + QuoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")");
            } catch (const Exception& e) {
                throw Exception("The team store's imported table " + table + " no longer fits the reference database: " +
                                e.what());
            }
            for (const json& row : json::parse(Value(r, i, 2))) {
                sqlite3_reset(insert.get());
                for (std::size_t c = 0; c < row.size(); ++c) BindJson(insert.get(), static_cast<int>(c + 1), row[c]);
                if (sqlite3_step(insert.get()) != SQLITE_DONE)
                    throw Exception("The team store's imported table " + table + ": " + sqlite3_errmsg(db));
            }
            insert.reset();
            TStatement record = Prepare(db, "INSERT INTO temp.ImportedTables VALUES (?1, ?2, ?3)");
            for (int c = 0; c < 3; ++c) {
                const std::string v = Value(r, i, c == 0 ? 0 : c + 2);
                sqlite3_bind_text(record.get(), c + 1, v.c_str(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_step(record.get());
        }
        // The planner's own imports are not the team's: with a store, the
        // shipped rows stand wherever the store has no import.
        if (HasTable(db, "main", "ImportedTables")) {
            std::vector<std::string> local;
            TStatement q = Prepare(db, "SELECT TableName FROM main.ImportedTables");
            while (sqlite3_step(q.get()) == SQLITE_ROW)
                local.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
            q.reset();
            for (const std::string& table : local)
                if (!fromStore.count(table) && HasTable(db, "main", table) && HasTable(db, "reference", table))
                    ShadowWithShipped(db, table);
        }
        Exec(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TTeamStore::PutImportedTable(sqlite3* db, const std::string& table, const std::string& source,
                                  const std::string& date) {
    TStatement q = Prepare(db, "SELECT * FROM temp." + QuoteIdentifier(table));
    json columns = json::array(), rows = json::array();
    for (int c = 0; c < sqlite3_column_count(q.get()); ++c) columns.push_back(sqlite3_column_name(q.get(), c));
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
        json row = json::array();
        for (int c = 0; c < sqlite3_column_count(q.get()); ++c) row.push_back(ColumnValue(q.get(), c));
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) throw Exception(sqlite3_errmsg(db));
    RequireImportRight();
    Run(Require(), FShown,
        "INSERT INTO velta.imported_table (table_name, columns, rows, source, imported) VALUES ($1, $2, $3, $4, $5) "
        "ON CONFLICT (table_name) DO UPDATE SET columns = excluded.columns, rows = excluded.rows,"
        " source = excluded.source, imported = excluded.imported, imported_by = current_user",
        {table, columns.dump(), rows.dump(), source, date},
        "The role \"" + Role() + "\" may not import reference tables in the team store " + FShown + ".");
}

bool TTeamStore::ResetImportedTable(sqlite3* db, const std::string& table) {
    RequireImportRight();
    TResult r = Run(Require(), FShown, "DELETE FROM velta.imported_table WHERE lower(table_name) = lower($1) RETURNING 1",
                    {table}, "The role \"" + Role() + "\" may not reset reference tables in the team store " + FShown + ".");
    if (Pq().PQntuples(r.get()) == 0) return false;
    Exec(db, "DROP TABLE IF EXISTS temp." + QuoteIdentifier(table));
    if (HasTable(db, "temp", "ImportedTables")) {
        TStatement forget = Prepare(db, "DELETE FROM temp.ImportedTables WHERE TableName = ?1 COLLATE NOCASE");
        sqlite3_bind_text(forget.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(forget.get());
    }
    if (HasTable(db, "main", table)) ShadowWithShipped(db, table);
    return true;
}

}  // namespace velta
