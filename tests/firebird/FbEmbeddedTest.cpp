/*
 * Tests the Firebird wrappers against a database file created in a temporary folder for each test,
 * with no server named in the path. Work goes through a transaction made on the attachment and
 * statements made on that transaction. A result set is opened from a statement. The tests cover
 * parameter binding, column descriptions, long text blobs, errors, rollback on destruction,
 * scripts, forced writes, dropping, and work on an attachment that is not connected.
 */
#include "TTempDir.h"
#include "firebird/EFbError.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace orv::fb {
namespace {

class FbEmbeddedTest : public ::testing::Test {
protected:
    // Each test gets a new database file, created and left connected for the test body.
    void SetUp() override {
        TFbConnectParams params;
        params.database = dir.File("test.fdb");
        params.password = "any";
        attachment.emplace(TFbAttachment::Create(params, 4096, "ISO8859_1"));
    }

    // Runs one statement in its own transaction and commits it, so DDL is in place before later
    // transactions use the tables.
    void Exec(const std::string& sql) {
        TFbTransaction tr(*attachment);
        TFbStatement(tr, sql).Execute();
        tr.Commit();
    }

    orv::test::TTempDir dir;
    // Held in an optional so SetUp can emplace the result of Create. Tests may later detach it,
    // drop it or move from it.
    std::optional<TFbAttachment> attachment;
};

TEST_F(FbEmbeddedTest, NamedParametersBindEveryTypeAndColumnsAreDescribed) {
    Exec("create table T (S varchar(20) not null, C char(3), I integer, N numeric(15,2), "
         "D double precision, DT date, TS timestamp, B boolean, M blob sub_type 1)");
    TFbTransaction tr(*attachment);
    TFbStatement insert(tr, "insert into T values (:S, :C, :I, :N, :D, :DT, :TS, :B, :M)");
    ASSERT_EQ(insert.ParamCount(), 9);
    // The lowercase "s" binds :S, so names are matched ignoring letter case.
    insert.SetValue("s", std::string("Zoë's"));
    insert.SetValue("C", std::string("ab"));
    insert.SetValue("I", std::int64_t{-42});
    // An unscaled value of 123456 with scale -2 stands for 1234.56, which reads back as the text
    // "1234.56".
    insert.SetValue("N", TFbScaled{123456, -2});
    insert.SetValue("D", 2.5);
    insert.SetValue("DT", TFbTimestamp{2024, 2, 29});
    insert.SetValue("TS", TFbTimestamp{1999, 12, 31, 23, 59, 58, 1234});
    insert.SetValue("B", true);
    insert.SetValue("M", std::string("memo text ü"));
    insert.Execute();
    // This second row sets only S; its other eight columns are null and are checked at the end.
    TFbStatement(tr, "insert into T (S) values ('second')").Execute();
    tr.Commit();

    // The same transaction object runs the select after Commit. M is aliased, so the column's name
    // is MEMO and its field is M.
    TFbStatement select(tr, "select S, C, I, N, D, DT, TS, B, M as MEMO from T where S = :S");
    const auto& cols = select.Columns();
    ASSERT_EQ(cols.size(), 9u);
    EXPECT_EQ(cols[0].name, "S");
    EXPECT_EQ(cols[0].relation, "T");
    EXPECT_EQ(cols[0].type, TFbType::fbtVarChar);
    EXPECT_EQ(cols[0].size, 20);
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_EQ(cols[1].type, TFbType::fbtChar);
    // NUMERIC(15,2) is described as a BigInt with scale -2.
    EXPECT_EQ(cols[3].type, TFbType::fbtBigInt);
    EXPECT_EQ(cols[3].scale, -2);
    EXPECT_TRUE(cols[3].nullable);
    EXPECT_EQ(cols[8].name, "MEMO");
    EXPECT_EQ(cols[8].field, "M");
    EXPECT_EQ(cols[8].type, TFbType::fbtBlob);
    EXPECT_EQ(cols[8].subType, 1);

    // Binds by position rather than by name.
    select.SetText(0, "Zoë's");
    TFbResultSet rs = select.Open();
    ASSERT_TRUE(rs.Next());
    EXPECT_EQ(rs.Text(0), "Zoë's");
    EXPECT_EQ(rs.Text(1), "ab "); // CHAR keeps its padding
    EXPECT_EQ(rs.Int64(2), -42);
    EXPECT_EQ(rs.Text(3), "1234.56");
    EXPECT_DOUBLE_EQ(rs.Double(4), 2.5);
    EXPECT_EQ(std::get<TFbTimestamp>(rs.Value(5)), (TFbTimestamp{2024, 2, 29}));
    EXPECT_EQ(std::get<TFbTimestamp>(rs.Value(6)), (TFbTimestamp{1999, 12, 31, 23, 59, 58, 1234}));
    EXPECT_TRUE(std::get<bool>(rs.Value(7)));
    EXPECT_EQ(rs.Text(8), "memo text ü");
    EXPECT_FALSE(rs.Next());

    select.SetText(0, "second");
    // Reassigning rs opens the statement again with the new parameter.
    rs = select.Open();
    ASSERT_TRUE(rs.Next());
    for (int c = 1; c < 9; ++c)
        EXPECT_TRUE(rs.IsNull(c)) << c;
}

TEST_F(FbEmbeddedTest, LongTextBlobsRoundTripAndNullParametersBindNull) {
    // About 20000 lines with accented letters and CRLF endings are bound by position into a text
    // blob. They must read back byte for byte.
    Exec("create table B (ID integer, M blob sub_type 1 character set ISO8859_1)");
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + " àéîõü\r\n";
    TFbTransaction tr(*attachment);
    TFbStatement insert(tr, "insert into B values (:ID, :M)");
    insert.SetValue("ID", std::int64_t{1});
    insert.SetText(1, text);
    insert.Execute();
    insert.SetValue("ID", std::int64_t{2});
    // The same statement runs again with new values, the blob now bound as null.
    insert.SetNull(1);
    insert.Execute();
    tr.Commit();

    TFbStatement select(tr, "select M from B order by ID");
    TFbResultSet rs = select.Open();
    ASSERT_TRUE(rs.Next());
    EXPECT_EQ(rs.Text(0), text);
    ASSERT_TRUE(rs.Next());
    EXPECT_TRUE(rs.IsNull(0));
}

TEST_F(FbEmbeddedTest, ErrorsCarryFirebirdsOwnMessage) {
    TFbTransaction tr(*attachment);
    try {
        // Preparing happens in the constructor, so the unknown table throws there. The error
        // carries SQLSTATE 42S02.
        TFbStatement(tr, "select * from NO_SUCH_TABLE");
        FAIL() << "prepare should fail";
    } catch (const EFbError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Table unknown"), std::string::npos) << message;
        EXPECT_NE(message.find("NO_SUCH_TABLE"), std::string::npos) << message;
        EXPECT_EQ(e.SqlState(), "42S02");
    }
}

TEST_F(FbEmbeddedTest, UncommittedWorkRollsBackWhenTheTransactionEnds) {
    Exec("create table R (A integer)");
    {
        TFbTransaction tr(*attachment, TFbTransactionOptions::ReadCommittedNoWait());
        TFbStatement(tr, "insert into R values (1)").Execute();
    }
    TFbTransaction tr(*attachment);
    TFbStatement count(tr, "select count(*) from R");
    TFbResultSet rs = count.Open();
    ASSERT_TRUE(rs.Next());
    EXPECT_EQ(rs.Int64(0), 0);
}

TEST_F(FbEmbeddedTest, ScriptWithSetTermCreatesAWorkingTrigger) {
    TFbTransaction tr(*attachment, TFbTransactionOptions::ReadCommittedNoWait());
    // The first script splits on ';'. The second uses SET TERM so the semicolons inside the
    // trigger body do not split it. The trigger fills ID from the generator, so the two inserts
    // get IDs 1 and 2.
    ExecuteScript(tr, "CREATE TABLE Q(ID INTEGER, NAME VARCHAR(10));\n"
                      "CREATE GENERATOR GEN_Q;");
    tr.Commit();
    ExecuteScript(tr, "SET TERM ^ ;\r\nCREATE TRIGGER Q_BI FOR Q ACTIVE BEFORE INSERT "
                      "POSITION 0 AS BEGIN IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_Q,1); "
                      "END\r\n^\r\nSET TERM ; ^");
    tr.Commit();
    TFbStatement(tr, "insert into Q (NAME) values ('a')").Execute();
    TFbStatement(tr, "insert into Q (NAME) values ('b')").Execute();
    TFbStatement select(tr, "select max(ID) from Q");
    TFbResultSet rs = select.Open();
    ASSERT_TRUE(rs.Next());
    EXPECT_EQ(rs.Int64(0), 2);
}

TEST_F(FbEmbeddedTest, AnAttachmentSwitchesForcedWritesForGood) {
    // Detached first, so each attachment made by the lambda is the only one.
    attachment->Detach();
    auto forcedWrites = [&](std::optional<bool> set) {
        TFbConnectParams params;
        params.database = dir.File("test.fdb");
        params.forcedWrites = set;
        TFbAttachment att = TFbAttachment::Attach(params);
        TFbTransaction tr(att);
        TFbStatement select(tr, "select MON$FORCED_WRITES from MON$DATABASE");
        TFbResultSet rs = select.Open();
        EXPECT_TRUE(rs.Next());
        return rs.Int64(0);
    };
    // Setting false or true changes the database's flag, and an attachment that sets nothing
    // (nullopt) leaves the last value in place.
    EXPECT_EQ(forcedWrites(false), 0);
    EXPECT_EQ(forcedWrites(std::nullopt), 0);
    EXPECT_EQ(forcedWrites(true), 1);
    EXPECT_EQ(forcedWrites(std::nullopt), 1);
}

TEST_F(FbEmbeddedTest, DropDeletesTheFileAndAttachAgainFails) {
    const std::string path = dir.File("test.fdb");
    ASSERT_TRUE(std::filesystem::exists(path));
    // Drop deletes the file and leaves the attachment disconnected; attaching to the path
    // afterwards throws.
    attachment->Drop();
    EXPECT_FALSE(attachment->IsConnected());
    EXPECT_FALSE(std::filesystem::exists(path));
    TFbConnectParams params;
    params.database = path;
    EXPECT_THROW(TFbAttachment::Attach(params), EFbError);
}

// Work on an attachment that is not (or no longer) connected raises instead of reaching for
// a handle that is not there; one attached later is used from then on.
TEST_F(FbEmbeddedTest, WorkWithoutAConnectionRaisesUntilOneIsMovedIn) {
    // A default-constructed attachment is not connected. The transaction is built on it all the
    // same.
    TFbAttachment unattached;
    TFbTransaction tr(unattached, TFbTransactionOptions::ReadCommittedNoWait());
    // Unary + turns each captureless lambda into a function pointer, so the braced list has one
    // element type. Starting, preparing and running a script must each throw the not-connected
    // error.
    for (auto work :
         {+[](TFbTransaction& t) { t.Start(); },
          +[](TFbTransaction& t) { TFbStatement(t, "select 1 from rdb$database"); },
          +[](TFbTransaction& t) { ExecuteScript(t, "create table X (I integer);"); }}) {
        try {
            work(tr);
            ADD_FAILURE() << "no error";
        } catch (const EFbError& e) {
            EXPECT_STREQ(e.what(), "The database is not connected.");
        }
    }
    // Moving the connected attachment into the object the transaction was built on makes the same
    // transaction work from then on.
    unattached = std::move(*attachment);
    TFbStatement select(tr, "select 1 from rdb$database");
    TFbResultSet rs = select.Open();
    ASSERT_TRUE(rs.Next());
    EXPECT_EQ(rs.Int64(0), 1);
}

} // namespace
} // namespace orv::fb
