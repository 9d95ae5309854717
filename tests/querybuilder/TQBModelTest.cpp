/*
 * Tests the query model kept by the parser. It covers output positions that span all tables,
 * generated and repaired aliases, cascades when a field or table is removed or renamed, join
 * binding and its errors, case sensitivity per dialect, defaults for new criteria, notification
 * brackets, operator lookups and deep copying by Assign. Each test parses a statement to build the
 * model, edits it through its collections, and checks the result through DescribeModel, GetSQL or
 * direct accessors.
 */
#include "QBTestSupport.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::qb {
namespace {

// Output names in output order, checking that the positions are exactly 0..N-1.
std::vector<std::string> OutputOrder(const TQBSelectParser& parser) {
    std::vector<std::string> names;
    // FieldsInOrder gathers fields from every table by position, so the loop index must equal each
    // field's Order(); a repeated or skipped position shows as a mismatch.
    const std::vector<TQBFieldDef*> fields = parser.Tables().FieldsInOrder();
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i]->Order(), static_cast<int>(i)) << "positions have a gap or a twin";
        // The alias is shown when set and the text otherwise, so an expression appears under its
        // generated alias, such as FIELD_1.
        names.push_back(fields[i]->Alias().empty() ? fields[i]->Text() : fields[i]->Alias());
    }
    return names;
}

using TNames = std::vector<std::string>;

// Positions are shared across tables: the five fields of A and B take 0..4 in the order they are
// read, with COUNT(*) shown as FIELD_1.
TEST(FieldOrder, PositionsStayDenseThroughAddMoveAndDelete) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X, B.Y, A.Z, COUNT(*), B.W FROM A, B");
    EXPECT_EQ(OutputOrder(parser), (TNames{"X", "Y", "Z", "FIELD_1", "W"}));

    TQBTableDef& a = *parser.Tables().FindByAlias("A");
    a.Fields().Add().SetText("V"); // a new field goes last, whichever table holds it
    EXPECT_EQ(OutputOrder(parser), (TNames{"X", "Y", "Z", "FIELD_1", "W", "V"}));

    // W sits at 4; SetOrder(0) puts it first and pushes X, Y, Z and FIELD_1 down one place,
    // keeping 0..5 dense.
    parser.Tables().FindByAlias("B")->Fields()[1].SetOrder(0); // W first
    EXPECT_EQ(OutputOrder(parser), (TNames{"W", "X", "Y", "Z", "FIELD_1", "V"}));
    // From W0 X1 Y2 Z3 FIELD_1 4, moving X to 4 gives W0 Y1 Z2 FIELD_1 3 X4, and V stays at 5.
    a.Fields()[0].SetOrder(4); // X moves down, the others shift up
    EXPECT_EQ(OutputOrder(parser), (TNames{"W", "Y", "Z", "FIELD_1", "X", "V"}));

    // Z held position 2; FIELD_1, X and V each move up one to close the gap.
    a.Fields().Delete(1); // Z
    EXPECT_EQ(OutputOrder(parser), (TNames{"W", "Y", "FIELD_1", "X", "V"}));
    // Removing B drops W and Y at positions 0 and 1, and the remaining three are renumbered 0..2,
    // which FieldByOrder(1) confirms.
    parser.Tables().Remove(parser.Tables().FindByAlias("B"));
    EXPECT_EQ(OutputOrder(parser), (TNames{"FIELD_1", "X", "V"}));
    EXPECT_EQ(parser.Tables().FieldByOrder(1)->Text(), "X");
}

TEST(FieldOrder, AbsorbedFieldsKeepTheirPositionsAndSortEntries) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT ID, T.NAME, QTY, 1 + 2 FROM T ORDER BY QTY");
    TQBTableDef& t = *parser.Tables().FindByAlias("T");
    // Per the expected description, the unqualified ID and QTY join T, PRICE is not added because
    // the query does not use it, and 1 + 2 stays in the unnamed [|] entry; positions and the ORDER
    // BY entry are unchanged.
    parser.AbsorbTableFields(t, {"ID", "QTY", "PRICE"});
    EXPECT_EQ(OutputOrder(parser), (TNames{"ID", "NAME", "QTY", "FIELD_1"}));
    EXPECT_EQ(test::DescribeModel(parser),
              "tables: [|] 1 + 2:int AS FIELD_1 #3; [T|T] ID:field #0, NAME:field #1, QTY:field "
              "#2\norder: QTY");
}

