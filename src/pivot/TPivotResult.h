#pragma once

#include "pivot/PivotSummary.h"
#include "pivot/PivotTypes.h"
#include "pivot/TPivotCube.h"
#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotDisplayFormat.h"
#include "pivot/TPivotDomain.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The laid-out result of a pivot computation, read by the grid widget, the exports and the
// command line.
//
// Contract for a widget that draws only what is visible:
// - Each axis is a flat list of header items (Item(i), i < ItemCount()); rows top to bottom,
//   columns left to right. An item belongs to one level (0 = the axis's first field) and its
//   own header cell covers levelSpan levels from there: value items of the last field cover
//   one level; totals, collapsed groups and "Others" cover every level below theirs; the
//   grand total covers all levels. An axis without fields has one grand-total item with
//   levelSpan 0.
// - At a level before an item's own level, the item lies under an expanded group whose header
//   cell spans several items along the axis: HeaderCell(item, level) gives it, with the first
//   item and the count it spans, in O(log items). Totals of a group are separate items beside
//   that span (after it when totals are far, before when near).
// - With several data fields the column headers get one more level at the bottom holding the
//   data-field captions, and every column item is repeated per data field: cell column
//   index = column item * DataFieldCount() + data field. With one data field there is no such
//   level.
// - Cell(row item, column item, data field) gives the value and its display text; nothing is
//   computed ahead for cells, so random access costs a lookup, not a pass.
// - Expansion, sort order, top values, filters and field moves are made on a copy of the
//   definition (Definition()), using GroupPath() to name a group, and handed back to the
//   engine, which lays out again without re-reading the rows when only presentation changed.
// A result is immutable and may be read from any thread; it keeps what it needs alive.
namespace orv::pivot {

struct TPivotAxisItem {
    TPivotItemKind kind = TPivotItemKind::pikValue;
    std::uint8_t level = 0;
    std::uint8_t levelSpan = 1;
    bool expandable = false; // a value item whose group has groups of a further field below it
    std::int16_t customTotal = -1; // index into the field's custom totals
    std::uint32_t node = 0;        // group node; for "Others", the index of the Others group
};

struct TPivotHeaderCell {
    TPivotItemKind kind = TPivotItemKind::pikValue;
    std::string caption;
    std::size_t firstItem = 0; // span along the axis
    std::size_t itemCount = 1;
    std::size_t level = 0; // span across the levels
    std::size_t levelSpan = 1;
    bool expandable = false;
    bool expanded = false;
    bool isTotal = false; // total, custom total or grand total (drawn in the totals style)
};

struct TPivotCell {
    std::optional<double> value; // empty: no rows, or no value for the summary kind
    std::string text;
    const TPivotDisplayFormat* format = nullptr; // what `text` is written with; owned by the result
};

class TPivotResult;

class TPivotAxis {
public:
    std::size_t LevelCount() const { return fields_.size(); }
    const TPivotField& LevelField(std::size_t level) const { return *fields_[level]; }
    std::size_t ItemCount() const { return items_.size(); }
    const TPivotAxisItem& Item(std::size_t index) const { return items_[index]; }
    // Text of the item's own header cell.
    std::string Caption(std::size_t index) const;
    TPivotHeaderCell HeaderCell(std::size_t item, std::size_t level) const;
    // Values of the group shown at (item, level), outermost first: the path that names the
    // group in TPivotDefinition::SetGroupExpanded. Empty for the grand total; the parent's
    // path for "Others".
    std::vector<TPivotValue> GroupPath(std::size_t item, std::size_t level) const;

private:
    friend class TPivotLayoutBuilder;
    friend class TPivotResult;

    struct TBlock { // an expanded group spanning items
        std::uint32_t firstItem;
        std::uint32_t itemCount;
        std::uint32_t node;
    };
    struct TOthers {
        std::uint32_t parent;
        std::uint8_t level;
        std::vector<std::uint32_t> members;
    };

