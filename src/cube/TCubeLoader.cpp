/*
 * Fetches the rows of every flagged database of a load job and hands each database's outcome to an
 * observer in list order. FetchDatabase does one database on the calling thread: it attaches with
 * the row's login, prepares the job's query, turns its columns into cube field definitions, binds
 * the saved parameter values and appends every value, converted to its cube column's type, to a
 * TCubeFetchedRows. Run gives each flagged database a slot and starts worker threads that take
 * slots in list order and publish the rows or the error message under a mutex. The calling thread
 * waits on the slots one by one, reports progress while it waits and delivers each outcome. A
 * shared TCubeLoadProgress carries cancellation to the workers, which check it before each row.
 */
#include "cube/TCubeLoader.h"

#include "cube/CubeFieldMapping.h"
#include "cube/CubeTexts.h"
#include "cube/ECubeError.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "memtable/TmtbValueText.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orv::cube {

namespace {

using memtable::TmtbFieldType;

// Thrown inside a fetch when the load is cancelled; never leaves this file.
struct TFetchCancelled {};

// Keeps the statement's column order; a name that matches an earlier one, ignoring letter case,
// makes the whole database fail before its query is opened.
memtable::TmtbFieldDefs CubeColumnsOf(const std::vector<fb::TFbColumn>& columns) {
    memtable::TmtbFieldDefs defs;
    defs.reserve(columns.size());
    for (const fb::TFbColumn& column : columns) {
        for (const auto& earlier : defs)
            if (memtable::EqualsNoCase(earlier.name, column.name))
                throw ECubeError(DuplicateColumnText(column.name));
        defs.push_back(CubeFieldDefOf(column));
    }
    return defs;
}

// Example: 01:02:03 with fraction 4567 gives ((1*60+2)*60+3)*1000 + 456 = 3723456; the last tenth
// of a millisecond is truncated.
std::int64_t MsOfDay(const fb::TFbTimestamp& t) {
    // Firebird keeps tenths of milliseconds; the cube keeps milliseconds.
    return ((std::int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.fraction / 10;
}

// The cube column's type chooses what is kept: ftDate stores the day count only and ftTime the
// milliseconds of the day. Any other type stores days times kMsPerDay plus the milliseconds of the
// day.
void AppendTimestamp(TCubeFetchedRows& rows, TmtbFieldType type, const fb::TFbTimestamp& t) {
    switch (type) {
    case TmtbFieldType::ftDate:
        rows.AppendInt(memtable::valuetext::DaysFromCivil(t.year, t.month, t.day));
        break;
    case TmtbFieldType::ftTime:
        rows.AppendInt(MsOfDay(t));
        break;
    default:
        rows.AppendInt(std::int64_t(memtable::valuetext::DaysFromCivil(t.year, t.month, t.day)) *
                           memtable::kMsPerDay +
                       MsOfDay(t));
        break;
    }
}

// Dispatches on the value's alternative; the column type is consulted only for timestamps, and a
// NULL is stored as NULL whatever the column's type.
void AppendValue(TCubeFetchedRows& rows, TmtbFieldType type, const fb::TFbValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                rows.AppendNull();
            else if constexpr (std::is_same_v<T, std::string>)
                rows.AppendText(v);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                rows.AppendInt(v);
            else if constexpr (std::is_same_v<T, double>)
                rows.AppendDouble(v);
            else if constexpr (std::is_same_v<T, bool>)
                rows.AppendBool(v);
            else if constexpr (std::is_same_v<T, fb::TFbTimestamp>)
                AppendTimestamp(rows, type, v);
            else // fb::TFbScaled: the mantissa at the column's own scale
                rows.AppendInt(v.value);
        },
        value);
}

} // namespace

TCubeLoader::TCubeLoader(TCubeLoadJob job) : m_job(std::move(job)) {}

