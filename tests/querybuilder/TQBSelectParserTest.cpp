/*
 * Tests the SELECT parser by parsing statements and comparing a text dump of the resulting model,
 * made by test::DescribeModel, with an expected string. Error cases check the code, token, line
 * and position that EQBParserError carries, using the subclass TQBIBSelectParser. Further tests
 * cover the OnParserError handler that replaces throwing, the fixed message for each error code,
 * and that a failed parse leaves neither tables nor joins behind.
 */
#include "QBTestSupport.h"
#include "querybuilder/EQBParserError.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::qb {
namespace {

struct TParseCase {
    const char* Name;
    std::string Sql;
    std::string Model;
};

// gtest prints a failing parameter with this; only the SQL is shown.
std::ostream& operator<<(std::ostream& out, const TParseCase& c) {
    return out << c.Sql;
}

class ParseToModel : public ::testing::TestWithParam<TParseCase> {};

// A parse that raised nothing must leave Valid true.
TEST_P(ParseToModel, BuildsTheModel) {
    TQBSelectParser parser;
    parser.ParseSQL(GetParam().Sql);
    EXPECT_TRUE(parser.Valid());
    EXPECT_EQ(test::DescribeModel(parser), GetParam().Model);
}

// Each table shows as [name|alias] with its fields as text:kind, an optional AS alias and the
// output index after '#'; '[|]' holds items tied to no table. Notably: a bare * gives no output
// fields while T.* stays a field; generated aliases FIELD_n are numbered only over the items that
// get one; a join condition written joined table first is turned round (T2.B > T1.A is kept as
// T1.A<T2.B); NOT over OR becomes None and over AND becomes NotAll; a bare column in WHERE keeps
// the default '=' with no operand; the earlier duplicate output name becomes A1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseToModel,
    ::testing::Values(
        TParseCase{"StarMeansNoOutputFields", "SELECT * FROM T", "tables: [|]; [T|T]"},
        TParseCase{"QualifiedStarStays", "SELECT T.* FROM T", "tables: [T|T] *:field #0"},
        TParseCase{"AggregateGetsGeneratedAlias", "SELECT COUNT(*), SUM(T.X) FROM T",
                   "tables: [|] COUNT:func(*:expr) AS FIELD_1 #0; [T|T] SUM:func(X:field) AS "
                   "FIELD_2 #1"},
        TParseCase{"AliasesAndExpressions", "SELECT a.x AS y, a.x + 1 FROM tab a",
                   "tables: [tab|a] x:field AS y #0; [|] a.x + 1:expr AS FIELD_1 #1"},
        TParseCase{"ImplicitAlias", "SELECT T.A X, COUNT(*) N, B C FROM T",
                   "tables: [T|T] A:field AS X #0; [|] COUNT:func(*:expr) AS N #1, B:field AS "
                   "C #2"},
        TParseCase{"LiteralKinds", "SELECT 1 + 2, 1 = 2, 'a.b', 'it''s' || T.B, :p FROM T",
                   "tables: [|] 1 + 2:int AS FIELD_1 #0, 1 = 2:expr AS FIELD_2 #1, a.b:str AS "
                   "FIELD_3 #2, 'it''s' || T.B:expr AS FIELD_4 #3, p:param AS FIELD_5 #4; "
                   "[T|T]"},
        TParseCase{"JoinContinuedWithAnd",
                   "SELECT A FROM T1 LEFT JOIN T2 ON T1.ID = T2.ID AND T1.K = T2.K",
                   "tables: [|] A:field #0; [T1|T1]; [T2|T2]\n"
                   "joins: T1.ID=T2.ID/1, T1.K=T2.K/1"},
        TParseCase{"JoinWrittenJoinedTableFirst", "SELECT A FROM T1 LEFT JOIN T2 ON (T2.B > T1.A)",
                   "tables: [|] A:field #0; [T1|T1]; [T2|T2]\njoins: T1.A<T2.B/1"},
        TParseCase{"JoinChainAndCommaList",
                   "SELECT A FROM T1 A1 RIGHT OUTER JOIN T2 ON A1.X = T2.X INNER JOIN T3 ON "
                   "T2.Y = T3.Y, T4",
                   "tables: [|] A:field #0; [T1|A1]; [T2|T2]; [T3|T3]; [T4|T4]\n"
                   "joins: A1.X=T2.X/2, T2.Y=T3.Y/0"},
        TParseCase{"ProcedureArguments", "SELECT Q.A FROM P(1, 'x', :p, NULL, -2) Q",
                   "tables: [P|Q]proc A:field #0, 1:int #1, x:str #2, p:field #3, NULL:expr "
                   "#4, -2:expr #5"},
        TParseCase{"NotOverAnyIsNone", "SELECT A FROM T WHERE NOT (a = 1 OR b = 2)",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: None(a:field = 1:int, b:field = 2:int)"},
        TParseCase{"NotOverAllIsNotAll", "SELECT A FROM T WHERE NOT (a = 1 AND b = 2)",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: NotAll(a:field = 1:int, b:field = 2:int)"},
        TParseCase{"PrecedenceAndFlattening",
                   "SELECT A FROM T WHERE a = 1 AND b = 2 AND c = 3 OR NOT NOT d = 4",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: Any(All(a:field = 1:int, b:field = 2:int, c:field = 3:int), "
                   "Not(Not(d:field = 4:int)))"},
        TParseCase{"BracketsOverridePrecedence", "SELECT A FROM T WHERE a = 1 OR (b = 2 AND c = 3)",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: Any(a:field = 1:int, All(b:field = 2:int, c:field = 3:int))"},
        TParseCase{"BetweenTakesItsAnd", "SELECT A FROM T WHERE x BETWEEN 1 AND 5 AND y = 2",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: All(x:field BETWEEN 1:int|5:int, y:field = 2:int)"},
        TParseCase{"InListAndSubselect",
                   "SELECT A FROM T WHERE x IN (-1, UPPER('a'), :p) AND y IN (SELECT z FROM u "
                   "WHERE (w = 'q'))",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: All(x:field IN -1:expr|UPPER('a'):expr|p:param, y:field IN SELECT z "
                   "FROM u WHERE(w = 'q'):other)"},
        TParseCase{"OperatorsReadWordByWord",
                   "SELECT A FROM T WHERE x IS NOT NULL AND y NOT LIKE 'a%' AND z IS NULL",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: All(x:field IS NOT NULL, y:field NOT LIKE a%:str, z:field IS NULL)"},
        TParseCase{"FunctionsOnBothSides", "SELECT A FROM T WHERE UPPER(T.N) = UPPER(:p)",
                   "tables: [|] A:field #0; [T|T]\n"
                   "where: All(UPPER(T.N):expr = UPPER(:p):expr)"},
        TParseCase{"BareConditionBeforeAClause",
                   "SELECT T.A FROM T WHERE T.FLAG GROUP BY UPPER(T.A), T.B || 'x' ORDER BY 1",
                   "tables: [T|T] A:field #0\nwhere: All(T.FLAG:field =)\n"
                   "group: UPPER(T.A), T.B || 'x'\norder: 1"},
        TParseCase{"BareConditionKeepsFirstOperator", "SELECT A FROM T WHERE T.FLAG",
                   "tables: [|] A:field #0; [T|T]\nwhere: All(T.FLAG:field =)"},
        TParseCase{"GroupHavingOrder",
                   "SELECT T.A, COUNT(*) FROM T GROUP BY T.A, \"My Col\" HAVING COUNT(*) > 1 "
                   "ORDER BY T.A DESC, 2, \"x y\" ASC",
                   "tables: [T|T] A:field #0; [|] COUNT:func(*:expr) AS FIELD_1 #1\n"
                   "having: All(COUNT:func(*:expr) > 1:int)\n"
                   "group: T.A, \"My Col\"\n"
                   "order: T.A desc, 2, x y"},
        TParseCase{"DuplicateOutputNamesRepaired", "SELECT T.A, T.B AS A FROM T",
                   "tables: [T|T] A:field AS A1 #0, B:field AS A #1"},
        TParseCase{"DistinctAndSemicolon", "SELECT DISTINCT A FROM T; ignored",
                   "tables: [|] A:field #0; [T|T]\ndistinct"},
        TParseCase{"NoFromClause", "SELECT 1", "tables: [|] 1:int AS FIELD_1 #0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Position is the 1-based column of the offending token, or the point where the text ran out;
// Token is empty when there is no token to report.
struct TErrorCase {
    const char* Name;
    std::string Sql;
    int Code;
    std::string Token;
    int Line;
    int Position;
};

std::ostream& operator<<(std::ostream& out, const TErrorCase& c) {
    return out << c.Sql;
}

class ParseErrors : public ::testing::TestWithParam<TErrorCase> {};

// Whatever the error, the parser must report Valid false afterwards.
TEST_P(ParseErrors, ReportsCodeTokenAndPosition) {
    const TErrorCase& expected = GetParam();
    TQBIBSelectParser parser;
    try {
        parser.ParseSQL(expected.Sql);
        FAIL() << "no error";
    } catch (const EQBParserError& error) {
        EXPECT_EQ(error.ErrorCode(), expected.Code) << error.what();
        EXPECT_EQ(error.Token(), expected.Token);
        EXPECT_EQ(error.Line(), expected.Line);
        EXPECT_EQ(error.Position(), expected.Position);
    }
    EXPECT_FALSE(parser.Valid());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseErrors,
    ::testing::Values(
        TErrorCase{"Union", "SELECT a FROM t UNION ALL SELECT b FROM u", 1, "UNION", 1, 17},
        TErrorCase{"SelectAlone", "SELECT", 2, "", 1, 7},
        TErrorCase{"NotASelect", "UPDATE T SET A = 1", 1, "UPDATE", 1, 1},
        TErrorCase{"SecondLine", "SELECT a\r\nFROM t WHERE ) x", 1, ")", 2, 14},
        TErrorCase{"JoinOnConstant", "SELECT A FROM T JOIN U ON T.X = 1", 5, "", 1, 34},
        TErrorCase{"JoinWithinOneTable", "SELECT A FROM T JOIN U ON T.X = T.Y", 5, "", 1, 36},
        TErrorCase{"AsWithoutName", "SELECT A AS FROM T", 1, "FROM", 1, 13},
        TErrorCase{"TwoAliases", "SELECT A B C FROM T", 1, "C", 1, 12},
        TErrorCase{"EmptySelectItem", "SELECT , A FROM T", 1, ",", 1, 8},
        TErrorCase{"OpenParenthesis", "SELECT (A FROM T", 2, "", 1, 17},
        TErrorCase{"OpenConditionBracket", "SELECT A FROM T WHERE (a = 1", 2, "", 1, 29},
        TErrorCase{"InWithoutList", "SELECT A FROM T WHERE x IN 5", 1, "5", 1, 28},
        TErrorCase{"DanglingDot", "SELECT A FROM T ORDER BY T.", 2, "", 1, 28},
        TErrorCase{"DanglingDotInSelectList", "SELECT c. FROM t", 1, "FROM", 1, 11},
        TErrorCase{"UnknownOperatorWords", "SELECT A FROM T WHERE x IS 5", 1, "5", 1, 28},
        TErrorCase{"OperatorCutShort", "SELECT A FROM T WHERE x IS", 2, "", 1, 27},
        TErrorCase{"MissingConnector", "SELECT A FROM T WHERE a = 1 b = 2", 1, "=", 1, 31},
        TErrorCase{"DanglingConnector", "SELECT A FROM T WHERE a = 1 AND", 2, "", 1, 32},
        TErrorCase{"StrayToken", "SELECT A FROM T WHERE , a = 1", 1, ",", 1, 23},
        TErrorCase{"SubselectWithoutParentheses", "SELECT A FROM T WHERE x = SELECT 1", 1, "SELECT",
                   1, 27},
        TErrorCase{"UnclosedSubselect", "SELECT A FROM T WHERE x IN (SELECT y FROM u", 2, "", 1,
                   44},
        TErrorCase{"EmptyProcedureArgument", "SELECT A FROM P(1,,2) Q", 1, ",", 1, 19},
        TErrorCase{"ParameterIsOneName", "SELECT A FROM P(::x) Q", 1, ")", 1, 20},
        TErrorCase{"EmptyQuotedAlias", "SELECT A FROM T \"\"", 1, "", 1, 18}),
    [](const auto& info) { return std::string(info.param.Name); });

// With OnParserError set, a parse error goes to the handler with the formatted message, token,
// line and position instead of being thrown, and the parser still ends up not valid. The scanner's
// unterminated-string error is thrown anyway and never reaches the handler, so calls stays 1. A
// later good parse makes the parser valid again, and text with only blanks also parses as valid,
// with no tables and empty SQL.
TEST(ParserErrors, HandlerReceivesTheErrorInsteadOfAnException) {
    TQBSelectParser parser;
    int calls = 0;
    parser.OnParserError = [&](TQBSelectParser& sender, const std::string& message,
                               const std::string& token, int line, int position) {
        ++calls;
        EXPECT_EQ(&sender, &parser);
        EXPECT_EQ(message, "Invalid token 'BY' at position 8 of line 2.");
        EXPECT_EQ(token, "BY");
        EXPECT_EQ(line, 2);
        EXPECT_EQ(position, 8);
    };
    EXPECT_NO_THROW(parser.ParseSQL("SELECT a\nFROM t BY x"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(parser.Valid());

    // The scanner's unterminated string is raised whatever handler is set.
    EXPECT_THROW(parser.ParseSQL("SELECT a FROM t WHERE b = 'abc"), EQBParserError);
    EXPECT_FALSE(parser.Valid());
    EXPECT_EQ(calls, 1);

    parser.ParseSQL("SELECT a FROM t");
    EXPECT_TRUE(parser.Valid());
    parser.ParseSQL("  \r\n ");
    EXPECT_TRUE(parser.Valid());
    EXPECT_EQ(parser.Tables().Count(), 0);
    EXPECT_EQ(parser.GetSQL(), "");
}

TEST(ParserErrors, MessagesOfEveryCode) {
    // The constructor takes code, line, position and token; only code 1 puts position and line
    // into the message, code 4 only the token, and any code without its own text gets a generic
    // message with its number.
    EXPECT_STREQ(EQBParserError(1, 3, 7, "x").what(), "Invalid token 'x' at position 7 of line 3.");
    EXPECT_STREQ(EQBParserError(2, 1, 1, "").what(), "Unexpected end of statement.");
    EXPECT_STREQ(EQBParserError(3, 1, 1, "").what(), "Unterminated string.");
    EXPECT_STREQ(EQBParserError(4, 1, 1, "NAME").what(), "Field 'NAME' not found.");
    EXPECT_STREQ(EQBParserError(5, 1, 1, "").what(), "Inadmissible JOIN expression.");
    EXPECT_STREQ(EQBParserError(9, 1, 1, "").what(), "Unknown error (#9).");
}

// The handler does nothing, so the parse returns normally; T and U were read before the join
// condition failed, yet neither they nor a join remain.
TEST(ParserState, FailedParseLeavesNoTablesFromTheFailingList) {
    TQBSelectParser parser;
    parser.OnParserError = [](auto&, auto&, auto&, int, int) {};
    parser.ParseSQL("SELECT T.A FROM T JOIN U ON T.X = 1");
    EXPECT_EQ(parser.Tables().Count(), 0);
    EXPECT_EQ(parser.Joins().Count(), 0);
}

} // namespace
} // namespace orv::qb
