#include "CubeTestSupport.h"
#include "TTempDir.h"
#include "cube/TCubeDocument.h"
#include "cube/TCubeLoadRunner.h"
#include "cube/TCubeLoader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace orv::cube {
namespace {

// The event loop through which the runner reports.
class TTestApplication {
    int m_argc = 1;
    char m_name[16] = "orv_cube_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_application{m_argc, m_argv};
};

// How a load ended, as LoadFinished told.
struct TLoadEnd {
    bool cancelled = true;
    QString failure = "not finished";
};

TLoadEnd WaitForTheEnd(TCubeLoadRunner& runner) {
    TLoadEnd end;
    QEventLoop loop;
    // The end arrives through the event loop, so it cannot come before the loop runs.
    QObject::connect(&runner, &TCubeLoadRunner::LoadFinished, &loop,
                     [&](bool cancelled, const QString& failure) {
                         end = {cancelled, failure};
                         loop.quit();
                     });
    loop.exec();
    return end;
}

// The window's way to load: fetching on another thread, rows into the document through the
// event loop, signals in list order. A window shows each failure in a modal box, whose event
// loop runs while the next databases arrive: they wait, so the boxes and rows stay in order.
class CubeLoadRunnerTest : public ::testing::TestWithParam<bool> {};

TEST_P(CubeLoadRunnerTest, LoadsThroughTheEventLoopAndReportsInListOrder) {
    const bool failureOpensABox = GetParam();
    const TTestApplication application;

    orv::test::TTempDir dir{"orvalon-cube-runner"};
    const std::string a = dir.File("a.fdb"), b = dir.File("b.fdb");
    test::CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER);"
                                  "INSERT INTO SALES VALUES (1);"
                                  "INSERT INTO SALES VALUES (2);");
    test::CreateSourceDatabase(b, "CREATE TABLE SALES (ID INTEGER);"
                                  "INSERT INTO SALES VALUES (3);");
    const TCubeLoadJob job =
        test::Job("SELECT * FROM SALES ORDER BY ID",
                  {test::Source(1, dir.File("gone1.fdb"), "G1"), test::Source(2, a, "A"),
                   test::Source(3, dir.File("gone2.fdb"), "G2"), test::Source(4, b, "B")});

    TCubeDocument document;
    TCubeLoadRunner runner(document);
    std::vector<std::string> events;
    QObject::connect(&runner, &TCubeLoadRunner::LoadStatus,
                     [&](const QString& text) { events.push_back(text.toStdString()); });
    QObject::connect(&runner, &TCubeLoadRunner::DatabaseFailed,
                     [&](const QString&, const QString& alias) {
                         events.push_back("failed " + alias.toStdString());
                         if (failureOpensABox) {
                             QEventLoop box;
                             QTimer::singleShot(300, &box, &QEventLoop::quit);
                             box.exec();
                             events.push_back("closed " + alias.toStdString());
                         }
                     });
    std::vector<qint64> lastProgress;
    QObject::connect(&runner, &TCubeLoadRunner::LoadProgress,
                     [&](qint64 position, qint64 maximum, qint64 total) {
                         lastProgress = {position, maximum, total};
                     });
    ASSERT_TRUE(runner.Start(job));
    EXPECT_FALSE(runner.Start(job)); // one at a time
    const TLoadEnd end = WaitForTheEnd(runner);

    EXPECT_FALSE(end.cancelled);
    EXPECT_EQ(end.failure, QString());
    EXPECT_FALSE(runner.IsRunning());
    std::vector<std::string> failures;
    for (const std::string& event : events)
        if (event.rfind("Loading ", 0) != 0)
            failures.push_back(event);
    const std::vector<std::string> expected =
        failureOpensABox
            ? std::vector<std::string>{"failed G1", "closed G1", "failed G2", "closed G2"}
            : std::vector<std::string>{"failed G1", "failed G2"};
    EXPECT_EQ(failures, expected);
    EXPECT_EQ(events.back(), "Loading cube");
    // B's one row, complete, and the three rows of all databases.
    EXPECT_EQ(lastProgress, (std::vector<qint64>{1, 1, 3}));
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"3|B|Sales", "2|A|Sales", "1|A|Sales"}));
    EXPECT_EQ(runner.Summary().databasesLoaded, 2);
    EXPECT_TRUE(document.CubeModified());
    EXPECT_EQ(document.Definition().fields.size(), 3u);
}

// An error of the load as a whole (no thread or memory to be had), not of one database, ends
// the load with its message, which the window shows; it is no cancel. The databases already
// in stay.
TEST(CubeLoadRunnerFailureTest, AnErrorOfTheWholeLoadEndsItWithItsMessage) {
    const TTestApplication application;

    orv::test::TTempDir dir{"orvalon-cube-runner-failure"};
    const std::string a = dir.File("a.fdb"), b = dir.File("b.fdb");
    test::CreateSourceDatabase(a, "CREATE TABLE SALES (ID INTEGER);"
                                  "INSERT INTO SALES VALUES (1);");
    test::CreateSourceDatabase(b, "CREATE TABLE SALES (ID INTEGER);"
                                  "INSERT INTO SALES VALUES (2);");
    const TCubeLoadJob job =
        test::Job("SELECT * FROM SALES", {test::Source(1, a, "A"), test::Source(2, b, "B")}, 1);

    // Hands the observer on to the real loader and fails once the first database is in.
    struct TFailingAfterFirst : ICubeLoadObserver {
        ICubeLoadObserver& next;
        explicit TFailingAfterFirst(ICubeLoadObserver& observer) : next(observer) {}
        void LoadStatus(const std::string& text) override { next.LoadStatus(text); }
        void DatabaseLoaded(TCubeDatabaseOutcome outcome) override {
            next.DatabaseLoaded(std::move(outcome));
            throw std::runtime_error("Resource temporarily unavailable");
        }
        void LoadFinished(bool cancelled) override { next.LoadFinished(cancelled); }
    };
    TCubeDocument document;
    TCubeLoadRunner runner(document);
    runner.RunLoader = [](const TCubeLoadJob& job, ICubeLoadObserver& observer,
                          TCubeLoadProgress& progress) {
        TFailingAfterFirst failing(observer);
        TCubeLoader(job).Run(failing, &progress);
    };
    ASSERT_TRUE(runner.Start(job));
    const TLoadEnd end = WaitForTheEnd(runner);

    EXPECT_FALSE(end.cancelled);
    EXPECT_EQ(end.failure, QString("Resource temporarily unavailable"));
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()), (std::vector<std::string>{"1|A|Sales"}));
    EXPECT_TRUE(document.CubeModified());
}

INSTANTIATE_TEST_SUITE_P(Boxes, CubeLoadRunnerTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("FailureOpensAModalBox") : std::string("FailureOnlyReported");
});

} // namespace
} // namespace orv::cube