TCubeFetchedRows TCubeLoader::FetchDatabase(const TCubeLoadJob& job,
                                            const TCubeSourceDatabase& database,
                                            std::atomic<long long>* rowCounter,
                                            const TCubeLoadProgress* progress) {
    // A database that already carries an error from its preparation fails here without attaching;
    // Run records the message as its outcome's error.
    if (!database.preparedError.empty())
        throw ECubeError(database.preparedError);
    fb::TFbConnectParams params;
    params.database = database.databasePath;
    params.user = database.loginName;
    params.password = database.loginPassword;
    params.charset = "ISO8859_1";
    fb::TFbAttachment attachment = fb::TFbAttachment::Attach(params);
    TCubeFetchedRows rows;
    {
        fb::TFbTransaction transaction(attachment);
        fb::TFbStatement statement(transaction, job.sqlText);
        // The columns are read after the prepare and before the parameters are bound, so a
        // duplicate column stops the database without running its query.
        rows = TCubeFetchedRows(CubeColumnsOf(statement.Columns()));
        job.ApplySavedParamValues(statement);
        fb::TFbResultSet result = statement.Open();
        const int columnCount = rows.ColumnCount();
        std::vector<TmtbFieldType> types;
        for (const auto& def : rows.Columns())
            types.push_back(def.type);
        // One value per column, kept from row to row so that texts reuse their storage.
        std::vector<fb::TFbValue> values(static_cast<std::size_t>(columnCount));
        while (result.Next()) {
            // Checked once per fetched row; the exception discards every row gathered so far, and
            // Run turns it into a cancelled slot with no result.
            if (progress && progress->IsCancelled())
                throw TFetchCancelled{};
            for (int c = 0; c < columnCount; ++c) {
                fb::TFbValue& value = values[static_cast<std::size_t>(c)];
                result.ReadValue(c, value);
                AppendValue(rows, types[static_cast<std::size_t>(c)], value);
            }
            rows.EndRow();
            // Relaxed order is enough: the counter only feeds the progress figures and carries no
            // other data.
            if (rowCounter)
                rowCounter->fetch_add(1, std::memory_order_relaxed);
        }
        result.Close();
        // Nothing was changed; the transaction ends with a rollback.
    }
    attachment.Detach();
    return rows;
}

namespace {

// One flagged database's place in a run.
struct TFetchSlot {
    // Points into m_job.databases, which lives as long as the loader.
    const TCubeSourceDatabase* database = nullptr;
    // Written by a worker and read by the waiting thread without the mutex; done, cancelled,
    // result and error are written only under the mutex.
    std::atomic<long long> rows{0};
    bool done = false;
    bool cancelled = false;
    std::unique_ptr<TCubeFetchedRows> result;
    std::string error;
};

} // namespace

