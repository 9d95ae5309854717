// How the model tells tables apart by the names that qualify fields: the same table twice,
// whole qualifiers only, the dialect's case rules, and renaming an alias everywhere it
// qualifies a name.
#include "QBTestSupport.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::qb {
namespace {

// Parses statements with TQBIBSelectParser and checks what the model holds, as test::DescribeModel
// words it, and the SQL written back. The SQL is compared after test::WithNewlines, so
// expectations spell line breaks as \n. TReadCase rows drive the TableReferences suite. TEditCase
// rows drive TableEdits, which finds one table by alias, renames or removes it and compares the
// regenerated SQL. Each row's Name becomes the gtest test name, so names must be unique
// identifiers. Two plain tests cover dialect 1 and the base TQBSelectParser, where names that
// differ only in case are one name.
struct TReadCase {
    const char* Name;
    const char* Sql;
    const char* Model;
    const char* Generated;
};

// Carries no state of its own: the parameter holds the whole case.
class TableReferences : public ::testing::TestWithParam<TReadCase> {};

// One parser per case, so no table or alias from an earlier statement can match a qualifier here.
TEST_P(TableReferences, ReadAndWrittenBack) {
    const TReadCase& c = GetParam();
    TQBIBSelectParser parser;
    parser.ParseSQL(c.Sql);
    EXPECT_EQ(test::DescribeModel(parser), c.Model);
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()), c.Generated);
}

// In the model lines each table opens with [table|alias] and #n numbers the output fields across
// all tables. A table without alias shows its own name as alias, so EMP and E stay two tables.
// Write-back order can differ from input: in CrossJoinAfterAnAliasThenJoin the joined pair B, C is
// written first and A P after it. In SortByNamesThatDifferInCase the quoted "a" and unquoted A are
// two names, while unquoted a folds to A, so T.a DESC repeats T.A and is dropped.
const TReadCase kReadCases[] = {
    {"SelfJoinWithAnAliaslessSide", "SELECT E.NAME, EMP.NAME FROM EMP E JOIN EMP ON E.MGR = EMP.ID",
     "tables: [EMP|E] NAME:field #0; [EMP|EMP] NAME:field #1\njoins: E.MGR=EMP.ID/0",
     "SELECT \n  E.NAME,\n  EMP.NAME\nFROM\n EMP E\n INNER JOIN EMP ON (E.MGR=EMP.ID)\n"},
    {"SameTableTwiceInTheList", "SELECT E.NAME, EMP.NAME FROM EMP E, EMP",
     "tables: [EMP|E] NAME:field #0; [EMP|EMP] NAME:field #1",
     "SELECT \n  E.NAME,\n  EMP.NAME\nFROM\n EMP E,\n EMP\n"},
    {"AliasNamedLikeAnotherTable", "SELECT A.X FROM T A, A", "tables: [T|A] X:field #0; [A|A]",
     "SELECT \n  A.X\nFROM\n T A,\n A\n"},
    {"CrossJoin", "SELECT A.X, B.Y FROM A CROSS JOIN B",
     "tables: [A|A] X:field #0; [B|B] Y:field #1", "SELECT \n  A.X,\n  B.Y\nFROM\n A,\n B\n"},
    {"CrossJoinAfterAnAliasThenJoin", "SELECT P.X, C.Z FROM A P CROSS JOIN B JOIN C ON B.ID = C.ID",
     "tables: [A|P] X:field #0; [C|C] Z:field #1; [B|B]\njoins: B.ID=C.ID/0",
     "SELECT \n  P.X,\n  C.Z\nFROM\n B\n INNER JOIN C ON (B.ID=C.ID),\n A P\n"},
    {"SortByNamesThatDifferInCase", "SELECT T.ID FROM T ORDER BY T.\"a\", T.A, T.a DESC",
     "tables: [T|T] ID:field #0\norder: T.a, T.A",
     "SELECT \n  T.ID\nFROM\n T\nORDER BY\n  T.\"a\",\n  T.A\n"},
    {"GroupByNamesThatDifferInCase", "SELECT T.\"a\", T.\"A\" FROM T GROUP BY T.\"a\", T.\"A\"",
     "tables: [T|T] a:field #0, A:field #1\ngroup: T.\"a\", T.A",
     "SELECT \n  T.\"a\",\n  T.A\nFROM\n T\nGROUP BY\n  T.\"a\",\n  T.A\n"},
};

// The case's Name becomes the test name shown by gtest.
INSTANTIATE_TEST_SUITE_P(Statements, TableReferences, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Under dialect 1 T.a and T.A are one name, so the second sort entry repeats the first and only
// T.A remains.
TEST(TableReferences, Dialect1SortsByNamesIgnoringCase) {
    TQBIBSelectParser parser;
    parser.SetDialect(qibDialect1);
    parser.ParseSQL("SELECT T.ID FROM T ORDER BY T.a, T.A");
    EXPECT_EQ(test::DescribeModel(parser), "tables: [T|T] ID:field #0\norder: T.A");
}

// One edit: parse Sql, find the table whose alias is Table, then rename it to NewAlias or remove
// it when NewAlias is null. An empty NewAlias leaves the table without alias, so its qualifiers
// become the table name.
struct TEditCase {
    const char* Name;
    const char* Sql;
    const char* Table;    // alias of the table edited
    const char* NewAlias; // nullptr: the table is removed
    const char* Generated;
};

class TableEdits : public ::testing::TestWithParam<TEditCase> {};

TEST_P(TableEdits, EverythingTheQualifierNamesFollows) {
    const TEditCase& c = GetParam();
    TQBIBSelectParser parser;
    parser.ParseSQL(c.Sql);
    // ASSERT_NE ends the test when no table has that alias, so the edit below never runs on null.
    TQBTableDef* table = parser.Tables().FindByAlias(c.Table);
    ASSERT_NE(table, nullptr);
    if (c.NewAlias)
        table->SetAlias(c.NewAlias);
    else
        parser.Tables().Remove(table);
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()), c.Generated);
}