TEST(FieldNames, GeneratedAliasesAreUniqueAcrossTables) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT T.A AS FIELD_1, COUNT(*) FROM T");
    // With the numbered flag the first free number is appended: FIELD_1 is T.A's alias and, as the
    // result shows, FIELD_2 went to COUNT(*), so the next is FIELD_3.
    EXPECT_EQ(parser.MakeUniqueName("FIELD_", true), "FIELD_3");
    EXPECT_EQ(parser.MakeUniqueName("B", false), "B");
    // Without the flag a free name is kept as it is and a taken one gets 1 appended, so FIELD_1
    // becomes FIELD_11, not FIELD_2.
    EXPECT_EQ(parser.MakeUniqueName("FIELD_1", false), "FIELD_11");

    TQBFieldDef& field = parser.Tables().FindByAlias("T")->Fields().Add();
    field.SetText("X");
    // Making the field an expression gives it a generated alias, FIELD_3 by the same numbering as
    // above.
    field.SetKind(qekExpression);
    EXPECT_EQ(field.Alias(), "FIELD_3");
    field.SetKind(qekField); // a field reference keeps what it has
    EXPECT_EQ(field.Alias(), "FIELD_3");
}

TEST(FieldNames, DeletingAFieldDropsTheSortEntryNamedByItsAlias) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT T.A AS K, T.B FROM T ORDER BY K DESC, T.B");
    // Deleting T.A also drops "K DESC" from ORDER BY because that entry named its alias; the
    // remaining entry sorts ascending, and Direction for an index past the end, 5, also answers
    // ascending.
    parser.Tables()[0].Fields().Delete(0);
    EXPECT_EQ(parser.OrderBy().Items(), (TNames{"T.B"}));
    EXPECT_EQ(parser.OrderBy().Direction(0), qsdAscending);
    EXPECT_EQ(parser.OrderBy().Direction(5), qsdAscending);
}

TEST(TableRemoval, CascadesToEverythingThatNamesTheTable) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X, B.Y, B.Y + A.X, C.Z FROM A JOIN B ON A.ID = B.ID "
                    "JOIN C ON B.K = C.K WHERE B.Y > 1 AND A.X < 2 ORDER BY B.Y, A.X");
    // Removing B drops the fields that name it (B.Y and B.Y + A.X), both joins, the WHERE
    // condition on B.Y and the sort key B.Y; C.Z moves up to position 1, and C is written as a
    // plain FROM table once its join is gone.
    parser.Tables().Remove(parser.Tables().FindByAlias("B"));
    EXPECT_EQ(test::DescribeModel(parser), "tables: [A|A] X:field #0; [|]; [C|C] Z:field #1\n"
                                           "where: All(A.X:field < 2:int)\n"
                                           "order: A.X");
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  A.X,\n  C.Z\nFROM\n A,\n C\nWHERE\n  (A.X < 2)\nORDER BY\n  A.X\n");
}

TEST(TableRename, JoinsAndSortEntriesFollowTheNewAlias) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X FROM T A JOIN U ON A.ID = U.ID ORDER BY A.X DESC, U.A");
    TQBTableDef& t = *parser.Tables().FindByTableName("T");
    // The new alias is written into the join's table name and into sort keys qualified by A (A.X
    // becomes N.X), while U.A keeps its qualifier U.
    t.SetAlias("N");
    EXPECT_EQ(parser.Joins()[0].LeftTable, "N");
    EXPECT_EQ(parser.OrderBy().Items(), (TNames{"N.X", "U.A"}));
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  N.X\nFROM\n T N\n INNER JOIN U ON (N.ID=U.ID)\nORDER BY\n  N.X DESC,\n"
              "  U.A\n");

    // An alias that was the name follows a new name; an explicit one stays.
    TQBTableDef& u = *parser.Tables().FindByAlias("U");
    u.SetTableName("V");
    EXPECT_EQ(u.Alias(), "V");
    t.SetTableName("W");
    EXPECT_EQ(t.Alias(), "N");
}

