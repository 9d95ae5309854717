#pragma once

#include "querybuilder/ui/TQBFieldDropTarget.h"

#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <string>

class QMenu;

namespace orv::qb {
class TQBSelectParser;
class TQBFieldDef;
} // namespace orv::qb

namespace orv::qb::ui {

// The output fields of the query as a grid of three columns: output name, aggregate and
// source (a window's key + "." + field, or an expression). The last row is always an empty
// new row where fields are added.
//
// The grid does not change the query model itself, except for moving a field by dragging
// its row: every edit is reported through the four events, in this order for a changed
// aggregate or source: OnFieldRemoved with the old values, the cell is stored, OnFieldAdded
// with the new ones. The builder component applies them to the model and the canvas.
class TQBSelectGrid : public QTableWidget, public TQBFieldDropTarget {
    Q_OBJECT
public:
    enum TQBSelectColumn { sgcName = 0, sgcAggregate = 1, sgcSource = 2 };

    // Raises "Invalid parent for selection grid" without a parent widget.
    explicit TQBSelectGrid(QWidget* parent);

    void SetParser(TQBSelectParser* parser);
    TQBSelectParser* Parser() const { return FParser; }
    // The choices of the Aggregate column: the parser's aggregates.
    const QStringList& AggregateList() const { return FAggregateList; }
    // The choices of the Source column; the builder fills it from the canvas.
    QStringList& SourceList() { return FSourceList; }

    // Header and one empty new row.
    void Clear();
    // Inserts a row for an output field before the new row; a field without an alias is
    // given its text as alias first.
    void AddField(TQBFieldDef& field);
    int NewRow() const { return rowCount() - 1; }
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, const std::string& text);
    // Each "old." in the Source column becomes "new.".
    void RenameTable(const std::string& oldKey, const std::string& newKey);
    // False when another row shows the same source without an aggregate.
    bool LastUse(int row) const;
    // The model field a row shows: by its output name in the table its source names, else
    // in any table.
    TQBFieldDef* FieldOfRow(int row) const;

    // Stores an edited cell and raises the events the edit means. A new source also brings
    // its own output name, unless the row's name is one the user gave it.
    void CommitCell(int row, int column, const QString& text);
    // Whether name is the one the builder gives a field of source: the field's own name, or
    // the name of a computed field.
    bool NameFollowsSource(const std::string& name, const std::string& source) const;
    // Commits and closes the cell editor, if one is open.
    void CommitEditor();
    // Deletes a data row and raises OnFieldDeleted; raises "Can't delete last row!" for the
    // new row.
    void DeleteRow(int row);
    // Moves a data row onto another data row and moves its model field to that place.
    void MoveRow(int from, int to);
    // A field dragged from a window of the canvas, dropped on row (the new row, or a row
    // outside the rows).
    void DropField(int row, const std::string& key, const std::string& field);

    QMenu* PopupMenu() const { return FPopupMenu; }
    // The row being dragged, -1 when none.
    int DraggedRow() const { return FDragRow; }

    std::function<void(const std::string& source, const std::string& aggregate,
                       const std::string& alias, bool flag)>
        OnFieldAdded;
    std::function<void(const std::string& source, const std::string& aggregate,
                       const std::string& alias, bool lastUse)>
        OnFieldRemoved;
    std::function<void(const std::string& source, const std::string& aggregate,
                       const std::string& alias, bool lastUse)>
        OnFieldDeleted;
    std::function<void(const std::string& source, const std::string& oldAlias,
                       std::string& newAlias)>
        OnAliasChanged;

    // Fields dragged from a window of the canvas.
    QWidget* DropWidget() override { return viewport(); }
    bool FieldDragOver(QPoint /*globalPoint*/) override { return true; }
    void FieldDragLeave() override {}
    void FieldDropped(QPoint globalPoint, const TQBTable& window,
                      const TQBListItem& field) override;

    // The mime type of a field dropped on the grid from elsewhere: "key\nfield" in UTF-8.
    static const char* FieldMimeType() { return "application/x-orvalon-qb-field"; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void AppendNewRow();
    void InsertDataRow(int row, const std::string& name, const std::string& aggregate,
                       const std::string& source);
    // Asks first when ask is set; errors are shown, not raised.
    void DeleteCurrentRow(bool ask);
    // The data row under a viewport point, -1 over the new row or outside the rows.
    int DataRowAt(QPoint point) const;

    TQBSelectParser* FParser = nullptr;
    QStringList FAggregateList;
    QStringList FSourceList;
    QMenu* FPopupMenu = nullptr;
    QPoint FPressPoint;
    int FPressRow = -1;
    int FDragRow = -1;
};

} // namespace orv::qb::ui
