/*
 * Tests TCubeDocument::LoadCube against real source databases built in a temporary directory. A
 * full load gathers rows from the flagged databases into the main memory table; a refresh replaces
 * only one database's rows; bad input, failures and a cancel must leave the cube already there.
 * TRecordedReport keeps the status texts and per-database errors in the order the load reports
 * them, so tests can compare whole sequences. CubeLoadTest runs every case twice, with 1 and with
 * 4 passed as the job's last argument. CubeBadInputTest first loads a good one-row cube, then runs
 * each TBadInput as a full load, a refresh or both, and checks for exactly one error and unchanged
 * rows.
 */
#include "CubeTestSupport.h"
#include "TTempDir.h"
#include "cube/CubeTexts.h"
#include "cube/TCubeDocument.h"

#include <gtest/gtest.h>

namespace orv::cube {
namespace {

using test::ColumnNames;
using test::CreateSourceDatabase;
using test::Job;
using test::Source;
using test::TableRows;

// ORDER BY ID fixes the fetch order within each database, so the expected row lists are exact; the
// table shows them last-fetched first.
constexpr const char* kSalesQuery = "SELECT * FROM SALES ORDER BY ID";

// Remembers what a load reports, in order.
struct TRecordedReport : ICubeLoadReport {
    std::vector<std::string> statuses;
    std::vector<TCubeDatabaseError> errors;
    // Optional hook run after each status is recorded; the cancel test uses it to cancel at the
    // moment the second database starts.
    std::function<void(const std::string&)> onStatus;
    void LoadStatus(const std::string& text) override {
        statuses.push_back(text);
        if (onStatus)
            onStatus(text);
    }
    // Errors are appended in report order, so errors[0] is the first database that failed.
    void DatabaseFailed(const TCubeDatabaseError& error) override { errors.push_back(error); }
};

// Branch databases: A and B with the same columns, D with an extra column and without
// AMOUNT, and a path where no database exists.
class CubeLoadTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20), "
                                "AMOUNT NUMERIC(9,2));"
                                "INSERT INTO SALES VALUES (1, 'North', 10.50);"
                                "INSERT INTO SALES VALUES (2, 'South', 20.25);"
                                "INSERT INTO SALES VALUES (3, 'East', NULL);");
        CreateSourceDatabase(b, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20), "
                                "AMOUNT NUMERIC(9,2));"
                                "INSERT INTO SALES VALUES (7, 'West', 1);");
        CreateSourceDatabase(d, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20), "
                                "EXTRA VARCHAR(5));"
                                "INSERT INTO SALES VALUES (4, 'North', 'x');"
                                "INSERT INTO SALES VALUES (5, 'Mid', 'y');");
    }

    // A (flagged), B (not flagged), the missing one (flagged), D (flagged).
    TCubeLoadJob FourDatabases() const {
        // GetParam is the job's last argument, 1 or 4 from the instantiation below, so each case
        // runs with both values.
        return Job(kSalesQuery,
                   {Source(1, a, "A"), Source(2, b, "B", false), Source(3, missing, "C"),
                    Source(4, d, "D")},
                   GetParam());
    }

    orv::test::TTempDir dir{"orvalon-cube-load"};
    std::string a = dir.File("a.fdb"), b = dir.File("b.fdb"), d = dir.File("d.fdb");
    std::string missing = dir.File("missing.fdb");
    TCubeDocument document;
};

