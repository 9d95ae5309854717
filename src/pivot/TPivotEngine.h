#pragma once

#include "pivot/TPivotCube.h"
#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotDomain.h"
#include "pivot/TPivotProgress.h"
#include "pivot/TPivotResult.h"
#include "pivot/TPivotSource.h"

#include <memory>
#include <string_view>
#include <vector>

namespace orv::pivot {

// Computes laid-out results from a table and a definition. Keeps, between calls, the group
// domains of the columns it has met and the aggregated state of the last definition, so
// that a new definition that differs only in sorting, top values, expansion, totals options,
// captions or formats is laid out again without reading the rows.
//
// Not thread-safe: one caller at a time (the results it hands out may be shared freely).
class TPivotEngine {
public:
    // Number symbols default to the user's locale at construction.
    explicit TPivotEngine(TPivotSource source);
    TPivotEngine(TPivotSource source, TPivotNumberSymbols symbols);

    // Replaces the table (after a load or refresh): every cached state is dropped.
    void SetSource(TPivotSource source);
    const TPivotSource& Source() const { return source_; }
    void SetNumberSymbols(TPivotNumberSymbols symbols) { symbols_ = std::move(symbols); }
    // The separators results are formatted with (those of the last result as well).
    const TPivotNumberSymbols& NumberSymbols() const { return symbols_; }

    // Throws TPivotError for a field bound to a missing column, TPivotCancelled when
    // `progress` is cancelled (the engine keeps its previous state).
    std::shared_ptr<const TPivotResult> Compute(const TPivotDefinition& definition,
                                                TPivotProgress* progress = nullptr);

    // The number of different values of a column (null counted once), for the grid's
    // read-only property and the top-count limit.
    std::size_t DistinctValueCount(std::string_view columnName);

    // The groups a column forms, as the engine keeps them between computations (built on
    // first use, read from the rows once): what a value filter lists, in group order, with
    // labels, without a pass of its own (TPivotDomain::OccurringIds, Value, Label). Immutable;
    // it stays valid after the engine moves on to another table. Throws TPivotError for an
    // unknown column.
    std::shared_ptr<const TPivotDomain> ValueDomain(std::string_view columnName);

    // Forgets the aggregated state (domains are kept), so that the next Compute reads the
    // rows again; for measuring a full computation.
    void DropAggregation() { cachedCube_.reset(); }

    // Cells beyond this many go to hash maps instead of plain arrays (0: automatic). Changing
    // it takes effect at the next aggregation.
    void SetDenseCellLimit(std::size_t limit) { denseCellLimit_ = limit; }
    // Tables of at least this many rows are read by two threads (0: automatic); for tests
    // of the merge on small tables.
    void SetParallelRows(std::size_t rows) { parallelRows_ = rows; }

    // True when the last Compute read the rows (false when it only laid out again).
    bool LastComputeAggregated() const { return lastAggregated_; }
    // Memory held between calls: domains and the aggregated state.
    std::size_t StateMemoryBytes() const;

private:
    const TPivotDomain& Domain(int column);
    // StoredMagnitude of a column, read once per table.
    double Magnitude(int column);
    TPivotAggregationRequest MakeRequest(const TPivotDefinition& definition,
                                         const std::vector<int>& columnIndex);
    static bool CanReuse(const TPivotAggregationRequest& cached,
                         const TPivotAggregationRequest& wanted);

    TPivotSource source_;
    TPivotNumberSymbols symbols_;
    std::vector<std::shared_ptr<const TPivotDomain>> domains_; // by column, built on demand
    std::vector<double> magnitudes_;                           // by column; -1: not read yet
    TPivotAggregationRequest cachedRequest_;
    std::shared_ptr<const TPivotCube> cachedCube_;
    bool lastAggregated_ = false;
    std::size_t denseCellLimit_ = 0;
    std::size_t parallelRows_ = 0;
};

} // namespace orv::pivot
