#pragma once
// One executed query of the workbench: its prepared statement, its open cursor and the rows
// read from it so far. Rows are read in batches on request, so a result of any size costs
// only what has been looked at.
//
// Not tied to a thread: Open and the first Fetch may run on a worker thread while the window
// waits (and may cancel through the attachment), later batches on the window's thread. Only
// one thread uses it at a time. The transaction must outlive it.

#include "firebird/EFbError.h"
#include "firebird/TFbStatement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::workbench {

class TQueryResult {
public:
    // Prepares the statement; raises the database's error.
    TQueryResult(fb::TFbTransaction& transaction, const std::string& sql);
    ~TQueryResult();

    // Its parameters, for the caller to give values before Open.
    fb::TFbStatement& Statement() { return FStatement; }
    // Runs the statement: a SELECT is opened for Fetch, anything else executed. Raises the
    // database's error.
    void Open();

    const std::vector<fb::TFbColumn>& Columns() const { return FStatement.Columns(); }
    int ColumnCount() const { return static_cast<int>(Columns().size()); }
    int RowCount() const {
        return FColumnCount ? static_cast<int>(FCells.size() / FColumnCount) : 0;
    }
    bool AtEnd() const { return !FRows.has_value(); }
    // Reads up to maxRows more rows; returns how many came. At the end the cursor is closed.
    int Fetch(int maxRows);
    void Close();

    const fb::TFbValue& Cell(int row, int column) const {
        return FCells[static_cast<std::size_t>(row) * FColumnCount + column];
    }

private:
    fb::TFbStatement FStatement;
    std::optional<fb::TFbResultSet> FRows;
    std::size_t FColumnCount = 0;
    std::vector<fb::TFbValue> FCells; // row by row
};

// The message for a query text that still holds parameters without values.
std::string UnboundParametersText(const std::vector<std::string>& names);

} // namespace orv::workbench