// Of the four sources, B is unflagged and skipped and C does not exist, so only A's 3 rows and D's
// 2 rows arrive: rowsAdded 5, databasesLoaded 2. Every source still counts in the "n of 4"
// statuses.
TEST_P(CubeLoadTest, FullLoadGathersFlaggedDatabasesInReverseFetchOrder) {
    TRecordedReport report;
    const TCubeLoadSummary summary = document.LoadCube(FourDatabases(), &report);

    auto& table = document.mtbMemTableMain();
    // Structure from A; D's EXTRA is ignored and its AMOUNT stays NULL.
    EXPECT_EQ(ColumnNames(table), "ID,REGION,AMOUNT,DataBaseAlias,QueryName");
    // The two columns the load adds after the query's own have fixed sizes, 25 for the alias and
    // 50 for the query name.
    EXPECT_EQ(table.FieldByName("DataBaseAlias").Size(), 25);
    EXPECT_EQ(table.FieldByName("QueryName").Size(), 50);
    // "-" marks NULL: A's row 3 has a NULL amount, and D has no AMOUNT column at all. D was
    // fetched last, so its rows come first, each database's rows also reversed.
    EXPECT_EQ(TableRows(table), (std::vector<std::string>{
                                    "5|Mid|-|D|Sales",
                                    "4|North|-|D|Sales",
                                    "3|East|-|A|Sales",
                                    "2|South|20.25|A|Sales",
                                    "1|North|10.5|A|Sales",
                                }));
    EXPECT_EQ(report.statuses,
              (std::vector<std::string>{"Loading 1 of 4 databases", "Loading 2 of 4 databases",
                                        "Loading 3 of 4 databases", "Loading 4 of 4 databases",
                                        "Loading cube"}));
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].database.aliasName, "C");
    const std::string box = report.errors[0].BoxText();
    // The box text starts with the connect line and the path, then a CRLF before the client's
    // message.
    const std::string prefix = "Can't connect to database " + missing + "\r\n";
    EXPECT_EQ(box.substr(0, prefix.size()), prefix);
    EXPECT_GT(box.size(), prefix.size()); // the client's own message follows

    EXPECT_EQ(summary.databasesLoaded, 2);
    EXPECT_EQ(summary.rowsAdded, 5u);
    EXPECT_TRUE(document.CubeModified());
    // Fields reset from the new columns, and the pivot engine sees every row.
    EXPECT_EQ(document.Definition().fields.size(), 5u);
    EXPECT_EQ(document.mtbMemTableFieldDef().RecordCount(), 5);
    EXPECT_EQ(document.Engine().Source().rowCount, 5u);
}

// The arrangement is changed and the modified flag cleared first, so the test can see that the
// refresh keeps the arrangement and sets the flag again.
TEST_P(CubeLoadTest, RefreshReplacesOnlyTheTickedDatabaseOnceItsRowsArrived) {
    document.LoadCube(FourDatabases());
    pivot::TPivotDefinition arranged = document.Definition();
    arranged.MoveField("REGION", pivot::TPivotArea::pvaRow, 0);
    document.SetDefinition(arranged);
    document.SetCubeModified(false);
    EXPECT_EQ(document.CurrentQueryName(), "Sales");

    // D now holds rows 5 and 6; row 4 must vanish from the cube after the refresh.
    test::ExecuteOn(d, "DELETE FROM SALES WHERE ID = 4");
    test::ExecuteOn(d, "INSERT INTO SALES VALUES (6, 'South', 'z')");
    // A is unflagged, so only D is refreshed; A's three rows must stay as they were.
    TCubeLoadJob refresh = Job(kSalesQuery, {Source(1, a, "A", false), Source(2, d, "D")});
    refresh.refresh = true;
    TRecordedReport report;
    document.LoadCube(refresh, &report);
    EXPECT_TRUE(report.errors.empty());
    // D's rows go before the first row, the last fetched first; A's rows are untouched.
    EXPECT_EQ(TableRows(document.mtbMemTableMain()), (std::vector<std::string>{
                                                         "6|South|-|D|Sales",
                                                         "5|Mid|-|D|Sales",
                                                         "3|East|-|A|Sales",
                                                         "2|South|20.25|A|Sales",
                                                         "1|North|10.5|A|Sales",
                                                     }));
    EXPECT_EQ(document.Definition(), arranged); // the arrangement stays
    EXPECT_TRUE(document.CubeModified());
    // A refresh reports each database but ends without the "Loading cube" status of a full load.
    EXPECT_EQ(report.statuses.back(), "Loading 2 of 2 databases"); // no "Loading cube"
    EXPECT_EQ(document.Engine().Source().rowCount, 5u);

    // D cannot be reached now: its old rows stay.
    std::filesystem::rename(d, d + ".away");
    // The same refresh again, with D unreachable: its error is reported, and D's rows from the
    // last refresh (6 first) remain, still 5 rows in all.
    const TCubeLoadSummary failed = document.LoadCube(refresh, &report);
    EXPECT_EQ(failed.errors.size(), 1u);
    EXPECT_EQ(TableRows(document.mtbMemTableMain()).size(), 5u);
    EXPECT_EQ(TableRows(document.mtbMemTableMain())[0], "6|South|-|D|Sales");
}

