/*
 * Tests building cube load jobs from a configuration database, and the orvalon-cli cube build
 * command that runs over the same file. The fixture creates two source databases and a
 * configuration with three database rows, one of them pointing at a file that never exists. It
 * also adds one saved query whose parameter has a stored value. The tests check what
 * MakeCubeLoadJob copies from the current query and the database rows, how a password sealed with
 * another key file is reported and kept, and the exit statuses of the command line build. For the
 * build, the fixture's own connection is released before another process opens the file.
 */
#include "CubeTestSupport.h"
#include "TTempDir.h"
#include "config/TApplicationData.h"
#include "config/TPasswordCipher.h"
#include "cube/CubeLoadJobFromConfig.h"
#include "cube/CubeTexts.h"
#include "cube/TCubeDocument.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace orv::cube {
namespace {

using config::TConfigCursor;

// A configuration database with three source databases and one saved query with a parameter.
class CubeConfigTest : public ::testing::Test {
protected:
    // A holds IDs 1 and 2 and B holds ID 3. A and C are flagged for refresh and B is not. C's path
    // is never created, so connecting to it fails.
    void SetUp() override {
        test::CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20));"
                                      "INSERT INTO SALES VALUES (1, 'North');"
                                      "INSERT INTO SALES VALUES (2, 'South');");
        test::CreateSourceDatabase(b, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20));"
                                      "INSERT INTO SALES VALUES (3, 'East');");
        Start();
        AddDatabase(a, "A", true, "");
        AddDatabase(b, "B", false, "");
        AddDatabase(dir.File("missing.fdb"), "C", true, "");
        // Locating the query by name makes it current, so the parameter cursor shows its rows. The
        // ASSERT requires a FROM_ID row to exist once the query is posted.
        TConfigCursor& queries = data->pFIBQueries();
        queries.Insert();
        queries.SetString("NAME", "Sales");
        queries.SetString("SQL_TEXT", "SELECT * FROM SALES WHERE ID >= :FROM_ID");
        queries.Post();
        data->LocateQueryByName("Sales");
        TConfigCursor& params = data->pFIBParams();
        ASSERT_TRUE(params.Locate({"PARAM_NAME"}, {std::string("FROM_ID")}));
        params.Edit();
        params.SetString("PARAM_VALUE", "2");
        params.Post();
    }

    // The old TApplicationData is destroyed before the new one opens the same configuration file
    // and key file. Calling Start again therefore rereads everything stored so far.
    void Start() {
        data.reset();
        config::TApplicationDataOptions options;
        options.databasePath = configPath;
        options.programVersion = "1.0.2007.29";
        options.password = "quillfern";
        options.keyFile = dir.File("password.key");
        data = std::make_unique<config::TApplicationData>(options);
        data->DataModuleCreate();
    }

    void AddDatabase(const std::string& path, const std::string& alias, bool flagged,
                     const std::string& password) {
        TConfigCursor& databases = data->pFIBDatabases();
        databases.Insert();
        databases.SetString("DATABASE_PATH", path);
        databases.SetString("LOGIN_NAME", "SYSDBA");
        databases.SetString("LOGIN_PASSWORD", password);
        databases.SetString("ALIAS_NAME", alias);
        databases.SetBoolean("REFRESH_DATA", flagged);
        databases.Post();
    }

    std::string StoredPassword(const std::string& alias) {
        fb::TFbStatement select(data->pFIBTransaction(),
                                "SELECT LOGIN_PASSWORD FROM DATABASES WHERE ALIAS_NAME = :A");
        select.SetText(0, alias);
        fb::TFbResultSet rs = select.Open();
        return rs.Next() ? rs.Text(0) : "<none>";
    }

    // The commit makes the raw value visible to the next Start.
    void SetStoredPassword(const std::string& alias, const std::string& stored) {
        fb::TFbStatement update(data->pFIBTransaction(),
                                "UPDATE DATABASES SET LOGIN_PASSWORD = :P WHERE ALIAS_NAME = :A");
        update.SetText(0, stored);
        update.SetText(1, alias);
        update.Execute();
        data->pFIBTransaction().Commit();
    }

    orv::test::TTempDir dir{"orvalon-cube-config"};
    // Members are initialized in declaration order, so dir exists before these paths are built
    // from it.
    std::string a = dir.File("a.fdb"), b = dir.File("b.fdb");
    std::string configPath = dir.File("orvalon.dat");
    std::unique_ptr<config::TApplicationData> data;
};

