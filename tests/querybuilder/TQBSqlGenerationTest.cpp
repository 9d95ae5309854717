/*
 * Tests turning a query model back into SQL text with GetSQL, for models filled by ParseSQL and
 * for models built by hand through the AddTable, AddField and AddJoin helpers. GetSQL ends lines
 * with CR LF; where test::WithNewlines is applied to the output, the expected text is written with
 * plain LF. The tests cover the layout of each clause, how join chains are ordered and written
 * from the join list, quoting of names and aliases, bracketing of conditions, letter-case formats,
 * procedure arguments, and conditions that are left out because they are incomplete.
 */
#include "QBTestSupport.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::qb {
namespace {

// Appends a table set only by name; kind and alias stay as Add leaves them.
TQBTableDef& AddTable(TQBSelectParser& parser, const std::string& name) {
    TQBTableDef& table = parser.Tables().Add();
    table.SetTableName(name);
    return table;
}

// Adds a plain column as an output field; with the default empty alias it is written without AS.
TQBFieldDef& AddField(TQBTableDef& table, const std::string& text, const std::string& alias = {}) {
    TQBFieldDef& field = table.Fields().Add();
    field.SetText(text);
    field.SetKind(qekField);
    field.SetAlias(alias);
    return field;
}

// Both sides use the same column name, so one call stands for a condition like A.x=B.x; the join
// type belongs to this single condition.
TQBJoinDef& AddJoin(TQBSelectParser& parser, const std::string& left, const std::string& right,
                    const std::string& field, TQBJoinType type) {
    TQBJoinDef& join = parser.Joins().Add();
    join.LeftTable = left;
    join.LeftField = field;
    join.RightTable = right;
    join.RightField = field;
    join.JoinType = type;
    return join;
}

// Each clause word stands on its own line, items are indented two spaces and tables one, and every
// line ends in CR LF. Clause words are upper-cased while names keep the case written; with default
// formatting each condition is bracketed and AND ends the line before the next condition.
TEST(Generation, WholeStatementLineByLine) {
    TQBSelectParser parser;
    parser.ParseSQL("select t.a, t.b as x from t where t.a = 1 and t.b > 2 order by t.a desc");
    EXPECT_EQ(parser.GetSQL(), "SELECT \r\n"
                               "  t.a,\r\n"
                               "  t.b AS x\r\n"
                               "FROM\r\n"
                               " t\r\n"
                               "WHERE\r\n"
                               "  (t.a = 1) AND \r\n"
                               "  (t.b > 2)\r\n"
                               "ORDER BY\r\n"
                               "  t.a DESC\r\n");
}

// An empty model gives an empty string. With no output fields the select list is a bare '*'; with
// no tables the FROM clause is left out, down to the last line break.
TEST(Generation, EmptyModelsAndBareStar) {
    TQBSelectParser parser;
    EXPECT_EQ(parser.GetSQL(), "");
    parser.ParseSQL("SELECT * FROM T");
    EXPECT_EQ(parser.GetSQL(), "SELECT *\r\nFROM\r\n T\r\n");
    parser.ParseSQL("SELECT 1 + 2 AS three");
    EXPECT_EQ(parser.GetSQL(), "SELECT \r\n  1 + 2 AS three");
}

// Fixture holding tables A, B and C, each with an output field x; tests add joins and compare
// Tables().GetSQL(), which writes the select list ahead of the FROM clause.
class JoinChains : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C"})
            AddField(AddTable(Parser, name), "x");
    }
    std::string From() { return test::WithNewlines(Parser.Tables().GetSQL()); }

    TQBSelectParser Parser;
};

// Joins are written as a chain from the first table, each joined table appearing once. Swapping
// the sides of the B-C left outer join must turn it into a right outer join written from C, so the
// stored direction decides between LEFT and RIGHT.
TEST_F(JoinChains, ChainFollowsTheJoinsAndTheirSides) {
    AddJoin(Parser, "A", "B", "x", qjtInner);
    TQBJoinDef& bc = AddJoin(Parser, "B", "C", "y", qjtLeftOuter);
    const std::string select = "\n  A.x,\n  B.x,\n  C.x\nFROM\n A\n INNER JOIN B ON (A.x=B.x)\n";
    EXPECT_EQ(From(), select + " LEFT OUTER JOIN C ON (B.y=C.y)\n");

    // The same join stored from C's side keeps its meaning.
    std::swap(bc.LeftTable, bc.RightTable);
    EXPECT_EQ(From(), select + " RIGHT OUTER JOIN C ON (C.y=B.y)\n");
}