// C fails and D answers before A, so the cube takes D's columns, EXTRA included; A has no EXTRA,
// so its rows hold NULL there, and its AMOUNT is dropped.
TEST_P(CubeLoadTest, StructureComesFromTheFirstDatabaseThatAnswers) {
    TRecordedReport report;
    document.LoadCube(Job(kSalesQuery,
                          {Source(1, missing, "C"), Source(2, d, "D"), Source(3, a, "A")},
                          GetParam()),
                      &report);
    // D answered first: its columns; A's AMOUNT has no column and is ignored.
    EXPECT_EQ(ColumnNames(document.mtbMemTableMain()), "ID,REGION,EXTRA,DataBaseAlias,QueryName");
    // A is fetched last, so its last row by ID, 3, is the table's first row.
    EXPECT_EQ(TableRows(document.mtbMemTableMain()).front(), "3|East|-|A|Sales");
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].database.databasePath, missing);
}

// The case names end in the value, 1 or 4, given to the job's last argument.
INSTANTIATE_TEST_SUITE_P(OneOrSeveralAtATime, CubeLoadTest, ::testing::Values(1, 4));

// Loads that must not harm the cube already there: each case fails for every database it
// names, with the message it gives.
struct TBadInput {
    const char* name;
    std::string sql;
    // Saved parameter values given to the job; each case here has none.
    std::vector<TCubeSavedParam> params;
    std::string message; // empty: any message from the client
    bool full = true;    // fails in a full load
    // Each flag says the case is expected to fail in that kind of load; the test skips the kind
    // whose flag is false.
    bool refresh = true; // fails in a refresh
};

class CubeBadInputTest : public ::testing::TestWithParam<TBadInput> {};

// Builds a one-row query with count constant columns, e.g. 2 gives "SELECT 1 AS C1, 2 AS C2 FROM
// RDB$DATABASE"; RDB$DATABASE is Firebird's one-row system table.
std::string ManyColumns(int count) {
    std::string sql = "SELECT ";
    for (int i = 1; i <= count; ++i)
        sql += (i > 1 ? ", " : "") + std::to_string(i) + " AS C" + std::to_string(i);
    return sql + " FROM RDB$DATABASE";
}

TEST_P(CubeBadInputTest, FailsWithAClearMessageAndKeepsTheCube) {
    const TBadInput& input = GetParam();
    orv::test::TTempDir dir{"orvalon-cube-bad"};
    const std::string a = dir.File("a.fdb");
    // GRID has an array column for the ArrayColumn case; its one row sets only ID.
    CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20));"
                            "INSERT INTO SALES VALUES (1, 'North');"
                            "CREATE TABLE GRID (ID INTEGER, CELLS INTEGER[3]);"
                            "INSERT INTO GRID (ID) VALUES (1);");
    TCubeDocument document;
    // The cube every bad load must leave: one row, "1|North|A|Sales".
    document.LoadCube(Job("SELECT * FROM SALES", {Source(1, a, "A")}));
    ASSERT_EQ(TableRows(document.mtbMemTableMain()).size(), 1u);

    for (const bool refresh : {false, true}) {
        // Skips the load kind in which this case is not expected to fail.
        if (refresh ? !input.refresh : !input.full)
            continue;
        TCubeLoadJob job = Job(input.sql, {Source(1, a, "A")});
        job.params = input.params;
        job.refresh = refresh;
        TRecordedReport report;
        const TCubeLoadSummary summary = document.LoadCube(job, &report);
        EXPECT_EQ(summary.databasesLoaded, 0) << input.name;
        ASSERT_EQ(report.errors.size(), 1u) << input.name;
        if (!input.message.empty()) {
            EXPECT_EQ(report.errors[0].message, input.message) << input.name;
        }
        // Even where any message is accepted, the error must carry one.
        EXPECT_FALSE(report.errors[0].message.empty());
        EXPECT_EQ(TableRows(document.mtbMemTableMain()),
                  (std::vector<std::string>{"1|North|A|Sales"}))
            << input.name << (refresh ? " (refresh)" : "");
    }
}

