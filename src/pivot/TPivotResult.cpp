/*
 * Implements the read side of a laid-out pivot: captions and header spans of axis items, the value
 * paths that name groups, and cell values computed on each call. Axis methods walk the shared
 * group tree, whose level, parent and valueId arrays are indexed by node with node 0 as the root,
 * together with the per-level blocks of expanded groups. A cell lookup turns the row and column
 * items into either a cube cell or one of the "Others" accumulator tables, then evaluates the
 * summary and formats it only when text is asked for. Nothing is cached, so every call works from
 * the immutable layout and the cube it holds.
 */
#include "pivot/TPivotResult.h"

#include <algorithm>

namespace orv::pivot {

namespace {

const std::string GrandTotalCaption = "Grand Total";
const std::string OthersCaption = "Others";
const std::string TotalSuffix = " Total";

} // namespace

// Tree level 0 is the root and shows as the grand total; a node at tree level n is labelled
// through the domain of axis field n - 1.
std::string TPivotAxis::GroupLabel(std::uint32_t node) const {
    const std::size_t level = tree_->level[node];
    if (level == 0)
        return GrandTotalCaption;
    return domains_[level - 1]->Label(tree_->valueId[node], result_->symbols_);
}

std::string TPivotAxis::Caption(std::size_t index) const {
    const TPivotAxisItem& item = items_[index];
    switch (item.kind) {
    case TPivotItemKind::pikValue:
        return GroupLabel(item.node);
    case TPivotItemKind::pikTotal:
        return GroupLabel(item.node) + TotalSuffix;
    // A custom total reads "<group> <caption>", falling back to the summary kind's text when the
    // custom total has no caption of its own.
    case TPivotItemKind::pikCustomTotal: {
        const auto& total = fields_[item.level]->customTotals[item.customTotal];
        return GroupLabel(item.node) + " " +
               (total.caption.empty() ? SummaryTypeToText(total.kind) : total.caption);
    }
    case TPivotItemKind::pikGrandTotal:
        return GrandTotalCaption;
    case TPivotItemKind::pikOthers:
        return OthersCaption;
    }
    // Only reached for a kind not handled above, which gets an empty caption.
    return {};
}

TPivotHeaderCell TPivotAxis::HeaderCell(std::size_t item, std::size_t level) const {
    const TPivotAxisItem& own = items_[item];
    TPivotHeaderCell cell;
    // At or past the item's own level, or beyond the levels that have blocks, the item's own cell
    // is returned, spanning this one item.
    if (level >= own.level || level >= blocks_.size()) {
        cell.kind = own.kind;
        cell.caption = Caption(item);
        cell.firstItem = item;
        cell.itemCount = 1;
        cell.level = own.level;
        cell.levelSpan = own.levelSpan;
        cell.expandable = own.expandable;
        cell.isTotal = own.kind == TPivotItemKind::pikTotal ||
                       own.kind == TPivotItemKind::pikCustomTotal ||
                       own.kind == TPivotItemKind::pikGrandTotal;
        return cell;
    }
    const auto& blocks = blocks_[level];
    // Blocks of a level are sorted by firstItem; upper_bound finds the first block starting after
    // the item, and one step back gives the enclosing group. With blocks starting at 0, 4 and 9,
    // item 6 lands on 9 and steps back to 4.
    auto it = std::upper_bound(blocks.begin(), blocks.end(), item,
                               [](std::size_t i, const TBlock& b) { return i < b.firstItem; });
    // Every item below its own level lies in exactly one expanded group of that level.
    --it;
    cell.kind = TPivotItemKind::pikValue;
    cell.caption = GroupLabel(it->node);
    cell.firstItem = it->firstItem;
    cell.itemCount = it->itemCount;
    cell.level = level;
    cell.levelSpan = 1;
    cell.expandable = true;
    cell.expanded = true;
    return cell;
}

// Axis level L matches tree level L + 1 because the root sits at tree level 0; a node at tree
// level 3 asked for level 0 climbs two parents.
std::uint32_t TPivotAxis::NodeAt(std::size_t item, std::size_t level) const {
    const TPivotAxisItem& own = items_[item];
    // An "Others" item's node indexes others_, so the climb starts from the group that holds the
    // Others.
    std::uint32_t node =
        own.kind == TPivotItemKind::pikOthers ? others_[own.node].parent : own.node;
    if (own.kind == TPivotItemKind::pikGrandTotal)
        return 0;
    // Walk up to the group at `level` (0-based), or stay when the item is above it.
    while (tree_->level[node] > level + 1)
        node = tree_->parent[node];
    return node;
}

std::vector<TPivotValue> TPivotAxis::GroupPath(std::size_t item, std::size_t level) const {
    std::vector<TPivotValue> path;
    // Collects each node's value from the root-ward climb, so it is built innermost first and
    // reversed afterwards; node 0 stops the loop, which makes the grand total's path empty.
    for (std::uint32_t node = NodeAt(item, level); node != 0; node = tree_->parent[node]) {
        const std::size_t l = tree_->level[node] - 1;
        path.push_back(domains_[l]->Value(tree_->valueId[node]));
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool TPivotResult::Accumulate(const TPivotAxisItem& row, const TPivotAxisItem& column,
                              std::size_t slot, TPivotAccumulator& acc) const {
    const std::size_t slots = cube_->slots.size();
    const bool rowOthers = row.kind == TPivotItemKind::pikOthers;
    const bool columnOthers = column.kind == TPivotItemKind::pikOthers;
    // Two ordinary items address a cube cell by their node pair; a missing cell means no row fell
    // into it.
    if (!rowOthers && !columnOthers) {
        const auto cell = cube_->CellIndex(row.node, column.node);
        if (!cell)
            return false;
        acc = cube_->Cells().Accumulator(*cell, slot);
        return true;
    }
    const TVirtualCells* cells;
    std::size_t at;
    // Pairs of Others are stored row by row: with 3 column Others, row Others 1 and column Others
    // 2 sit at 1 * 3 + 2 = 5.
    if (rowOthers && columnOthers) {
        cells = &othersPairs_;
        at = row.node * columns_.others_.size() + column.node;
    } else if (rowOthers) {
        cells = &rowOthersCells_[row.node];
        at = column.node;
    } else {
        cells = &columnOthersCells_[column.node];
        at = row.node;
    }
    if (!cells->exists[at])
        return false;
    // Each pair holds one accumulator per slot, so with 2 slots, pair 5 and slot 1 read entry 11.
    acc = cells->acc[at * slots + slot];
    return true;
}

TPivotCell TPivotResult::MakeCell(std::size_t rowItem, std::size_t columnItem,
                                  std::size_t dataField, bool withText) const {
    const TPivotAxisItem& row = rows_.items_[rowItem];
    const TPivotAxisItem& column = columns_.items_[columnItem];
    const std::size_t slot = dataSlots_[dataField];
    TPivotSummaryKind kind = dataFields_[dataField]->summaryKind;
    // Start from the data field's own summary kind and format; custom totals below may replace
    // them.
    const TPivotDisplayFormat* format = &dataFormats_[dataField];
    // A custom total line summarises with its own kind and format; where a row and a column
    // custom total cross, the row's wins.
    if (column.kind == TPivotItemKind::pikCustomTotal) {
        kind = columns_.fields_[column.level]->customTotals[column.customTotal].kind;
        format = &columnCustomFormats_[column.level][column.customTotal];
    }
    if (row.kind == TPivotItemKind::pikCustomTotal) {
        kind = rows_.fields_[row.level]->customTotals[row.customTotal].kind;
        format = &rowCustomFormats_[row.level][row.customTotal];
    }
    TPivotCell cell;
    cell.format = format;
    TPivotAccumulator acc;
    // With no rows the cell keeps its format but has neither value nor text.
    if (!Accumulate(row, column, slot, acc))
        return cell;
    // A non-numeric slot can only be counted; any other summary kind leaves the value empty.
    if (!cube_->slots[slot].numeric && kind != TPivotSummaryKind::pskCount)
        return cell;
    const TPivotDataSlot& dataSlot = cube_->slots[slot];
    cell.value = EvaluateSummary(kind, acc, dataSlot.shift, dataSlot.divisor);
    // Formatting runs only when a value exists and text was asked for, which is what lets
    // CellValue skip it.
    if (cell.value && withText)
        cell.text = format->Format(*cell.value, symbols_);
    return cell;
}

std::size_t TPivotResult::MemoryBytes() const {
    std::size_t bytes = 0;
    for (const TPivotAxis* axis : {&rows_, &columns_}) {
        bytes += axis->items_.capacity() * sizeof(TPivotAxisItem);
        for (const auto& level : axis->blocks_)
            bytes += level.capacity() * sizeof(TPivotAxis::TBlock);
        for (const auto& others : axis->others_)
            bytes += others.members.capacity() * sizeof(std::uint32_t);
    }
    auto virtualBytes = [](const TVirtualCells& cells) {
        // exists holds one byte per pair, so its capacity is already a byte count.
        return cells.acc.capacity() * sizeof(TPivotAccumulator) + cells.exists.capacity();
    };
    for (const auto& cells : rowOthersCells_)
        bytes += virtualBytes(cells);
    for (const auto& cells : columnOthersCells_)
        bytes += virtualBytes(cells);
    return bytes + virtualBytes(othersPairs_);
}

} // namespace orv::pivot
