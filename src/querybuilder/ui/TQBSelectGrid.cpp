/*
 * Shows the query's output fields as rows of output name, aggregate and source text, followed by a
 * trailing blank row (NewRow) used to add one more. Changes arrive through the delegate's
 * CommitCell, through field drops from table windows (DropField), and through row drags handled by
 * the mouse handlers and MoveRow. The grid mostly does not change the model itself: it reports
 * each change as OnFieldRemoved, OnFieldAdded, OnAliasChanged or OnFieldDeleted, with the row's
 * source, aggregate and name texts. AddField goes the other way, filling rows from the model's
 * field definitions. Exceptions raised by edits and drops are caught and shown through
 * ShowPanelError.
 */
#include "querybuilder/ui/TQBSelectGrid.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBPanelDialogs.h"
#include "querybuilder/ui/TQBTable.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace orv::qb::ui {

namespace {

// The grid's two editors: a one-line edit for output names, an editable combo box offering
// the aggregates or the sources. A commit goes to the grid, which raises the events.
class TQBSelectGridDelegate : public QStyledItemDelegate {
public:
    // Parented to the grid, so the grid owns it.
    explicit TQBSelectGridDelegate(TQBSelectGrid& grid) : QStyledItemDelegate(&grid), FGrid(grid) {}

    // The name column gets a line edit; the aggregate and source columns get an editable combo
    // box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& index) const override {
        if (index.column() == TQBSelectGrid::sgcName) {
            auto* edit = new QLineEdit(parent);
            edit->setObjectName("QBSelectGridTextEditor");
            edit->setFrame(false);
            return edit;
        }
        auto* combo = new QComboBox(parent);
        combo->setObjectName("QBSelectGridComboEditor");
        combo->setEditable(true);
        // Typed text is never added to the choices, so the lists stay what the grid supplies.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Typed text stays as typed: an expression may start like a field.
        combo->setCompleter(nullptr);
        if (index.column() == TQBSelectGrid::sgcAggregate) {
            // The blank choice takes the aggregate away again.
            combo->addItem(QString());
            combo->addItems(FGrid.AggregateList());
        } else {
            combo->addItems(FGrid.SourceList());
        }
        // A choice picked from the list counts at once; typed text when the editor closes.
        connect(combo, &QComboBox::activated, combo, [this, combo](int) {
            Q_EMIT const_cast<TQBSelectGridDelegate*>(this)->commitData(combo);
        });
        return combo;
    }

    // Uses setEditText, so a value that is not one of the choices, such as an expression, still
    // shows as it is.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data().toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    // The model argument is never written. The cell changes only through CommitCell, and an
    // exception from it becomes a message, so the editor still closes.
    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                      const QModelIndex& index) const override {
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            text = combo->currentText();
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            text = edit->text();
        try {
            FGrid.CommitCell(index.row(), index.column(), text);
        } catch (const std::exception& error) {
            ShowPanelError(&FGrid, QString::fromUtf8(error.what()));
        }
    }

private:
    TQBSelectGrid& FGrid;
};

// The first argument, depth first, that is not itself a call: what an aggregate is over.
const TQBFunctionDef* AggregatedArgument(const TQBFunctionDef& call) {
    for (int i = 0; i < call.ArgCount(); ++i) {
        const TQBFunctionDef& argument = call.Args()[i];
        if (argument.Kind() != qekFunction)
            return &argument;
        if (const TQBFunctionDef* inner = AggregatedArgument(argument))
            return inner;
    }
    return nullptr;
}

// With the reference E and the field ID this gives "E.ID"; a blank or missing reference gives just
// "ID".
std::string QualifiedFieldText(const TQBFunctionDef& field) {
    const TQBTableDef* table = field.OwningTable();
    const std::string reference = table ? table->Reference() : std::string();
    return Trim(reference).empty() ? field.Text() : reference + "." + field.Text();
}

