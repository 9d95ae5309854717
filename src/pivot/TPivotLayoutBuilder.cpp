/*
 * Turns a definition and its computed cube into a TPivotResult. Build copies the definition, cube,
 * domains and symbols into the result and lists the data fields with their formats. It then lays
 * out the row axis and then the column axis: each level's sort slot and toggled groups are
 * resolved through the domains into a TAxisContext, and BuildAxis flattens the cube's axis tree
 * into display items (values, collapsed groups, totals, Others and the grand total), with
 * per-level blocks of the items under each expanded group. ComputeOthers runs last because it
 * reads the Others lists of both axes, merging their hidden groups into virtual cells.
 */
#include "pivot/TPivotLayoutBuilder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

namespace orv::pivot {

struct TPivotLayoutBuilder::TAxisContext {
    const TPivotCube* cube = nullptr;
    bool isRows = true;
    bool showTotals = true;
    bool showGrandTotals = true;
    bool totalsForSingleValues = false;
    bool grandTotalsForSingleValues = false;
    bool near = false;
    std::vector<int> sortSlot; // per level: data field by whose summary groups sort, or -1
    // Per level: the value-id paths of the groups whose expansion is the opposite of the field's
    // default.
    std::vector<std::set<std::vector<std::uint32_t>>> toggled; // per level: id paths
    std::vector<std::uint32_t> scratchPath;
};

namespace {

// A group's place when groups sort by a summary: (summary, value rank), packed so that
// plain integer order is the ascending order. Groups without a summary come first.
struct TSortKey {
    // A summary of 0 is reserved for "no summary", so such groups sort before every real summary.
    std::uint64_t summary; // 0: no summary
    std::uint32_t rank;
    std::uint32_t node;
};

// Maps a double to an integer whose unsigned order is the numeric order: negatives have every bit
// flipped, so larger magnitudes come lower, and non-negatives get the sign bit set, placing them
// above every negative.
std::uint64_t OrderedBits(double value) {
    if (std::isnan(value))
        return UINT64_MAX; // after every number
    // -0 has the sign bit set and would otherwise sort below +0.
    if (value == 0)
        value = 0; // -0 and 0 are equal
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t ordered = bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63);
    return std::max<std::uint64_t>(ordered, 1); // 0 stays free for "no summary"
}

// Sorts keys that are in rank order by (summary, rank), ascending or descending (the exact
// reverse). When only the first `needed` keys are shown one by one (top values; the rest
// go into "Others" as a set), only those are put in order. Many groups (a customer field)
// go through a radix sort of the summary bits, which keeps rank order among equal
// summaries; few go through a comparison sort.
void SortKeys(std::vector<TSortKey>& keys, std::vector<TSortKey>& scratch, bool descending,
              std::size_t needed) {
    auto less = [](const TSortKey& a, const TSortKey& b) {
        return a.summary != b.summary ? a.summary < b.summary : a.rank < b.rank;
    };
    auto greater = [&](const TSortKey& a, const TSortKey& b) { return less(b, a); };
    // Example: 1000 keys with a top count of 10 put only the first 10 in order through
    // partial_sort.
    if (needed < keys.size() / 4) {
        const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(needed);
        if (descending)
            std::partial_sort(keys.begin(), middle, keys.end(), greater);
        else
            std::partial_sort(keys.begin(), middle, keys.end(), less);
        return;
    }
    // Below 2048 keys a comparison sort is used; larger sets go to the radix sort below.
    if (keys.size() < 2048) {
        if (descending)
            std::sort(keys.begin(), keys.end(), greater);
        else
            std::sort(keys.begin(), keys.end(), less);
        return;
    }
    // Digits of 11 bits (six cover the summary), counted in one reading; a digit alike in
    // every key takes no pass (the low bits of rounded summaries, the sign and exponent of
    // summaries of one magnitude).
    constexpr int DigitBits = 11, Digits = 6;
    // Six 11-bit digits make 66 bits, which covers the 64-bit summary.
    constexpr std::uint64_t DigitMask = (1u << DigitBits) - 1;
    std::vector<std::array<std::uint32_t, 1u << DigitBits>> counts(Digits);
    for (auto& c : counts)
        c.fill(0);
    for (const TSortKey& key : keys)
        for (int d = 0; d < Digits; ++d)
            ++counts[d][(key.summary >> (DigitBits * d)) & DigitMask];
    scratch.resize(keys.size());
    for (int d = 0; d < Digits; ++d) {
        auto& c = counts[d];
        const int shift = DigitBits * d;
        // The pass is skipped when the first key's digit count equals the key count, meaning every
        // key has that digit.
        if (c[(keys.front().summary >> shift) & DigitMask] == keys.size())
            continue;
        // An exclusive prefix sum turns the counts into start positions: for example, counts [2,
        // 0, 3] become [0, 2, 2].
        std::uint32_t position = 0;
        for (auto& n : c)
            position += std::exchange(n, position);
        // Least-significant digit first with a stable scatter, so equal summaries keep their
        // earlier rank order.
        for (const TSortKey& key : keys)
            scratch[c[(key.summary >> shift) & DigitMask]++] = key;
        keys.swap(scratch);
    }
    // Reversing the stable ascending order gives exactly the order of `greater`, including the
    // reversed ranks among ties.
    if (descending)
        std::reverse(keys.begin(), keys.end());
}

// The value ids from level 1 down to the node's level, found by walking parents up to the root
// node 0. Slot level - 1 holds each node's id.
std::vector<std::uint32_t> IdPath(const TPivotAxisTree& tree, std::uint32_t node) {
    std::vector<std::uint32_t> path(tree.level[node]);
    for (std::uint32_t n = node; n != 0; n = tree.parent[n])
        path[tree.level[n] - 1] = tree.valueId[n];
    return path;
}

} // namespace

