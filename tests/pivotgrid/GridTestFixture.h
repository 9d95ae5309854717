#pragma once

#include "GridTestTable.h"
#include "pivotgrid/TPivotGrid.h"

#include <QPoint>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace orv::pivotgrid::test {

// A shown grid over the sales table; the fixture owns the table and the engine, as the cube
// document does. The grid is a top-level window at the screen's origin, its field list
// window beside it, so that drags between the two have global positions.
class TGridFixture {
public:
    TGridFixture();
    ~TGridFixture();

    TPivotGrid& Grid() { return *grid_; }
    pivot::TPivotEngine& Engine() { return *engine_; }
    // Gives the engine another table, bracketed as an owner must.
    void ReplaceTable(TGridTestTable table);
    QWidget* Viewport() { return grid_->viewport(); }

    // Places fields by code (Year labelled plainly, Amount with two decimals).
    void Arrange(const std::vector<std::string>& rows, const std::vector<std::string>& columns,
                 const std::vector<std::string>& data);
    // Region, Country in rows; Year in columns; Amount as data.
    void ArrangeStandard() { Arrange({"Region", "Country"}, {"Year"}, {"Amount"}); }

    int FieldIndex(const std::string& column) const;
    const pivot::TPivotField& Field(const std::string& column) const;

    // Points in viewport coordinates.
    QPoint ButtonCaptionPoint(const std::string& column) const;
    QPoint FilterMarkPoint(const std::string& column) const;
    QPoint RowHeaderPoint(std::size_t row, std::size_t level) const;
    QPoint ColumnHeaderPoint(std::size_t cellColumn, int headerRow) const;
    QPoint CellPoint(std::size_t row, std::size_t cellColumn) const;
    // A point of the field list window's entry of a hidden field, in its list's viewport.
    QPoint FieldListPoint(const std::string& column) const;

    // The row headers as the hit test finds them: one entry per row item, the captions of
    // its header columns joined by "|".
    QStringList RowHeaders() const;
    // The column headers: one entry per header line, the captions of its cell columns
    // joined by "|".
    QStringList ColumnHeaders() const;

private:
    TGridTestTable table_;
    std::unique_ptr<pivot::TPivotEngine> engine_;
    std::unique_ptr<TPivotGrid> grid_; // goes before the engine it shows
};

// A drag with the left button from `from` to `to` (both in `widget`'s coordinates, which
// may lie outside it), in a few steps, as the window system delivers it: every event goes
// to the widget that got the press.
void DragMouse(QWidget* widget, QPoint from, QPoint to);
// Maps a point of one widget into another's coordinates through the screen.
QPoint MapBetween(const QWidget* from, QPoint point, const QWidget* to);

} // namespace orv::pivotgrid::test