// Whether name is base followed by digits only; with minDigits 0, base alone counts too.
bool IsNumberedName(std::string_view name, std::string_view base, size_t minDigits) {
    if (base.empty() || !name.starts_with(base) || name.size() < base.size() + minDigits)
        return false;
    const std::string_view digits = name.substr(base.size());
    return std::all_of(digits.begin(), digits.end(),
                       [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; });
}

} // namespace

// Column widths are set only in resizeEvent. Drops are accepted only for field drags from table
// windows; rows are reordered by the grid's own mouse handlers.
TQBSelectGrid::TQBSelectGrid(QWidget* parent) : QTableWidget(parent) {
    if (!parent)
        throw std::runtime_error("Invalid parent for selection grid");
    setObjectName("QBSelectGrid");
    setColumnCount(3);
    setHorizontalHeaderLabels({"Name of output field", "Aggregate", "Source field name"});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Only a double-click opens an editor here; keyPressEvent adds Enter.
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setItemDelegate(new TQBSelectGridDelegate(*this));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName("QBSelectGridMenu");
    // From the menu, a row is deleted only after confirmation.
    FPopupMenu->addAction("Delete current row", this, [this] { DeleteCurrentRow(true); });
    Clear();
}

// Caches the aggregate names for the aggregate combo. A null parser leaves that list empty, and
// only the blank choice is offered.
void TQBSelectGrid::SetParser(TQBSelectParser* parser) {
    FParser = parser;
    FAggregateList.clear();
    if (parser)
        for (const std::string& name : parser->Aggregates().Words())
            FAggregateList << QString::fromStdString(name);
}

// None of the callbacks are called, so the model is not told about the removed rows.
void TQBSelectGrid::Clear() {
    setRowCount(0);
    AppendNewRow();
    setCurrentCell(0, sgcName);
}

void TQBSelectGrid::AppendNewRow() {
    InsertDataRow(rowCount(), {}, {}, {});
}

// The three texts go into columns 0, 1 and 2 in header order: name, aggregate, source.
void TQBSelectGrid::InsertDataRow(int row, const std::string& name, const std::string& aggregate,
                                  const std::string& source) {
    insertRow(row);
    int column = 0;
    for (const std::string* text : {&name, &aggregate, &source})
        setItem(row, column++, new QTableWidgetItem(QString::fromStdString(*text)));
}

// A cell without an item reads as an empty string, which the callers treat as no source.
std::string TQBSelectGrid::Cell(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text().toStdString() : std::string();
}

void TQBSelectGrid::SetCell(int row, int column, const std::string& text) {
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(QString::fromStdString(text));
    else
        setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
}

// Writes back to the model: a field without an alias gets its text as alias. For SUM over field
// SALARY of a table whose reference is E, the row is aggregate "SUM" with source "E.SALARY";
// COUNT(*) gives source "*". A plain field shows qualified, and anything else shows its SQL with a
// blank aggregate.
void TQBSelectGrid::AddField(TQBFieldDef& field) {
    if (field.Alias().empty())
        field.SetAlias(field.Text());
    std::string aggregate;
    std::string source;
    if (field.Kind() == qekFunction && FParser && FParser->IsAggregate(field.Text())) {
        aggregate = field.Text();
        if (const TQBFunctionDef* argument = AggregatedArgument(field))
            source = argument->Kind() == qekField && argument->Text() != "*"
                         ? QualifiedFieldText(*argument)
                         : argument->Text();
    } else if (field.Kind() == qekField) {
        source = QualifiedFieldText(field);
    } else {
        // The call is qualified, so TQBFunctionDef's GetSQL runs, not any TQBFieldDef override.
        source = field.TQBFunctionDef::GetSQL();
    }
    // Data rows are inserted at NewRow, so the blank row stays last.
    InsertDataRow(NewRow(), field.Alias(), aggregate, source);
}

