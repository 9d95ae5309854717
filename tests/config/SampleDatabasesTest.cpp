// The sample databases a newcomer starts with: three registered branches whose saved query
// returns rows from each, the same rows on every run, and no second registration when made
// again.

#include "config/SampleDatabases.h"

#include "ConfigDbFixture.h"
#include "config/SampleSalesData.h"
#include "config/TConfigError.h"
#include "config/TPasswordCipher.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace orv::config::test {
namespace {

// What the saved query gives for one registered database: rows, and sums that identify them.
struct TBranchResult {
    std::string alias;
    int rows = 0;
    std::int64_t quantity = 0;
    std::string firstCountry;
    std::vector<std::string> columns;
};

class SampleDatabasesTest : public ConfigDbFixture {
protected:
    void SetUp() override { Start(); }

    TSampleDatabases Create() {
        return CreateSampleDatabases(*data, dir.File("samples"),
                                     [this](const std::string& status, int done, int total) {
                                         steps.push_back(status);
                                         EXPECT_LE(done, total);
                                     });
    }

    // Runs the current query with its saved parameter values against every flagged database,
    // connecting the way cube loading does: path, login and password from the registration.
    std::vector<TBranchResult> RunQueryOnEveryDatabase() {
        std::vector<TBranchResult> results;
        TConfigCursor& databases = data->pFIBDatabases();
        for (databases.First(); !databases.Eof(); databases.Next()) {
            if (!databases.AsBoolean("REFRESH_DATA"))
                continue;
            fb::TFbConnectParams params;
            params.database = databases.AsString("DATABASE_PATH");
            params.user = databases.AsString("LOGIN_NAME");
            params.password = databases.AsString("LOGIN_PASSWORD");
            fb::TFbAttachment attachment = fb::TFbAttachment::Attach(params);
            fb::TFbTransaction tr(attachment);
            fb::TFbStatement query(tr, data->pFIBQueries().AsString("SQL_TEXT"));
            data->ApplySavedParamValues(query);
            TBranchResult result;
            result.alias = databases.AsString("ALIAS_NAME");
            for (const fb::TFbColumn& column : query.Columns())
                result.columns.push_back(column.name);
            fb::TFbResultSet rows = query.Open();
            while (rows.Next()) {
                if (result.rows++ == 0)
                    result.firstCountry = rows.Text(3);
                result.quantity += rows.Int64(10);
            }
            results.push_back(result);
        }
        return results;
    }

    std::vector<std::string> steps;
};

TEST_F(SampleDatabasesTest, ThreeRegisteredBranchesWhoseQueryReturnsRowsFromEach) {
    const TSampleDatabases samples = Create();
    EXPECT_EQ(samples.aliases,
              (std::vector<std::string>{"Sample North", "Sample South", "Sample West"}));
    for (const std::string& file : samples.files) {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_FALSE(std::filesystem::exists(file + ".creating")) << file;
    }
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps.back(), "Sample databases created");

    // Registered through the store: passwords sealed at rest, plain through the cursor.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DATABASES WHERE REFRESH_DATA = 1"), "3");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DATABASES WHERE LOGIN_NAME = 'SYSDBA'"), "3");
    EXPECT_TRUE(
        TPasswordCipher::IsEncrypted(Scalar("SELECT FIRST 1 LOGIN_PASSWORD FROM DATABASES")));
    EXPECT_FALSE(data->pFIBDatabases().AsString("LOGIN_PASSWORD").empty());
    EXPECT_EQ(Scalar("SELECT DATABASE_PATH FROM DATABASES WHERE ALIAS_NAME = 'Sample South'"),
              samples.files[1]);

    // The query is current, with its one parameter and the value saved for it.
    EXPECT_EQ(data->pFIBQueries().AsString("NAME"), "Sample Sales");
    EXPECT_EQ(samples.queryName, "Sample Sales");
    ASSERT_EQ(data->pFIBParams().RecordCount(), 1);
    EXPECT_EQ(data->pFIBParams().AsString("PARAM_NAME"), "DATE_FROM");
    EXPECT_EQ(data->pFIBParams().AsString("PARAM_VALUE"), "2023-01-01");

