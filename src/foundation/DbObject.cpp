#include "foundation/DbObject.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/DataModule.h"
#include "foundation/Exceptions.h"
#include "foundation/ReferenceValues.h"
#include "foundation/NumberFormat.h"
#include "foundation/StatementFaults.h"
#include "foundation/UserInterface.h"

namespace velta {

namespace {

// What the planner is told about a failed statement names the engine's error
// class the way every other error in the program names its class.
constexpr const char* kErrorClass = "ESQLiteError";

// A statement the connection keeps is only reset when a query is done with
// it; one of its own is finalised.
struct StatementDeleter {
    bool Kept = false;
    void operator()(sqlite3_stmt* s) const {
        if (!Kept) {
            sqlite3_finalize(s);
            return;
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

class SqlError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Column names are ASCII identifiers; folding by hand keeps the locale out
// of a lookup made for every field of every row.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

sqlite3* Connection() { return TDataMod::Current().Connection(); }

// keep: take the statement from the connection's cache (single statements
// run outside a transaction of their own).
Statement Prepare(const std::string& cmdText, const TParamArray& params, bool keep = false) {
    if (std::string fault = InjectedStatementFault(cmdText); !fault.empty()) throw SqlError(fault);
    bool failed = false;
    sqlite3_stmt* raw = keep ? TDataMod::Current().KeptStatement(cmdText, &failed) : nullptr;
    if (failed) throw SqlError(sqlite3_errmsg(Connection()));
    const bool kept = raw != nullptr;
    if (!kept && sqlite3_prepare_v2(Connection(), cmdText.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw SqlError(sqlite3_errmsg(Connection()));
    Statement stmt(raw, StatementDeleter{kept});
    if (!stmt) throw SqlError("empty command");
    for (const TParam& p : params) {
        const int index = sqlite3_bind_parameter_index(stmt.get(), (":" + p.Name).c_str());
        if (index == 0) throw SqlError("Parameter \"" + p.Name + "\" not found");
        int rc = SQLITE_OK;
        if (const auto* s = std::get_if<std::string>(&p.Value))
            rc = sqlite3_bind_text(stmt.get(), index, s->c_str(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else if (const auto* i = std::get_if<std::int32_t>(&p.Value))
            rc = sqlite3_bind_int(stmt.get(), index, *i);
        else
            rc = sqlite3_bind_double(stmt.get(), index, std::get<double>(p.Value));
        if (rc != SQLITE_OK) throw SqlError(sqlite3_errmsg(Connection()));
    }
    return stmt;
}

void ShowStatementError(const std::string& message, const std::string& cmdText) {
    Ui().ShowMessage(TMessageKind::Error,
                     std::string(kErrorClass) + " error raised : " + message + "\r\nCmdText: " + cmdText);
}

void Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(Connection(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "error";
        sqlite3_free(message);
        throw SqlError(text);
    }
}

void Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw SqlError(sqlite3_errmsg(Connection()));
}

std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

}  // namespace

int TQueryResult::ColumnIndex(std::string_view name) const {
    // Callers nearly always spell a column as the table does; that match is
    // taken without folding case letter by letter.
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        const std::string& column = FColumns[i];
        if (column.size() != name.size()) continue;
        if (std::string_view(column) == name || EqualNoCase(column, name)) return static_cast<int>(i);
    }
    return -1;
}

const TQueryResult::TValue& TQueryResult::Field(std::string_view name) const {
    static const TValue kNull;
    const int index = ColumnIndex(name);
    if (Eof() || index < 0) return kNull;
    return FRows[FRow][static_cast<std::size_t>(index)];
}

bool TQueryResult::IsNull(std::string_view name) const {
    return std::holds_alternative<std::monostate>(Field(name));
}

bool TQueryResult::IsNumber(std::string_view name) const {
    const TValue& v = Field(name);
    if (std::holds_alternative<std::int64_t>(v)) return true;
    if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d);
    double ignored = 0;
    const auto* text = std::get_if<std::string>(&v);
    return text && TryParseFloat(*text, ignored);
}

std::string TQueryResult::AsString(std::string_view name) const {
    const TValue& v = Field(name);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) return FormatGeneral(*d);
    return "";
}

std::int64_t TQueryResult::AsInt64(std::string_view name) const {
    const TValue& v = Field(name);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    if (const auto* s = std::get_if<std::string>(&v)) {
        double parsed = 0;
        return TryParseFloat(*s, parsed) ? static_cast<std::int64_t>(std::llround(parsed)) : 0;
    }
    return 0;
}

std::int32_t TQueryResult::AsInteger(std::string_view name) const {
    return static_cast<std::int32_t>(AsInt64(name));
}

double TQueryResult::AsFloat(std::string_view name) const {
    const TValue& v = Field(name);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* s = std::get_if<std::string>(&v)) {
        double parsed = 0;
        return TryParseFloat(*s, parsed) ? parsed : 0.0;
    }
    return 0.0;
}

void MissingReferenceData(const std::string& table, const std::string& what, const std::string& result) {
    throw Exception("The reference table " + table + " " + what + ", so " + result +
                    " cannot be computed. Restore the shipped table (velta-cli refdata reset " + table +
                    ") or import a complete one.");
}

void MissingReferenceValue(const std::string& table, std::string_view column, const std::string& row,
                           const std::string& result) {
    MissingReferenceData(table, "has no value for " + std::string(column) + " in the row of " + row, result);
}

std::string_view FirstNonNumber(const TQueryResult& q, std::initializer_list<std::string_view> columns) {
    for (std::string_view column : columns)
        if (!q.IsNumber(column)) return column;
    return {};
}

void RequireReferenceValues(const TQueryResult& q, const std::string& table, const std::vector<std::string>& columns,
                            const std::string& row, const std::string& result) {
    for (const std::string& column : columns)
        if (!q.IsNumber(column)) MissingReferenceValue(table, column, row, result);
}

TQueryResult TDbObject::ExecuteQuery(const std::string& cmdText, const TParamArray& params) const {
    TQueryResult result;
    try {
        Statement stmt = Prepare(cmdText, params, true);
        // Columns are named after the first step: a kept statement is
        // prepared again there when the schema changed since (a table
        // imported or reset), and only then names the columns it returns.
        int rc = sqlite3_step(stmt.get());
        const int columns = sqlite3_column_count(stmt.get());
        for (int c = 0; c < columns; ++c) result.FColumns.emplace_back(sqlite3_column_name(stmt.get(), c));
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt.get())) {
            std::vector<TQueryResult::TValue> row(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                auto& cell = row[static_cast<std::size_t>(c)];
                switch (sqlite3_column_type(stmt.get(), c)) {
                    case SQLITE_INTEGER: cell = static_cast<std::int64_t>(sqlite3_column_int64(stmt.get(), c)); break;
                    case SQLITE_FLOAT: cell = sqlite3_column_double(stmt.get(), c); break;
                    case SQLITE_NULL: break;
                    default: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c));
                        cell = std::string(text ? text : "");
                    }
                }
            }
            result.FRows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) throw SqlError(sqlite3_errmsg(Connection()));
    } catch (const SqlError& e) {
        ShowStatementError(e.what(), cmdText);
        result.FRows.clear();
    }
    return result;
}

