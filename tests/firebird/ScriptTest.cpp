/*
 * Checks SplitScript, which cuts script text into separate statements. SET TERM changes the
 * terminator and is never returned as a statement. Terminators inside literals and comments do not
 * split. Empty pieces are dropped, and a final statement without a terminator is kept.
 */
#include "firebird/TFbScript.h"

#include <gtest/gtest.h>

namespace orv::fb {
namespace {

TEST(SplitScript, SetTermChangesTheTerminatorAndIsNotExecuted) {
    const std::string script = "SET TERM ^ ;\r\n\r\n"
                               "CREATE TRIGGER T_BI FOR T\r\nACTIVE BEFORE INSERT POSITION 0\r\n"
                               "AS\r\nBEGIN\r\n  IF (NEW.ID IS NULL) THEN\r\n"
                               "    NEW.ID = GEN_ID(G,1);\r\nEND\r\n\r\n^\r\n\r\nSET TERM ; ^";
    const auto statements = SplitScript(script);
    ASSERT_EQ(statements.size(), 1u);
    // Leading blank lines and the SET TERM line are dropped, so the statement begins at CREATE.
    EXPECT_EQ(statements[0].substr(0, 22), "CREATE TRIGGER T_BI FO");
    EXPECT_NE(statements[0].find("GEN_ID(G,1);"), std::string::npos);
    EXPECT_EQ(statements[0].back(), 'D'); // ends with END, terminator removed
}

TEST(SplitScript, TerminatorsInsideLiteralsAndCommentsDoNotSplit) {
    const auto statements =
        SplitScript("insert into T values ('a;b'); -- c;d\nselect \"x;y\" from T /* ; */;  ");
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0], "insert into T values ('a;b')");
    // The comment before the second statement stays part of it. The trailing spaces after the last
    // ';' give no statement.
    EXPECT_EQ(statements[1], "-- c;d\nselect \"x;y\" from T /* ; */");
}

TEST(SplitScript, LastStatementWithoutTerminatorAndBlankPiecesSkipped) {
    // The two leading ';' give empty pieces that are skipped, so the generator is statement 0. The
    // table with no terminator after it is still statement 1.
    const auto statements = SplitScript(";; CREATE GENERATOR G ;\n\nCREATE TABLE X(A INTEGER)");
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[1], "CREATE TABLE X(A INTEGER)");
}

} // namespace
} // namespace orv::fb
