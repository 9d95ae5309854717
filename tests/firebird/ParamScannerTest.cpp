/*
 * Checks how SQL text is scanned for named :parameters and rewritten with ? placeholders. A table
 * of cases covers quoting, delimiters, doubled colons and unterminated literals, comparing both
 * the found names and the rewritten text. A last test checks that parameter names compare without
 * regard to letter case.
 */
#include "firebird/ParamScanner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orv::fb {
namespace {

struct TScanCase {
    const char* label;
    std::string sql;
    std::vector<std::string> names;
    std::string positional;
};

// Makes gtest print a failing case by its label rather than as raw bytes.
void PrintTo(const TScanCase& c, std::ostream* os) {
    *os << c.label;
}

class ParamScannerTest : public ::testing::TestWithParam<TScanCase> {};

TEST_P(ParamScannerTest, FindsNamesAndRewritesPositionally) {
    const TScanCase& c = GetParam();
    std::vector<std::string> names;
    for (const auto& p : ScanParamNames(c.sql))
        names.push_back(p.name);
    EXPECT_EQ(names, c.names);
    // The rewritten text lists one name for each placeholder, in order. A name used twice
    // therefore appears twice, and each ? is bound on its own.
    const TPositionalSql positional = ToPositionalSql(c.sql);
    EXPECT_EQ(positional.text, c.positional);
    EXPECT_EQ(positional.paramNames, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParamScannerTest,
    ::testing::Values(
        TScanCase{"plain",
                  "select * from T where A = :A and B = :B",
                  {"A", "B"},
                  "select * from T where A = ? and B = ?"},
        TScanCase{"repeat keeps every occurrence",
                  "where A = :A or A2 = :A and C = :B",
                  {"A", "A", "B"},
                  "where A = ? or A2 = ? and C = ?"},
        TScanCase{"letter case kept", "where X = :Code", {"Code"}, "where X = ?"},
        TScanCase{"single-quoted literal",
                  "where A = ':NOTPARAM' and B = :P",
                  {"P"},
                  "where A = ':NOTPARAM' and B = ?"},
        TScanCase{"double-quoted identifier",
                  "select \":X\" from T where B = :P",
                  {"P"},
                  "select \":X\" from T where B = ?"},
        TScanCase{"apostrophe inside double quotes",
                  "select \"it's\" from T where B = :P",
                  {"P"},
                  "select \"it's\" from T where B = ?"},
        TScanCase{
            "back-quoted literal", "where A = `:N` and B = :P", {"P"}, "where A = `:N` and B = ?"},
        TScanCase{"doubled colon",
                  "select 'a' || '::' , x::y, :P from T",
                  {"P"},
                  "select 'a' || '::' , x:y, ? from T"},
        TScanCase{
            "delimiters", "in (:A,:B);\r\n:C\n:D)", {"A", "B", "C", "D"}, "in (?,?);\r\n?\n?)"},
        TScanCase{
            "tab ends a name", "where A = :A\tand B = :B", {"A", "B"}, "where A = ?\tand B = ?"},
        TScanCase{"quoted name keeps delimiters",
                  "where A = :\"My Param, 1\" and B = :B",
                  {"My Param, 1", "B"},
                  "where A = ? and B = ?"},
        TScanCase{"name at end of text", "where A = :LAST", {"LAST"}, "where A = ?"},
        TScanCase{"unterminated literal hides the rest", "where A = 'x :P", {}, "where A = 'x :P"},
        TScanCase{"no parameters", "select 1 from RDB$DATABASE", {}, "select 1 from RDB$DATABASE"}),
    [](const auto& info) {
        // gtest names must be identifiers, so each non-alphanumeric character of the label becomes
        // '_'. The cast to unsigned char keeps std::isalnum defined for bytes above 127.
        std::string name;
        for (const char ch : std::string(info.param.label))
            name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
        return name;
    });

TEST(ParamNameComparison, IgnoresLetterCaseIncludingLatin1Letters) {
    EXPECT_TRUE(SameParamName("Code", "CODE"));
    EXPECT_TRUE(SameParamName("PRÉNOM", "prénom"));
    // A name that is a prefix of another is not the same name.
    EXPECT_FALSE(SameParamName("CODE", "CODES"));
}

} // namespace
} // namespace orv::fb