std::shared_ptr<const TPivotResult> TPivotLayoutBuilder::Build(
    const TPivotDefinition& definition, std::shared_ptr<const TPivotCube> cube,
    const std::vector<std::shared_ptr<const TPivotDomain>>& domains,
    const std::vector<int>& columnIndex, const TPivotNumberSymbols& symbols) {
    auto result = std::make_shared<TPivotResult>();
    result->definition_ = definition;
    result->cube_ = std::move(cube);
    result->domainsHeld_ = domains;
    result->symbols_ = symbols;
    const TPivotDefinition& def = result->definition_;
    const TPivotOptions& options = def.options;

    // The field's index comes from pointer difference, so `field` must point into def.fields, the
    // result's own copy.
    auto columnOf = [&](const TPivotField* field) {
        return columnIndex[static_cast<std::size_t>(field - def.fields.data())];
    };
    result->dataFields_ = def.AreaFields(TPivotArea::pvaData);
    for (std::size_t d = 0; d < result->dataFields_.size(); ++d) {
        // Data slots map one-to-one onto data fields here.
        result->dataSlots_.push_back(d);
        result->dataFormats_.emplace_back(result->dataFields_[d]->displayFormat);
    }

    auto setUpAxis = [&](TPivotAxis& axis, TPivotArea area, bool isRows,
                         std::vector<std::vector<TPivotDisplayFormat>>& customFormats) {
        axis.result_ = result.get();
        axis.tree_ = isRows ? &result->cube_->rows : &result->cube_->columns;
        axis.fields_ = def.AreaFields(area);
        TAxisContext context;
        context.cube = result->cube_.get();
        context.isRows = isRows;
        context.showTotals = isRows ? options.showRowTotals : options.showColumnTotals;
        context.showGrandTotals =
            isRows ? options.showRowGrandTotals : options.showColumnGrandTotals;
        context.totalsForSingleValues = options.showTotalsForSingleValues;
        context.grandTotalsForSingleValues = options.showGrandTotalsForSingleValues;
        context.near = options.totalsLocation == TPivotTotalsLocation::ptlNear;
        for (std::size_t level = 0; level < axis.fields_.size(); ++level) {
            const TPivotField& field = *axis.fields_[level];
            const TPivotDomain* domain = domains[columnOf(&field)].get();
            axis.domains_.push_back(domain);
            // The data field whose column name matches the field's sortBySummaryField; if several
            // match, the last one wins.
            int slot = -1;
            if (!field.sortBySummaryField.empty())
                for (std::size_t d = 0; d < result->dataFields_.size(); ++d)
                    if (result->dataFields_[d]->columnName == field.sortBySummaryField)
                        slot = static_cast<int>(d);
            context.sortSlot.push_back(slot);
            std::set<std::vector<std::uint32_t>> toggled;
            // Only paths of length level + 1 apply to this level. Each value is turned into an id
            // through its own level's domain, and a path with a value that is not found is
            // dropped.
            for (const auto& path : field.toggledGroups) {
                if (path.size() != level + 1)
                    continue;
                std::vector<std::uint32_t> ids;
                for (std::size_t l = 0; l <= level; ++l) {
                    const TPivotDomain* levelDomain =
                        l == level ? domain : domains[columnOf(axis.fields_[l])].get();
                    const auto id = levelDomain->FindId(path[l]);
                    if (!id)
                        break;
                    ids.push_back(*id);
                }
                if (ids.size() == level + 1)
                    toggled.insert(std::move(ids));
            }
            context.toggled.push_back(std::move(toggled));
            std::vector<TPivotDisplayFormat> formats;
            for (const auto& total : field.customTotals)
                formats.emplace_back(total.displayFormat);
            customFormats.push_back(std::move(formats));
        }
        BuildAxis(*result, axis, context);
    };
    // Both axes must be built before ComputeOthers, which reads their Others lists.
    setUpAxis(result->rows_, TPivotArea::pvaRow, true, result->rowCustomFormats_);
    setUpAxis(result->columns_, TPivotArea::pvaColumn, false, result->columnCustomFormats_);
    ComputeOthers(*result);
    return result;
}