// A second condition between the same two tables joins that ON clause with AND instead of joining
// B again; C has no join and follows after a comma.
TEST_F(JoinChains, SecondConditionAndUnjoinedTable) {
    AddJoin(Parser, "A", "B", "x", qjtInner);
    AddJoin(Parser, "A", "B", "k", qjtInner);
    EXPECT_EQ(From(), "\n  A.x,\n  B.x,\n  C.x\nFROM\n A\n INNER JOIN B ON (A.x=B.x)\n"
                      "  AND (A.k=B.k),\n C\n");
}

TEST_F(JoinChains, SearchBacktracksUntilEveryTableAgrees) {
    // From A, C would take a LEFT and an INNER join at once; only starting from B do the
    // joins of each added table agree.
    AddJoin(Parser, "A", "B", "x", qjtLeftOuter);
    AddJoin(Parser, "A", "C", "k", qjtLeftOuter);
    AddJoin(Parser, "B", "C", "y", qjtInner);
    EXPECT_EQ(From(), "\n  A.x,\n  B.x,\n  C.x\nFROM\n B\n INNER JOIN C ON (B.y=C.y)\n"
                      " RIGHT OUTER JOIN A ON (A.x=B.x)\n  AND (A.k=C.k)\n");
}

// The inner condition disagrees in type with the outer ones between the same two tables, so no
// order of tables works and GetSQL throws std::runtime_error, leaving the model unchanged.
TEST_F(JoinChains, DisagreeingJoinTypesCannotBeWritten) {
    AddJoin(Parser, "A", "B", "x", qjtLeftOuter);
    AddJoin(Parser, "A", "B", "k", qjtInner);
    AddJoin(Parser, "B", "A", "z", qjtRightOuter);
    try {
        Parser.GetSQL();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot build right JOIN expression for this query");
    }
    // Nothing in the model changed.
    EXPECT_EQ(Parser.Joins().Count(), 3);
}

// Names that need quotes are quoted in the FROM list and in the field's qualifier, which is the
// table alias when one is set. Aliases stay bare until SetQuoteAliases(true); after it both the
// table alias and the field alias with spaces are quoted.
TEST(Generation, NamesAreQuotedWhenNeeded) {
    TQBSelectParser parser;
    TQBTableDef& table = AddTable(parser, "My Table");
    table.SetAlias("m");
    AddField(table, "ORDER", "Sort Key");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  m.\"ORDER\" AS Sort Key\nFROM\n \"My Table\" m\n");
    parser.Scanner().SetQuoteAliases(true);
    table.SetAlias("my m");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  \"my m\".\"ORDER\" AS \"Sort Key\"\nFROM\n \"My Table\" \"my m\"\n");
}

struct TBracketCase {
    const char* Name;
    std::string Where;
    bool Always;
    std::string Expected;
};

class ConditionBrackets : public ::testing::TestWithParam<TBracketCase> {};

// Only the WHERE clause is generated, with AlwaysBracketConditions set for each case.
TEST_P(ConditionBrackets, FollowPrecedence) {
    TQBSelectParser parser;
    parser.ScriptFormat().AlwaysBracketConditions = GetParam().Always;
    parser.ParseSQL("SELECT a FROM t WHERE " + GetParam().Where);
    EXPECT_EQ(test::WithNewlines(parser.Where().GetSQL()), GetParam().Expected);
}