// The literal 'O.X' looks like a qualified name but is string data, and must survive both renaming
// and removal of O. Expressions such as O.AMOUNT * 2 get generated FIELD_n aliases when written
// back.
const char* const kOrders =
    "SELECT O.ID, O.AMOUNT * 2, SUM(O.QTY), CO.NAME FROM ORDERS O JOIN CUSTOMER CO ON "
    "CO.ID = O.CUSTOMER_ID WHERE O.STATUS = 'O.X' AND UPPER(O.NOTE) LIKE 'A%' GROUP BY O.ID, "
    "O.AMOUNT * 2, CO.NAME HAVING SUM(O.QTY) > 1 ORDER BY O.ID DESC";

// Qualifiers match whole and by the dialect's case rules: renaming O leaves CO alone, and quoted
// "o" is a different name from unquoted O. Removing a table drops every output field, condition,
// sort entry and join that names it. This includes expressions that also name another table, such
// as O.ID + CO.ID.
const TEditCase kEditCases[] = {
    {"RenameReachesFieldsConditionsGroupingAndSorting", kOrders, "O", "ORD",
     "SELECT \n  ORD.ID,\n  ORD.AMOUNT * 2 AS FIELD_1,\n  SUM(ORD.QTY) AS FIELD_2,\n  CO.NAME\n"
     "FROM\n ORDERS ORD\n INNER JOIN CUSTOMER CO ON (ORD.CUSTOMER_ID=CO.ID)\nWHERE\n"
     "  (ORD.STATUS = 'O.X') AND \n  (UPPER(ORD.NOTE) LIKE 'A%')\nGROUP BY\n  ORD.ID,\n"
     "  ORD.AMOUNT * 2,\n  CO.NAME\nHAVING\n  (SUM(ORD.QTY) > 1)\nORDER BY\n  ORD.ID DESC\n"},
    {"RenameToANameThatNeedsQuotes", "SELECT O.ID, O.ID + 1 FROM ORDERS O WHERE O.ID > 1", "O",
     "my o",
     "SELECT \n  \"my o\".ID,\n  \"my o\".ID + 1 AS FIELD_1\nFROM\n ORDERS \"my o\"\nWHERE\n"
     "  (\"my o\".ID > 1)\n"},
    {"RenameToNoAliasUsesTheTableName",
     "SELECT O.ID FROM ORDERS O JOIN CUSTOMER C ON C.ID = O.CUSTOMER_ID ORDER BY O.ID", "O", "",
     "SELECT \n  ORDERS.ID\nFROM\n ORDERS\n INNER JOIN CUSTOMER C ON (ORDERS.CUSTOMER_ID=C.ID)\n"
     "ORDER BY\n  ORDERS.ID\n"},
    {"RenameKeepsLongerQualifiers", "SELECT CO.NAME, O.ID + CO.ID FROM CUSTOMER CO, ORDERS O", "O",
     "N", "SELECT \n  CO.NAME,\n  N.ID + CO.ID AS FIELD_1\nFROM\n CUSTOMER CO,\n ORDERS N\n"},
    {"RenameMatchesQuotedNamesByCase", "SELECT \"o\".A + O.B FROM T \"o\", U O WHERE \"o\".A = O.B",
     "o", "P", "SELECT \n  P.A + O.B AS FIELD_1\nFROM\n T P,\n U O\nWHERE\n  (P.A = O.B)\n"},
    {"RemoveKeepsLongerQualifiers",
     "SELECT CO.NAME, O.ID, O.ID + CO.ID FROM CUSTOMER CO, ORDERS O WHERE CO.NAME = 'O.X' "
     "AND O.ID > 1 ORDER BY CO.NAME, O.ID",
     "O", nullptr,
     "SELECT \n  CO.NAME\nFROM\n CUSTOMER CO\nWHERE\n  (CO.NAME = 'O.X')\nORDER BY\n"
     "  CO.NAME\n"},
    {"RemoveMatchesQuotedNamesByCase", "SELECT \"o\".A, O.B, O.B + 1 FROM T \"o\", U O", "o",
     nullptr, "SELECT \n  O.B,\n  O.B + 1 AS FIELD_1\nFROM\n U O\n"},
    {"RemoveTheAliaslessSideOfASelfJoin",
     "SELECT E.NAME, EMP.NAME FROM EMP E JOIN EMP ON E.MGR = EMP.ID WHERE EMP.ID > 0", "EMP",
     nullptr, "SELECT \n  E.NAME\nFROM\n EMP E\n"},
};

INSTANTIATE_TEST_SUITE_P(Edits, TableEdits, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The base parser compares qualifiers ignoring case: the WHERE's upper-case O.ID is renamed along
// with the lower-case o. The expression gets an entry of its own, shown as [|].
TEST(TableEdits, RenameInTheBaseFlavourIgnoresCase) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT o.id, o.id + 1 FROM orders o WHERE O.ID > 1 ORDER BY o.id");
    // Tables() is indexed by position here; index 0 is orders, the only table.
    parser.Tables()[0].SetAlias("n");
    EXPECT_EQ(test::DescribeModel(parser),
              "tables: [orders|n] id:field #0; [|] n.id + 1:expr AS FIELD_1 #1\n"
              "where: All(n.ID:field > 1:int)\norder: n.id");
}

} // namespace
} // namespace orv::qb