void TPivotLayoutBuilder::BuildAxis(TPivotResult& result, TPivotAxis& axis, TAxisContext& context) {
    const TPivotAxisTree& tree = *axis.tree_;
    const TPivotCube& cube = *context.cube;
    const std::size_t depth = axis.fields_.size();
    auto& items = axis.items_;
    axis.blocks_.assign(depth, {});

    // With no fields the axis has a single grand total item and no blocks.
    if (depth == 0) {
        items.push_back({TPivotItemKind::pikGrandTotal, 0, 0, false, -1, 0});
        return;
    }

    std::vector<TSortKey> keys, scratch;
    std::vector<std::uint32_t> byRank;
    // Children of a node in display order.
    auto orderedChildren = [&](std::uint32_t node, std::size_t level,
                               std::vector<std::uint32_t>& out) {
        const TPivotField& field = *axis.fields_[level];
        const TPivotDomain& domain = *axis.domains_[level];
        const int slot = context.sortSlot[level];
        const bool descending = field.sortOrder == TPivotSortOrder::psoDescending;
        const std::uint32_t first = tree.firstChild[node];
        const std::uint32_t count = tree.childCount[node];
        // Value order first: many groups are placed by rank, few sorted.
        out.clear();
        // Many children relative to the domain size are bucketed by rank in O(cardinality); few
        // are sorted. For example, cardinality 100 with 20 children gives 160 >= 100, so they are
        // bucketed; 5 children give 40, so they are sorted.
        if (std::size_t{count} * 8 >= domain.Cardinality()) {
            byRank.assign(domain.Cardinality(), UINT32_MAX);
            for (std::uint32_t child = first; child < first + count; ++child)
                byRank[domain.Rank(tree.valueId[child])] = child;
            for (const std::uint32_t child : byRank)
                if (child != UINT32_MAX)
                    out.push_back(child);
        } else {
            for (std::uint32_t child = first; child < first + count; ++child)
                out.push_back(child);
            std::sort(out.begin(), out.end(), [&](std::uint32_t a, std::uint32_t b) {
                return domain.Rank(tree.valueId[a]) < domain.Rank(tree.valueId[b]);
            });
        }
        // The key for each child is its summary crossed with the other axis's root node 0.
        // Non-numeric summaries stay at 0, which sorts first, except Count, which uses the
        // accumulator's count.
        if (slot >= 0) {
            const TPivotSummaryKind kind = result.dataFields_[slot]->summaryKind;
            const bool numeric = cube.slots[slot].numeric;
            const double shift = cube.slots[slot].shift;
            const double divisor = cube.slots[slot].divisor;
            keys.clear();
            for (const std::uint32_t child : out) {
                TSortKey key{0, domain.Rank(tree.valueId[child]), child};
                const TPivotAccumulator acc = context.isRows ? cube.Accumulator(child, 0, slot)
                                                             : cube.Accumulator(0, child, slot);
                const auto value = EvaluateSummary(kind, acc, shift, divisor);
                if (value && numeric)
                    key.summary = OrderedBits(SortableSummary(*value));
                else if (kind == TPivotSummaryKind::pskCount)
                    key.summary = OrderedBits(acc.count);
                keys.push_back(key);
            }
            const auto top = static_cast<std::size_t>(std::max(0, field.topValueCount));
            // With a top value count only that many leading keys are put in order; the rest follow
            // in no set order.
            SortKeys(keys, scratch, descending, top > 0 ? top : keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i)
                out[i] = keys[i].node;
        } else if (descending) {
            std::reverse(out.begin(), out.end());
        }
    };

    // A group is expanded when its toggled state differs from the field's default. The id path is
    // built only when the level has any toggles.
    auto isExpanded = [&](std::uint32_t node, std::size_t level) {
        const TPivotField& field = *axis.fields_[level];
        bool toggled = false;
        if (!context.toggled[level].empty())
            toggled = context.toggled[level].count(IdPath(tree, node)) > 0;
        return field.expandedByDefault != toggled;
    };

    auto emitTotals = [&](std::uint32_t node, std::size_t level) {
        const TPivotField& field = *axis.fields_[level];
        if (!context.showTotals || field.totalsDisplay == TPivotTotalsDisplay::ptdNone)
            return;
        // The rule counts the group's real children: a group cut down to one shown child by
        // its top value count keeps its total, which still includes the hidden groups.
        if (tree.childCount[node] < 2 && !context.totalsForSingleValues)
            return;
        // A total covers its own level through the deepest one: for example, depth 3 at level 0
        // gives a span of 3.
        const auto span = static_cast<std::uint8_t>(depth - level);
        if (field.totalsDisplay == TPivotTotalsDisplay::ptdAutomatic) {
            items.push_back({TPivotItemKind::pikTotal, static_cast<std::uint8_t>(level), span,
                             false, -1, node});
            return;
        }
        // Custom totals give one item each, carrying the total's index t.
        for (std::size_t t = 0; t < field.customTotals.size(); ++t)
            items.push_back({TPivotItemKind::pikCustomTotal, static_cast<std::uint8_t>(level), span,
                             false, static_cast<std::int16_t>(t), node});
    };

    // Recursion depth is the number of axis fields.
    std::vector<std::vector<std::uint32_t>> childLists(depth);
    // childLists has one buffer per level, so a recursive call never overwrites the list its
    // caller is still walking.
    auto emitChildren = [&](auto& self, std::uint32_t node, std::size_t level) -> void {
        auto& children = childLists[level];
        orderedChildren(node, level, children);
        const TPivotField& field = *axis.fields_[level];
        const auto top = static_cast<std::size_t>(std::max(0, field.topValueCount));
        const std::size_t shown = top > 0 ? std::min(top, children.size()) : children.size();
        const auto span = static_cast<std::uint8_t>(depth - level);
        for (std::size_t i = 0; i < shown; ++i) {
            const std::uint32_t child = children[i];
            // At the deepest level each child is a plain value spanning one level.
            if (level + 1 == depth) {
                items.push_back({TPivotItemKind::pikValue, static_cast<std::uint8_t>(level), 1,
                                 false, -1, child});
            } else if (isExpanded(child, level)) {
                if (context.near)
                    emitTotals(child, level);
                // The block holds only the descendants' items: near totals are emitted before
                // `start` and far totals after `count` is taken.
                const auto start = static_cast<std::uint32_t>(items.size());
                self(self, child, level + 1);
                const auto count = static_cast<std::uint32_t>(items.size()) - start;
                if (count > 0)
                    axis.blocks_[level].push_back({start, count, child});
                if (!context.near)
                    emitTotals(child, level);
            } else {
                // A collapsed group is marked with the flag and spans down to the last level.
                items.push_back({TPivotItemKind::pikValue, static_cast<std::uint8_t>(level), span,
                                 true, -1, child});
            }
        }
        // An Others item appears only when the top count hid some groups and showOthers is set.
        // Its last field indexes others_ rather than naming a node.
        if (shown < children.size() && field.showOthers) {
            TPivotAxis::TOthers others{
                node,
                static_cast<std::uint8_t>(level),
                {children.begin() + static_cast<std::ptrdiff_t>(shown), children.end()}};
            items.push_back({TPivotItemKind::pikOthers, static_cast<std::uint8_t>(level), span,
                             false, -1, static_cast<std::uint32_t>(axis.others_.size())});
            axis.others_.push_back(std::move(others));
        }
    };

    // The grand total needs at least one top-level group, and at least two unless
    // grandTotalsForSingleValues is set.
    const bool grand = context.showGrandTotals &&
                       (tree.childCount[0] > 1 || context.grandTotalsForSingleValues) &&
                       tree.childCount[0] > 0;
    const TPivotAxisItem grandItem{
        TPivotItemKind::pikGrandTotal, 0, static_cast<std::uint8_t>(depth), false, -1, 0};
    if (grand && context.near)
        items.push_back(grandItem);
    emitChildren(emitChildren, 0, 0);
    if (grand && !context.near)
        items.push_back(grandItem);
}