// Without forced brackets an OR group inside AND keeps its brackets, but an AND group inside OR
// loses them, since AND binds tighter; NOT over a None group brackets the OR. With forced brackets
// a single NOT condition is bracketed inside NOT, and IN lists are written with no blank after the
// comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionBrackets,
    ::testing::Values(TBracketCase{"AndOverOr", "a = 1 AND (b = 2 OR c = 3)", false,
                                   "WHERE\n  a = 1 AND \n  (b = 2 OR \n  c = 3)\n"},
                      TBracketCase{"OrOverAnd", "a = 1 OR (b = 2 AND c = 3)", false,
                                   "WHERE\n  a = 1 OR \n  b = 2 AND \n  c = 3\n"},
                      TBracketCase{"NoneGroup", "NOT (a = 1 OR b IS NULL)", false,
                                   "WHERE\n  NOT (a = 1 OR \n  b IS NULL)\n"},
                      TBracketCase{"SingleNot", "NOT a LIKE 'x%'", true,
                                   "WHERE\n  NOT (a LIKE 'x%')\n"},
                      TBracketCase{"AlwaysBracketed", "a IN (1, 2) AND b BETWEEN 1 AND 2", true,
                                   "WHERE\n  (a IN (1,2)) AND \n  (b BETWEEN 1 AND 2)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// With aggregates in the select list GROUP BY is rebuilt from the other output items (T.A and the
// concatenation), replacing the parsed T.Z. A HAVING with no GROUP BY stays in Having() but is not
// written. Without aggregates GROUP BY and HAVING are written as parsed.
TEST(Generation, GroupByFollowsAggregatesAndHavingNeedsIt) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT T.A, T.B || 'x', COUNT(*), SUM(T.C) / COUNT(*) FROM T GROUP BY T.Z");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  T.A,\n  T.B || 'x' AS FIELD_1,\n  COUNT(*) AS FIELD_2,\n"
              "  SUM(T.C) / COUNT(*) AS FIELD_3\nFROM\n T\nGROUP BY\n  T.A,\n  T.B || 'x'\n");

    parser.ParseSQL("SELECT T.A FROM T HAVING COUNT(*) > 1");
    EXPECT_EQ(parser.Having().Count(), 1);
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()), "SELECT \n  T.A\nFROM\n T\n");

    // Without aggregates the list stays as it was parsed.
    parser.ParseSQL("SELECT T.A FROM T GROUP BY T.A, T.B HAVING T.A > 1");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  T.A\nFROM\n T\nGROUP BY\n  T.A,\n  T.B\nHAVING\n  (T.A > 1)\n");
}

// A qualifier naming a table of the query stays (T.A) while one naming an unknown table is dropped
// (X.B becomes B); a column number and a quoted name are written as they stand.
TEST(Generation, OrderByQualifiesOnlyByTablesOfTheQuery) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT T.A FROM T ORDER BY T.A, X.B DESC, 1, \"T.weird\"");
    EXPECT_EQ(test::WithNewlines(parser.OrderBy().GetSQL()),
              "ORDER BY\n  T.A,\n  B DESC,\n  1,\n  \"T.weird\"\n");
}

// qfmFirstUpper lower-cases the text and capitalises the first character and each letter after
// '_', but not after a blank; text that starts with a blank therefore stays lower case.
TEST(Generation, LetterCaseModes) {
    EXPECT_EQ(FormatCase("LEFT OUTER JOIN", qfmFirstUpper), "Left outer join");
    EXPECT_EQ(FormatCase("first_name", qfmFirstUpper), "First_Name");
    EXPECT_EQ(FormatCase(" AND ", qfmFirstUpper), " and ");
    EXPECT_EQ(FormatCase("Sum", qfmUpperCase), "SUM");
    EXPECT_EQ(FormatCase("Sum", qfmLowerCase), "sum");
    EXPECT_EQ(FormatCase("Sum", qfmAsIs), "Sum");

    TQBSelectParser parser;
    parser.ScriptFormat().KeywordsFormat = qfmLowerCase;
    parser.ScriptFormat().FunctionsFormat = qfmUpperCase;
    // KeywordsFormat applies to clause, join and operator words and to AS, but DESC in ORDER BY
    // stays as it is; FunctionsFormat upper-cases count, and a plain LEFT JOIN is written as LEFT
    // OUTER JOIN.
    parser.ParseSQL("SELECT DISTINCT T.A, count(*) FROM T LEFT JOIN U ON T.K = U.K "
                    "WHERE T.A IS NOT NULL AND T.B IN (1, 2) GROUP BY T.A ORDER BY T.A DESC");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "select distinct \n  T.A,\n  COUNT(*) as FIELD_1\nfrom\n T\n"
              " left outer join U on (T.K=U.K)\nwhere\n  (T.A is not null) and \n"
              "  (T.B in (1,2))\ngroup by\n  T.A\norder by\n  T.A DESC\n");
}

