/*
 * Loads a local Firebird file and databases reached through a server together. The host comes from
 * ORV_FB_SERVER and the login password from ORV_FB_PASSWORD, and SetUp fails the test if either is
 * unset. Remote prefixes a file in the test's temp directory with "host:", and RemoteSource adds
 * the password to a source. One remote source is given a wrong password, so the test also checks
 * that a refused login shows the connection error and the client's login message.
 */
#include "CubeTestSupport.h"
#include "TTempDir.h"
#include "cube/TCubeDocument.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace orv::cube {
namespace {

// A local file beside databases reached through the test server ("host:/path").
class CubeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* host = std::getenv("ORV_FB_SERVER");
        const char* secret = std::getenv("ORV_FB_PASSWORD");
        ASSERT_TRUE(host && secret) << "ORV_FB_SERVER and ORV_FB_PASSWORD must be set";
        server = host;
        password = secret;
        // Opens the temp directory to every user, as the server reaches the database files in it
        // by path.
        dir.OpenToEveryone();
    }

    // e.g. server "dbhost" and file "/tmp/x/remote.fdb" give "dbhost:/tmp/x/remote.fdb".
    std::string Remote(const std::string& name) const { return server + ":" + dir.File(name); }

    TCubeSourceDatabase RemoteSource(int position, const std::string& name,
                                     const std::string& alias) const {
        TCubeSourceDatabase database = test::Source(position, Remote(name), alias);
        database.loginPassword = password;
        return database;
    }

    orv::test::TTempDir dir{"orvalon-cube-server"};
    std::string server, password;
};

TEST_F(CubeServerTest, LocalAndServerDatabasesLoadTogetherAndARefusedLoginFails) {
    const std::string local = dir.File("local.fdb");
    test::CreateSourceDatabase(local, "CREATE TABLE SALES (ID INTEGER, AMOUNT NUMERIC(18,2));"
                                      "INSERT INTO SALES VALUES (1, 10.25);");
    test::CreateSourceDatabase(Remote("remote.fdb"),
                               "CREATE TABLE SALES (ID INTEGER, AMOUNT NUMERIC(18,2));"
                               "INSERT INTO SALES VALUES (2, 99999999999999.99);"
                               "INSERT INTO SALES VALUES (3, NULL);",
                               password);
    TCubeSourceDatabase refused = RemoteSource(3, "remote.fdb", "Refused");
    // Same file as Remote, but a wrong password, so only the login differs.
    refused.loginPassword = password + "-wrong";

    struct TErrors : ICubeLoadReport {
        std::vector<TCubeDatabaseError> errors;
        void DatabaseFailed(const TCubeDatabaseError& error) override { errors.push_back(error); }
    } report;
    TCubeDocument document;
    const TCubeLoadSummary summary =
        document.LoadCube(test::Job("SELECT * FROM SALES ORDER BY ID",
                                    {test::Source(1, local, "Local"),
                                     RemoteSource(2, "remote.fdb", "Remote"), refused}),
                          &report);

    EXPECT_EQ(summary.databasesLoaded, 2);
    // Remote was fetched after Local, so its rows come first, reversed; NUMERIC(18,2) keeps
    // 99999999999999.99 to the last digit, and NULL shows as "-".
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"3|-|Remote|Sales", "2|99999999999999.99|Remote|Sales",
                                        "1|10.25|Local|Sales"}));
    ASSERT_EQ(report.errors.size(), 1u);
    // The refused database fails, and its box text is the connection line plus the login message.
    EXPECT_EQ(report.errors[0].BoxText(),
              "Can't connect to database " + Remote("remote.fdb") +
                  "\r\nYour user name and password are not defined. Ask your database "
                  "administrator to set up a Firebird login.");
}

} // namespace
} // namespace orv::cube
