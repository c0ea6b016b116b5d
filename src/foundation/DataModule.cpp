#include "foundation/DataModule.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Exceptions.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TeamStore.h"
#include "foundation/UserInterface.h"

namespace velta {

namespace {
thread_local TDataMod* gCurrent = nullptr;

// The name the reference database is attached under.
constexpr const char* kReferenceSchema = "reference";
const char* const kOwnTables[] = {"Baseline", "BaselineCounties", "Sequences"};

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw Exception(text);
    }
}

Statement Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db));
    return Statement(raw);
}

// The spelling of a table in one schema, or "" when the schema has none.
std::string TableIn(sqlite3* db, const std::string& schema, const std::string& table) {
    Statement q = Prepare(db, "SELECT name FROM " + QuoteIdentifier(schema) +
                                  ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(q.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q.get()) != SQLITE_ROW) return "";
    return reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
}

// Creates in main the reference database's definition of a table and its
// indexes (tables first, as an index needs its table).
void CopyDefinition(sqlite3* db, const std::string& table) {
    Statement q = Prepare(db, std::string("SELECT sql FROM ") + kReferenceSchema +
                                  ".sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL"
                                  " AND type IN ('table', 'index') ORDER BY type = 'index'");
    sqlite3_bind_text(q.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> definitions;
    while (sqlite3_step(q.get()) == SQLITE_ROW)
        definitions.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
    q.reset();
    for (const std::string& sql : definitions) Exec(db, sql);
}

std::int64_t Count(sqlite3* db, const std::string& sql) {
    Statement q = Prepare(db, sql);
    return sqlite3_step(q.get()) == SQLITE_ROW ? sqlite3_column_int64(q.get(), 0) : 0;
}

// A read-only URI for ATTACH; characters that mean something in a URI are
// escaped.
std::string ReadOnlyUri(const std::filesystem::path& file) {
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?mode=ro";
}

// Set before the library's first use, once for the process: the library's
// count of its own memory takes a lock and keeps books on every allocation,
// and nothing here reads it.
void ConfigureLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

bool Writable(const std::filesystem::path& file) {
    const std::filesystem::path folder = std::filesystem::absolute(file).parent_path();
    return ::access(file.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

TDataMod::TDataMod(const std::filesystem::path& databaseFile) : FFile(databaseFile) {
    ConfigureLibrary();
    const std::string path = databaseFile.string();
    if (!std::filesystem::exists(databaseFile))
        throw Exception("The reference database was not found: " + path);
    const int rc = sqlite3_open_v2(path.c_str(), &FBConnection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string error;
    if (rc != SQLITE_OK) {
        error = FBConnection ? sqlite3_errmsg(FBConnection) : "cannot open";
    } else {
        // Before the first statement: a moment's lock by another program
        // must not fail the schema read below.
        sqlite3_busy_timeout(FBConnection, 5000);
        // Opening is lazy; reading the schema proves the file is a database.
        char* message = nullptr;
        if (sqlite3_exec(FBConnection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message) != SQLITE_OK) {
            error = message ? message : "unreadable";
            sqlite3_free(message);
        }
    }
    if (!error.empty()) {
        Close();
        throw Exception("The reference database " + path + " cannot be opened: " + error);
    }
}

TDataMod::TDataMod(const std::filesystem::path& referenceFile, const std::filesystem::path& userDataFile)
    : FFile(referenceFile), FUserDataFile(userDataFile) {
    ConfigureLibrary();
    const std::string reference = referenceFile.string(), user = userDataFile.string();
    if (!std::filesystem::exists(referenceFile))
        throw Exception("The reference database was not found: " + reference);
    std::error_code ec;
    if (userDataFile.has_parent_path()) std::filesystem::create_directories(userDataFile.parent_path(), ec);
    if (ec) throw Exception("The folder of the planner's data file " + user + " cannot be created: " + ec.message());

    const int rc = sqlite3_open_v2(user.c_str(), &FBConnection,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                   nullptr);
    std::string error;
    if (rc != SQLITE_OK) {
        error = FBConnection ? sqlite3_errmsg(FBConnection) : "cannot open";
    } else {
        sqlite3_busy_timeout(FBConnection, 5000);
        try {
            Exec(FBConnection, "SELECT count(*) FROM main.sqlite_master");
        } catch (const Exception& e) {
            error = e.what();
        }
    }
    if (!error.empty()) {
        Close();
        throw Exception("The planner's data file " + user + " cannot be opened: " + error);
    }
    try {
        Statement attach = Prepare(FBConnection, std::string("ATTACH DATABASE ?1 AS ") + kReferenceSchema);
        const std::string uri = ReadOnlyUri(referenceFile);
        sqlite3_bind_text(attach.get(), 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach.get()) != SQLITE_DONE) throw Exception(sqlite3_errmsg(FBConnection));
        attach.reset();
        Exec(FBConnection, std::string("SELECT count(*) FROM ") + kReferenceSchema + ".sqlite_master");
    } catch (const Exception& e) {
        Close();
        throw Exception("The reference database " + reference + " cannot be opened: " + e.what());
    }
    try {
        PrepareUserData();
    } catch (const Exception& e) {
        Close();
        throw Exception("The planner's data file " + user + " cannot be opened: " + e.what());
    }
}

TDataMod::~TDataMod() {
    if (gCurrent == this) gCurrent = nullptr;
    Close();
}

namespace {
// Texts beyond this many are prepared afresh each time: a caller that puts
// values into its text must not grow the cache without end.
constexpr std::size_t kMostKeptStatements = 128;
}  // namespace

sqlite3_stmt* TDataMod::KeptStatement(const std::string& sql, bool* failed) {
    *failed = false;
    if (!FBConnection) return nullptr;
    if (auto it = FKeptStatements.find(sql); it != FKeptStatements.end()) return it->second;
    if (FKeptStatements.size() >= kMostKeptStatements) return nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(FBConnection, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK || !stmt) {
        *failed = true;
        return nullptr;
    }
    FKeptStatements.emplace(sql, stmt);
    return stmt;
}

TReadTransaction::TReadTransaction() {
    if (!TDataMod::HasCurrent()) return;
    sqlite3* db = TDataMod::Current().Connection();
    if (!db || !sqlite3_get_autocommit(db)) return;
    // Without it each query opens and closes a read transaction of its own.
    if (sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr) == SQLITE_OK) FConnection = db;
}

TReadTransaction::~TReadTransaction() {
    if (!FConnection || sqlite3_get_autocommit(FConnection)) return;
    if (sqlite3_exec(FConnection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(FConnection, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TDataMod::Close() {
    for (auto& [sql, stmt] : FKeptStatements) sqlite3_finalize(stmt);
    FKeptStatements.clear();
    sqlite3_close_v2(FBConnection);
    FBConnection = nullptr;
}

// The planner's tables are created from the reference database's own
// definitions, so the two never disagree about columns. The check and the
// creation share one write transaction: batch workers open at once.
void TDataMod::PrepareUserData() {
    // Once the tables exist, as at every open but the first, a look without
    // a write lock is enough: batch workers then open without waiting on
    // each other.
    if (!TableIn(FBConnection, "main", "Baseline").empty()) return;
    Exec(FBConnection, "BEGIN IMMEDIATE");
    int moved = 0;
    try {
        if (TableIn(FBConnection, "main", "Baseline").empty() &&
            !TableIn(FBConnection, kReferenceSchema, "Baseline").empty()) {
            for (const char* table : kOwnTables) CopyDefinition(FBConnection, table);
            moved = MoveShippedBaselines();
        }
        Exec(FBConnection, "COMMIT");
    } catch (...) {
        sqlite3_exec(FBConnection, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (moved == 0) return;
    // Only now that the copies are committed may the originals go; a
    // reference database that cannot be written keeps them, unseen.
    if (Writable(FFile)) {
        sqlite3* shipped = nullptr;
        if (sqlite3_open_v2(FFile.c_str(), &shipped, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(shipped, 5000);
            sqlite3_exec(shipped, "BEGIN IMMEDIATE; DELETE FROM BaselineCounties; DELETE FROM Baseline; COMMIT",
                         nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(shipped);
    }
    Ui().ShowMessage(TMessageKind::Information,
                     "Moved " + std::to_string(moved) + (moved == 1 ? " baseline" : " baselines") +
                         " from the reference database " + FFile.string() + " to the planner's data file " +
                         FUserDataFile.string() + ".");
}

int TDataMod::MoveShippedBaselines() {
    const std::string from = std::string(kReferenceSchema) + ".";
    Exec(FBConnection, "INSERT INTO main.Sequences SELECT * FROM " + from + "Sequences");
    const auto count = Count(FBConnection, "SELECT count(*) FROM " + from + "Baseline");
    if (count == 0) return 0;
    Exec(FBConnection, "INSERT INTO main.Baseline SELECT * FROM " + from + "Baseline");
    if (!TableIn(FBConnection, kReferenceSchema, "BaselineCounties").empty())
        Exec(FBConnection, "INSERT INTO main.BaselineCounties SELECT * FROM " + from + "BaselineCounties");
    return static_cast<int>(count);
}

void TDataMod::PrepareImportedTable(const std::string& table) const {
    if (FStore) return TTeamStore::PrepareTempTable(FBConnection, table);
    if (FUserDataFile.empty() || !TableIn(FBConnection, "main", table).empty()) return;
    CopyDefinition(FBConnection, table);
}

bool TDataMod::ResetImportedTable(const std::string& table) const {
    if (FUserDataFile.empty())
        throw Exception("The reference database " + FFile.string() +
                        " holds the planner's data too; there is no imported table to reset.");
    const std::string shipped = TableIn(FBConnection, kReferenceSchema, table);
    if (shipped.empty()) throw Exception("No table named \"" + table + "\" in the reference database.");
    if (IsOwnTable(shipped))
        throw Exception("The table \"" + shipped + "\" holds the program's own records, not reference data; "
                        "it cannot be reset.");
    if (FStore) return FStore->ResetImportedTable(FBConnection, shipped);
    const std::string imported = TableIn(FBConnection, "main", shipped);
    if (imported.empty()) return false;
    Exec(FBConnection, "DROP TABLE main." + QuoteIdentifier(imported));
    if (!TableIn(FBConnection, "main", "ImportedTables").empty()) {
        Statement forget = Prepare(FBConnection, "DELETE FROM main.ImportedTables WHERE TableName = ?1 COLLATE NOCASE");
        sqlite3_bind_text(forget.get(), 1, shipped.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(forget.get());
    }
    return true;
}

TTeamStore& TDataMod::UseTeamStore(const std::string& connection) {
    if (FUserDataFile.empty())
        throw Exception("The reference database " + FFile.string() + " holds the planner's data too; a team store "
                        "goes with a separate reference database.");
    FStore = std::make_unique<TTeamStore>(connection);
    FStore->Connect();
    FStore->ShadowImportedTables(FBConnection);
    return *FStore;
}

std::filesystem::path TDataMod::DefaultDatabaseFile() { return ProgramFolder() / "Database" / "Velta.db"; }

std::filesystem::path TDataMod::DefaultUserDataFile() { return UserDataFolder() / "UserData.db"; }

bool TDataMod::IsOwnTable(const std::string& table) {
    return std::any_of(std::begin(kOwnTables), std::end(kOwnTables),
                       [&](const char* own) { return Lower(own) == Lower(table); });
}

TDataMod& TDataMod::Current() {
    if (!gCurrent) throw Exception("The reference database is not open.");
    return *gCurrent;
}

bool TDataMod::HasCurrent() { return gCurrent != nullptr; }

TDataModScope::TDataModScope(TDataMod& module) : FPrevious(gCurrent) { gCurrent = &module; }
TDataModScope::~TDataModScope() { gCurrent = FPrevious; }

}  // namespace velta