    const std::vector<TBranchResult> branches = RunQueryOnEveryDatabase();
    ASSERT_EQ(branches.size(), 3u);
    std::set<int> rowCounts;
    for (const TBranchResult& branch : branches) {
        // A few thousand orders of one to six lines each.
        EXPECT_GT(branch.rows, 4000) << branch.alias;
        EXPECT_LT(branch.rows, 15000) << branch.alias;
        EXPECT_GT(branch.quantity, branch.rows) << branch.alias;
        EXPECT_EQ(branch.columns,
                  (std::vector<std::string>{"ORDER_YEAR", "ORDER_MONTH", "ORDER_DATE", "COUNTRY",
                                            "CITY", "CUSTOMER_NAME", "SEGMENT", "CATEGORY",
                                            "PRODUCT_NAME", "SALES_REP", "QUANTITY", "AMOUNT"}));
        rowCounts.insert(branch.rows);
    }
    EXPECT_EQ(rowCounts.size(), 3u) << "the branches differ";
}

TEST_F(SampleDatabasesTest, TheParameterNarrowsTheRows) {
    Create();
    const int all = RunQueryOnEveryDatabase()[0].rows;
    TConfigCursor& params = data->pFIBParams();
    params.Edit();
    params.SetString("PARAM_VALUE", "2025-07-01");
    params.Post();
    const int lastHalfYear = RunQueryOnEveryDatabase()[0].rows;
    EXPECT_GT(lastHalfYear, 0);
    EXPECT_LT(lastHalfYear, all / 3);
}

// Running it again re-creates the files with the same rows and updates the registrations in
// place: the user's own database, the user's alias and the query stay single.
TEST_F(SampleDatabasesTest, RunningAgainRecreatesWithoutDuplicates) {
    TConfigCursor& databases = data->pFIBDatabases();
    databases.Insert();
    databases.SetString("ALIAS_NAME", "Sample West");
    databases.SetString("DATABASE_PATH", "server:/data/west.fdb");
    databases.SetBoolean("REFRESH_DATA", false);
    databases.Post();

    const TSampleDatabases first = Create();
    EXPECT_EQ(first.aliases[2], "Sample West 2");
    const std::vector<TBranchResult> before = RunQueryOnEveryDatabase();
    ASSERT_TRUE(databases.Locate({"ALIAS_NAME"}, {std::string("Sample North")}));
    databases.Edit();
    databases.SetString("ALIAS_NAME", "My North");
    databases.Post();
    {
        // The user changes a sample; making the samples again undoes it.
        fb::TFbConnectParams params;
        params.database = first.files[0];
        fb::TFbAttachment attachment = fb::TFbAttachment::Attach(params);
        fb::TFbTransaction tr(attachment);
        fb::TFbStatement(tr, "DELETE FROM ORDER_LINES WHERE ORDER_ID > 100").Execute();
        tr.Commit();
    }
    data->pFIBQueries().Locate({"NAME"}, {std::string("Sample Sales")});
    data->pFIBQueries().Edit();
    data->pFIBQueries().SetString("SQL_TEXT", "SELECT 1 FROM RDB$DATABASE");
    data->pFIBQueries().Post();

    const TSampleDatabases second = Create();
    EXPECT_EQ(second.files, first.files);
    EXPECT_EQ(second.aliases,
              (std::vector<std::string>{"My North", "Sample South", "Sample West 2"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DATABASES"), "4");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QUERIES"), "1");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMS"), "1");
    const std::vector<TBranchResult> after = RunQueryOnEveryDatabase();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].rows, before[i].rows) << after[i].alias;
        EXPECT_EQ(after[i].quantity, before[i].quantity) << after[i].alias;
        EXPECT_EQ(after[i].firstCountry, before[i].firstCountry) << after[i].alias;
    }
}

TEST_F(SampleDatabasesTest, ClosedStoreAndUnusableFolderFailClearly) {
    TApplicationData closed(Options());
    EXPECT_THROW(CreateSampleDatabases(closed, dir.File("samples")), EConfigError);
    // A file where the folder should be.
    { std::ofstream(dir.File("taken")) << "x"; }
    EXPECT_ANY_THROW(CreateSampleDatabases(*data, dir.File("taken")));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DATABASES"), "0");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM QUERIES"), "0");
}

} // namespace
} // namespace orv::config::test
