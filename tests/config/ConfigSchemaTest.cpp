/*
 * Checks that the configuration store creates its database file, builds the schema through
 * numbered steps and records progress in AA_CONFIGURATION, where SUBVERSION holds the last
 * finished step. Each test starts or builds a TApplicationData from the fixture's options, then
 * inspects the file through the fixture's Scalar and Exec, which attach on their own connection
 * and so see only committed work. Interrupted and failing upgrades are simulated through the
 * afterSchemaStep hook or by rewinding SUBVERSION. ExpectCompleteAndWorking is the shared end
 * check that the schema is at the newest step and its keys, constraints and cascade behave.
 */
#include "config/ConfigSchema.h"

#include "ConfigDbFixture.h"
#include "config/TConfigError.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace orv::config::test {
namespace {

// Scalar returns text, so the expected VERSION is kept as the exact string stored.
constexpr const char* kNewest = "000001.000000.000000.000003";

class ConfigSchemaTest : public ConfigDbFixture {
protected:
    // Assumes the tables are empty: it expects the first DATABASES key to be 1 and relies on the
    // first QUERIES key also being 1 for the PARAMS inserts.
    void ExpectCompleteAndWorking() {
        EXPECT_EQ(Scalar("SELECT VERSION FROM AA_CONFIGURATION"), kNewest);
        EXPECT_EQ(Scalar("SELECT SUBVERSION FROM AA_CONFIGURATION"),
                  std::to_string(schema::LastStep()));
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM AA_CONFIGURATION"), "1");
        // Triggers draw keys, constraints hold, the cascade works.
        Exec("INSERT INTO DATABASES (REFRESH_DATA) VALUES (1)");
        EXPECT_EQ(Scalar("SELECT ID FROM DATABASES"), "1");
        Exec("INSERT INTO QUERIES (NAME) VALUES ('q')");
        Exec("INSERT INTO PARAMS (ID_QUERIES, PARAM_NAME) VALUES (1, 'P')");
        // A second parameter with the same query and name must be refused.
        EXPECT_ANY_THROW(Exec("INSERT INTO PARAMS (ID_QUERIES, PARAM_NAME) VALUES (1, 'P')"));
        // No query has key 9, so this row must be refused as well.
        EXPECT_ANY_THROW(Exec("INSERT INTO PARAMS (ID_QUERIES, PARAM_NAME) VALUES (9, 'P')"));
        Exec("DELETE FROM QUERIES");
        // The params of the deleted query are gone, so the delete cascaded.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMS"), "0");
    }
};

TEST_F(ConfigSchemaTest, FirstStartCreatesTheFileAndRunsEveryStep) {
    TApplicationData& app = Start();
    EXPECT_TRUE(app.IsOpen());
    // The file did not exist before, so the store reports that an upgrade was needed.
    EXPECT_TRUE(app.UpgradeNeeded());
    EXPECT_EQ(app.pFIBDatabases().RecordCount(), 0);
    EXPECT_EQ(app.pFIBQueries().RecordCount(), 0);
    EXPECT_EQ(app.pFIBParams().RecordCount(), 0);
    EXPECT_EQ(Scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "ISO8859_1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME STARTING 'DM_'"), "14");
    // Closes the store before looking at the file system and before the separate connections of
    // the end check.
    data.reset();
    // A successful creation leaves no ".creating" file next to the database.
    EXPECT_FALSE(std::filesystem::exists(dir.File("orvalon.dat.creating")));
    ExpectCompleteAndWorking();
}

TEST_F(ConfigSchemaTest, LeftoverOfAnInterruptedCreationIsReplaced) {
    // A start killed while making the file leaves only the temporary file behind.
    std::FILE* f = std::fopen(dir.File("orvalon.dat.creating").c_str(), "w");
    std::fputs("half-made", f);
    std::fclose(f);
    EXPECT_TRUE(Start().IsOpen());
}

// Stops the upgrade right after step n, as a crash or power cut would, then starts again.
class InterruptedUpgradeTest : public ConfigSchemaTest,
                               public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedUpgradeTest, ResumesAtTheFirstStepNotDone) {
    const int stopAfter = GetParam();
    struct TStop {};
    TApplicationDataOptions options = Options();
    // The hook runs after each step; throwing here aborts DataModuleCreate right after step
    // stopAfter.
    options.afterSchemaStep = [&](int step) {
        if (step == stopAfter)
            throw TStop{};
    };
    std::vector<int> ranSecondTime;
    {
        // Step 0 is the file as made by a program without a version: no tables at all.
        TApplicationData interrupted(stopAfter == 0 ? Options("0.0.0.0") : options);
        // The scope closes the failed store before Scalar attaches to the file.
        EXPECT_ANY_THROW(interrupted.DataModuleCreate());
    }
    // SUBVERSION already equals the stopped step, so each step's progress is committed before the
    // hook runs.
    EXPECT_EQ(Scalar("SELECT SUBVERSION FROM AA_CONFIGURATION"), std::to_string(stopAfter));

    options.afterSchemaStep = [&](int step) { ranSecondTime.push_back(step); };
    TApplicationData resumed(options);
    resumed.DataModuleCreate();
    EXPECT_TRUE(resumed.IsOpen());
    ASSERT_FALSE(ranSecondTime.empty());
    // Example: with stopAfter 4 the second run does steps 5 through LastStep(), which is
    // LastStep() - 4 steps.
    EXPECT_EQ(ranSecondTime.front(), stopAfter + 1);
    EXPECT_EQ(ranSecondTime.back(), schema::LastStep());
    EXPECT_EQ(ranSecondTime.size(), static_cast<std::size_t>(schema::LastStep() - stopAfter));
    ExpectCompleteAndWorking();
}