TEST(TableRename, QualifierOfAnotherTableIsLeftAlone) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X FROM T A, A ORDER BY A.X");
    // Two tables answer to "A"; the sort entry cannot be told apart, so it stays.
    parser.Tables().FindByTableName("T")->SetAlias("Q");
    EXPECT_EQ(parser.OrderBy().Items(), (TNames{"A.X"}));
}

TEST(Joins, BindingFailsForUnknownTables) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X FROM A, B");
    TQBJoinDef& join = parser.Joins().Add();
    join.LeftTable = "A";
    join.RightTable = "B";
    // BindTables resolves each join's stored aliases to table pointers.
    parser.Joins().BindTables();
    EXPECT_EQ(join.LeftTableDef, parser.Tables().FindByAlias("A"));
    EXPECT_EQ(join.RightTableDef, parser.Tables().FindByAlias("B"));
    EXPECT_NE(parser.Joins().Find("a", "", "b", ""), nullptr); // names ignore case here

    // Each name in turn is set to an unknown alias and BindTables must throw with the matching
    // message; the name is restored before the next round, so only one side fails at a time.
    const std::vector<std::pair<std::string*, const char*>> sides = {
        {&join.LeftTable, "DEBUG: Can't bind to left table"},
        {&join.RightTable, "DEBUG: Can't bind to right table"},
        {&join.PreferredTable, "DEBUG: Can't bind to preferred table"}};
    for (const auto& [name, message] : sides) {
        const std::string saved = *name;
        *name = "NOPE";
        try {
            parser.Joins().BindTables();
            ADD_FAILURE() << "no error for " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
        *name = saved;
    }

    // Dropping every table leaves the join unbound, written by its stored names.
    join.LeftField = "X";
    join.RightField = "Y";
    // DeleteAll is expected to reset both table pointers of the join to null.
    parser.Tables().DeleteAll();
    EXPECT_EQ(join.LeftTableDef, nullptr);
    EXPECT_EQ(join.RightTableDef, nullptr);
    EXPECT_EQ(join.GetSQL(), "(A.X=B.Y)");
}

TEST(Joins, CaseSensitiveNamesInDialect3) {
    TQBIBSelectParser parser;
    EXPECT_TRUE(parser.CaseSensitive());
    parser.SetCaseSensitive(false); // has no effect on this flavour
    EXPECT_TRUE(parser.CaseSensitive());
    // With case-sensitive names, the quoted alias "a" and the plain A are two tables.
    parser.ParseSQL("SELECT \"a\".X FROM T \"a\", T A");
    EXPECT_EQ(parser.Tables().Count(), 2);
    EXPECT_NE(parser.Tables().FindByAlias("a"), parser.Tables().FindByAlias("A"));
    // Switching to dialect 1 turns case sensitivity off, which is why SetCaseSensitive has no
    // effect on this flavour.
    parser.SetDialect(qibDialect1);
    EXPECT_FALSE(parser.CaseSensitive());
}

TEST(Criteria, NewCriterionTakesTheFirstOperator) {
    TQBSelectParser parser;
    // A new criterion takes the operator table's first entry, "="; adding a nested criterion makes
    // the outer one a group, yet its own caption stays LIKE and the nested one starts at "=".
    TQBCriterion& criterion = parser.Where().Add();
    EXPECT_EQ(criterion.OperatorCaption(), "=");
    criterion.SetOperatorCaption("LIKE");
    TQBCriterion& nested = criterion.Group().Add();
    EXPECT_EQ(nested.OperatorCaption(), "=");
    EXPECT_EQ(criterion.OperatorCaption(), "LIKE");
    EXPECT_TRUE(criterion.IsGroup());
}

