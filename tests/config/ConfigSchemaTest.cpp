#include "config/ConfigSchema.h"

#include "ConfigDbFixture.h"
#include "config/TConfigError.h"

#include <filesystem>

namespace orv::config::test {
namespace {

constexpr const char* kNewest = "000001.000000.000000.000003";

class ConfigSchemaTest : public ConfigDbFixture {
protected:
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
        EXPECT_ANY_THROW(Exec("INSERT INTO PARAMS (ID_QUERIES, PARAM_NAME) VALUES (1, 'P')"));
        EXPECT_ANY_THROW(Exec("INSERT INTO PARAMS (ID_QUERIES, PARAM_NAME) VALUES (9, 'P')"));
        Exec("DELETE FROM QUERIES");
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMS"), "0");
    }
};

TEST_F(ConfigSchemaTest, FirstStartCreatesTheFileAndRunsEveryStep) {
    TApplicationData& app = Start();
    EXPECT_TRUE(app.IsOpen());
    EXPECT_TRUE(app.UpgradeNeeded());
    EXPECT_EQ(app.pFIBDatabases().RecordCount(), 0);
    EXPECT_EQ(app.pFIBQueries().RecordCount(), 0);
    EXPECT_EQ(app.pFIBParams().RecordCount(), 0);
    EXPECT_EQ(Scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), "ISO8859_1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME STARTING 'DM_'"), "14");
    data.reset();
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
    options.afterSchemaStep = [&](int step) {
        if (step == stopAfter)
            throw TStop{};
    };
    std::vector<int> ranSecondTime;
    {
        // Step 0 is the file as made by a program without a version: no tables at all.
        TApplicationData interrupted(stopAfter == 0 ? Options("0.0.0.0") : options);
        EXPECT_ANY_THROW(interrupted.DataModuleCreate());
    }
    EXPECT_EQ(Scalar("SELECT SUBVERSION FROM AA_CONFIGURATION"), std::to_string(stopAfter));

    options.afterSchemaStep = [&](int step) { ranSecondTime.push_back(step); };
    TApplicationData resumed(options);
    resumed.DataModuleCreate();
    EXPECT_TRUE(resumed.IsOpen());
    ASSERT_FALSE(ranSecondTime.empty());
    EXPECT_EQ(ranSecondTime.front(), stopAfter + 1);
    EXPECT_EQ(ranSecondTime.back(), schema::LastStep());
    EXPECT_EQ(ranSecondTime.size(), static_cast<std::size_t>(schema::LastStep() - stopAfter));
    ExpectCompleteAndWorking();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, InterruptedUpgradeTest, ::testing::Range(0, 13));

TEST_F(ConfigSchemaTest, StoredVersionEqualToTheProgramsRunsNoUpgrade) {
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
    EXPECT_EQ(Scalar("SELECT VERSION FROM AA_CONFIGURATION"), "000001.000000.000000.000000");
    EXPECT_EQ(Scalar("SELECT SUBVERSION FROM AA_CONFIGURATION"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DATABASES'"),
              "0");
}

TEST_F(ConfigSchemaTest, CreationFailureIsFatalAndLeavesNoFile) {
    TApplicationDataOptions options = Options();
    options.databasePath = dir.File("missing-folder/orvalon.dat");
    TApplicationData app(options);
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
    EXPECT_EQ(Scalar("SELECT SUBVERSION FROM AA_CONFIGURATION"), "1");
}

} // namespace
} // namespace orv::config::test