bool TDbObject::HasTable(const std::string& name) const {
    return sqlite3_table_column_metadata(Connection(), nullptr, name.c_str(), nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

std::int32_t TDbObject::ExecuteNonQuery(const std::string& cmdText, const TParamArray& params) const {
    try {
        Statement stmt = Prepare(cmdText, params, true);
        Step(stmt.get());
        return sqlite3_changes(Connection());
    } catch (const SqlError& e) {
        ShowStatementError(e.what(), cmdText);
        return 0;
    }
}

bool TDbObject::ExecuteInTransaction(const std::vector<std::pair<std::string, TParamArray>>& statements) const {
    std::string current;
    try {
        Exec("BEGIN IMMEDIATE");
        for (const auto& [cmdText, params] : statements) {
            current = cmdText;
            Statement stmt = Prepare(cmdText, params);
            Step(stmt.get());
        }
        Exec("COMMIT");
        return true;
    } catch (const SqlError& e) {
        sqlite3_exec(Connection(), "ROLLBACK", nullptr, nullptr, nullptr);
        ShowStatementError(e.what(), current);
        return false;
    }
}

// SQLite has no sequences: the table Sequences(Name, Value) holds the last
// key handed out per sequence, and the key is taken and the row inserted in
// one transaction. A sequence without a row starts after the table's largest
// key.
std::int32_t TDbObject::InsertRow(const std::string& tableName, const std::string& sequenceName,
                                  const std::string& idColumn, const TParamArray& params) const {
    if (tableName.empty() || sequenceName.empty() || idColumn.empty()) return kInvalidKey;
    try {
        Exec("BEGIN IMMEDIATE");
        try {
            Statement seed = Prepare("INSERT OR IGNORE INTO Sequences (Name, Value) SELECT :Seq, coalesce(max(" +
                                         QuoteIdentifier(idColumn) + "), 0) FROM " + QuoteIdentifier(tableName),
                                     {{"Seq", sequenceName}});
            Step(seed.get());
            Statement next = Prepare("UPDATE Sequences SET Value = Value + 1 WHERE Name = :Seq RETURNING Value",
                                     {{"Seq", sequenceName}});
            if (sqlite3_step(next.get()) != SQLITE_ROW) throw SqlError(sqlite3_errmsg(Connection()));
            const auto key = static_cast<std::int32_t>(sqlite3_column_int64(next.get(), 0));
            next.reset();

            std::string columns = QuoteIdentifier(idColumn), values = ":" + idColumn;
            TParamArray all = params;
            all.push_back({idColumn, key});
            for (const TParam& p : params) {
                columns += ", " + QuoteIdentifier(p.Name);
                values += ", :" + p.Name;
            }
            Statement insert =
                Prepare("INSERT INTO " + QuoteIdentifier(tableName) + " (" + columns + ") VALUES (" + values + ")", all);
            Step(insert.get());
            Exec("COMMIT");
            return key;
        } catch (...) {
            sqlite3_exec(Connection(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const SqlError& e) {
        Ui().ShowMessage(TMessageKind::Error,
                         std::string(kErrorClass) + " " + e.what() + " TableName: " + tableName);
        return kInvalidKey;
    }
}

}  // namespace velta