// Input arguments are written in the procedure call by their value: no value gives a :name
// parameter, an integer its digits, a string is quoted with its inner quote doubled, a boolean
// becomes True, a date a quoted date and a null NULL. The output field is qualified by the
// procedure name. A procedure with no fields or arguments is written without brackets and selects
// *.
TEST(Generation, ProcedureArgumentsByValueKind) {
    TQBSelectParser parser;
    TQBTableDef& proc = AddTable(parser, "P");
    proc.SetTableKind(qtbProcedure);
    AddField(proc, "OUT1");
    // Adds one input argument whose text is its name; the held value, not the data type alone,
    // decides how it is written.
    auto argument = [&](std::string text, std::uint8_t type, TQBValue value) {
        TQBFieldDef& field = proc.Fields().Add();
        field.SetText(std::move(text));
        field.SetParamType(qptInput);
        field.SetDataType(type);
        field.SetValue(std::move(value));
    };
    argument("PARAM", qdtUnknown, std::monostate{});
    argument("N", qdtInteger, std::int64_t{42});
    argument("S", qdtString, std::string("it's"));
    argument("B", qdtBoolean, true);
    argument("D", qdtDate, TQBDateTime{2007, 7, 29});
    argument("Z", qdtString, nullptr);
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  P.OUT1\nFROM\n P(:PARAM, 42, 'it''s', True, '2007-07-29', NULL)\n");

    TQBIBSelectParser ib;
    TQBTableDef& bare = ib.Tables().Add();
    bare.SetTableName("PROC");
    bare.SetTableKind(qtbProcedure);
    EXPECT_EQ(test::WithNewlines(ib.GetSQL()), "SELECT *\nFROM\n PROC\n");
}

// A new criterion starts with '=' as its operator. A caption it does not recognise is written
// after the left side as it stands, and the operand is not written.
TEST(Generation, UnknownOperatorCaptionIsWrittenAsItStands) {
    TQBSelectParser parser;
    AddField(AddTable(parser, "T"), "A");
    TQBCriterion& criterion = parser.Where().Add();
    criterion.LeftExpression().SetText("T.A");
    criterion.LeftExpression().SetKind(qekField);
    EXPECT_EQ(criterion.OperatorCaption(), "=");
    criterion.SetOperatorCaption("IS DISTINCT FROM NULL");
    criterion.Operands().Add().SetText("ignored");
    EXPECT_EQ(criterion.GetSQL(), "T.A IS DISTINCT FROM NULL");
}

// A condition still being written is left out instead of writing "(T.A)" or "T.A BETWEEN 1
// AND ": the rest of the WHERE clause stays valid. Conditions read from SQL stay as read.
struct TIncompleteCase {
    const char* Name;
    const char* Operator;
    std::vector<const char*> Operands; // "" is a slot left blank
    // With these defaults most cases are a T.A condition expected to be left out.
    const char* Left = "T.A";
    const char* Expected = "";
};

class IncompleteConditions : public ::testing::TestWithParam<TIncompleteCase> {};

// A complete second condition, T.B IS NULL, shows that an incomplete one disappears from WHERE
// without leaving a dangling AND. Incomplete must hold exactly when the case expects empty SQL.
TEST_P(IncompleteConditions, AreLeftOutOfTheSql) {
    const TIncompleteCase& c = GetParam();
    TQBSelectParser parser;
    AddField(AddTable(parser, "T"), "A");
    TQBCriterion& criterion = parser.Where().Add();
    criterion.LeftExpression().SetText(c.Left);
    criterion.LeftExpression().SetKind(qekExpression);
    criterion.SetOperatorCaption(c.Operator);
    for (const char* operand : c.Operands) {
        TQBFunctionDef& node = criterion.Operands().Add();
        node.SetText(operand);
        node.SetKind(qekExpression);
    }
    TQBCriterion& other = parser.Where().Add();
    other.LeftExpression().SetText("T.B");
    other.SetOperatorCaption("IS NULL");
    EXPECT_EQ(criterion.Incomplete(), std::string(c.Expected).empty());
    EXPECT_EQ(criterion.GetSQL(), c.Expected);
    const std::string where = test::WithNewlines(parser.Where().GetSQL());
    if (criterion.Incomplete())
        EXPECT_EQ(where, "WHERE\n  (T.B IS NULL)\n");
    else
        EXPECT_EQ(where, "WHERE\n  (" + std::string(c.Expected) + ") AND \n  (T.B IS NULL)\n");
}