void TCubeLoader::Run(ICubeLoadObserver& observer, TCubeLoadProgress* progress) {
    // Without a progress object of the caller's, one of our own: an observer that throws
    // stops the fetches under way through it.
    TCubeLoadProgress ownProgress;
    if (!progress)
        progress = &ownProgress;
    // Slots are held through pointers because a TFetchSlot contains an atomic and cannot be moved
    // when the vector grows.
    std::vector<std::unique_ptr<TFetchSlot>> slots;
    for (const TCubeSourceDatabase& database : m_job.databases)
        if (database.refreshData) {
            slots.push_back(std::make_unique<TFetchSlot>());
            slots.back()->database = &database;
        }

    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextToStart = 0;
    // Each pass takes the next unstarted slot under the mutex, so fetches start in list order,
    // though they may finish in any order. A worker returns once every slot has been taken or the
    // load is cancelled.
    const auto work = [&] {
        for (;;) {
            TFetchSlot* slot = nullptr;
            {
                std::lock_guard lock(mutex);
                if (nextToStart == slots.size() || (progress && progress->IsCancelled()))
                    return;
                slot = slots[nextToStart++].get();
            }
            std::unique_ptr<TCubeFetchedRows> result;
            std::string error;
            bool cancelled = false;
            // Every exception is caught here, so none can escape the thread and end the process.
            try {
                result = std::make_unique<TCubeFetchedRows>(
                    FetchDatabase(m_job, *slot->database, &slot->rows, progress));
            } catch (const TFetchCancelled&) {
                cancelled = true;
            } catch (const std::exception& e) {
                error = e.what();
            } catch (...) {
                error = "Unknown error";
            }
            {
                // Publishing under the mutex pairs with the waiting thread's check of done.
                std::lock_guard lock(mutex);
                slot->result = std::move(result);
                slot->error = std::move(error);
                slot->cancelled = cancelled;
                slot->done = true;
            }
            changed.notify_all();
        }
    };
    // Example: 5 flagged databases with concurrentFetches 2 give 2 threads; concurrentFetches 0 or
    // below counts as 1; no flagged database gives no thread.
    const std::size_t threadCount =
        std::min<std::size_t>(slots.size(), std::size_t(std::max(1, m_job.concurrentFetches)));
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    // In place before the threads start: a thread that cannot be started raises, and the
    // ones already running must be stopped and joined, not left to end the process.
    struct TJoin {
        std::vector<std::thread>& threads;
        TCubeLoadProgress& progress;
        // On the normal path every slot was waited for, so the join only collects the finished
        // workers after LoadFinished. While an exception unwinds, Cancel first makes running
        // fetches stop at their next row.
        ~TJoin() {
            if (!threads.empty() && std::uncaught_exceptions() > 0)
                progress.Cancel();
            for (auto& thread : threads)
                thread.join();
        }
    } join{threads, *progress};
    for (std::size_t i = 0; i < threadCount; ++i)
        threads.emplace_back(work);

    // The rows of every database so far, with the current one's count as just reported: read
    // again, it could already be larger than the figure shown beside the total.
    const auto totalFetched = [&slots](const TFetchSlot& current, long long currentRows) {
        long long total = currentRows;
        for (const auto& slot : slots)
            if (slot.get() != &current)
                total += slot->rows.load(std::memory_order_relaxed);
        return total;
    };
    const int count = static_cast<int>(m_job.databases.size());
    std::size_t slotIndex = 0;
    bool cancelled = false;
    // Walks every row of the list, flagged or not, so LoadStatus is called for each; slotIndex
    // moves only on flagged rows, which keeps it matched with the slots.
    for (int row = 0; row < count && !cancelled; ++row) {
        observer.LoadStatus(LoadingDatabasesText(row + 1, count));
        if (!m_job.databases[static_cast<std::size_t>(row)].refreshData)
            continue;
        TFetchSlot& slot = *slots[slotIndex];
        std::unique_lock lock(mutex);
        while (!slot.done && !(progress && progress->IsCancelled())) {
            // The 100 ms timeout wakes the loop for progress reports and for a cancellation made
            // without any notification.
            changed.wait_for(lock, std::chrono::milliseconds(100));
            const long long fetched = slot.rows.load(std::memory_order_relaxed);
            // The observer is called without the mutex, so workers can publish their outcomes
            // meanwhile.
            lock.unlock();
            observer.LoadProgress(fetched, 0, totalFetched(slot, fetched));
            lock.lock();
        }
        // Cancellation wins even over a finished slot; slotIndex is not advanced, so the cancel
        // path below still delivers this slot if its rows are complete.
        if (progress && progress->IsCancelled()) {
            cancelled = true;
            break;
        }
        TCubeDatabaseOutcome outcome{*slot.database, std::move(slot.result), std::move(slot.error)};
        ++slotIndex;
        lock.unlock();
        if (outcome.rows) {
            const auto rows = static_cast<long long>(outcome.rows->RowCount());
            // A last report with maximum equal to position marks the database as complete.
            observer.LoadProgress(rows, rows, totalFetched(slot, rows));
        }
        observer.DatabaseLoaded(std::move(outcome));
    }
    if (cancelled) {
        // Fetches under way stop at their next row; databases whose rows had all arrived
        // still go in, in list order.
        for (auto& thread : threads)
            thread.join();
        // Emptied so that TJoin neither cancels nor joins these threads a second time.
        threads.clear();
        // After the joins no worker touches the slots, so they are read without the mutex.
        // Example: with A, B and C flagged, cancelled while waiting on an unfinished B with C
        // done, B is dropped and C is delivered. Failed slots are skipped unreported.
        for (; slotIndex < slots.size(); ++slotIndex) {
            TFetchSlot& slot = *slots[slotIndex];
            if (slot.done && slot.result)
                observer.DatabaseLoaded({*slot.database, std::move(slot.result), {}});
        }
    }
    observer.LoadFinished(cancelled);
}

} // namespace orv::cube