// For each Others group on the rows, builds a virtual row over every column node by merging its
// members' cells, and does the same for Others columns over every row node. Each crossing of a row
// Others with a column Others is merged from the column's virtual cells at the row members.
// Accumulators are laid out as index * slots + slot.
void TPivotLayoutBuilder::ComputeOthers(TPivotResult& result) {
    const TPivotCube& cube = *result.cube_;
    const std::size_t slots = cube.slots.size();
    const auto& rowOthers = result.rows_.others_;
    const auto& columnOthers = result.columns_.others_;
    const std::size_t rowNodes = cube.rows.NodeCount();
    const std::size_t columnNodes = cube.columns.NodeCount();
    const auto& cells = cube.Cells();

    auto mergeCell = [&](TPivotResult::TVirtualCells& target, std::size_t at,
                         std::optional<std::size_t> cell) {
        // A missing cube cell leaves exists at 0 and the accumulators untouched.
        if (!cell)
            return;
        target.exists[at] = 1;
        for (std::size_t s = 0; s < slots; ++s)
            target.acc[at * slots + s].Merge(cells.Accumulator(*cell, s));
    };
    for (const auto& others : rowOthers) {
        TPivotResult::TVirtualCells virtualCells;
        virtualCells.acc.resize(columnNodes * slots);
        virtualCells.exists.resize(columnNodes);
        for (const std::uint32_t member : others.members)
            for (std::uint32_t c = 0; c < columnNodes; ++c)
                mergeCell(virtualCells, c, cube.CellIndex(member, c));
        result.rowOthersCells_.push_back(std::move(virtualCells));
    }
    for (const auto& others : columnOthers) {
        TPivotResult::TVirtualCells virtualCells;
        virtualCells.acc.resize(rowNodes * slots);
        virtualCells.exists.resize(rowNodes);
        for (const std::uint32_t member : others.members)
            for (std::uint32_t r = 0; r < rowNodes; ++r)
                mergeCell(virtualCells, r, cube.CellIndex(r, member));
        result.columnOthersCells_.push_back(std::move(virtualCells));
    }
    auto& pairs = result.othersPairs_;
    pairs.acc.resize(rowOthers.size() * columnOthers.size() * slots);
    pairs.exists.resize(rowOthers.size() * columnOthers.size());
    for (std::size_t o = 0; o < rowOthers.size(); ++o)
        for (std::size_t p = 0; p < columnOthers.size(); ++p) {
            // Example: with 2 column Others groups, o = 1 and p = 0 give index 2.
            const std::size_t at = o * columnOthers.size() + p;
            const auto& byRow = result.columnOthersCells_[p];
            // columnOthersCells_ is indexed by row node, so each row member's merged column values
            // are read directly.
            for (const std::uint32_t member : rowOthers[o].members) {
                if (!byRow.exists[member])
                    continue;
                pairs.exists[at] = 1;
                for (std::size_t s = 0; s < slots; ++s)
                    pairs.acc[at * slots + s].Merge(byRow.acc[member * slots + s]);
            }
        }
}

} // namespace orv::pivot
