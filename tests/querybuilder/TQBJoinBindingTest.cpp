// Joins as the canvas makes them: one link drawn at a time, found whichever way round it
// was drawn, its type read from either table.
#include "QBTestSupport.h"
#include "querybuilder/TQBSelectParser.h"

#include <gtest/gtest.h>
#include <string>

namespace orv::qb {
namespace {

TEST(JoinBinding, NewJoinIsBoundAloneAndWritten) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT O.ID, C.NAME FROM ORDERS O, CUSTOMER C, ITEM I");
    // A join whose table is gone would make BindTables raise; binding one join ignores it.
    TQBJoinDef& stale = parser.Joins().Add();
    stale.LeftTable = "GONE";
    stale.RightTable = "C";

    TQBJoinDef& join = parser.Joins().AddJoin({.LeftTable = "O",
                                               .LeftField = "CUSTOMER_ID",
                                               .RightTable = "C",
                                               .RightField = "ID",
                                               .JoinType = qjtLeftOuter});
    EXPECT_EQ(join.LeftTableDef, parser.Tables().FindByAlias("O"));
    EXPECT_EQ(join.RightTableDef, parser.Tables().FindByAlias("C"));
    EXPECT_EQ(join.PreferredTableDef, join.RightTableDef);
    EXPECT_EQ(stale.LeftTableDef, nullptr);
    EXPECT_EQ(stale.RightTableDef, nullptr);

    parser.Joins().Delete(stale.Index());
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  O.ID,\n  C.NAME\nFROM\n ORDERS O\n LEFT OUTER JOIN CUSTOMER C ON "
              "(O.CUSTOMER_ID=C.ID),\n ITEM I\n");
}

TEST(JoinBinding, JoinThatCannotBeBoundIsNotAdded) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT O.ID FROM ORDERS O, CUSTOMER C");
    struct TCase {
        TQBJoinValues Values;
        TQBJoinSide Side;
        const char* Message;
    };
    const TCase cases[] = {
        {{.LeftTable = "X", .LeftField = "A", .RightTable = "C", .RightField = "B"},
         qjsLeft,
         "Cannot join table X: the query has no table with this alias"},
        {{.LeftTable = "O", .LeftField = "A", .RightTable = "ORDERS", .RightField = "B"},
         qjsRight,
         "Cannot join table ORDERS: the query has no table with this alias"},
        {{.LeftTable = "O", .LeftField = "A", .RightTable = "o", .RightField = "B"},
         qjsRight,
         "Cannot join table o to itself"},
    };
    for (const TCase& c : cases) {
        try {
            parser.Joins().AddJoin(c.Values);
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EQBJoinBindError& error) {
            EXPECT_STREQ(error.what(), c.Message);
            EXPECT_EQ(error.Side(), c.Side);
        }
    }
    EXPECT_EQ(parser.Joins().Count(), 0);

    // Binding an existing join that lost its table leaves its links as they were.
    TQBJoinDef& join = parser.Joins().AddJoin(
        {.LeftTable = "O", .LeftField = "A", .RightTable = "C", .RightField = "B"});
    join.RightTable = "NOPE";
    EXPECT_THROW(parser.Joins().BindJoin(join), EQBJoinBindError);
    EXPECT_EQ(join.RightTableDef, parser.Tables().FindByAlias("C"));
}

TEST(JoinBinding, ConditionFoundWhicheverWayTheLinkRuns) {
    TQBSelectParser parser;
    parser.ParseSQL("SELECT A.X FROM A LEFT JOIN B ON A.ID = B.AID AND A.K = B.K");
    const TQBJoinMatch forward = parser.Joins().FindEither("A", "ID", "B", "AID");
    ASSERT_TRUE(forward);
    EXPECT_FALSE(forward.Reversed);
    // A link drawn from B's field to A's finds the same condition, marked reversed.
    const TQBJoinMatch backward = parser.Joins().FindEither("b", "aid", "a", "id");
    ASSERT_TRUE(backward);
    EXPECT_EQ(backward.Join, forward.Join);
    EXPECT_TRUE(backward.Reversed);
    EXPECT_FALSE(parser.Joins().FindEither("B", "ID", "A", "AID"));
    EXPECT_EQ(backward.Join->JoinTypeFrom("B"), qjtRightOuter);
    EXPECT_EQ(backward.Join->JoinTypeFrom("A"), qjtLeftOuter);

    // The dialog of a link drawn from B shows and sets the operator as read from B.
    backward.Join->SetRelateFrom("B", "<=");
    EXPECT_EQ(backward.Join->Relate, ">=");
    EXPECT_EQ(backward.Join->RelateFrom("B"), "<=");
    backward.Join->SetRelateFrom("B", "=");

    // The link's join type, read from B, reaches every condition between the two tables.
    parser.Joins().SetJoinTypeBetween("B", "A", qjtLeftOuter);
    EXPECT_EQ(parser.Joins()[0].JoinType, qjtRightOuter);
    EXPECT_EQ(parser.Joins()[1].JoinType, qjtRightOuter);
    EXPECT_EQ(parser.Joins().Between("B", "A").size(), 2u);
    EXPECT_EQ(test::WithNewlines(parser.GetSQL()),
              "SELECT \n  A.X\nFROM\n A\n RIGHT OUTER JOIN B ON (A.ID=B.AID)\n  AND (A.K=B.K)\n");
}

} // namespace
} // namespace orv::qb