    std::string GroupLabel(std::uint32_t node) const;
    std::uint32_t NodeAt(std::size_t item, std::size_t level) const;

    const TPivotResult* result_ = nullptr;
    const TPivotAxisTree* tree_ = nullptr;
    std::vector<const TPivotField*> fields_;
    std::vector<const TPivotDomain*> domains_;
    std::vector<TPivotAxisItem> items_;
    std::vector<std::vector<TBlock>> blocks_; // per level
    std::vector<TOthers> others_;
};

class TPivotResult {
public:
    TPivotResult() = default;
    TPivotResult(const TPivotResult&) = delete;
    TPivotResult& operator=(const TPivotResult&) = delete;

    const TPivotDefinition& Definition() const { return definition_; }
    const TPivotAxis& Rows() const { return rows_; }
    const TPivotAxis& Columns() const { return columns_; }
    const TPivotAxis& Axis(TPivotAxisKind kind) const {
        return kind == TPivotAxisKind::paxRows ? rows_ : columns_;
    }

    std::size_t DataFieldCount() const { return dataFields_.size(); }
    const TPivotField& DataField(std::size_t index) const { return *dataFields_[index]; }
    // Whether the column headers carry the data-field level.
    bool HasDataFieldLevel() const { return dataFields_.size() > 1; }

    TPivotCell Cell(std::size_t rowItem, std::size_t columnItem, std::size_t dataField) const {
        return MakeCell(rowItem, columnItem, dataField, true);
    }
    // The cell without its display text (formatting is most of a cell's cost).
    TPivotCell CellValue(std::size_t rowItem, std::size_t columnItem, std::size_t dataField) const {
        return MakeCell(rowItem, columnItem, dataField, false);
    }
    std::optional<double> Value(std::size_t rowItem, std::size_t columnItem,
                                std::size_t dataField) const {
        return CellValue(rowItem, columnItem, dataField).value;
    }
    std::string Text(std::size_t rowItem, std::size_t columnItem, std::size_t dataField) const {
        return Cell(rowItem, columnItem, dataField).text;
    }

    const TPivotNumberSymbols& Symbols() const { return symbols_; }
    // Memory held by the layout itself (the aggregated state is shared and not counted).
    std::size_t MemoryBytes() const;

private:
    friend class TPivotLayoutBuilder;
    friend class TPivotAxis;

    TPivotCell MakeCell(std::size_t rowItem, std::size_t columnItem, std::size_t dataField,
                        bool withText) const;
    // Accumulator of a (row item, column item) pair for one data field; false when no row
    // falls into it.
    bool Accumulate(const TPivotAxisItem& row, const TPivotAxisItem& column, std::size_t slot,
                    TPivotAccumulator& acc) const;

    TPivotDefinition definition_;
    std::shared_ptr<const TPivotCube> cube_;
    std::vector<std::shared_ptr<const TPivotDomain>> domainsHeld_;
    TPivotNumberSymbols symbols_;
    TPivotAxis rows_;
    TPivotAxis columns_;
    std::vector<const TPivotField*> dataFields_;
    std::vector<std::size_t> dataSlots_; // cube slot of each data field
    std::vector<TPivotDisplayFormat> dataFormats_;
    // Custom totals per axis level, formats parsed once.
    std::vector<std::vector<TPivotDisplayFormat>> rowCustomFormats_, columnCustomFormats_;

    // Accumulators of "Others" groups: row Others x every column node, every row node x
    // column Others, and row Others x column Others; index (.. * slots + slot). `exists`
    // tells whether any row fell into the pair.
    struct TVirtualCells {
        std::vector<TPivotAccumulator> acc;
        std::vector<std::uint8_t> exists;
    };
    std::vector<TVirtualCells> rowOthersCells_;    // per row Others: column nodes
    std::vector<TVirtualCells> columnOthersCells_; // per column Others: row nodes
    TVirtualCells othersPairs_;                    // (row Others * column Others count + ..)
};

} // namespace orv::pivot
