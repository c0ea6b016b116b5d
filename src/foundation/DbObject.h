#pragma once
// Every read and write of the reference database. Statements take named
// parameters written ":Name"; failures never raise: the planner is shown the
// error with the command text, and the caller gets an empty result or 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velta {

using TParamValue = std::variant<std::string, std::int32_t, double>;

struct TParam {
    std::string Name;  // without the leading colon
    TParamValue Value;
};
using TParamArray = std::vector<TParam>;

// A forward-only result, read by column name without regard to case. A failed
// statement gives a result that is at its end at once.
class TQueryResult {
public:
    using TValue = std::variant<std::monostate, std::int64_t, double, std::string>;

    bool Eof() const { return FRow >= FRows.size(); }
    void Next() { ++FRow; }
    std::size_t RecordCount() const { return FRows.size(); }

    bool HasField(std::string_view name) const { return ColumnIndex(name) >= 0; }
    bool IsNull(std::string_view name) const;
    // A stored number, or a text that reads as one; NULL, an empty or other
    // text, or a missing column is not.
    bool IsNumber(std::string_view name) const;
    std::string AsString(std::string_view name) const;
    std::int32_t AsInteger(std::string_view name) const;
    std::int64_t AsInt64(std::string_view name) const;
    double AsFloat(std::string_view name) const;

private:
    friend class TDbObject;
    int ColumnIndex(std::string_view name) const;
    const TValue& Field(std::string_view name) const;

    std::vector<std::string> FColumns;
    std::vector<std::vector<TValue>> FRows;
    std::size_t FRow = 0;
};

// Key that no stored row can have; InsertRow returns it when the insert fails.
constexpr std::int32_t kInvalidKey = -1;

class TDbObject {
public:
    TQueryResult ExecuteQuery(const std::string& cmdText, const TParamArray& params = {}) const;
    // Whether a table of that name is in the planner's file, the attached
    // reference database or the temporary schema; asks the connection's
    // schema, not a query.
    bool HasTable(const std::string& name) const;
    std::int32_t ExecuteNonQuery(const std::string& cmdText, const TParamArray& params = {}) const;
    std::int32_t InsertRow(const std::string& tableName, const std::string& sequenceName,
                           const std::string& idColumn, const TParamArray& params) const;
    // Several statements that must land together (a baseline and its
    // counties): all are committed, or none.
    bool ExecuteInTransaction(const std::vector<std::pair<std::string, TParamArray>>& statements) const;
};

}  // namespace velta