TEST(Notification, ObserversHearOncePerBracketAndFromNestedCollections) {
    TQBSelectParser parser;
    int tables = 0;
    int where = 0;
    parser.Tables().Subscribe([&](TQBNotifier&) { ++tables; });
    // Subscribe returns the id that Unsubscribe takes later.
    const int whereId = parser.Where().Subscribe([&](TQBNotifier&) { ++where; });

    // ParseSQL is one bracket for each collection, so each observer is told once however many
    // items were read.
    parser.ParseSQL("SELECT T.A, T.B FROM T WHERE T.A = 1 AND (T.B = 2 OR T.B = 3)");
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(where, 1);

    // A change deep inside a condition reaches the observer of the clause.
    parser.Where()[1].Group()[0].Operands()[0].SetText("5");
    EXPECT_EQ(where, 2);
    // A field's alias change reaches the observer of Tables() through the field and table
    // collections that hold the field.
    parser.Tables()[0].Fields()[0].SetAlias("X");
    EXPECT_EQ(tables, 2);
    {
        TQBUpdateGuard guard(parser.Tables());
        parser.Tables()[0].Fields().Add().SetText("C");
        parser.Tables()[0].Fields().Add().SetText("D");
        EXPECT_EQ(tables, 2);
    }
    EXPECT_EQ(tables, 3);
    {
        TQBUpdateGuard guard(parser.Tables()); // nothing changed, nothing told
    }
    EXPECT_EQ(tables, 3);
    // After unsubscribing, deleting a criterion leaves the counter at 2.
    parser.Where().Unsubscribe(whereId);
    parser.Where().Delete(0);
    EXPECT_EQ(where, 2);
}

TEST(Operators, WordByWordLookUp) {
    TQBIBSelectParser parser;
    const TQBOperators& operators = parser.Operators();
    struct TCase {
        const char* Words;
        const char* Found;
        bool Partial;
    };
    for (const TCase& c :
         {TCase{"IS", "IS NULL", true}, TCase{"is not", "IS NOT NULL", true},
          TCase{"IS NOT NULL", "IS NOT NULL", false}, TCase{"NOT", "NOT LIKE", true},
          TCase{"<", "<", false}, TCase{"STARTING", "STARTING WITH", true},
          TCase{"CONTAINING", "CONTAINING", false}, TCase{"OR", nullptr, false}}) {
        // partial starts as the opposite of the expected value, so the later check proves
        // FindByNamePrefix wrote it; true means the words begin a longer operator, as IS for IS
        // NULL or STARTING for STARTING WITH, and OR matches no operator.
        bool partial = !c.Partial;
        const TQBOperator* op = operators.FindByNamePrefix(c.Words, partial);
        if (!c.Found) {
            EXPECT_EQ(op, nullptr) << c.Words;
            continue;
        }
        ASSERT_NE(op, nullptr) << c.Words;
        EXPECT_EQ(op->Name, c.Found);
        EXPECT_EQ(partial, c.Partial) << c.Words;
    }
    // Lookups by caption and by name ignore case: between finds an entry whose Count is 2, and not
    // in one whose Prefix is "(".
    EXPECT_EQ(operators.FindByCaption("between")->Count, 2);
    EXPECT_EQ(operators.FindByName("not in")->Prefix, "(");

    TQBOperators copy;
    int told = 0;
    copy.Subscribe([&](TQBNotifier&) { ++told; });
    // Assign replaces the whole list in one bracket, so the copy's observer is told once;
    // afterwards each name looked up in the copy must resolve to the copy's own entry at the same
    // index, not the source's.
    copy.Assign(operators);
    EXPECT_EQ(told, 1);
    ASSERT_EQ(copy.Count(), operators.Count());
    for (int i = 0; i < operators.Count(); ++i)
        EXPECT_EQ(copy.FindByName(operators[i].Name), &copy[i]) << operators[i].Name;
}

TEST(ParserCopy, AssignCopiesModelListsAndOptions) {
    TQBSelectParser source;
    source.ScriptFormat().KeywordsFormat = qfmLowerCase;
    // Script format and aggregate list are set before parsing, and Assign is expected to carry
    // them with the model, so the copy treats list, in any case, as an aggregate.
    source.Aggregates().Add("LIST");
    source.ParseSQL("SELECT DISTINCT A.X, COUNT(*) FROM A JOIN B ON A.ID = B.ID "
                    "WHERE A.X > 1 GROUP BY A.X HAVING COUNT(*) > 2 ORDER BY A.X DESC");
    TQBSelectParser copy;
    copy.Assign(source);
    EXPECT_EQ(test::DescribeModel(copy), test::DescribeModel(source));
    EXPECT_EQ(copy.GetSQL(), source.GetSQL());
    EXPECT_TRUE(copy.IsAggregate("list"));
    // The copy is deep: changing it leaves the source alone.
    copy.Tables()[0].SetAlias("Z");
    EXPECT_EQ(source.Tables()[0].Alias(), "A");
}

} // namespace
} // namespace orv::qb
