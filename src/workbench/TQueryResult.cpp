/*
 * Runs one workbench query and keeps every row read so far in one flat cell vector, row after row.
 * The constructor prepares the statement and records its column count. Open either executes a
 * statement with no columns or opens a cursor. Fetch then appends whole rows in batches until the
 * cursor is exhausted, when Close drops it and AtEnd turns true.
 */
#include "workbench/TQueryResult.h"

#include <QCoreApplication>

namespace orv::workbench {

// A name whose ":name" text already occurs in the list is skipped, so names [a, b, a] give ":a,
// :b".
std::string UnboundParametersText(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        const std::string item = ":" + name;
        if (list.find(item) != std::string::npos)
            continue;
        list += (list.empty() ? "" : ", ") + item;
    }
    return QCoreApplication::translate("TFQueryBuilder",
                                       "The query has parameters without saved values: %1.\n"
                                       "Give them values in the query's saved parameters, or "
                                       "replace them with values to run it here.")
        .arg(QString::fromStdString(list))
        .toStdString();
}

TQueryResult::TQueryResult(fb::TFbTransaction& transaction, const std::string& sql)
    : FStatement(transaction, sql), FColumnCount(FStatement.Columns().size()) {}

void TQueryResult::Open() {
    if (FColumnCount == 0) {
        // Not a SELECT: it runs, and there is nothing to show.
        FStatement.Execute();
        return;
    }
    FRows.emplace(FStatement.Open());
}

TQueryResult::~TQueryResult() = default;

int TQueryResult::Fetch(int maxRows) {
    int fetched = 0;
    // FRows is empty before Open, after a statement with no columns and after the end, so Fetch
    // returns 0 then. A row's cells are appended in column order, which Cell's row * FColumnCount
    // + column indexing relies on.
    while (FRows && fetched < maxRows) {
        if (!FRows->Next()) {
            Close();
            break;
        }
        for (std::size_t c = 0; c < FColumnCount; ++c)
            FCells.push_back(FRows->Value(static_cast<int>(c)));
        ++fetched;
    }
    return fetched;
}

void TQueryResult::Close() {
    if (FRows) {
        try {
            FRows->Close();
        } catch (const fb::EFbError&) {
            // A cursor the server already dropped (cancelled, connection lost) is closed.
        }
        FRows.reset();
    }
}

} // namespace orv::workbench
