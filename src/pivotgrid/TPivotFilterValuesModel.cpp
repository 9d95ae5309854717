/*
 * Keeps every value of the field in values_ and the rows the search leaves as indexes into it in
 * visible_. The view methods see only visible_ rows, while checkedCount_ counts check marks over
 * all values. ShownValues compares that count with the value count to tell whether a filter is
 * needed at all.
 */
#include "pivotgrid/TPivotFilterValuesModel.h"

namespace orv::pivotgrid {

TPivotFilterValuesModel::TPivotFilterValuesModel(QObject* parent) : QAbstractListModel(parent) {}

void TPivotFilterValuesModel::SetValues(std::vector<TPivotFieldValue> values) {
    beginResetModel();
    values_ = std::move(values);
    // Every value becomes a row again, whatever search text was set before, and the checked count
    // is rebuilt from the incoming marks.
    visible_.resize(values_.size());
    checkedCount_ = 0;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        visible_[i] = i;
        checkedCount_ += values_[i].shown ? 1 : 0;
    }
    endResetModel();
    Q_EMIT CheckedCountChanged();
}

void TPivotFilterValuesModel::SetSearchText(const QString& text) {
    // A full reset, because any set of rows may appear or vanish. Matching is a case-insensitive
    // substring test on the label, and empty text lists every value.
    beginResetModel();
    visible_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i)
        if (text.isEmpty() || values_[i].label.contains(text, Qt::CaseInsensitive))
            visible_.push_back(i);
    endResetModel();
}

void TPivotFilterValuesModel::SetVisibleChecked(bool checked) {
    for (const std::size_t i : visible_) {
        if (values_[i].shown != checked) {
            values_[i].shown = checked;
            // Adding size_t(-1) wraps around and subtracts one. The count changes only for marks
            // that really flip, so values already in the wanted state are not counted twice.
            checkedCount_ += checked ? 1 : std::size_t(-1);
        }
    }
    // The listed rows are exactly rows 0 to visible_.size() - 1, so one signal covers them all.
    // With no rows listed, no range exists to report.
    if (!visible_.empty())
        Q_EMIT dataChanged(index(0), index(static_cast<int>(visible_.size()) - 1),
                           {Qt::CheckStateRole});
    Q_EMIT CheckedCountChanged();
}

std::optional<std::vector<pivot::TPivotValue>> TPivotFilterValuesModel::ShownValues() const {
    // With every value checked, no filter is returned. With none checked, the result is an empty
    // vector, not nullopt. Example: 3 values with 2 checked gives those 2 values in domain order.
    if (checkedCount_ == values_.size())
        return std::nullopt;
    std::vector<pivot::TPivotValue> shown;
    shown.reserve(checkedCount_);
    for (const auto& value : values_)
        if (value.shown)
            shown.push_back(value.value);
    return shown;
}

int TPivotFilterValuesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

QVariant TPivotFilterValuesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(visible_.size()))
        return {};
    const TPivotFieldValue& value = values_[visible_[static_cast<std::size_t>(index.row())]];
    switch (role) {
    case Qt::DisplayRole:
        return value.label;
    case Qt::CheckStateRole:
        return value.shown ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool TPivotFilterValuesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() ||
        index.row() >= static_cast<int>(visible_.size()))
        return false;
    TPivotFieldValue& entry = values_[visible_[static_cast<std::size_t>(index.row())]];
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    // An unchanged mark still counts as handled, but sends no signal and leaves the count alone.
    if (entry.shown == checked)
        return true;
    entry.shown = checked;
    checkedCount_ += checked ? 1 : std::size_t(-1);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT CheckedCountChanged();
    return true;
}

Qt::ItemFlags TPivotFilterValuesModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

} // namespace orv::pivotgrid