TEST_F(CubeConfigTest, JobIsCopiedFromTheCurrentQueryAndEveryDatabaseRow) {
    TConfigCursor& databases = data->pFIBDatabases();
    // Row 1 is B. The check below shows that building the job leaves the cursor there.
    databases.MoveTo(1);
    const TCubeLoadJob job = MakeCubeLoadJob(*data);
    EXPECT_EQ(databases.CurrentRow(), 1); // the cursors do not move
    EXPECT_FALSE(job.refresh);
    EXPECT_EQ(job.queryName, "Sales");
    EXPECT_EQ(job.sqlText, "SELECT * FROM SALES WHERE ID >= :FROM_ID");
    ASSERT_EQ(job.params.size(), 1u);
    EXPECT_EQ(job.params[0].name, "FROM_ID");
    EXPECT_EQ(job.params[0].value, std::optional<std::string>("2"));
    ASSERT_EQ(job.databases.size(), 3u);
    // Positions are one-based: row index 1 has position 2.
    EXPECT_EQ(job.databases[1].position, 2);
    EXPECT_EQ(job.databases[1].aliasName, "B");
    EXPECT_FALSE(job.databases[1].refreshData);
    EXPECT_TRUE(job.databases[2].refreshData);
    // A and C are flagged, which gives 2.
    EXPECT_EQ(job.FlaggedCount(), 2);
    EXPECT_GE(job.concurrentFetches, 1);

    TCubeDocument document;
    // Only flagged databases load, and C fails to connect. FROM_ID = 2 leaves ID 2 from A, giving
    // the single row "2|South|A|Sales" and one error.
    const TCubeLoadSummary summary = document.LoadCube(job);
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"2|South|A|Sales"}));
    EXPECT_EQ(summary.errors.size(), 1u);

    // The lowercase name still finds the query Sales, and a refresh job sets refresh. An unknown
    // name throws with the query's name in the message.
    EXPECT_TRUE(MakeCubeRefreshJob(*data, "sales").refresh);
    try {
        MakeCubeRefreshJob(*data, "Stock");
        FAIL() << "an unknown query must be refused";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Query Stock not found!");
    }
}

// A query whose text comes to spell its parameter in other letters still loads with the value
// saved for it: the store keeps one row for the parameter and the load binds it.
TEST_F(CubeConfigTest, ParameterRespelledInTheTextKeepsItsSavedValue) {
    // Only the spelling of the parameter in the SQL text changes; the stored FROM_ID row and its
    // value must still reach the job.
    TConfigCursor& queries = data->pFIBQueries();
    queries.Edit();
    queries.SetString("SQL_TEXT", "SELECT * FROM SALES WHERE ID >= :From_Id");
    queries.Post();
    const TCubeLoadJob job = MakeCubeLoadJob(*data);
    ASSERT_EQ(job.params.size(), 1u);
    EXPECT_EQ(job.params[0].value, std::optional<std::string>("2"));

    TCubeDocument document;
    document.LoadCube(job);
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"2|South|A|Sales"}));
}

TEST_F(CubeConfigTest, PasswordOfAnotherKeyFailsByNameAndIsNeverOverwritten) {
    // This becomes the fourth database row, so it is databases[3] in the job.
    AddDatabase(a, "Mine", true, "secret");
    // A cipher over a different key file seals a password that this configuration's key cannot
    // open.
    const config::TPasswordCipher other(dir.File("other.key"));
    const std::string foreign = other.Encrypt("theirs");
    SetStoredPassword("A", foreign);
    Start(); // read again, as after copying the configuration from another account

    TCubeLoadJob job = MakeCubeLoadJob(*data);
    // The unreadable password becomes a per-database error with an empty password. The other rows
    // are unaffected.
    EXPECT_EQ(job.databases[0].preparedError, UnreadablePasswordText("A"));
    EXPECT_EQ(job.databases[0].loginPassword, "");
    EXPECT_EQ(job.databases[3].preparedError, "");
    EXPECT_EQ(job.databases[3].loginPassword, "secret");

    // Editing another column of the row keeps the stored value as it was.
    TConfigCursor& databases = data->pFIBDatabases();
    // Row 0 is A, the row holding the foreign value.
    databases.MoveTo(0);
    EXPECT_TRUE(databases.IsUnreadable("LOGIN_PASSWORD"));
    databases.Edit();
    databases.SetString("ALIAS_NAME", "A2");
    databases.Post();
    EXPECT_EQ(StoredPassword("A2"), foreign);
    // A password typed again replaces it, sealed with this user's key.
    databases.Edit();
    databases.SetString("LOGIN_PASSWORD", "again");
    databases.Post();
    EXPECT_FALSE(databases.IsUnreadable("LOGIN_PASSWORD"));
    EXPECT_NE(StoredPassword("A2"), foreign);
    EXPECT_EQ(MakeCubeLoadJob(*data).databases[0].loginPassword, "again");
}

