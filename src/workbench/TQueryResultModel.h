#pragma once
// The result grid's rows: the rows of a TQueryResult, read in batches as the view scrolls
// towards the end (canFetchMore / fetchMore), one column per result column in field order.

#include <QAbstractTableModel>
#include <memory>

namespace orv::workbench {

class TQueryResult;

class TQueryResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBatchRows = 1000;

    explicit TQueryResultModel(QObject* parent = nullptr);
    ~TQueryResultModel() override;

    // Shows a result whose first rows may already be read; the model owns it from now on.
    void SetResult(std::unique_ptr<TQueryResult> result);
    // Empties the grid and closes the cursor (before its transaction ends).
    void Close();
    bool IsOpen() const { return FResult != nullptr; }
    bool AtEnd() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    void RowsFetched(int total);
    // A later batch failed (the connection went away): the rows so far stay.
    void FetchFailed(const QString& message);

private:
    std::unique_ptr<TQueryResult> FResult;
    int FRows = 0; // rows announced to views
};

} // namespace orv::workbench
