/*
 * Turns a pivot definition into a laid-out result and caches what later calls can reuse. Compute
 * resolves each field to a column, and MakeRequest turns the definition into an aggregation
 * request. The cube of the last aggregation is kept together with the request that made it, and
 * CanReuse decides whether a new request can be served from it, so layout-only changes skip the
 * rows. Domains and magnitudes are built per column on first use, and SetSource drops them along
 * with every other cached state.
 */
#include "pivot/TPivotEngine.h"

#include "pivot/PivotLocale.h"
#include "pivot/TPivotError.h"
#include "pivot/TPivotLayoutBuilder.h"

namespace orv::pivot {

TPivotEngine::TPivotEngine(TPivotSource source)
    : TPivotEngine(std::move(source), NumberSymbolsFromLocale()) {}

TPivotEngine::TPivotEngine(TPivotSource source, TPivotNumberSymbols symbols)
    : symbols_(std::move(symbols)) {
    SetSource(std::move(source));
}

// Must run before any Domain or Magnitude call, since it sizes domains_ and magnitudes_ to the new
// columns; -1 marks a magnitude not read yet. Domains already handed out by ValueDomain live on
// through their shared pointers.
void TPivotEngine::SetSource(TPivotSource source) {
    source_ = std::move(source);
    domains_.assign(source_.columns.size(), nullptr);
    magnitudes_.assign(source_.columns.size(), -1);
    cachedCube_.reset();
    cachedRequest_ = {};
}

// Builds a column's domain on first request and keeps it until SetSource; column must be a valid
// index, as nothing checks it.
const TPivotDomain& TPivotEngine::Domain(int column) {
    auto& domain = domains_[static_cast<std::size_t>(column)];
    if (!domain)
        domain = std::make_shared<TPivotDomain>(source_.columns[column], source_.rowCount);
    return *domain;
}

double TPivotEngine::Magnitude(int column) {
    double& magnitude = magnitudes_[static_cast<std::size_t>(column)];
    if (magnitude < 0)
        magnitude = StoredMagnitude(source_.columns[column], source_.rowCount);
    return magnitude;
}

std::size_t TPivotEngine::DistinctValueCount(std::string_view columnName) {
    return ValueDomain(columnName)->DistinctCount();
}

// Builds the domain if needed and returns the shared pointer rather than a reference, so the
// caller can hold it past a later SetSource.
std::shared_ptr<const TPivotDomain> TPivotEngine::ValueDomain(std::string_view columnName) {
    const int column = source_.FindColumn(columnName);
    if (column < 0)
        throw TPivotError("Field not found: " + std::string(columnName));
    Domain(column);
    return domains_[static_cast<std::size_t>(column)];
}

TPivotAggregationRequest TPivotEngine::MakeRequest(const TPivotDefinition& definition,
                                                   const std::vector<int>& columnIndex) {
    TPivotAggregationRequest request;
    request.denseCellLimit = denseCellLimit_;
    request.parallelRows = parallelRows_;
    // AreaFields yields pointers into definition.fields, so a pointer's offset indexes
    // columnIndex, which holds one column per field in the same order.
    auto columnOf = [&](const TPivotField* field) {
        return columnIndex[static_cast<std::size_t>(field - definition.fields.data())];
    };
    const auto rowFields = definition.AreaFields(TPivotArea::pvaRow);
    const auto columnFields = definition.AreaFields(TPivotArea::pvaColumn);
    for (const auto* field : rowFields)
        request.rowColumns.push_back(columnOf(field));
    for (const auto* field : columnFields)
        request.columnColumns.push_back(columnOf(field));

    // Custom totals summarise every data field with their own kind.
    unsigned customParts = 0;
    // The parts needed by every custom total on any row or column field are merged into each data
    // slot, since a custom total summarises every data field.
    for (const auto* axis : {&rowFields, &columnFields})
        for (const auto* field : *axis)
            if (field->totalsDisplay == TPivotTotalsDisplay::ptdCustomOnly)
                for (const auto& total : field->customTotals)
                    customParts |= AccumulatorPartsFor(total.kind);
    for (const auto* field : definition.AreaFields(TPivotArea::pvaData)) {
        TPivotDataSlot slot;
        slot.column = columnOf(field);
        slot.parts = AccumulatorPartsFor(field->summaryKind) | customParts;
        // The stored magnitude is read only for slots that sum, and then once per column.
        if (slot.parts & (papSum | papSumSq))
            slot.magnitude = Magnitude(slot.column);
        request.slots.push_back(slot);
    }

    // Each field with a shown-values list becomes a filter over its domain's ids, in filter, row,
    // column order; CanReuse compares filters position by position. Values the domain cannot find
    // are skipped, so a list with none of the column's values leaves every id disallowed.
    for (const TPivotArea area : {TPivotArea::pvaFilter, TPivotArea::pvaRow, TPivotArea::pvaColumn})
        for (const auto* field : definition.AreaFields(area)) {
            if (!field->shownValues)
                continue;
            const int column = columnOf(field);
            const TPivotDomain& domain = Domain(column);
            TPivotAggregationRequest::TFilter filter{
                column, std::vector<std::uint8_t>(domain.Cardinality())};
            for (const auto& value : *field->shownValues)
                if (const auto id = domain.FindId(value))
                    filter.allowed[*id] = 1;
            request.filters.push_back(std::move(filter));
        }
    return request;
}

// A cached cube serves a request when the dense limit, the axes and the filters match exactly, and
// each slot is on the same column with every wanted part kept. Example: cached sum and count serve
// a request for sum alone, but not one that adds sum of squares. parallelRows is not compared.
bool TPivotEngine::CanReuse(const TPivotAggregationRequest& cached,
                            const TPivotAggregationRequest& wanted) {
    if (cached.denseCellLimit != wanted.denseCellLimit || cached.rowColumns != wanted.rowColumns ||
        cached.columnColumns != wanted.columnColumns ||
        cached.slots.size() != wanted.slots.size() ||
        cached.filters.size() != wanted.filters.size())
        return false;
    for (std::size_t i = 0; i < wanted.slots.size(); ++i) {
        const auto& have = cached.slots[i];
        const auto& want = wanted.slots[i];
        if (have.column != want.column || (want.parts & ~have.parts) != 0)
            return false;
    }
    for (std::size_t i = 0; i < wanted.filters.size(); ++i)
        if (cached.filters[i].column != wanted.filters[i].column ||
            cached.filters[i].allowed != wanted.filters[i].allowed)
            return false;
    return true;
}

std::shared_ptr<const TPivotResult> TPivotEngine::Compute(const TPivotDefinition& definition,
                                                          TPivotProgress* progress) {
    // A missing column raises an error only for a visible field; hidden fields keep -1 in
    // columnIndex.
    std::vector<int> columnIndex;
    for (const auto& field : definition.fields) {
        const int column = source_.FindColumn(field.columnName);
        if (column < 0 && field.visible)
            throw TPivotError("Field not found: " + field.columnName);
        columnIndex.push_back(column);
    }
    TPivotAggregationRequest request = MakeRequest(definition, columnIndex);
    // The aggregator gets domains only for axis and filter columns; the other entries stay null.
    std::vector<const TPivotDomain*> domainPointers(source_.columns.size(), nullptr);
    auto need = [&](int column) { domainPointers[column] = &Domain(column); };
    for (int column : request.rowColumns)
        need(column);
    for (int column : request.columnColumns)
        need(column);
    for (const auto& filter : request.filters)
        need(filter.column);

    // The cube and request are replaced only after Aggregate returns, so a cancellation thrown
    // from it leaves the previous cached state in place.
    lastAggregated_ = false;
    if (!cachedCube_ || !CanReuse(cachedRequest_, request)) {
        auto cube = TPivotAggregator::Aggregate(source_, domainPointers, request, progress);
        cachedCube_ = std::move(cube);
        // The cube records the parts it kept; later requests may need fewer.
        for (std::size_t i = 0; i < request.slots.size(); ++i)
            request.slots[i].parts = cachedCube_->slots[i].parts;
        cachedRequest_ = std::move(request);
        lastAggregated_ = true;
    }
    // Layout runs on every call from the cached cube, whether or not the rows were read.
    return TPivotLayoutBuilder::Build(definition, cachedCube_, domains_, columnIndex, symbols_);
}

// Sums the cached cube and every domain built so far; magnitudes and the source are not counted.
std::size_t TPivotEngine::StateMemoryBytes() const {
    std::size_t bytes = cachedCube_ ? cachedCube_->MemoryBytes() : 0;
    for (const auto& domain : domains_)
        if (domain)
            bytes += domain->MemoryBytes();
    return bytes;
}

} // namespace orv::pivot
