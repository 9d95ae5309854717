// Query workbench benchmark, in the real window, offscreen, on an embedded database it builds
// once in a folder (kept for later runs):
// - filling the metadata tree of a database with 2,000 tables and 500 procedures (the two
//   statements, the tree and its repaint);
// - the first page of a million-row result: Execute Query until the grid has painted its
//   rows, and the time to read each further batch when scrolled to the end.
//
//   QT_QPA_PLATFORM=offscreen orv_workbench_bench [FOLDER]   (default: a temporary folder)

#include "config/TApplicationData.h"
#include "firebird/FbProcess.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "workbench/TFQueryBuilder.h"
#include "workbench/TMetadataTree.h"
#include "workbench/TQueryResultModel.h"
#include "workbench/TSqlEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kTables = 2000;
constexpr int kProcedures = 500;
constexpr int kRows = 1000000;

// Converts nanoseconds to milliseconds.
double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Sorts a copy. For an even count it takes the upper middle sample, for example index 50 of 100,
// and it returns 0 when there are no samples.
double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// For example, ("T", 7) gives "T0007".
std::string Numbered(const char* prefix, int i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%04d", prefix, i);
    return name;
}

void BuildDatabase(const std::string& path) {
    orv::fb::TFbConnectParams params;
    params.database = path;
    params.forcedWrites = false;
    // Creates the database file with 8,192-byte pages and the ISO8859_1 character set;
    // forcedWrites is off.
    orv::fb::TFbAttachment attachment = orv::fb::TFbAttachment::Create(params, 8192, "ISO8859_1");
    orv::fb::TFbTransaction transaction(attachment);
    auto run = [&](const std::string& sql) { orv::fb::TFbStatement(transaction, sql).Execute(); };
    for (int i = 1; i <= kTables; ++i) {
        run("CREATE TABLE " + Numbered("T", i) +
            " (ID INTEGER NOT NULL, NAME VARCHAR(40), CREATED DATE)");
        // Commits the table DDL every 200 tables and the procedure DDL every 100 procedures.
        if (i % 200 == 0)
            transaction.Commit();
    }
    for (int i = 1; i <= kProcedures; ++i) {
        run("CREATE PROCEDURE " + Numbered("P", i) +
            " RETURNS (X INTEGER) AS BEGIN X = 1; SUSPEND; END");
        if (i % 100 == 0)
            transaction.Commit();
    }
    run("CREATE TABLE BIG (ID INTEGER NOT NULL, NAME VARCHAR(40), AMOUNT NUMERIC(12,2), "
        "CREATED DATE)");
    // The cross join of RDB$FIELDS with itself must hold at least kRows rows for BIG to get all of
    // them.
    transaction.Commit();
    // FIRST inside: the numbering then runs over the million rows, not the whole product.
    run("INSERT INTO BIG SELECT ROW_NUMBER() OVER (), 'row ' || ROW_NUMBER() OVER (), 12.5, "
        "CURRENT_DATE FROM (SELECT FIRST " +
        std::to_string(kRows) + " 1 AS X FROM RDB$FIELDS A, RDB$FIELDS B)");
    transaction.Commit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir temporary;
    // Without an argument, the database lives in a temporary folder that is deleted when
    // `temporary` goes out of scope, so it is rebuilt on every run.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(folder);
    const std::string database = QDir(folder).filePath("bench.fdb").toStdString();
    // Line buffering makes each progress line appear at once.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!std::filesystem::exists(database)) {
        std::printf("building %s (%d tables, %d procedures, %d rows)...\n", database.c_str(),
                    kTables, kProcedures, kRows);
        QElapsedTimer build;
        build.start();
        // Builds under a ".partial" name and renames it only when finished, so an interrupted
        // build never leaves a file that the existence check above would accept. Any leftover
        // partial file is removed first.
        const std::string partial = database + ".partial";
        std::filesystem::remove(partial);
        BuildDatabase(partial);
        std::filesystem::rename(partial, database);
        std::printf("  built in %.1f s\n", Milliseconds(build) / 1000);
    }

    // Exit status is 0 on success, 1 when the window cannot connect, and 2 when a median misses
    // its target.
    int status = 0;
    {
        orv::config::TApplicationDataOptions options;
        options.databasePath = QDir(folder).filePath("orvalon.dat").toStdString();
        options.programVersion = "1.0.2007.29";
        options.keyFile = QDir(folder).filePath("password.key").toStdString();
        // Deletes the configuration database, so each run starts with only the BENCH alias
        // registered below.
        QFile::remove(QString::fromStdString(options.databasePath));
        orv::config::TApplicationData data(options);
        data.DataModuleCreate();
        orv::config::TConfigCursor& databases = data.pFIBDatabases();
        databases.Insert();
        databases.SetString("ALIAS_NAME", "BENCH");
        databases.SetString("DATABASE_PATH", database);
        databases.SetString("LOGIN_NAME", "SYSDBA");
        databases.Post();

        orv::workbench::TFQueryBuilder window(data);
        window.show();
        QApplication::processEvents();
        window.cxComboBoxDBList->setCurrentIndex(1);
        window.Connect();
        if (!window.Connected()) {
            std::fprintf(stderr, "could not connect\n");
            return 1;
        }

        std::vector<double> tree;
        // Seven runs, so the median is the fourth-fastest time.
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer timer;
            timer.start();
            window.LoadMetadataTree();
            // Repaints synchronously, so the time includes drawing the tree.
            window.cxTreeViewObjectList->viewport()->repaint();
            tree.push_back(Milliseconds(timer));
        }
        const auto* tables =
            window.cxTreeViewObjectList->Root(orv::workbench::TMetadataTree::imTable);
        std::printf("metadata tree (%s, %d procedures): median %.1f ms (target < 200)\n",
                    tables->text(0).toUtf8().constData(),
                    window.cxTreeViewObjectList->Root(orv::workbench::TMetadataTree::imProcedure)
                        ->childCount(),
                    Median(tree));

        window.cxMemoNewQuery->setText("SELECT * FROM BIG");
        std::vector<double> firstPage, batches;
        // Five runs of 20 batches each give 100 batch samples.
        for (int run = 0; run < 5; ++run) {
            window.cxPageControl->setCurrentWidget(window.cxTabSQL);
            QElapsedTimer timer;
            timer.start();
            window.ExecuteQuery();
            window.cxGridQBResult->viewport()->repaint();
            firstPage.push_back(Milliseconds(timer));
            for (int batch = 0; batch < 20; ++batch) {
                QElapsedTimer step;
                step.start();
                window.cxGridQBResult->scrollToBottom();
                // An empty index asks the model for more rows at the top level.
                window.QBResultModel->fetchMore({});
                window.cxGridQBResult->viewport()->repaint();
                batches.push_back(Milliseconds(step));
            }
        }
        std::printf("first page of %d rows: median %.1f ms (target < 200)\n", kRows,
                    Median(firstPage));
        std::printf("each further batch of %d rows with repaint: median %.1f ms\n",
                    orv::workbench::TQueryResultModel::kBatchRows, Median(batches));
        // Only the tree and first-page medians have a target; the batch time is only reported.
        if (Median(tree) >= 200 || Median(firstPage) >= 200)
            status = 2;
        window.Disconnect();
    }
    // Runs after the scope above has closed, once the window has disconnected.
    orv::fb::ShutdownFirebird();
    return status;
}
