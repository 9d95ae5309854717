/*
 * Presents a memory table to Qt views: Rebuild caches the visible fields as columns and, under an
 * active record filter, the accepted index positions as rows, and data() reads cells through
 * PositionOfRow. As the table's observer the model turns its insert, change, delete and reset
 * notices into Qt signals. Around the begin signals it briefly sets m_shiftFrom and m_shift, so
 * reads made then still see the old rows.
 */
#include "memtable/TmtbTableModel.h"

#include <QDateTime>
#include <QString>

namespace orv::memtable {

namespace {

// Null and any alternative not matched below give an invalid QVariant. Strings of binary types
// become QByteArray, so their bytes are not decoded as UTF-8.
QVariant ToQVariant(const TmtbVariant& value, TmtbFieldType type) {
    if (const auto* b = std::get_if<bool>(&value))
        return *b;
    if (const auto* i = std::get_if<int64_t>(&value))
        return static_cast<qlonglong>(*i);
    if (const auto* d = std::get_if<double>(&value))
        return *d;
    if (const auto* s = std::get_if<std::string>(&value)) {
        if (IsBinaryType(type))
            return QByteArray(s->data(), static_cast<qsizetype>(s->size()));
        return QString::fromStdString(*s);
    }
    if (const auto* t = std::get_if<TmtbDateTime>(&value)) {
        // Day 0 of the day count is 30 Dec 1899.
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        // For example, 25569 days' worth of milliseconds lands on 1 Jan 1970 00:00; date and time
        // fields then return only their own part.
        const QDateTime when = epoch.addMSecs(t->ms);
        if (type == TmtbFieldType::ftDate)
            return when.date();
        if (type == TmtbFieldType::ftTime)
            return when.time();
        return when;
    }
    return {};
}

// Date and time types have integer physical kinds yet are not numbers to right-align, so they are
// excluded; booleans and text are excluded by kind.
bool IsNumeric(TmtbFieldType type) {
    const TmtbPhysicalKind kind = PhysicalKindOf(type);
    return (kind == TmtbPhysicalKind::pkInt32 || kind == TmtbPhysicalKind::pkInt64 ||
            kind == TmtbPhysicalKind::pkDouble) &&
           type != TmtbFieldType::ftDate && type != TmtbFieldType::ftTime &&
           type != TmtbFieldType::ftDateTime && type != TmtbFieldType::ftTimeStamp;
}

} // namespace

TmtbTableModel::TmtbTableModel(TnbmtMemTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {
    // The caches are built before AddObserver, so no notice can arrive before they exist.
    Rebuild();
    m_table.AddObserver(this);
}

TmtbTableModel::~TmtbTableModel() {
    m_table.RemoveObserver(this);
}

void TmtbTableModel::Rebuild() {
    m_fields.clear();
    m_positions.clear();
    m_filteredRows = false;
    m_rowCount = 0;
    if (!m_table.Active())
        return;
    for (int f = 0; f < m_table.FieldCount(); ++f)
        if (m_table.Field(f).Visible)
            m_fields.push_back(f);
    const int count = m_table.IndexCount();
    // Rows are a subset only when a filter is both switched on and set; otherwise row r is index
    // position r.
    if (m_table.Filtered() && m_table.OnFilterRecord) {
        m_filteredRows = true;
        for (int p = 0; p < count; ++p)
            if (m_table.IsVisibleAt(p))
                m_positions.push_back(p);
        m_rowCount = static_cast<int>(m_positions.size());
    } else {
        m_rowCount = count;
    }
}

int TmtbTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int TmtbTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant TmtbTableModel::data(const QModelIndex& index, int role) const {
    // While a removal is being announced, row m_shiftFrom - 1 is the record already gone from the
    // table, so it reads as empty.
    if (!index.isValid() || index.row() >= m_rowCount ||
        (m_shift < 0 && index.row() == m_shiftFrom - 1) ||
        index.column() >= static_cast<int>(m_fields.size()))
        return {};
    const int field = m_fields[size_t(index.column())];
    const TmtbFieldType type = m_table.Field(field).DataType();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(m_table.TextAt(PositionOfRow(index.row()), field));
    case Qt::EditRole:
        return ToQVariant(m_table.ValueAt(PositionOfRow(index.row()), field), type);
    case Qt::TextAlignmentRole:
        return IsNumeric(type) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return {};
    }
}

QVariant TmtbTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= static_cast<int>(m_fields.size()))
        return {};
    return QString::fromStdString(m_table.Field(m_fields[size_t(section)]).DisplayName());
}

void TmtbTableModel::TableReset() {
    beginResetModel();
    Rebuild();
    endResetModel();
}

void TmtbTableModel::RecordInserted(int position) {
    // The record is already in the table, so during beginInsertRows old rows from position on read
    // one further: after an insert at 2, old row 2 reads position 3. m_rowCount keeps the old
    // count until the begin signal is out.
    m_shiftFrom = position;
    m_shift = 1;
    beginInsertRows(QModelIndex(), position, position);
    m_shiftFrom = -1;
    ++m_rowCount;
    endInsertRows();
}

void TmtbTableModel::RecordChanged(int position) {
    // With no columns the last index would be column -1, so nothing is sent.
    if (!m_fields.empty())
        Q_EMIT dataChanged(index(position, 0), index(position, columnCount() - 1));
}

void TmtbTableModel::RecordDeleted(int position) {
    // During beginRemoveRows old rows after the deleted one read one position back: after deleting
    // position 4, old row 5 reads position 4.
    m_shiftFrom = position + 1;
    m_shift = -1;
    beginRemoveRows(QModelIndex(), position, position);
    m_shiftFrom = -1;
    --m_rowCount;
    endRemoveRows();
}

} // namespace orv::memtable
