/*
 * Tests TQBIBSelectParser on its own clauses and quoting rules. A table of cases sets the server,
 * reads a statement and compares one string per row: either the regenerated text, with its line
 * breaks made uniform by test::WithNewlines, or "error: " plus the token named by the parser
 * error. Separate tests check dialect 3 quoting and capitalisation, dialect 1 string quotes and
 * case-insensitive names, TRUE and FALSE read as names, and Clear resetting the row-limit options.
 * Each test builds its own parser, so no state passes between cases.
 */
#include "querybuilder/TQBIBSelectParser.h"

#include "QBTestSupport.h"
#include "querybuilder/EQBParserError.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::qb {
namespace {

// One row of the server table; Name becomes the test's name suffix through the lambda passed to
// INSTANTIATE_TEST_SUITE_P, so it must be a valid identifier and unique across rows.
struct TServerCase {
    const char* Name;
    TQBIBSQLServer Server;
    std::string Sql;
    std::string Expected; // generated text, or "error: " + the token
};

// Lets gtest print a failing case as its SQL text, found by argument-dependent lookup in this
// namespace, rather than as the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TServerCase& c) {
    return out << c.Sql;
}

class ServerClauses : public ::testing::TestWithParam<TServerCase> {};

TEST_P(ServerClauses, ReadAndWrittenByServer) {
    TQBIBSelectParser parser;
    // The server is set before ParseSQL because it decides which row-limit clauses are read: by
    // the rows below, qssFireBird rejects ROWS, qssInterBase rejects FIRST and qssDontCare accepts
    // both.
    parser.SetServer(GetParam().Server);
    std::string result;
    try {
        parser.ParseSQL(GetParam().Sql);
        result = test::WithNewlines(parser.GetSQL());
    } catch (const EQBParserError& error) {
        // A parse error is turned into a comparable string, so error rows and success rows share
        // one expectation; any other exception fails the test.
        result = "error: " + error.Token();
    }
    EXPECT_EQ(result, GetParam().Expected);
}

// Rows cover FIRST before SKIP, the ROWS forms with TO, BY, PERCENT and WITH TIES, and the
// failures: SKIP before FIRST, a non-number count, WITH not followed by TIES, and text after ROWS,
// each naming the token where reading stopped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerClauses,
    ::testing::Values(
        TServerCase{"FirebirdFirstSkip", qssFireBird, "SELECT FIRST 10 SKIP 20 DISTINCT A FROM T",
                    "SELECT FIRST 10 SKIP 20 DISTINCT \n  A\nFROM\n T\n"},
        TServerCase{"FirebirdRejectsRows", qssFireBird, "SELECT A FROM T ROWS 5", "error: ROWS"},
        TServerCase{"InterBaseRows", qssInterBase, "SELECT A FROM T WHERE A > 1 ROWS 1 TO 10",
                    "SELECT \n  A\nFROM\n T\nWHERE\n  (A > 1)\nROWS 1 TO 10"},
        TServerCase{"InterBaseRejectsFirst", qssInterBase, "SELECT FIRST 1 A FROM T",
                    "error: FIRST"},
        TServerCase{"EitherServerReadsBoth", qssDontCare,
                    "select skip 3 a from t order by a rows 2 by 4 percent with ties",
                    "SELECT SKIP 3 \n  A\nFROM\n T\nORDER BY\n  A\nROWS 2 BY 4 PERCENT WITH TIES"},
        TServerCase{"RowsToWithoutRows", qssDontCare, "SELECT A FROM T ROWS 0 TO 5",
                    "SELECT \n  A\nFROM\n T\nROWS 0 TO 5"},
        TServerCase{"SkipBeforeFirstFails", qssDontCare, "SELECT SKIP 1 FIRST 2 A FROM T",
                    "error: FIRST"},
        TServerCase{"FirstNeedsANumber", qssDontCare, "SELECT FIRST X A FROM T", "error: X"},
        TServerCase{"WithNeedsTies", qssDontCare, "SELECT A FROM T ROWS 1 WITH X", "error: X"},
        TServerCase{"RowsMustEndTheText", qssDontCare, "SELECT A FROM T ROWS 1 ORDER BY A",
                    "error: ORDER"}),
    [](const auto& info) { return std::string(info.param.Name); });

// With no SetDialect call the parser works in dialect 3: unquoted names come back upper-cased,
// quoted names keep their case and quotes, a quoted column alias gains AS, string literals keep
// their case, and CONTAINING and STARTING WITH stay operators.
TEST(IBFlavour, Dialect3KeepsQuotedCaseAndCapitalisesTheRest) {
    TQBIBSelectParser parser;
    parser.ParseSQL(
        "select \"Name\", name, t.\"Order Date\" \"Day\", t.\"DATE\" from \"my table\" t "
        "where t.x containing 'a' and t.\"y\" starting with 'b' order by \"Day\"");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  \"Name\",\n  NAME,\n  T.\"Order Date\" AS \"Day\",\n  T.\"DATE\"\n"
              "FROM\n \"my table\" T\nWHERE\n  (T.X CONTAINING 'a') AND \n"
              "  (T.\"y\" STARTING WITH 'b')\nORDER BY\n  \"Day\"\n");
}

TEST(IBFlavour, Dialect1ReadsDoubleQuotesAsStrings) {
    TQBIBSelectParser parser;
    parser.SetDialect(qibDialect1);
    // In dialect 1 double-quoted text is a string literal: "x" becomes 'x' with the generated
    // alias FIELD_1, and the apostrophe in "it's" is doubled once it is written between single
    // quotes.
    parser.ParseSQL("select t.a, \"x\" from t where t.b = \"it's\"");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  T.A,\n  'x' AS FIELD_1\nFROM\n T\nWHERE\n  (T.B = 'it''s')\n");
    TQBTableDef& table = *parser.Tables().FindByAlias("t"); // names ignore case in dialect 1
    // The expected T.FIRST_NAME shows that, in dialect 1, text set on a field is written as an
    // upper-cased name with its space turned into an underscore, qualified by the table alias.
    table.Fields()[0].SetText("first name");
    EXPECT_EQ(table.Fields()[0].GetSQL(), "T.FIRST_NAME");
}

TEST(IBFlavour, TrueAndFalseAreNames) {
    TQBIBSelectParser parser;
    // DescribeModel lists TRUE as a field of T and FALSE as a field in the condition, not as
    // boolean literals.
    parser.ParseSQL("SELECT T.TRUE FROM T WHERE T.FALSE = 1");
    EXPECT_EQ(test::DescribeModel(parser),
              "tables: [T|T] TRUE:field #0\nwhere: All(T.FALSE:field = 1:int)");
}

TEST(IBFlavour, ClearResetsTheRowOptions) {
    TQBIBSelectParser parser;
    parser.ParseSQL("SELECT FIRST 1 SKIP 2 A FROM T ROWS 3 TO 4");
    EXPECT_EQ(parser.FBOptions().FirstCount, 1);
    EXPECT_EQ(parser.FBOptions().SkipCount, 2);
    EXPECT_EQ(parser.IBOptions().Rows, 3);
    EXPECT_EQ(parser.IBOptions().RowsTo, 4);
    // Clear is expected to return both option structs to their default-constructed values and
    // leave nothing to generate.
    parser.Clear();
    EXPECT_EQ(parser.FBOptions(), TQBFBOptions{});
    EXPECT_EQ(parser.IBOptions(), TQBIBOptions{});
    EXPECT_EQ(parser.GetSQL(), "");
}

} // namespace
} // namespace orv::qb
