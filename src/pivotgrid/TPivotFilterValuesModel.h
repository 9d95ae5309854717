#pragma once

#include "pivotgrid/TPivotFieldValues.h"

#include <QAbstractListModel>
#include <optional>
#include <vector>

namespace orv::pivotgrid {

// The checklist of a field's values in the filter popup. A search text narrows the rows to
// the values whose label contains it; checking and "select all / none" act on those rows,
// the check marks of the others stay as they are.
class TPivotFilterValuesModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TPivotFilterValuesModel(QObject* parent = nullptr);

    void SetValues(std::vector<TPivotFieldValue> values);
    void SetSearchText(const QString& text);
    void SetVisibleChecked(bool checked);

    std::size_t CheckedCount() const { return checkedCount_; }
    std::size_t ValueCount() const { return values_.size(); }
    // The value filter the check marks stand for: none when every value is checked.
    std::optional<std::vector<pivot::TPivotValue>> ShownValues() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    void CheckedCountChanged();

private:
    std::vector<TPivotFieldValue> values_;
    std::vector<std::size_t> visible_; // rows shown, as indexes into values_
    std::size_t checkedCount_ = 0;
};

} // namespace orv::pivotgrid
