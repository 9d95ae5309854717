/*
 * A Qt table model over a TConfigCursor, with one model row per cursor row at the same index and
 * no mapping between them. Reads go straight to the cursor's rows through ValueAt. Edits move the
 * cursor to the cell's row, put it in edit mode, set the field and, by default, post it. As a
 * cursor observer, the model turns the cursor's paired begin/end notifications into Qt's reset,
 * insert and remove calls, so attached views stay consistent while rows change.
 */
#include "config/TConfigCursorModel.h"

namespace orv::config {

// Each column's field name is resolved to a cursor field index once, here. FieldIndex throws for
// an unknown name, so a wrong column list fails at construction rather than on first paint.
TConfigCursorModel::TConfigCursorModel(TConfigCursor& cursor, std::vector<TColumn> columns,
                                       QObject* parent)
    : QAbstractTableModel(parent), cursor_(cursor), columns_(std::move(columns)) {
    for (const TColumn& c : columns_)
        fieldIndexes_.push_back(cursor_.FieldIndex(c.field.toStdString()));
    // The cursor keeps a raw pointer to the model; the destructor removes it so no notification
    // reaches a destroyed model.
    cursor_.AddObserver(this);
}

TConfigCursorModel::~TConfigCursorModel() {
    cursor_.RemoveObserver(this);
}

int TConfigCursorModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children. A closed cursor shows as an empty
    // table.
    return parent.isValid() || !cursor_.Active() ? 0 : cursor_.RecordCount();
}

int TConfigCursorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TConfigCursorModel::data(const QModelIndex& index, int role) const {
    // Guards against a view asking for a row the cursor no longer has, for instance while a reset
    // is under way.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TColumn& column = columns_[static_cast<std::size_t>(index.column())];
    const int field = FieldOf(index.column());
    const TConfigValue& value = cursor_.ValueAt(index.row(), field);
    const bool isBoolean =
        cursor_.Def().fields[static_cast<std::size_t>(field)].type == TConfigFieldType::cftBoolean;

    // Boolean fields answer only the check state, so the cell shows a bare checkbox. NULL or a
    // text value reads as unchecked.
    if (isBoolean) {
        if (role == Qt::CheckStateRole) {
            const auto* n = std::get_if<std::int64_t>(&value);
            return (n && *n != 0) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    QString text;
    if (const auto* s = std::get_if<std::string>(&value))
        text = QString::fromStdString(*s);
    else if (const auto* n = std::get_if<std::int64_t>(&value))
        text = QString::number(*n);
    // A sealed value this user's key cannot open: say so rather than show its length. The
    // edit text stays the sealed value, so passing through the cell keeps it as stored.
    if (column.masked && cursor_.IsUnreadableAt(index.row(), field)) {
        if (role == Qt::DisplayRole)
            return tr("(unreadable)");
        if (role == Qt::ToolTipRole)
            return tr("Stored with another user's key; type the password again to replace it.");
    }
    // With no string or integer value, text stays empty. A masked column shows one star per
    // character, so "secret" displays as "******", while the editor still gets the real text.
    switch (role) {
    case Qt::DisplayRole:
        return column.masked ? QString(text.size(), '*') : text;
    case Qt::EditRole:
        return text;
    default:
        return {};
    }
}

QVariant TConfigCursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? columns_[static_cast<std::size_t>(section)].caption
                                       : QVariant();
    // The vertical header numbers rows from 1, matching RecNo.
    return section + 1;
}

Qt::ItemFlags TConfigCursorModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Read-only columns can still be selected, but they are neither editable nor checkable. That
    // makes setData reject them.
    if (columns_[static_cast<std::size_t>(index.column())].readOnly)
        return f;
    const int field = FieldOf(index.column());
    // Boolean columns are toggled through the check state, not through a text editor.
    if (cursor_.Def().fields[static_cast<std::size_t>(field)].type == TConfigFieldType::cftBoolean)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool TConfigCursorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The flags are checked again here, so a read-only column refuses a programmatic setData as
    // well.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role != Qt::CheckStateRole && role != Qt::EditRole)
        return false;
    const std::string field =
        cursor_.Def().fields[static_cast<std::size_t>(FieldOf(index.column()))].name;
    // An editor passed through without a change hands back the sealed text of a value this
    // user cannot read; storing it would replace the stored password (cut to the field's
    // size and sealed again).
    if (role == Qt::EditRole && cursor_.IsUnreadableAt(index.row(), FieldOf(index.column())) &&
        value.toString() == data(index, Qt::EditRole).toString())
        return true;
    try {
        // Moving only when needed avoids leaving and re-entering the row. A move can itself fail,
        // for example when posting the row being left is refused; that lands in the catch below.
        if (cursor_.CurrentRow() != index.row())
            cursor_.MoveTo(index.row());
        cursor_.Edit();
        if (role == Qt::CheckStateRole)
            cursor_.SetBoolean(field, value.value<Qt::CheckState>() == Qt::Checked);
        else
            cursor_.SetString(field, value.toString().toStdString());
        // With row editing on, the value stays in the cursor's edit buffer until the grid or its
        // owner posts.
        if (postEachEdit_)
            cursor_.Post();
        return true;
    } catch (const std::exception& e) {
        // Cancel drops the refused buffer, so the row shows its stored values again. In
        // row-editing mode the buffer is kept for the user to correct.
        if (postEachEdit_)
            cursor_.Cancel();
        Q_EMIT postFailed(QString::fromStdString(e.what()));
        return false;
    }
}

void TConfigCursorModel::CursorRowChanged(int row) {
    // A changed row is repainted across every column, because posting can alter fields other than
    // the one edited.
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TConfigCursorModel::CursorMoved(int row) {
    // Forwarded as a signal; the grid uses it to move its current index to the cursor's row.
    Q_EMIT currentRowChanged(row);
}

} // namespace orv::config
