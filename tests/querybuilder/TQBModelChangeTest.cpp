// What the model tells its observers: one delivery per update bracket, each change saying
// what changed, so that a window can update only what it shows.
#include "querybuilder/TQBIBSelectParser.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orv::qb {
namespace {

// Writes a join as left table.field, operator, right table.field and the numeric join type after a
// slash; in the expected strings the join read from plain JOIN is /0, qjtLeftOuter /1,
// qjtRightOuter /2 and qjtFullOuter /3.
std::string JoinText(const TQBJoinValues& join) {
    return join.LeftTable + "." + join.LeftField + join.Relate + join.RightTable + "." +
           join.RightField + "/" + std::to_string(join.JoinType);
}

// Turns one change into a short tag plus the names it carries; the field part adds AS alias only
// when the alias is set and differs from the text, so a field whose alias equals its text prints
// like a plain one.
std::string Describe(const TQBChange& change) {
    std::string field = change.TableRef + "." + change.FieldText;
    if (!change.FieldAlias.empty() && change.FieldAlias != change.FieldText)
        field += " AS " + change.FieldAlias;
    switch (change.Kind) {
    case qckReset:
        return "reset";
    case qckTableAdded:
        return "table+ " + change.TableRef;
    case qckTableRemoved:
        return "table- " + change.TableRef;
    case qckTableChanged:
        // Prints old>new only when OldTableRef is set, as in table~ A>AA after SetTableName("AA");
        // otherwise it prints only the current reference.
        return "table~ " + (change.OldTableRef.empty() ? "" : change.OldTableRef + ">") +
               change.TableRef;
    case qckAliasRenamed:
        return "alias " + change.OldTableRef + ">" + change.TableRef;
    case qckFieldAdded:
        return "field+ " + field;
    case qckFieldRemoved:
        return "field- " + field;
    case qckFieldChanged:
        return "field~ " + field;
    case qckJoinAdded:
        return "join+ " + JoinText(change.JoinAfter);
    case qckJoinRemoved:
        return "join- " + JoinText(change.JoinBefore);
    case qckJoinChanged:
        return "join~ " + JoinText(change.JoinBefore) + " > " + JoinText(change.JoinAfter);
    case qckWhereChanged:
        return "where";
    case qckHavingChanged:
        return "having";
    case qckGroupByChanged:
        return "group";
    case qckOrderByChanged:
        return "order";
    case qckOptionsChanged:
        return "options";
    }
    // Reached only for a Kind outside the listed cases, giving a visible ? in the expectation
    // instead of an empty string.
    return "?";
}

// Every delivery the model makes, one string per delivery: its changes joined by "; ".
class TRecorder {
public:
    // Subscribes in the constructor, so only changes made after the recorder exists are recorded;
    // each delivery appends one string to Deliveries and stores the whole batch in Last for
    // pointer checks.
    explicit TRecorder(TQBSelectParser& parser) : FParser(parser) {
        FId = parser.Changes().SubscribeChanges([this](const TQBChanges& changes) {
            std::string text;
            for (const TQBChange& change : changes)
                text += (text.empty() ? "" : "; ") + Describe(change);
            Deliveries.push_back(text);
            Last = changes;
        });
    }
    // Unsubscribes with the id SubscribeChanges returned, so the parser stops calling the lambda
    // that captures this recorder; each test declares the recorder after the parser, so it is
    // destroyed first.
    ~TRecorder() { FParser.Changes().UnsubscribeChanges(FId); }

