/*
 * Sets up a shown pivot grid over the sales table for widget tests, and turns the grid's geometry
 * into viewport points for simulated clicks and drags. Members are built in declaration order, so
 * the engine reads the source of an already filled table, and the engine is wired into the grid
 * only once the window is exposed. The point helpers read the grid's current geometry. The header
 * readers feed those points back into HitTest, so they report what a click at each place would
 * find.
 */
#include "GridTestFixture.h"

#include "pivotgrid/TPivotFieldListWindow.h"

#include <QListWidget>
#include <QTest>

namespace orv::pivotgrid::test {

TGridFixture::TGridFixture()
    : table_(SalesTable()), engine_(std::make_unique<pivot::TPivotEngine>(table_.Source())),
      grid_(std::make_unique<TPivotGrid>()) {
    grid_->resize(800, 480);
    grid_->move(0, 0);
    grid_->show();
    // qFatal stops the run if the window never appears, since the hit tests and drags rely on real
    // screen positions.
    if (!QTest::qWaitForWindowExposed(grid_.get()))
        qFatal("grid window not exposed");
    grid_->SetEngine(engine_.get());
    grid_->ResetFields();
    grid_->EditDefinition(
        [](pivot::TPivotDefinition& d) { d.FindField("Amount")->displayFormat = "#,0.00"; });
    auto* fieldList = grid_->FieldListWindow();
    // x = 900 lies right of the 800-pixel-wide grid placed at the origin.
    fieldList->move(900, 0);
    fieldList->show();
    if (!QTest::qWaitForWindowExposed(fieldList))
        qFatal("field list not exposed");
}

TGridFixture::~TGridFixture() = default;

void TGridFixture::ReplaceTable(TGridTestTable table) {
    // The change object exists before the old table is replaced and is released only after the
    // engine has the new source, so the swap happens inside that bracket.
    TPivotGridDataChange change(*grid_);
    table_ = std::move(table);
    engine_->SetSource(table_.Source());
    change.Release();
}

void TGridFixture::Arrange(const std::vector<std::string>& rows,
                           const std::vector<std::string>& columns,
                           const std::vector<std::string>& data) {
    grid_->EditDefinition([&](pivot::TPivotDefinition& d) {
        // Each list's order becomes the position in its area, so Arrange({"Region", "Country"},
        // ...) puts Region at 0 and Country at 1. All moves run in one EditDefinition call.
        for (std::size_t i = 0; i < rows.size(); ++i)
            d.MoveField(rows[i], pivot::TPivotArea::pvaRow, static_cast<int>(i));
        for (std::size_t i = 0; i < columns.size(); ++i)
            d.MoveField(columns[i], pivot::TPivotArea::pvaColumn, static_cast<int>(i));
        for (std::size_t i = 0; i < data.size(); ++i)
            d.MoveField(data[i], pivot::TPivotArea::pvaData, static_cast<int>(i));
    });
}

int TGridFixture::FieldIndex(const std::string& column) const {
    const auto& fields = grid_->Definition().fields;
    // This is a linear search by source column name. The index is the field's place in the
    // definition, which is also what ButtonOfField takes.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].columnName == column)
            return static_cast<int>(i);
    qFatal("no field %s", column.c_str());
}

const pivot::TPivotField& TGridFixture::Field(const std::string& column) const {
    return grid_->Definition().fields[static_cast<std::size_t>(FieldIndex(column))];
}

QPoint TGridFixture::ButtonCaptionPoint(const std::string& column) const {
    const auto* button = grid_->Geometry().ButtonOfField(FieldIndex(column));
    if (!button)
        qFatal("field %s has no button", column.c_str());
    const QRect caption = button->CaptionRect(grid_->Geometry().Metrics());
    // The point sits one third of the way across the caption, at its vertical middle: a caption 90
    // wide starting at x 10 gives x 40.
    return QPoint(caption.left() + caption.width() / 3, caption.center().y());
}

QPoint TGridFixture::FilterMarkPoint(const std::string& column) const {
    const auto* button = grid_->Geometry().ButtonOfField(FieldIndex(column));
    if (!button)
        qFatal("field %s has no button", column.c_str());
    return button->FilterMarkRect(grid_->Geometry().Metrics()).center() - QPoint(2, 0);
}

QPoint TGridFixture::RowHeaderPoint(std::size_t row, std::size_t level) const {
    const auto& geometry = grid_->Geometry();
    return QPoint(geometry.RowLevelLeft(level) + geometry.RowLevelWidth(level) / 2,
                  geometry.RowTop(row) + geometry.Metrics().rowHeight / 2);
}

QPoint TGridFixture::ColumnHeaderPoint(std::size_t cellColumn, int headerRow) const {
    const auto& geometry = grid_->Geometry();
    // Header lines stack down from the top of the column header area, each rowHeight tall. With a
    // top of 0 and a rowHeight of 20, header row 1 gives y 30.
    return QPoint(geometry.CellColumnLeft(cellColumn) + geometry.CellColumnWidth(cellColumn) / 2,
                  geometry.columnHeaderArea.top() + headerRow * geometry.Metrics().rowHeight +
                      geometry.Metrics().rowHeight / 2);
}

QPoint TGridFixture::CellPoint(std::size_t row, std::size_t cellColumn) const {
    return grid_->Geometry().CellRect(row, cellColumn).center();
}

QPoint TGridFixture::FieldListPoint(const std::string& column) const {
    const QRect rect = grid_->FieldListWindow()->FieldItemRect(column);
    if (rect.isEmpty())
        qFatal("field %s is not listed", column.c_str());
    return rect.center();
}

QStringList TGridFixture::RowHeaders() const {
    const auto& geometry = grid_->Geometry();
    QStringList lines;
    // Only the half-open range of visible rows is read. A place where the hit test finds no header
    // shows as "?".
    const auto [first, last] = geometry.VisibleRows();
    for (std::size_t row = first; row < last; ++row) {
        QStringList cells;
        for (std::size_t level = 0; level < geometry.RowLevelCount(); ++level) {
            const TPivotGridHit hit = grid_->HitTest(RowHeaderPoint(row, level));
            cells << (hit.header ? QString::fromStdString(hit.header->caption) : QString("?"));
        }
        lines << cells.join('|');
    }
    return lines;
}

QStringList TGridFixture::ColumnHeaders() const {
    const auto& geometry = grid_->Geometry();
    QStringList lines;
    const auto [first, last] = geometry.VisibleCellColumns();
    for (int headerRow = 0; headerRow < geometry.ColumnHeaderRows(); ++headerRow) {
        QStringList cells;
        for (std::size_t column = first; column < last; ++column) {
            const TPivotGridHit hit = grid_->HitTest(ColumnHeaderPoint(column, headerRow));
            // Data field captions come from the result rather than from the hit. The cell column
            // modulo DataFieldSlots picks the field, so with two slots, cell column 3 reads field
            // 1.
            if (hit.isDataFieldHeader)
                cells << QString::fromStdString(grid_->Result()
                                                    ->DataField(column % geometry.DataFieldSlots())
                                                    .DisplayCaption());
            else
                cells << (hit.header ? QString::fromStdString(hit.header->caption) : QString("?"));
        }
        lines << cells.join('|');
    }
    return lines;
}

QPoint MapBetween(const QWidget* from, QPoint point, const QWidget* to) {
    // Going through global coordinates works across top-level windows, such as the grid and its
    // field list.
    return to->mapFromGlobal(from->mapToGlobal(point));
}

void DragMouse(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // The four moves land on the quarter points: from (0,0) to (100,40) they are (25,10), (50,20),
    // (75,30) and (100,40).
    constexpr int steps = 4;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

} // namespace orv::pivotgrid::test
