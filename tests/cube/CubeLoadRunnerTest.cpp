#include "CubeTestSupport.h"
#include "TTempDir.h"
#include "cube/TCubeDocument.h"
#include "cube/TCubeLoadRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv::cube {
namespace {

// The window's way to load: fetching on another thread, rows into the document through the
// event loop, signals in list order. A window shows each failure in a modal box, whose event
// loop runs while the next databases arrive: they wait, so the boxes and rows stay in order.
class CubeLoadRunnerTest : public ::testing::TestWithParam<bool> {};

TEST_P(CubeLoadRunnerTest, LoadsThroughTheEventLoopAndReportsInListOrder) {
    const bool failureOpensABox = GetParam();
    int argc = 1;
    char name[] = "orv_cube_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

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
    QEventLoop loop;
    bool cancelled = true;
    QString failure = "not finished";
    QObject::connect(&runner, &TCubeLoadRunner::LoadFinished,
                     [&](bool wasCancelled, const QString& text) {
                         cancelled = wasCancelled;
                         failure = text;
                         loop.quit();
                     });
    ASSERT_TRUE(runner.Start(job));
    EXPECT_FALSE(runner.Start(job)); // one at a time
    loop.exec();

    EXPECT_FALSE(cancelled);
    EXPECT_EQ(failure, QString());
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
    EXPECT_EQ(test::TableRows(document.mtbMemTableMain()),
              (std::vector<std::string>{"3|B|Sales", "2|A|Sales", "1|A|Sales"}));
    EXPECT_EQ(runner.Summary().databasesLoaded, 2);
    EXPECT_TRUE(document.CubeModified());
    EXPECT_EQ(document.Definition().fields.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CubeLoadRunnerTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("FailureOpensAModalBox") : std::string("FailureOnlyReported");
});

} // namespace
} // namespace orv::cube
