/*
 * Presents a TQueryResult as a flat Qt table model whose rows grow batch by batch as views ask for
 * more. FRows counts only the rows the views have been told about. SetResult and Close wrap every
 * change of the owned result in a model reset, and fetchMore announces each new batch with
 * beginInsertRows. CellText turns each cell's variant into the text used for both display and
 * tooltip.
 */
#include "workbench/TQueryResultModel.h"

#include "workbench/TQueryResult.h"

#include <QCoreApplication>
#include <QDate>
#include <QTime>

namespace orv::workbench {

namespace {

QString TimestampText(const fb::TFbTimestamp& t, fb::TFbType type) {
    const QDate date(t.year, t.month, t.day);
    // QTime takes milliseconds, so fraction / 10 makes the fraction tenths of a millisecond: 12345
    // gives 1234 ms. A fraction of 5 gives 0 ms but still picks the .zzz format, shown as .000.
    const QTime time(t.hour, t.minute, t.second, t.fraction / 10);
    const QString timeFormat =
        t.fraction ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss");
    // The column type picks the part shown: a DATE shows only the date, a TIME only the time, and
    // every other type shows both, separated by a space.
    if (type == fb::TFbType::fbtDate)
        return date.toString(Qt::ISODate);
    if (type == fb::TFbType::fbtTime)
        return time.toString(timeFormat);
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(timeFormat);
}

QString CellText(const fb::TFbValue& value, const fb::TFbColumn& column) {
    struct TVisitor {
        const fb::TFbColumn& column;
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const std::string& s) const {
            // A binary column shows only its size, through the %n plural form: a 3-byte value
            // gives "(binary, 3 bytes)".
            if (column.IsBinary())
                return QCoreApplication::translate("TFQueryBuilder", "(binary, %n bytes)", "",
                                                   static_cast<int>(s.size()));
            return QString::fromStdString(s);
        }
        QString operator()(std::int64_t v) const { return QString::number(v); }
        // Fifteen significant digits in 'g' form, so 0.1 shows as 0.1 rather than a long binary
        // expansion.
        QString operator()(double v) const { return QString::number(v, 'g', 15); }
        QString operator()(bool v) const {
            return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        QString operator()(const fb::TFbTimestamp& v) const {
            return TimestampText(v, column.type);
        }
        QString operator()(const fb::TFbScaled& v) const {
            return QString::fromStdString(v.ToString());
        }
    };
    return std::visit(TVisitor{column}, value);
}

// Decided by the column type alone, so every cell of a column aligns the same way.
bool IsNumeric(const fb::TFbColumn& column) {
    switch (column.type) {
    case fb::TFbType::fbtSmallInt:
    case fb::TFbType::fbtInteger:
    case fb::TFbType::fbtBigInt:
    case fb::TFbType::fbtFloat:
    case fb::TFbType::fbtDouble:
        return true;
    default:
        return false;
    }
}

} // namespace

TQueryResultModel::TQueryResultModel(QObject* parent) : QAbstractTableModel(parent) {}

TQueryResultModel::~TQueryResultModel() = default;

void TQueryResultModel::SetResult(std::unique_ptr<TQueryResult> result) {
    beginResetModel();
    FResult = std::move(result);
    // Rows the result already holds are all announced by the reset. RowsFetched is emitted even
    // when the count is zero or the result is null.
    FRows = FResult ? FResult->RowCount() : 0;
    endResetModel();
    Q_EMIT RowsFetched(FRows);
}

void TQueryResultModel::Close() {
    // Without a result there is nothing to reset, so views get no reset signals.
    if (!FResult)
        return;
    beginResetModel();
    // Destroying the TQueryResult also closes its cursor, which has to happen before its
    // transaction ends.
    FResult.reset();
    FRows = 0;
    endResetModel();
}

bool TQueryResultModel::AtEnd() const {
    return !FResult || FResult->AtEnd();
}

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FRows;
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !FResult ? 0 : FResult->ColumnCount();
}

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
    // Rows at or beyond FRows have not been announced to views, so they are not served even if the
    // result holds them.
    if (!FResult || !index.isValid() || index.row() >= FRows)
        return {};
    const fb::TFbColumn& column = FResult->Columns()[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return CellText(FResult->Cell(index.row(), index.column()), column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((IsNumeric(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant TQueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!FResult || section >= FResult->ColumnCount())
        return {};
    return QString::fromStdString(FResult->Columns()[static_cast<std::size_t>(section)].name);
}

bool TQueryResultModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && FResult && !FResult->AtEnd();
}

void TQueryResultModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    int fetched = 0;
    QString error;
    try {
        // On failure the cursor is closed, so AtEnd turns true and canFetchMore stops asking.
        // Whole rows appended before the error (RowCount above FRows) are still announced. A
        // partly read row is dropped by RowCount's integer division.
        fetched = FResult->Fetch(kBatchRows);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        FResult->Close();
        fetched = FResult->RowCount() - FRows;
    }
    // Example: FRows 1000 with 1000 fetched inserts rows 1000 to 1999, and FRows becomes 2000.
    // Zero fetched inserts nothing.
    if (fetched > 0) {
        beginInsertRows({}, FRows, FRows + fetched - 1);
        FRows += fetched;
        endInsertRows();
    }
    // RowsFetched comes before FetchFailed, so a receiver has the final count when the error
    // arrives.
    Q_EMIT RowsFetched(FRows);
    if (!error.isEmpty())
        Q_EMIT FetchFailed(error);
}

} // namespace orv::workbench
