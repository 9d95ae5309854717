#pragma once

#include "memtable/TnbmtMemTable.h"

#include <QAbstractTableModel>
#include <vector>

namespace orv::memtable {

// A read-only item model over a table for grids: one row per visible record in the order
// of the current index, one column per field whose Visible flag is on, headed by its
// display name. Follows inserts, edits and deletes as the table reports them; the table
// must outlive the model.
class TmtbTableModel : public QAbstractTableModel, private ImtbTableObserver {
    Q_OBJECT

public:
    explicit TmtbTableModel(TnbmtMemTable& table, QObject* parent = nullptr);
    ~TmtbTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the value's text; EditRole: the typed value; TextAlignmentRole: numbers
    // to the right.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void TableReset() override;
    void RecordInserted(int position) override;
    void RecordChanged(int position) override;
    void RecordDeleted(int position) override;
    void Rebuild();
    // The table reports a change after making it, but the model must show the old rows
    // until its begin-insert/remove signals are out: m_shift maps old rows meanwhile.
    int PositionOfRow(int row) const {
        if (m_shiftFrom >= 0 && row >= m_shiftFrom)
            row += m_shift;
        return m_filteredRows ? m_positions[size_t(row)] : row;
    }

    TnbmtMemTable& m_table;
    std::vector<int> m_fields;    // field index of each column
    bool m_filteredRows = false;  // rows are m_positions rather than every position
    std::vector<int> m_positions; // positions in the current index of the visible records
    int m_rowCount = 0;
    int m_shiftFrom = -1;
    int m_shift = 0;
};

} // namespace orv::memtable