// Replaces the table qualifier in every source cell. Renaming A to X turns "A.ID + BA.ID" into
// "X.ID + BA.ID". Because '.' counts as part of a name, "S.A.ID" is also left alone.
void TQBSelectGrid::RenameTable(const std::string& oldKey, const std::string& newKey) {
    const std::string from = oldKey + ".";
    const std::string to = newKey + ".";
    auto partOfName = [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' ||
               ch == '"' || ch == '.';
    };
    for (int row = 0; row < rowCount(); ++row) {
        std::string text = Cell(row, sgcSource);
        bool changed = false;
        // Only a whole qualifier: renaming A leaves BA.ID alone.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
            if (at > 0 && partOfName(text[at - 1])) {
                at += from.size();
                continue;
            }
            text.replace(at, from.size(), to);
            // The search resumes after the inserted text, so a new key that contains the old one
            // is not replaced again.
            at += to.size();
            changed = true;
        }
        if (changed)
            SetCell(row, sgcSource, text);
    }
}

// False when another data row has exactly the same source text and no aggregate. If "E.ID" is in
// rows 0 and 2, LastUse(0) is false; if row 2 is SUM over "E.ID", it is true.
bool TQBSelectGrid::LastUse(int row) const {
    const std::string source = Cell(row, sgcSource);
    for (int other = 0; other < NewRow(); ++other)
        if (other != row && Cell(other, sgcSource) == source && Cell(other, sgcAggregate).empty())
            return false;
    return true;
}

// The table named by the source's qualifier is searched first. Failing that, the field comes from
// the first table holding the row's name as an alias.
TQBFieldDef* TQBSelectGrid::FieldOfRow(int row) const {
    if (!FParser || row < 0 || row >= NewRow())
        return nullptr;
    const std::string name = Cell(row, sgcName);
    const std::string source = Cell(row, sgcSource);
    const char quote = FParser->Scanner().IdentQuoteChar();
    if (TQBTableDef* table =
            FParser->Tables().FindByReference(ExtractQualifier(source, quote, quote)))
        if (TQBFieldDef* field = table->Fields().FindByAlias(name))
            return field;
    for (const auto& table : FParser->Tables())
        if (TQBFieldDef* field = table->Fields().FindByAlias(name))
            return field;
    return nullptr;
}

// --- edits --------------------------------------------------------------------------------------

void TQBSelectGrid::CommitCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount())
        return;
    const std::string before = Cell(row, column);
    const std::string after = text.toStdString();
    // Leaving an editor unchanged is no edit: removing and adding the field again would
    // move it to the end of the output list.
    if (before == after)
        return;
    // Read before any cell changes; it is the name the model knows the field by.
    const std::string name = Cell(row, sgcName);
    if (column == sgcName) {
        // OnAliasChanged may change newAlias through its reference, and the cell gets whatever
        // comes back.
        std::string newAlias = after;
        if (OnAliasChanged)
            OnAliasChanged(Cell(row, sgcSource), before, newAlias);
        SetCell(row, sgcName, newAlias);
        return;
    }
    const std::string oldSource = Cell(row, sgcSource);
    const std::string oldAggregate = Cell(row, sgcAggregate);
    // Computed before the cell changes, while the row still holds the old source.
    const bool lastUse = LastUse(row);
    // A row without a source has no field in the model yet.
    if (!oldSource.empty() && OnFieldRemoved)
        OnFieldRemoved(oldSource, oldAggregate, name, lastUse);
    SetCell(row, column, after);
    // A name that came with the old source goes with it: the new field brings its own.
    std::string newName = name;
    if (column == sgcSource && !oldSource.empty() && NameFollowsSource(name, oldSource)) {
        newName.clear();
        SetCell(row, sgcName, newName);
    }
    // A source typed into the blank row turns it into a data row, so a new blank row is appended.
    if (row == NewRow() && column == sgcSource && !after.empty())
        AppendNewRow();
    setCurrentCell(row, column);
    const std::string source = Cell(row, sgcSource);
    if (!source.empty() && OnFieldAdded)
        OnFieldAdded(source, Cell(row, sgcAggregate), newName, true);
}

