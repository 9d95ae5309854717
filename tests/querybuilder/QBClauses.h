#pragma once
// What a SELECT statement says, clause by clause, written so that two texts of the same
// statement compare equal and a statement that lost or changed any part does not. Read with
// a tokenizer and a condition reader of its own, so that it shares no fault with the parser
// and generator it checks.
//
// Equal: letter case of keywords and unquoted names, blanks and line breaks, a quoted name
// that needs no quotes, "!=" and "<>", "JOIN" and "INNER JOIN", "LEFT JOIN" and "LEFT OUTER
// JOIN", parentheses round a condition, nested ANDs and ORs, the sides of "=" and "<>", "a > b"
// and "b < a" (likewise ">="), "ASC" in ORDER BY, and output aliases of the form FIELD_n
// (which the generator gives expressions without a name).
// Different: anything else, in particular a missing or extra clause, output column, table,
// join, condition or sort key, and a changed grouping of conditions.

#include <string>
#include <string_view>

namespace orv::qb::test {

// One line per clause: "head:", "select:", "from:", "join <kind>:", "where:", "group:",
// "having:", "order:".
std::string DescribeClauses(std::string_view sql);

// True when the statement contains `word` as a keyword or unquoted name, letter case
// ignored; text in strings and quoted names does not count, nor a longer name that
// merely contains it.
bool ContainsWord(std::string_view sql, std::string_view word);

} // namespace orv::qb::test