// Incomplete: an operand that is blank or only spaces, BETWEEN lacking either bound, an IN list
// that is empty or has a blank item, or a blank left side. '=' with no operand at all is complete
// and written as the left side alone, as for a boolean column read from SQL; IS NOT NULL needs no
// operand.
INSTANTIATE_TEST_SUITE_P(
    Generation, IncompleteConditions,
    ::testing::Values(TIncompleteCase{"BlankValue", "=", {"   "}},
                      TIncompleteCase{"OneOfTwoBetweenSlots", "BETWEEN", {"1", ""}},
                      TIncompleteCase{"BetweenWithOneOperand", "BETWEEN", {"1"}},
                      TIncompleteCase{"BetweenWithoutOperands", "BETWEEN", {}},
                      TIncompleteCase{"BlankInList", "IN", {""}},
                      TIncompleteCase{"EmptyList", "NOT IN", {}},
                      TIncompleteCase{"BlankLeft", "=", {"1"}, "  "},
                      TIncompleteCase{"Complete", "=", {"1"}, "T.A", "T.A = 1"},
                      TIncompleteCase{"BooleanColumnAsRead", "=", {}, "T.A", "T.A"},
                      TIncompleteCase{"NoValueNeeded", "IS NOT NULL", {}, "T.A", "T.A IS NOT NULL"},
                      TIncompleteCase{"List", "IN", {"1", "2"}, "T.A", "T.A IN (1,2)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// An aggregate whose only argument is blank makes the condition incomplete even with an operand;
// filling the argument makes it complete.
TEST(Generation, AggregateAroundABlankSideIsIncomplete) {
    TQBSelectParser parser;
    TQBCriterion& criterion = parser.Having().Add();
    TQBFunctionDef& left = criterion.LeftExpression();
    left.SetText("SUM");
    left.SetKind(qekFunction);
    left.Args().Add().SetKind(qekExpression);
    criterion.Operands().Add().SetText("5");
    EXPECT_TRUE(criterion.Incomplete());
    left.Args()[0].SetText("T.X");
    EXPECT_EQ(criterion.GetSQL(), "SUM(T.X) = 5");
}

// Only a slot the user left blank is incomplete; the literal '' is a value like any other,
// alone, in a list or as a bound.
TEST(Generation, EmptyStringLiteralsAreValues) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT T.A FROM T WHERE T.B = '' AND T.C IN ('', 'x') AND T.D BETWEEN '' "
                    "AND 'z' AND UPPER('') = T.E");
    EXPECT_EQ(test::WithNewlines(parser.Where().GetSQL()),
              "WHERE\n  (T.B = '') AND \n  (T.C IN ('','x')) AND \n  (T.D BETWEEN '' AND 'z') "
              "AND \n  (UPPER('') = T.E)\n");
}

// Line breaks in the parsed statement come back as CR LF in the generated SQL, except the LF
// inside the string literal 'p\nq', which is part of the value.
TEST(Generation, OnlyCrLfLineBreaks) {
    TQBIBSelectParser parser;
    parser.ParseSQL("select a.x, count(*)\nfrom a\njoin b on a.id = b.id\nwhere a.y = 'p\nq'\n"
                    "group by a.x\nhaving count(*) > 1\norder by a.x\nrows 5");
    const std::string sql = parser.GetSQL();
    for (size_t i = 0; i < sql.size(); ++i)
        if (sql[i] == '\n' && (i == 0 || sql[i - 1] != '\r') && sql.find("'p\nq'") != i - 2)
            ADD_FAILURE() << "bare LF at " << i << " in\n" << sql;
}

} // namespace
} // namespace orv::qb