bool TQBSelectGrid::NameFollowsSource(const std::string& name, const std::string& source) const {
    // Computed fields are named FIELD_1, FIELD_2...; fields after themselves, numbered when
    // another output field had the name first (NAME1).
    if (IsNumberedName(name, "FIELD_", 1))
        return true;
    const char quote = FParser ? FParser->Scanner().IdentQuoteChar() : '"';
    return IsNumberedName(name, Unquote(ExtractName(source, quote, quote), quote, quote), 0);
}

// Pushes a pending editor value through setModelData, and so CommitCell, then closes it; outside
// editing it does nothing.
void TQBSelectGrid::CommitEditor() {
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TQBSelectGrid::DeleteRow(int row) {
    // The blank row raises an error; other rows out of range are ignored.
    if (row == NewRow())
        throw std::runtime_error("Can't delete last row!");
    if (row < 0 || row > NewRow())
        return;
    // The texts and LastUse are read before removeRow, because OnFieldDeleted needs the values of
    // the row that is gone.
    const bool lastUse = LastUse(row);
    const std::string name = Cell(row, sgcName);
    const std::string aggregate = Cell(row, sgcAggregate);
    const std::string source = Cell(row, sgcSource);
    removeRow(row);
    if (OnFieldDeleted)
        OnFieldDeleted(source, aggregate, name, lastUse);
}

void TQBSelectGrid::DeleteCurrentRow(bool ask) {
    const int row = currentRow();
    if (row < 0)
        return;
    try {
        // Deleting the blank row only raises the error, which is caught and shown, so no
        // confirmation is asked for it.
        if (row == NewRow())
            DeleteRow(row); // raises the message
        if (ask && !ConfirmDeletion(this, "Are you sure you want to delete current row?"))
            return;
        DeleteRow(row);
    } catch (const std::exception& error) {
        ShowPanelError(this, QString::fromUtf8(error.what()));
    }
}

// Both rows must be data rows. The target's output position is read before any row moves; a target
// without a model field falls back to the row index. Only the moved field's order is set here.
void TQBSelectGrid::MoveRow(int from, int to) {
    if (from == to || from < 0 || to < 0 || from >= NewRow() || to >= NewRow())
        return;
    TQBFieldDef* moved = FieldOfRow(from);
    // Rows need not match output positions one to one (procedure arguments have none).
    const TQBFieldDef* target = FieldOfRow(to);
    const int order = target ? target->Order() : to;
    const std::string name = Cell(from, sgcName);
    const std::string aggregate = Cell(from, sgcAggregate);
    const std::string source = Cell(from, sgcSource);
    removeRow(from);
    InsertDataRow(to, name, aggregate, source);
    // Keeps the column the user was in; column 0 when none was current.
    setCurrentCell(to, currentColumn() < 0 ? 0 : currentColumn());
    if (moved)
        moved->SetOrder(order);
}

// A drop outside the data rows fills the blank row and appends a new one. A drop on a data row
// replaces its field, reported as removed with true as its last argument and keeping the
// aggregate. Dropping ID from table key E gives name "ID" and source "E.ID".
void TQBSelectGrid::DropField(int row, const std::string& key, const std::string& field) {
    if (row < 0 || row >= NewRow()) {
        row = NewRow();
        AppendNewRow();
    } else if (OnFieldRemoved) {
        OnFieldRemoved(Cell(row, sgcSource), Cell(row, sgcAggregate), Cell(row, sgcName), true);
    }
    SetCell(row, sgcName, field);
    SetCell(row, sgcSource, key + "." + field);
    setCurrentCell(row, sgcSource);
    if (OnFieldAdded)
        OnFieldAdded(Cell(row, sgcSource), Cell(row, sgcAggregate), field, true);
}

// Only field entries can be dropped; the global point is mapped to the viewport, whose coordinates
// rowAt expects.
void TQBSelectGrid::FieldDropped(QPoint globalPoint, const TQBTable& window,
                                 const TQBListItem& field) {
    if (!field.IsField())
        return;
    try {
        DropField(rowAt(viewport()->mapFromGlobal(globalPoint).y()), window.Key(), field.Name);
    } catch (const std::exception& error) {
        ShowPanelError(this, QString::fromUtf8(error.what()));
    }
}

// --- input --------------------------------------------------------------------------------------

void TQBSelectGrid::resizeEvent(QResizeEvent* event) {
    // 40 and 10 percent, the rest to the source minus 2 pixels: a 500-pixel viewport gives 200, 50
    // and 248.
    QTableWidget::resizeEvent(event);
    const int width = viewport()->width();
    setColumnWidth(sgcName, width * 40 / 100);
    setColumnWidth(sgcAggregate, width * 10 / 100);
    setColumnWidth(sgcSource, width - columnWidth(sgcName) - columnWidth(sgcAggregate) - 2);
}

// Ctrl+Delete deletes the current row after confirmation. Enter opens the editor when none is
// open; other keys reach the table as usual.
void TQBSelectGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        DeleteCurrentRow(true);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
        edit(currentIndex());
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// -1 for the blank row and for points below the rows.
int TQBSelectGrid::DataRowAt(QPoint point) const {
    const int row = rowAt(point.y());
    return row >= 0 && row < NewRow() ? row : -1;
}

// Only a left press on a data row can start a row drag; the base class still handles the
// selection.
void TQBSelectGrid::mousePressEvent(QMouseEvent* event) {
    FPressRow = event->button() == Qt::LeftButton ? DataRowAt(event->position().toPoint()) : -1;
    FPressPoint = event->position().toPoint();
    FDragRow = -1;
    QTableWidget::mousePressEvent(event);
}

// Once a drag starts, the base class gets no more moves, so no selection sweep happens. The cursor
// shows whether the row under the mouse is a valid target.
void TQBSelectGrid::mouseMoveEvent(QMouseEvent* event) {
    if (FDragRow < 0 && FPressRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - FPressPoint).manhattanLength() >=
            QApplication::startDragDistance()) {
        FDragRow = FPressRow;
        viewport()->setCursor(Qt::DragMoveCursor);
    }
    if (FDragRow >= 0) {
        const int target = DataRowAt(event->position().toPoint());
        viewport()->setCursor(target >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

// After a drag the release is kept from the base class; released outside the data rows, nothing
// moves.
void TQBSelectGrid::mouseReleaseEvent(QMouseEvent* event) {
    const int dragged = FDragRow;
    FDragRow = -1;
    FPressRow = -1;
    if (dragged < 0) {
        QTableWidget::mouseReleaseEvent(event);
        return;
    }
    viewport()->unsetCursor();
    const int target = DataRowAt(event->position().toPoint());
    if (target >= 0)
        MoveRow(dragged, target);
}

// A right click on a row makes it current first, so the menu's delete acts on that row; elsewhere
// it acts on the current row.
void TQBSelectGrid::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos().y());
    if (row >= 0)
        setCurrentCell(row, std::max(currentColumn(), 0));
    FPopupMenu->popup(event->globalPos());
}

void TQBSelectGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(FieldMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQBSelectGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(FieldMimeType()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The payload must be exactly two lines, the table key and the field name; anything else is
// refused.
void TQBSelectGrid::dropEvent(QDropEvent* event) {
    const QStringList parts =
        QString::fromUtf8(event->mimeData()->data(FieldMimeType())).split('\n');
    if (parts.size() != 2) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    try {
        DropField(rowAt(event->position().toPoint().y()), parts[0].toStdString(),
                  parts[1].toStdString());
    } catch (const std::exception& error) {
        ShowPanelError(this, QString::fromUtf8(error.what()));
    }
}

} // namespace orv::qb::ui