// Each case gives a name, the query, saved parameters, the expected message (empty accepts any)
// and the full and refresh flags. TooManyColumns asks 257 columns, one past what
// ExactlyTheLimitOfColumnsLoads shows loads; it and ColumnNamedLikeTheAliasColumn fail only in a
// full load, ValueTheCubeColumnCannotHold only in a refresh.
INSTANTIATE_TEST_SUITE_P(
    Cases, CubeBadInputTest,
    ::testing::Values(TBadInput{"NoSuchTable", "SELECT * FROM NOPE", {}, {}},
                      // A refresh copies no structure: it takes the columns it knows by name.
                      TBadInput{"TooManyColumns",
                                ManyColumns(257),
                                {},
                                "Too many fielddefs. Please raise MTB_MAX_FIELDS value.",
                                true,
                                false},
                      TBadInput{"TwoColumnsOfOneName",
                                "SELECT ID, REGION AS id FROM SALES",
                                {},
                                DuplicateColumnText("ID")},
                      TBadInput{"ColumnNamedLikeTheAliasColumn",
                                "SELECT ID, REGION AS DATABASEALIAS FROM SALES",
                                {},
                                ReservedColumnText("DATABASEALIAS"),
                                true,
                                false},
                      TBadInput{"ArrayColumn",
                                "SELECT ID, CELLS AS SCORES FROM GRID",
                                {},
                                UnsupportedColumnTypeText("SCORES")},
                      TBadInput{"ParameterWithoutSavedRow",
                                "SELECT * FROM SALES WHERE ID = :FROM_ID",
                                {},
                                MissingParamValueText("FROM_ID", "Sales")},
                      // In a full load the text column would simply become the cube's ID column.
                      TBadInput{"ValueTheCubeColumnCannotHold",
                                "SELECT 'abc' AS ID, REGION FROM SALES",
                                {},
                                {},
                                false,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// 256 query columns plus the two added columns make 258 fields, with no error.
TEST(CubeLoadEdgeTest, ExactlyTheLimitOfColumnsLoads) {
    orv::test::TTempDir dir{"orvalon-cube-edge"};
    const std::string a = dir.File("a.fdb");
    CreateSourceDatabase(a, "CREATE TABLE T (X INTEGER);");
    TCubeDocument document;
    const TCubeLoadSummary summary = document.LoadCube(Job(ManyColumns(256), {Source(1, a, "A")}));
    EXPECT_TRUE(summary.errors.empty());
    EXPECT_EQ(document.mtbMemTableMain().FieldCount(), 258);
}

// FROM_ID is bound as the text "2", REGION as NULL; with REGION NULL the OR branch admits every
// region, so rows 2 and 3 load, and row 3's NULL region shows as "-".
TEST(CubeLoadEdgeTest, SavedParameterValuesAreBoundAndNullStaysNull) {
    orv::test::TTempDir dir{"orvalon-cube-edge"};
    const std::string a = dir.File("a.fdb");
    CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20));"
                            "INSERT INTO SALES VALUES (1, 'North');"
                            "INSERT INTO SALES VALUES (2, 'South');"
                            "INSERT INTO SALES VALUES (3, NULL);");
    TCubeDocument document;
    TCubeLoadJob job = Job("SELECT * FROM SALES WHERE ID >= :FROM_ID AND "
                           "(REGION = :REGION OR :REGION IS NULL)",
                           {Source(1, a, "A")});
    // Both parameters are named once in the list, though REGION appears twice in the query.
    job.params = {{"FROM_ID", "2"}, {"REGION", std::nullopt}};
    EXPECT_TRUE(document.LoadCube(job).errors.empty());
    EXPECT_EQ(TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"3|-|A|Sales", "2|South|A|Sales"}));
}