    std::vector<std::string> Deliveries;
    TQBChanges Last;

private:
    // Held by reference: the parser must outlive the recorder.
    TQBSelectParser& FParser;
    int FId = 0;
};

struct TChangeCase {
    const char* Name;
    const char* Sql;
    // Edit runs after the recorder has subscribed; Deliveries lists the expected strings, one per
    // delivery, in order.
    std::function<void(TQBIBSelectParser&)> Edit;
    std::vector<std::string> Deliveries;
};

class ModelChanges : public ::testing::TestWithParam<TChangeCase> {};

TEST_P(ModelChanges, EachEditIsToldOnceWithWhatChanged) {
    const TChangeCase& c = GetParam();
    TQBIBSelectParser parser;
    parser.ParseSQL(c.Sql);
    // The statement is parsed before the recorder exists, so its reset is not recorded and only
    // the edit's deliveries are compared.
    TRecorder recorder(parser);
    c.Edit(parser);
    EXPECT_EQ(recorder.Deliveries, c.Deliveries);
}

// Looks up a table by alias and records a non-fatal failure naming the alias when none is found.
TQBTableDef& Table(TQBSelectParser& parser, const char* alias) {
    TQBTableDef* table = parser.Tables().FindByAlias(alias);
    EXPECT_NE(table, nullptr) << alias;
    return *table;
}

// Table B is named by a field, the join, WHERE and ORDER BY, so removing or renaming B touches
// every kind of item that can refer to a table.
const char* const kJoined = "SELECT A.X, B.Y FROM A JOIN B ON A.ID = B.ID WHERE B.Y > 1 "
                            "ORDER BY B.Y";

// The expected lists show how updates are grouped: edits inside one TQBUpdateGuard scope arrive as
// one delivery with their changes joined by "; ", and each unguarded edit arrives on its own.
const TChangeCase kChangeCases[] = {
    {"ParseIsOneReset",
     "SELECT A.X FROM A",
     [](TQBIBSelectParser& p) { p.ParseSQL("SELECT A.X, B.Y FROM A, B WHERE A.X = 1"); },
     {"reset"}},
    {"ClearIsOneReset", kJoined, [](TQBIBSelectParser& p) { p.Clear(); }, {"reset"}},
    {"TableAdded",
     "SELECT A.X FROM A",
     [](TQBIBSelectParser& p) {
         // The guard holds delivery until the scope ends, so adding the table and naming it arrive
         // as one table+ that already carries the name B, with no table~ after it.
         TQBUpdateGuard guard(p.Tables());
         TQBTableDef& table = p.Tables().Add();
         table.SetTableName("B");
     },
     {"table+ B"}},
    {"TableRemovedWithEverythingThatNamesIt",
     kJoined,
     [](TQBIBSelectParser& p) { p.Tables().Remove(&Table(p, "B")); },
     {"field- B.Y; table- B; join- A.ID=B.ID/0; order; where"}},
    {"FieldCheckedAndUnchecked",
     "SELECT A.X FROM A",
     [](TQBIBSelectParser& p) {
         {
             // A guard on Changes() brackets the field's creation, text and kind, so only one
             // field+ is reported; the Delete after the scope is a separate delivery.
             TQBUpdateGuard guard(p.Changes());
             TQBFieldDef& field = Table(p, "A").Fields().Add();
             field.SetText("Y");
             field.SetKind(qekField);
         }
         // Index 0 is X, the field read from the statement, since the new Y was added after it.
         Table(p, "A").Fields().Delete(0);
     },
     {"field+ A.Y", "field- A.X"}},
    {"RepairedAliasIsAFieldChange",
     "SELECT A.X AS Y FROM A",
     [](TQBIBSelectParser& p) {
         // Because the guard's bracket also covers the alias repair, the single field+ already
         // carries AS Y1 and no separate field~ is delivered.
         TQBUpdateGuard guard(p.Tables());
         TQBFieldDef& field = Table(p, "A").Fields().Add();
         field.SetText("Y"); // its output name is the other field's alias: it gets Y1
         field.SetKind(qekField);
     },
     {"field+ A.Y AS Y1"}},
    {"FieldAliasAndAggregate",
     "SELECT A.X FROM A",
     [](TQBIBSelectParser& p) {
         // Three unguarded edits (the alias, adding an argument, setting its text) give three
         // deliveries, each reported as a change of the field that owns them.
         TQBFieldDef& field = Table(p, "A").Fields()[0];
         field.SetAlias("TOTAL");
         field.Args().Add().SetText("X"); // a change inside a call is the field's change
     },
     {"field~ A.X AS TOTAL", "field~ A.X AS TOTAL", "field~ A.X AS TOTAL"}},
    {"JoinEdits",
     kJoined,
     [](TQBIBSelectParser& p) {
         TQBJoinDef& join = p.Joins()[0];
         join.SetJoinType(qjtLeftOuter);
         join.SetJoinType(qjtLeftOuter); // no change, nothing told
         join.SetRelate(">=");
         {
             // The guard merges both field edits into one join~ whose before side, A.ID>=B.ID, is
             // the state before the first of them.
             TQBUpdateGuard guard(p.Joins());
             join.SetLeftField("K");
             join.SetRightField("K");
         }
     },
     {"join~ A.ID=B.ID/0 > A.ID=B.ID/1", "join~ A.ID=B.ID/1 > A.ID>=B.ID/1",
      "join~ A.ID>=B.ID/1 > A.K>=B.K/1"}},
    {"JoinAddedAndRemoved",
     "SELECT A.X FROM A, B",
     [](TQBIBSelectParser& p) {
         // AddJoin delivers a join+ at once, with qjtRightOuter shown as /2, and Delete(0) then
         // delivers the matching join-.
         p.Joins().AddJoin({.LeftTable = "A",
                            .LeftField = "ID",
                            .RightTable = "B",
                            .RightField = "ID",
                            .JoinType = qjtRightOuter});
         p.Joins().Delete(0);
     },
     {"join+ A.ID=B.ID/2", "join- A.ID=B.ID/2"}},
    {"AliasRenamed",
     kJoined,
     [](TQBIBSelectParser& p) { Table(p, "B").SetAlias("N"); },
     {"join~ A.ID=B.ID/0 > A.ID=N.ID/0; where; order; alias B>N"}},
    {"ConditionsAndLists",
     "SELECT A.X FROM A WHERE A.X = 1 GROUP BY A.X HAVING COUNT(*) > 1",
     [](TQBIBSelectParser& p) {
         // A text edit deep inside a WHERE operand is reported as a where change; with no guard,
         // these four edits give four deliveries, each naming its own clause.
         p.Where()[0].Operands()[0].SetText("2");
         p.Having().Delete(0);
         p.GroupBy().Add("A.Y");
         p.OrderBy().Add("A.X", qsdDescending);
     },
     {"where", "having", "group", "order"}},
    {"Options",
     "SELECT A.X FROM A",
     [](TQBIBSelectParser& p) {
         // Distinct, row options, server, dialect and script format all report the same options
         // kind; the repeated SetDistinct is skipped, so the six calls that change something give
         // six deliveries.
         p.SetDistinct(true);
         p.SetDistinct(true); // no change, nothing told
         p.SetFBOptions({.FirstCount = 5, .SkipCount = 0});
         p.SetIBOptions({.Percent = false, .WithTies = false, .Rows = 3, .RowsBy = 0, .RowsTo = 0});
         p.SetServer(qssFireBird);
         p.SetDialect(qibDialect1);
         TQBScriptFormat format;
         format.KeywordsFormat = qfmLowerCase;
         p.SetScriptFormat(format);
     },
     {"options", "options", "options", "options", "options", "options"}},
    {"OneGuardOneDelivery",
     kJoined,
     [](TQBIBSelectParser& p) {
         // One guard on Changes() covers edits to options, a join, a table and the sort list; they
         // arrive in one delivery, in the order they were made.
         TQBUpdateGuard guard(p.Changes());
         p.SetDistinct(true);
         p.Joins()[0].SetJoinType(qjtFullOuter);
         Table(p, "A").SetTableName("AA");
         p.OrderBy().Delete(0);
     },
     {"options; join~ A.ID=B.ID/0 > A.ID=B.ID/3; table~ A>AA; order"}},
};

INSTANTIATE_TEST_SUITE_P(Edits, ModelChanges, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Changes are queued while a guard is open; the expected pointers are null for items removed
// before delivery, while the kept table's change points at it.
TEST(ModelChangeDelivery, PointersNameOnlyItemsStillInTheModel) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X FROM A");
    TRecorder recorder(parser);
    TQBTableDef* kept = nullptr;
    {
        TQBUpdateGuard guard(parser.Tables()); // a guard on any collection holds the model's
        TQBTableDef& gone = parser.Tables().Add();
        gone.SetTableName("GONE");
        gone.Fields().Add().SetText("F");
        kept = &parser.Tables().Add();
        kept->SetTableName("KEPT");
        // Removing GONE inside the bracket appends field- and table- after its earlier additions
        // instead of cancelling them.
        parser.Tables().Remove(&gone);
        EXPECT_TRUE(recorder.Deliveries.empty());
    }
    ASSERT_EQ(recorder.Deliveries.size(), 1u);
    EXPECT_EQ(recorder.Deliveries[0],
              "table+ GONE; field+ GONE.F; table+ KEPT; field- GONE.F; table- GONE");
    const TQBChanges& changes = recorder.Last;
    EXPECT_EQ(changes[0].Table, nullptr);
    EXPECT_EQ(changes[1].Field, nullptr);
    EXPECT_EQ(changes[2].Table, kept);
}

TEST(ModelChangeDelivery, PlainObserversAndObserversThatEditBack) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X FROM A");
    int plain = 0;
    // Subscribe registers a callback that gets the notifier but no change list; the test expects
    // it to fire once per delivery, as SubscribeChanges does.
    parser.Changes().Subscribe([&](TQBNotifier&) { ++plain; });
    // An observer may edit the model while being told; its edit is told afterwards.
    int told = 0;
    // The edit made on the first delivery is delivered after the current one instead of inside it,
    // so both counters reach 2; the ++told == 1 check keeps the observer from editing again on
    // every delivery.
    parser.Changes().SubscribeChanges([&](const TQBChanges&) {
        if (++told == 1)
            parser.OrderBy().Add("A.X");
    });
    parser.SetDistinct(true);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(plain, 2);
    // Tables and fields made outside the model tell nobody.
    TQBTableDef loose;
    loose.Fields().Add().SetText("Y");
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace orv::qb
