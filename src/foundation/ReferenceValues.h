#pragma once
// The reference rows a result is computed from. An emptied table or an empty
// value would read as a genuine 0, so the run stops instead, naming the table,
// what is missing and the result that cannot be computed.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DbObject.h"

namespace velta {

// `result` names what cannot be computed ("the regional economic losses").
[[noreturn]] void MissingReferenceData(const std::string& table, const std::string& what, const std::string& result);

// Every listed value of the current row must be a number: NULL, an empty text
// or a column the table lost is a damaged or partial import, not a zero.
void RequireReferenceValues(const TQueryResult& q, const std::string& table, const std::vector<std::string>& columns,
                            const std::string& row, const std::string& result);

// Stops the run: the row of `row` in the table lacks a value for column.
[[noreturn]] void MissingReferenceValue(const std::string& table, std::string_view column, const std::string& row,
                                       const std::string& result);

// The first of `columns` whose value in the current row is not a number;
// empty when every one is.
std::string_view FirstNonNumber(const TQueryResult& q, std::initializer_list<std::string_view> columns);

// The same check for a table read row by row, where describing every row
// that passes would cost more than reading it: `row()` is asked only when
// one falls short.
template <class TDescribeRow>
void RequireRowValues(const TQueryResult& q, std::string_view table, std::initializer_list<std::string_view> columns,
                      const TDescribeRow& row, std::string_view result) {
    const std::string_view missing = FirstNonNumber(q, columns);
    if (!missing.empty()) MissingReferenceValue(std::string(table), missing, row(), std::string(result));
}

// What the tables of a treatment plant's receiving waters are read for; the
// plant's own lookups and the state's fishing share say it alike.
inline constexpr const char* kDownstreamEffects = "the plant's downstream effects";

}  // namespace velta