// The new load finds no database to fetch: G does not exist and A is unflagged. With nothing
// loaded, the rows, the arrangement and the cleared modified flag all stay.
TEST(CubeLoadEdgeTest, AllDatabasesFailingLeavesThePreviousCube) {
    orv::test::TTempDir dir{"orvalon-cube-edge"};
    const std::string a = dir.File("a.fdb");
    CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER);"
                            "INSERT INTO SALES VALUES (1);");
    TCubeDocument document;
    document.LoadCube(Job("SELECT * FROM SALES", {Source(1, a, "A")}));
    // The user has arranged and saved the cube.
    pivot::TPivotDefinition arranged = document.Definition();
    arranged.MoveField("ID", pivot::TPivotArea::pvaRow, 0);
    document.SetDefinition(arranged);
    document.SetCubeModified(false);
    const TCubeLoadSummary summary = document.LoadCube(Job(
        "SELECT * FROM SALES", {Source(1, dir.File("gone.fdb"), "G"), Source(2, a, "A", false)}));
    EXPECT_EQ(summary.databasesLoaded, 0);
    EXPECT_EQ(TableRows(document.mtbMemTableMain()), (std::vector<std::string>{"1|A|Sales"}));
    EXPECT_EQ(document.Definition(), arranged);
    EXPECT_FALSE(document.CubeModified()); // nothing new to save
}

// A database whose preparedError is set before the load is reported as failed; its box text names
// the alias.
TEST(CubeLoadEdgeTest, UnreadablePasswordFailsThatDatabaseByName) {
    orv::test::TTempDir dir{"orvalon-cube-edge"};
    const std::string a = dir.File("a.fdb");
    CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER);"
                            "INSERT INTO SALES VALUES (1);");
    TCubeSourceDatabase sealed = Source(1, a, "Branch A");
    sealed.preparedError = UnreadablePasswordText("Branch A");
    TCubeDocument document;
    TRecordedReport report;
    document.LoadCube(Job("SELECT * FROM SALES", {sealed}), &report);
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].BoxText().find("Branch A"), std::string::npos);
}

// Cancel: the database being fetched adds nothing; the ones handed over stay.
TEST(CubeLoadCancelTest, CancelStopsAfterTheDatabasesAlreadyIn) {
    // Small's one row must be in before the cancel, and huge must still be streaming when it
    // comes.
    orv::test::TTempDir dir{"orvalon-cube-cancel"};
    const std::string small = dir.File("small.fdb"), huge = dir.File("huge.fdb");
    CreateSourceDatabase(small, "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(31));"
                                "INSERT INTO SALES VALUES (1, 'North');");
    // Many millions of rows, streamed without a sort: far more than arrive before the cancel.
    CreateSourceDatabase(huge, "CREATE VIEW SALES (ID, REGION) AS SELECT a.RDB$FIELD_ID, "
                               "b.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS a, RDB$RELATION_FIELDS "
                               "b, RDB$RELATION_FIELDS c;");
    TCubeDocument document;
    TCubeLoadProgress progress;
    TRecordedReport report;
    // The cancel comes when the second database's status arrives, so nothing of H is kept.
    report.onStatus = [&](const std::string& text) {
        if (text == "Loading 2 of 2 databases")
            progress.Cancel();
    };
    // The job's last argument is 1 here, so small is in before H is fetched. The test shares
    // progress with the load to cancel it.
    const TCubeLoadSummary summary = document.LoadCube(
        Job("SELECT * FROM SALES", {Source(1, small, "S"), Source(2, huge, "H")}, 1), &report,
        &progress);
    // A cancel is no failure: the summary is marked cancelled and no database error is reported.
    EXPECT_TRUE(summary.cancelled);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(TableRows(document.mtbMemTableMain()), (std::vector<std::string>{"1|North|S|Sales"}));
}

} // namespace
} // namespace orv::cube
