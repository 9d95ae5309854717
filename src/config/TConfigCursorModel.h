#pragma once

#include "config/TConfigCursor.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace orv::config {

// Presents a configuration cursor to Qt views: one row per cursor row, in cursor order, the
// chosen fields as columns. Editing a cell moves the cursor there, edits, posts and so
// commits at once; a failed post is cancelled and reported through postFailed.
//
// With SetPostEachEdit(false) the edits of a row collect in the cursor's edit buffer, as in
// a data grid, and are posted when the cursor leaves the row or its owner posts; a refused
// post is reported and leaves the row in edit mode.
class TConfigCursorModel : public QAbstractTableModel, private TConfigCursorObserver {
    Q_OBJECT
public:
    struct TColumn {
        QString field;
        QString caption;
        bool readOnly = false;
        bool masked = false; // shown as one "*" per character
    };

    TConfigCursorModel(TConfigCursor& cursor, std::vector<TColumn> columns,
                       QObject* parent = nullptr);
    ~TConfigCursorModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    TConfigCursor& Cursor() const { return cursor_; }
    void SetPostEachEdit(bool post) { postEachEdit_ = post; }
    bool PostEachEdit() const { return postEachEdit_; }
    int FieldOf(int column) const { return fieldIndexes_.at(static_cast<std::size_t>(column)); }

Q_SIGNALS:
    void currentRowChanged(int row);
    void postFailed(const QString& message);

private:
    void CursorBeginReset() override { beginResetModel(); }
    void CursorEndReset() override { endResetModel(); }
    void CursorBeginInsertRow(int row) override { beginInsertRows({}, row, row); }
    void CursorEndInsertRow() override { endInsertRows(); }
    void CursorBeginRemoveRow(int row) override { beginRemoveRows({}, row, row); }
    void CursorEndRemoveRow() override { endRemoveRows(); }
    void CursorRowChanged(int row) override;
    void CursorMoved(int row) override;

    TConfigCursor& cursor_;
    std::vector<TColumn> columns_;
    std::vector<int> fieldIndexes_;
    bool postEachEdit_ = true;
};

} // namespace orv::config