// orvalon-cli cube build over the same configuration, in a process of its own.
class CubeCliBuildTest : public CubeConfigTest {
protected:
    struct TRun {
        // Stays -1 when the process did not exit normally.
        int status = -1;
        std::string errors;
    };

    TRun Build(const std::string& arguments) {
        // The configuration database is closed so that the build process can open it alone.
        data.reset(); // the embedded engine of another process needs the file to itself
        const std::string errorsFile = dir.File("stderr.txt");
        // The XDG variables point into the temporary directory, so the command reads no settings
        // from the user's home. stderr goes to a file so its messages can be checked.
        const std::string command = "XDG_CONFIG_HOME='" + dir.File("config") + "' XDG_DATA_HOME='" +
                                    dir.File("data") + "' '" + ORV_CLI_PATH + "' cube build " +
                                    arguments + " 2>'" + errorsFile + "'";
        TRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(errorsFile);
        std::stringstream text;
        text << in.rdbuf();
        run.errors = text.str();
        return run;
    }

    // The leading space lets this be appended straight after other arguments.
    std::string Config() const { return " --config '" + configPath + "'"; }
};

TEST_F(CubeCliBuildTest, ExitStatusTellsHowManyDatabasesAnswered) {
    const std::string out = dir.File("Sales.ovq");
    const std::string layout = dir.File("Sales.ovc");
    // This companion layout file sits beside the output and must come through the build unchanged.
    std::ofstream(layout) << "the user's layout";

    // A answers, C is missing: written from A, 3.
    TRun run = Build("--query Sales --out '" + out + "'" + Config());
    // Exit status 3 here means A answered and the flagged C did not. C's connect error is on
    // stderr, and the file is written from A alone.
    EXPECT_EQ(run.status, 3) << run.errors;
    EXPECT_NE(run.errors.find("Can't connect to database " + dir.File("missing.fdb") + "\n"),
              std::string::npos)
        << run.errors;
    TCubeDocument document;
    document.OpenCubeData(out);
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"2|South|A|Sales"}));
    std::ifstream companion(layout);
    std::string kept;
    std::getline(companion, kept);
    EXPECT_EQ(kept, "the user's layout");

    // The listed databases instead of the flagged ones.
    run = Build("--query Sales --out '" + out + "' --databases A,B" + Config());
    EXPECT_EQ(run.status, 0) << run.errors;
    document.OpenCubeData(out);
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"3|East|B|Sales", "2|South|A|Sales"}));

    // Nobody answers: nothing written.
    const std::string none = dir.File("None.ovq");
    // When no listed database answers, the status is 1 and no output file is created.
    EXPECT_EQ(Build("--query Sales --out '" + none + "' --databases C" + Config()).status, 1);
    EXPECT_FALSE(std::filesystem::exists(none));

    // The command cannot run.
    run = Build("--query Stock --out '" + none + "'" + Config());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("Query Stock not found!"), std::string::npos) << run.errors;
    // An unknown alias, a missing configuration file, and a missing --out each give status 1
    // without writing.
    EXPECT_EQ(Build("--query Sales --out '" + none + "' --databases Z" + Config()).status, 1);
    EXPECT_EQ(
        Build("--query Sales --out '" + none + "' --config '" + dir.File("nope.dat") + "'").status,
        1);
    EXPECT_EQ(Build("--query Sales").status, 1);
    EXPECT_FALSE(std::filesystem::exists(none));
}

} // namespace
} // namespace orv::cube