// Range excludes its end, so stopAfter takes each value from 0 to 12.
INSTANTIATE_TEST_SUITE_P(EveryStep, InterruptedUpgradeTest, ::testing::Range(0, 13));

TEST_F(ConfigSchemaTest, StoredVersionEqualToTheProgramsRunsNoUpgrade) {
    // The first start creates the file and so needs an upgrade; Start resets the previous store
    // before the second start.
    Start("1.0.0.3");
    EXPECT_TRUE(data->UpgradeNeeded());
    Start("1.0.0.3");
    EXPECT_FALSE(data->UpgradeNeeded());
    EXPECT_TRUE(data->IsOpen());
}

TEST_F(ConfigSchemaTest, ProgramWithoutVersionLeavesANewFileAtStepZero) {
    EXPECT_ANY_THROW(Start("0.0.0.0")); // the cursors find no tables: the store stays closed
    EXPECT_FALSE(data->IsOpen());
    data.reset();
    // Even at step 0 the file already records a VERSION and a SUBVERSION.
    EXPECT_EQ(Scalar("SELECT VERSION FROM AA_CONFIGURATION"), "000001.000000.000000.000000");
    EXPECT_EQ(Scalar("SELECT SUBVERSION FROM AA_CONFIGURATION"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DATABASES'"),
              "0");
}

TEST_F(ConfigSchemaTest, CreationFailureIsFatalAndLeavesNoFile) {
    TApplicationDataOptions options = Options();
    options.databasePath = dir.File("missing-folder/orvalon.dat");
    TApplicationData app(options);
    // A folder that does not exist makes creation fail with EConfigFatal, not a plainer error.
    EXPECT_THROW(app.DataModuleCreate(), EConfigFatal);
    EXPECT_FALSE(std::filesystem::exists(options.databasePath));
}

TEST_F(ConfigSchemaTest, FailedStepIsFatalAndTheNextStartRetriesIt) {
    Start();
    data.reset();
    // Pretend step 2 never ran: creating its generator again fails.
    Exec("UPDATE AA_CONFIGURATION SET SUBVERSION = 1");
    TApplicationData app(Options());
    EXPECT_THROW(app.DataModuleCreate(), EConfigFatal);
    // A failed step leaves SUBVERSION where it was, so the next start tries the same step again.
    EXPECT_EQ(Scalar("SELECT SUBVERSION FROM AA_CONFIGURATION"), "1");
}

// The message of what `action` raises; empty when it raises nothing.
std::string RaisedMessage(const std::function<void()>& action) {
    // Only std::exception is caught; anything else passes out of RaisedMessage.
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// A store that did not open, whichever way, still has its cursors: closed, empty, and every
// use raises the error a closed data set raises rather than reaching into nothing.
TEST_F(ConfigSchemaTest, StoreThatDidNotOpenHasClosedCursorsThatRaise) {
    const std::string closed = "Cannot perform this operation on a closed dataset";
    struct TCase {
        const char* name;
        const char* file;
        bool notADatabase;
        bool start;
    };
    // Three ways to end with a store that is not open: never started, a path in a missing folder,
    // and a file that is not a database.
    for (const TCase& c : {TCase{"never started", "orvalon.dat", false, false},
                           TCase{"file cannot be created", "missing/orvalon.dat", false, true},
                           TCase{"file is not a database", "orvalon.dat", true, true}}) {
        SCOPED_TRACE(c.name);
        TApplicationDataOptions options = Options();
        options.databasePath = dir.File(c.file);
        if (c.notADatabase)
            std::ofstream(options.databasePath) << "this is not a Firebird database";
        TApplicationData app(options);
        if (c.start) {
            // Only checks that starting raised something; the message differs from case to case.
            EXPECT_FALSE(RaisedMessage([&] { app.DataModuleCreate(); }).empty());
        }

        EXPECT_FALSE(app.IsOpen());
        for (TConfigCursor* cursor :
             {&app.pFIBDatabases(), &app.pFIBQueries(), &app.pFIBParams()}) {
            SCOPED_TRACE(cursor->Name());
            EXPECT_FALSE(cursor->Active());
            EXPECT_EQ(cursor->RecordCount(), 0);
            EXPECT_TRUE(cursor->Eof());
            // Each closed-cursor message is prefixed with the cursor's name and a colon.
            EXPECT_EQ(RaisedMessage([&] { cursor->First(); }), cursor->Name() + ": " + closed);
            EXPECT_EQ(RaisedMessage([&] { cursor->AsString("ID_QUERIES"); }),
                      cursor->Name() + ": " + closed);
            EXPECT_EQ(RaisedMessage([&] { cursor->Insert(); }), cursor->Name() + ": " + closed);
            // Open fails on the missing connection rather than on the closed data set.
            EXPECT_EQ(RaisedMessage([&] { cursor->Open(); }), "The database is not connected.");
        }
        // Locating a query goes through pFIBQueries, so its closed-cursor message names that
        // cursor.
        EXPECT_EQ(RaisedMessage([&] { app.LocateQueryByName("q"); }), "pFIBQueries: " + closed);
        // Syncing parameters on a closed store raises nothing at all.
        EXPECT_EQ(RaisedMessage([&] { app.SyncQueryParams(); }), "");
        EXPECT_EQ(RaisedMessage([&] { app.pFIBTransaction().Start(); }),
                  "The database is not connected.");
    }
}

} // namespace
} // namespace orv::config::test
