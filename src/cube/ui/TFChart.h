#pragma once

#include "pivot/TPivotResult.h"

#include <QDialog>
#include <memory>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::cube::ui {

enum class TChartKind { ckBars, ckStackedBars, ckLines, ckAreas, ckPie };

// What the chart editor sets.
struct TChartSettings {
    TChartKind kind = TChartKind::ckBars;
    std::size_t dataField = 0;
    bool swap = false; // columns as categories, rows as series
    QString title;
};

// The chart window: the pivot as a chart, rows as categories, columns as series, the first
// data field; "Edit Chart..." changes the kind, the data field, the axes and the title. Made
// for one opening from a snapshot of the result; nothing of it is kept.
class TFChart : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 698;
    static constexpr int kHeight = 435;

    // `result` may be null (no cube): an empty chart.
    explicit TFChart(std::shared_ptr<const pivot::TPivotResult> result, QWidget* parent = nullptr);

    const TChartSettings& ChartSettings() const { return settings_; }
    void SetChartSettings(const TChartSettings& settings);
    QChart* Chart() const;

    QChartView* DBChart = nullptr;  // child
    QPushButton* Button1 = nullptr; // child: "Edit Chart..."
    QLabel* lbCut = nullptr;        // child: says when only the first groups are charted

private:
    void Button2Click();
    void BuildChart();

    std::shared_ptr<const pivot::TPivotResult> result_;
    TChartSettings settings_;
};

// The editor of a chart's settings, modal over the chart window.
class TFChartEditor : public QDialog {
    Q_OBJECT
public:
    TFChartEditor(const TChartSettings& settings, const QStringList& dataFields,
                  QWidget* parent = nullptr);
    TChartSettings Settings() const;

    QComboBox* cbxKind = nullptr;      // child
    QComboBox* cbxDataField = nullptr; // child
    QCheckBox* cbxSwap = nullptr;      // child
    QLineEdit* edtTitle = nullptr;     // child

private:
    TChartSettings settings_;
};

} // namespace orv::cube::ui
