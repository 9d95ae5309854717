/*
 * Tests connecting to a Firebird server over the network. SetUp builds the connection parameters
 * from the environment and a shared temporary folder. One test creates a database, attaches, runs
 * a parameterised select through a transaction and drops the database. Another checks that a wrong
 * password raises EFbError carrying the server's message and SQLSTATE.
 */
#include "TTempDir.h"
#include "firebird/EFbError.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace orv::fb {
namespace {

// Runs against the private Firebird server that the test run starts on loopback
// (scripts/firebird-server.sh); ORV_FB_SERVER names it, ORV_FB_PASSWORD is SYSDBA's password.
class FbClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* server = std::getenv("ORV_FB_SERVER");
        const char* password = std::getenv("ORV_FB_PASSWORD");
        // An ASSERT failing in SetUp ends the test before its body runs.
        ASSERT_TRUE(server && password) << "ORV_FB_SERVER and ORV_FB_PASSWORD must be set";
        dir.OpenToEveryone();
        // Gives the database as "server:path". The folder is opened to everyone before the server
        // is asked to create a file in it.
        params.database = std::string(server) + ":" + dir.File("client.fdb");
        params.password = password;
    }

    orv::test::TTempDir dir{"orvalon-client"};
    TFbConnectParams params;
};

TEST_F(FbClientTest, RightPasswordConnectsAndRunsStatements) {
    {
        // The database is created and detached in its own scope; the test then attaches to it
        // anew.
        TFbAttachment created = TFbAttachment::Create(params, 4096, "ISO8859_1");
        created.Detach();
    }
    TFbAttachment att = TFbAttachment::Attach(params);
    TFbTransaction tr(att);
    TFbStatement select(tr, "select cast(:T as varchar(10)) from RDB$DATABASE");
    select.SetText(0, "ça va");
    TFbResultSet rs = select.Open();
    ASSERT_TRUE(rs.Next());
    // The accented text goes through the parameter and back unchanged.
    EXPECT_EQ(rs.Text(0), "ça va");
    rs.Close();
    tr.Commit();
    att.Drop();
}

TEST_F(FbClientTest, WrongPasswordFailsWithFirebirdsMessage) {
    params.password += "-wrong";
    try {
        TFbAttachment::Attach(params);
        FAIL() << "attach should fail";
    } catch (const EFbError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Your user name and password are not defined. Ask your database "
                  "administrator to set up a Firebird login.");
        // Besides the message, the error carries the SQLSTATE 28000.
        EXPECT_EQ(e.SqlState(), "28000");
    }
}

} // namespace
} // namespace orv::fb
