// Cube loading measured against the client library alone.
//
//   orv_cube_bench SERVER PASSWORD [--rows N] [--databases N] [--folder DIR]
//
// SERVER is the host part of a connection string ("localhost", "localhost/3099"); PASSWORD is
// SYSDBA's. The program creates a database of N rows (default 1,000,000) of eight mixed
// columns in a temporary folder the server can write (DIR, default /tmp), then measures in one
// run:
//   1. a bare fetch loop over "SELECT * FROM FACTS" (rows fetched, values not read);
//   2. the same query loaded into a cube (fetch, decode, then into the table);
//   3. the same load run for a window (TCubeLoadRunner, fetching on its own thread): the
//      longest time the event loop went without answering a 5 ms timer;
//   4. that database N times (default 10, each under an alias of its own) loaded one by one
//      and with the concurrent fetch of the program's setting (4 at a time).

#include "cube/TCubeDocument.h"
#include "cube/TCubeLoadRunner.h"
#include "firebird/FbProcess.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace orv;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

fb::TFbConnectParams Params(const std::string& database, const std::string& password) {
    fb::TFbConnectParams params;
    params.database = database;
    params.password = password;
    return params;
}

void CreateFacts(const std::string& database, const std::string& password, long rows) {
    fb::TFbAttachment attachment =
        fb::TFbAttachment::Create(Params(database, password), 8192, "ISO8859_1");
    const auto run = [&](const std::string& sql) {
        fb::TFbTransaction transaction(attachment);
        fb::TFbStatement(transaction, sql).Execute();
        transaction.Commit();
    };
    run("CREATE TABLE FACTS (ID INTEGER, REGION VARCHAR(20), PRODUCT VARCHAR(30), SOLD_ON DATE, "
        "QTY SMALLINT, AMOUNT NUMERIC(18,2), PRICE DOUBLE PRECISION, PAID BOOLEAN)");
    // Rows made by the server from two joined sequences of 1000 (at most a million per
    // statement; more in further statements).
    for (long first = 0; first < rows; first += 1'000'000) {
        const long last = std::min(rows, first + 1'000'000);
        run("INSERT INTO FACTS SELECT I, 'Region ' || MOD(I, 12), 'Product number ' || "
            "MOD(I * 7, 500), DATEADD(MOD(I, 1000) DAY TO DATE '2021-01-01'), MOD(I, 90), "
            "(I * 37 / 100.0), I * 0.25, MOD(I, 3) = 0 FROM (WITH RECURSIVE N(K) AS (SELECT 0 "
            "FROM RDB$DATABASE UNION ALL SELECT K + 1 FROM N WHERE K < 999) SELECT " +
            std::to_string(first) + " + A.K * 1000 + B.K AS I FROM N A CROSS JOIN N B) WHERE I < " +
            std::to_string(last));
    }
    attachment.Detach();
}

double BareFetch(const std::string& database, const std::string& password, long& rows) {
    const auto start = Clock::now();
    fb::TFbAttachment attachment = fb::TFbAttachment::Attach(Params(database, password));
    {
        fb::TFbTransaction transaction(attachment);
        fb::TFbStatement statement(transaction, "SELECT * FROM FACTS");
        fb::TFbResultSet result = statement.Open();
        rows = 0;
        while (result.Next())
            ++rows;
    }
    attachment.Detach();
    return SecondsSince(start);
}

cube::TCubeLoadJob Job(const std::string& database, const std::string& password, int copies,
                       int concurrent) {
    cube::TCubeLoadJob job;
    job.queryName = "Facts";
    job.sqlText = "SELECT * FROM FACTS";
    job.concurrentFetches = concurrent;
    for (int i = 0; i < copies; ++i) {
        cube::TCubeSourceDatabase source;
        source.position = i + 1;
        source.databasePath = database;
        source.loginName = "SYSDBA";
        source.loginPassword = password;
        source.aliasName = "Branch " + std::to_string(i + 1);
        source.refreshData = true;
        job.databases.push_back(source);
    }
    return job;
}

double Load(const cube::TCubeLoadJob& job, std::size_t& rows) {
    const auto start = Clock::now();
    cube::TCubeDocument document;
    const cube::TCubeLoadSummary summary = document.LoadCube(job);
    const double seconds = SecondsSince(start);
    if (!summary.errors.empty())
        std::fprintf(stderr, "%s\n", summary.errors.front().BoxText().c_str());
    rows = summary.rowsAdded;
    return seconds;
}

// The longest gap between two turns of the event loop while a window's load runs, in seconds.
double LongestStall(const cube::TCubeLoadJob& job, double& seconds) {
    cube::TCubeDocument document;
    cube::TCubeLoadRunner runner(document);
    QEventLoop loop;
    QObject::connect(&runner, &cube::TCubeLoadRunner::LoadFinished, &loop, &QEventLoop::quit);
    QTimer ticker;
    ticker.setInterval(5);
    auto last = Clock::now();
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    });
    const auto start = Clock::now();
    ticker.start();
    last = Clock::now();
    runner.Start(job);
    loop.exec();
    seconds = SecondsSince(start);
    // The turn that ended the load counts too.
    longest = std::max(longest, SecondsSince(last));
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s SERVER PASSWORD [--rows N] [--databases N] "
                     "[--folder DIR]\n",
                     argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    const std::string server = argv[1], password = argv[2];
    long rows = 1'000'000;
    int copies = 10;
    std::string folder = "/tmp";
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--rows")
            rows = std::atol(argv[i + 1]);
        else if (option == "--databases")
            copies = std::atoi(argv[i + 1]);
        else if (option == "--folder")
            folder = argv[i + 1];
    }
    const std::filesystem::path dir =
        std::filesystem::path(folder) / ("orvalon-cube-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    const std::string database = server + ":" + (dir / "facts.fdb").string();
    int status = 0;
    try {
        auto start = Clock::now();
        CreateFacts(database, password, rows);
        std::printf("created %ld rows in %.1f s\n", rows, SecondsSince(start));

        long fetched = 0;
        std::size_t loaded = 0;
        // Once each to warm the server's cache, then measured.
        BareFetch(database, password, fetched);
        const double bare = BareFetch(database, password, fetched);
        const double load = Load(Job(database, password, 1, 1), loaded);
        std::printf("bare fetch loop   %8ld rows  %6.2f s\n", fetched, bare);
        std::printf("load into cube    %8zu rows  %6.2f s  (%.2fx the bare fetch)\n", loaded, load,
                    load / bare);

        double runnerSeconds = 0;
        const double stall = LongestStall(Job(database, password, 1, 1), runnerSeconds);
        std::printf("load for a window %8zu rows  %6.2f s  longest event-loop stall %.0f ms\n",
                    loaded, runnerSeconds, stall * 1000);

        const double serial = Load(Job(database, password, copies, 1), loaded);
        std::printf("%d databases one by one   %9zu rows  %6.2f s\n", copies, loaded, serial);
        const double parallel = Load(Job(database, password, copies, 4), loaded);
        std::printf("%d databases, 4 at a time %9zu rows  %6.2f s  (%.2fx faster)\n", copies,
                    loaded, parallel, serial / parallel);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    try {
        fb::TFbAttachment::Attach(Params(database, password)).Drop();
    } catch (...) {
    }
    std::filesystem::remove_all(dir);
    fb::ShutdownFirebird();
    return status;
}
