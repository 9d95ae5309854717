/*
 * Round-trip tests check that what is read is written back whole, for both parser flavours. Each
 * statement from test::RoundTripStatements is parsed and regenerated, and the result is compared
 * with the input clause by clause through test::DescribeClauses. The generated text is then parsed
 * again and must give the same text and the same model description. TQBSelectParser runs only the
 * statements without FIRST or SKIP. A last table checks DescribeClauses itself: rewrites the
 * generator makes compare equal, and a lost or changed part compares different.
 */
#include "QBClauses.h"
#include "QBRoundTripCases.h"
#include "QBTestSupport.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <gtest/gtest.h>

namespace orv::qb {
namespace {

class RoundTrip : public ::testing::TestWithParam<std::string> {};

// What is read is written back whole: every clause, column, table, join, condition and sort
// key of the statement is in the generated text (compared clause by clause, independently of
// the parser); and writing what was read and reading it again changes nothing.
void ExpectRoundTrip(TQBSelectParser& parser, const std::string& statement) {
    parser.ParseSQL(statement);
    // An ASSERT in a helper returns only from the helper; gtest still records the failure, and the
    // remaining checks are skipped.
    ASSERT_TRUE(parser.Valid());
    const std::string first = parser.GetSQL();
    // The generated text, not the model, is compared with the input, so a part the parser dropped
    // cannot hide behind a model that matches itself.
    EXPECT_EQ(test::DescribeClauses(first), test::DescribeClauses(statement)) << first;
    const std::string model = test::DescribeModel(parser);
    parser.ParseSQL(first);
    ASSERT_TRUE(parser.Valid()) << first;
    // Reading the generated text must be a fixed point: the same text and the same DescribeModel
    // output, so text that reads back into a different model is caught.
    EXPECT_EQ(parser.GetSQL(), first);
    EXPECT_EQ(test::DescribeModel(parser), model);
}

TEST_P(RoundTrip, FirebirdFlavourKeepsEveryClause) {
    TQBIBSelectParser parser;
    ExpectRoundTrip(parser, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Statements, RoundTrip, ::testing::ValuesIn(test::RoundTripStatements()));

// The base flavour reads the same subset minus the Firebird extensions: its table holds only
// the statements without them, so no row is listed that cannot run.
std::vector<std::string> BaseFlavourStatements() {
    std::vector<std::string> statements;
    // ContainsWord matches whole keywords only, as the last test shows, so a column such as
    // FIRST_NAME or a string 'first' does not exclude a statement.
    for (const std::string& statement : test::RoundTripStatements())
        if (!test::ContainsWord(statement, "FIRST") && !test::ContainsWord(statement, "SKIP"))
            statements.push_back(statement);
    return statements;
}

class BaseFlavourRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(BaseFlavourRoundTrip, KeepsEveryClause) {
    TQBSelectParser parser;
    ExpectRoundTrip(parser, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Statements, BaseFlavourRoundTrip,
                         ::testing::ValuesIn(BaseFlavourStatements()));

// The clause comparison above: blind to what the generator may rewrite, not to a lost part.
struct TClauseCase {
    const char* Name;
    const char* Read;
    const char* Written;
    bool Same;
};

class ClauseComparison : public ::testing::TestWithParam<TClauseCase> {};

TEST_P(ClauseComparison, SeesLostPartsOnly) {
    const TClauseCase& c = GetParam();
    // The result of comparing the two descriptions is checked against Same, so each row states
    // whether the rewrite must go unseen; on failure both descriptions are printed, split by "--".
    EXPECT_EQ(test::DescribeClauses(c.Read) == test::DescribeClauses(c.Written), c.Same)
        << test::DescribeClauses(c.Read) << "--\n"
        << test::DescribeClauses(c.Written);
}

// The true rows are rewrites the comparison must ignore: layout and keyword case, join spelling, a
// comparison turned around with its operator mirrored, added parentheses, a generated alias, a
// dropped ASC and a quoted upper-case name written unquoted. Each false row loses or changes one
// part: HAVING, a condition, a join condition, the grouping under NOT, a condition after BETWEEN,
// the join kind, the comparison direction, a sort direction, an alias, a column, a row limit, or
// the case of a string or a quoted name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClauseComparison,
    ::testing::Values(
        TClauseCase{"LayoutAndCase", "select a from t", "SELECT\r\n  A\r\nFROM\r\n T", true},
        TClauseCase{"JoinSpelling", "select t.a from t join u on t.id = u.id",
                    "SELECT T.A FROM T INNER JOIN U ON (U.ID=T.ID)", true},
        TClauseCase{"TurnedComparison", "select t.a from t left join u on t.x >= u.y",
                    "SELECT T.A FROM T LEFT OUTER JOIN U ON (U.Y<=T.X)", true},
        TClauseCase{"Parentheses", "select a from t where a = 1 and (b = 2 or c != 3) and d = 4",
                    "SELECT A FROM T WHERE ((A = 1) AND ((B = 2) OR (C <> 3))) AND (D = 4)", true},
        TClauseCase{"GeneratedAlias", "select count(*), \"B\" from t order by a asc",
                    "SELECT COUNT(*) AS FIELD_1, B FROM T ORDER BY A", true},
        TClauseCase{"HavingLost", "select a, count(*) from t group by a having count(*) > 1",
                    "SELECT A, COUNT(*) FROM T GROUP BY A", false},
        TClauseCase{"ConditionLost", "select a from t where a = 1 and b = 2",
                    "SELECT A FROM T WHERE (A = 1)", false},
        TClauseCase{"JoinConditionLost", "select a from t join u on t.x = u.x and t.y = u.y",
                    "SELECT A FROM T INNER JOIN U ON (T.X=U.X)", false},
        TClauseCase{"GroupingChanged", "select a from t where not (a = 1 or b = 2)",
                    "SELECT A FROM T WHERE NOT (A = 1) OR (B = 2)", false},
        TClauseCase{"BetweenBoundLost", "select a from t where a between 1 and 2 and b = 3",
                    "SELECT A FROM T WHERE (A BETWEEN 1 AND 2)", false},
        TClauseCase{"JoinKindChanged", "select a from t left join u on t.x = u.x",
                    "SELECT A FROM T INNER JOIN U ON (T.X=U.X)", false},
        TClauseCase{"ComparisonReversed", "select a from t where a < b",
                    "SELECT A FROM T WHERE (A > B)", false},
        TClauseCase{"SortDirectionLost", "select a from t order by a desc",
                    "SELECT A FROM T ORDER BY A", false},
        TClauseCase{"AliasLost", "select a as x from t", "SELECT A FROM T", false},
        TClauseCase{"ColumnLost", "select a, b from t", "SELECT A FROM T", false},
        TClauseCase{"RowLimitLost", "select first 5 a from t", "SELECT A FROM T", false},
        TClauseCase{"StringCaseChanged", "select a from t where b = 'Paris'",
                    "SELECT A FROM T WHERE (B = 'PARIS')", false},
        TClauseCase{"QuotedNameCaseChanged", "select \"Mixed Case\" from t",
                    "SELECT \"MIXED CASE\" FROM T", false}),
    [](const auto& info) { return std::string(info.param.Name); });

// A word counts only as a whole token outside strings and quoted names, matched without regard to
// case.
TEST(ClauseComparison, WordsAreWholeKeywordsOrNames) {
    EXPECT_TRUE(test::ContainsWord("select First 5 a from t", "FIRST"));
    EXPECT_FALSE(test::ContainsWord("select first_name from t", "FIRST"));
    EXPECT_FALSE(test::ContainsWord("select a from t where b = 'first'", "FIRST"));
    EXPECT_FALSE(test::ContainsWord("select \"FIRST\" from t", "FIRST"));
}

} // namespace
} // namespace orv::qb
