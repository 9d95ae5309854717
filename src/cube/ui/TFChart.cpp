/*
 * Shows a pivot result as a Qt chart inside a dialog, and offers a second dialog that edits how it
 * is drawn. TFChart keeps a shared snapshot of the result and a TChartSettings value. BuildChart
 * turns the two into chart data through MakePivotChartData, fills a fresh QChart by kind with the
 * helpers below, and swaps it into the view. "Edit Chart..." opens TFChartEditor on a copy of the
 * settings. Only when that editor is accepted are its widget values read back and the chart
 * rebuilt.
 */
#include "cube/ui/TFChart.h"

#include "cube/ui/TPivotChartData.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

namespace orv::cube::ui {

namespace {

// Returns the display captions of the data fields in field order, or an empty list for a null
// result. The index of a caption here is the index stored in TChartSettings::dataField.
QStringList DataFieldCaptions(const pivot::TPivotResult* result) {
    QStringList captions;
    if (result)
        for (std::size_t d = 0; d < result->DataFieldCount(); ++d)
            captions << QString::fromStdString(result->DataField(d).DisplayCaption());
    return captions;
}

// Gives the series a category axis below and a value axis on the left. The chart takes ownership
// of both axes when they are added, and it must hold them before the series can attach.
void AddAxes(QChart& chart, const QStringList& categories, QAbstractSeries* series) {
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    auto* y = new QValueAxis;
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Builds one bar set per series, each holding one value per category. Every set goes into a single
// bar series, grouped side by side or stacked.
void AddBars(QChart& chart, const TPivotChartData& data, bool stacked) {
    QAbstractBarSeries* bars = stacked ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                       : static_cast<QAbstractBarSeries*>(new QBarSeries);
    for (const TPivotChartData::TSeries& one : data.series) {
        auto* set = new QBarSet(one.name);
        for (const double value : one.values)
            set->append(value);
        bars->append(set);
    }
    chart.addSeries(bars);
    AddAxes(chart, data.categories, bars);
}

// All series share one category axis and one value axis. Each point is placed at x = i, so the
// i-th value sits over the i-th category.
void AddLines(QChart& chart, const TPivotChartData& data, bool areas) {
    auto* x = new QBarCategoryAxis;
    x->append(data.categories);
    auto* y = new QValueAxis;
    chart.addAxis(x, Qt::AlignBottom);
    chart.addAxis(y, Qt::AlignLeft);
    for (const TPivotChartData::TSeries& one : data.series) {
        auto* line = new QLineSeries;
        line->setName(one.name);
        for (std::size_t i = 0; i < one.values.size(); ++i)
            line->append(static_cast<double>(i), one.values[i]);
        QAbstractSeries* series = line;
        // An area series fills the space below its line. The fill is made translucent so that
        // areas drawn later do not fully hide earlier ones.
        if (areas) {
            auto* area = new QAreaSeries(line);
            line->setParent(area); // the area series draws the line but does not own it
            area->setName(one.name);
            area->setOpacity(0.6);
            series = area;
        }
        chart.addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// A pie shows one series: the first.
void AddPie(QChart& chart, const TPivotChartData& data) {
    // With no series the pie is added empty, so the view still shows a chart with its title.
    // Otherwise each category becomes one slice, sized by the first series' value at the same
    // index.
    auto* pie = new QPieSeries;
    if (!data.series.empty()) {
        const TPivotChartData::TSeries& first = data.series.front();
        pie->setName(first.name);
        for (qsizetype i = 0; i < data.categories.size(); ++i)
            pie->append(data.categories[i], first.values[static_cast<std::size_t>(i)]);
    }
    chart.addSeries(pie);
}

} // namespace

TFChart::TFChart(std::shared_ptr<const pivot::TPivotResult> result, QWidget* parent)
    : QDialog(parent), result_(std::move(result)) {
    setObjectName(QStringLiteral("FChart"));
    setWindowTitle(tr("Chart"));
    resize(kWidth, kHeight);

    DBChart = new QChartView(this);
    DBChart->setObjectName(QStringLiteral("DBChart"));
    DBChart->setRenderHint(QPainter::Antialiasing);
    Button1 = new QPushButton(tr("Edit Chart..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    lbCut = new QLabel(this);
    lbCut->setObjectName(QStringLiteral("lbCut"));
    connect(Button1, &QPushButton::clicked, this, &TFChart::Button2Click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addWidget(lbCut, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBChart, 1);
    layout->addLayout(bottom);

    // The default title is the first data field's caption. It is empty when the result is null or
    // has no data fields, which matches the default dataField of 0.
    const QStringList fields = DataFieldCaptions(result_.get());
    settings_.title = fields.isEmpty() ? QString() : fields.front();
    BuildChart();
}

QChart* TFChart::Chart() const {
    return DBChart->chart();
}

void TFChart::SetChartSettings(const TChartSettings& settings) {
    settings_ = settings;
    BuildChart();
}

// Each call rebuilds the whole chart from settings_, so any setting change only needs a fresh
// BuildChart. A null result yields empty chart data, giving a titled chart with no points.
void TFChart::BuildChart() {
    auto* chart = new QChart;
    chart->setTitle(settings_.title);
    chart->setBackgroundBrush(Qt::white);
    TPivotChartData data;
    if (result_)
        data = MakePivotChartData(*result_, settings_.dataField, settings_.swap);
    switch (settings_.kind) {
    case TChartKind::ckBars:
    case TChartKind::ckStackedBars:
        AddBars(*chart, data, settings_.kind == TChartKind::ckStackedBars);
        break;
    case TChartKind::ckLines:
    case TChartKind::ckAreas:
        AddLines(*chart, data, settings_.kind == TChartKind::ckAreas);
        break;
    case TChartKind::ckPie:
        AddPie(*chart, data);
        break;
    }
    // The label names only what was cut. For example, 25 of 40 categories and all series gives
    // "Showing the first 25 of 40 categories.", and cuts in both join with " and ". When nothing
    // was cut the label is cleared.
    QStringList cuts;
    if (data.categoryTotal > static_cast<std::size_t>(data.categories.size()))
        cuts << tr("the first %1 of %2 categories")
                    .arg(data.categories.size())
                    .arg(data.categoryTotal);
    if (data.seriesTotal > data.series.size())
        cuts << tr("the first %1 of %2 series").arg(data.series.size()).arg(data.seriesTotal);
    lbCut->setText(cuts.isEmpty() ? QString() : tr("Showing %1.").arg(cuts.join(tr(" and "))));
    // The old chart is deleted only after the view holds the new one, so the view never points at
    // a freed chart.
    QChart* old = DBChart->chart();
    DBChart->setChart(chart); // the view owns the new chart, not the old one
    delete old;
}

// The editor works on a copy. Cancelling leaves settings_ and the chart untouched.
void TFChart::Button2Click() {
    TFChartEditor editor(settings_, DataFieldCaptions(result_.get()), this);
    if (editor.exec() == QDialog::Accepted)
        SetChartSettings(editor.Settings());
}

TFChartEditor::TFChartEditor(const TChartSettings& settings, const QStringList& dataFields,
                             QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("TFChartEditor"));
    setWindowTitle(tr("Edit Chart"));
    cbxKind = new QComboBox(this);
    cbxKind->setObjectName(QStringLiteral("cbxKind"));
    cbxKind->addItems({tr("Bars"), tr("Stacked Bars"), tr("Lines"), tr("Areas"), tr("Pie")});
    // The combo items are added in the same order as TChartKind, so an enum value serves as the
    // item index. Settings() relies on the same order to map back.
    cbxKind->setCurrentIndex(static_cast<int>(settings.kind));
    cbxDataField = new QComboBox(this);
    cbxDataField->setObjectName(QStringLiteral("cbxDataField"));
    cbxDataField->addItems(dataFields);
    cbxDataField->setCurrentIndex(static_cast<int>(settings.dataField));
    cbxSwap = new QCheckBox(tr("&Swap rows and columns"), this);
    cbxSwap->setObjectName(QStringLiteral("cbxSwap"));
    cbxSwap->setChecked(settings.swap);
    edtTitle = new QLineEdit(settings.title, this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));

    // A title that still names the data field follows it to the newly chosen one.
    connect(cbxDataField, &QComboBox::currentIndexChanged, this, [this, dataFields](int index) {
        // settings_.dataField still holds the previous choice here, because it is updated only
        // below. For example, with fields {"Sum", "Count"} and title "Sum", picking "Count" sets
        // the title to "Count", while a typed title such as "Sales" is kept. An index of -1 is
        // stored as 0.
        const int previous = static_cast<int>(settings_.dataField);
        if (previous >= 0 && previous < dataFields.size() &&
            edtTitle->text() == dataFields[previous] && index >= 0)
            edtTitle->setText(dataFields[index]);
        settings_.dataField = static_cast<std::size_t>(std::max(0, index));
    });

    auto* form = new QFormLayout;
    form->addRow(tr("&Kind:"), cbxKind);
    form->addRow(tr("&Data field:"), cbxDataField);
    form->addRow(QString(), cbxSwap);
    form->addRow(tr("&Title:"), edtTitle);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Reads every value afresh from the widgets. settings_ is used only by the title-following lambda.
TChartSettings TFChartEditor::Settings() const {
    TChartSettings settings;
    settings.kind = static_cast<TChartKind>(cbxKind->currentIndex());
    settings.dataField = static_cast<std::size_t>(std::max(0, cbxDataField->currentIndex()));
    settings.swap = cbxSwap->isChecked();
    settings.title = edtTitle->text();
    return settings;
}

} // namespace orv::cube::ui
