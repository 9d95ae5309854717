// The output windows driven as a user drives them: the print preview's page buttons, the
// report design dialog's switches, the chart window and its editor.

#include "ReportTestSupport.h"
#include "cube/ui/TFChart.h"
#include "cube/ui/TFPrintPreview.h"
#include "cube/ui/TFReportDesign.h"
#include "pivot/TPivotFlatGrid.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace orv;
using orv::cube::ui::TFChart;

namespace {

// Runs `handle` on the next modal dialog that opens (checked every 20 ms).
void OnNextModal(std::function<void(QDialog&)> handle) {
    // The timer polls because the code that opens the dialog blocks in its own event loop; the
    // timer keeps firing inside that loop until a visible modal dialog appears. It must be created
    // before the click that opens the dialog.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped and deleted once a dialog is found, so handle runs on one dialog only.
        timer->stop();
        timer->deleteLater();
        handle(*dialog);
    });
    timer->start();
}

// QVERIFY returns from this function on failure, so a dialog without a button box is reported
// without clicking.
void ClickOk(QDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Fraction of pixels that are not white.
double Ink(const QImage& image) {
    // Samples every second pixel in both directions and divides by a quarter of the pixel count: a
    // 4 by 4 image samples 4 pixels and divides by 16 / 4 = 4. Only exact white counts as empty.
    qsizetype ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    return static_cast<double>(ink) / (image.width() * image.height() / 4.0);
}

} // namespace

class tst_CubeOutputWindows : public QObject {
    Q_OBJECT

private:
    // The three members are initialised in declaration order: the engine reads the table's source
    // and the definition reads the engine's source, so their order must not change.
    pivot::test::TTestTable table_ = cube::ui::test::ManySales(20);
    pivot::TPivotEngine engine_{table_.Source(), pivot::TPivotNumberSymbols{}};
    pivot::TPivotDefinition definition_ = cube::ui::test::SalesArrangement(engine_.Source());

    // Computes a fresh result from the shared definition each time it is called.
    std::shared_ptr<const pivot::TPivotResult> Result() { return engine_.Compute(definition_); }

private Q_SLOTS:
    void PreviewPagesThroughTheReport();
    void ReportDesignReturnsWhatTheUserSet();
    void ChartOpensShowingThePivot();
    void ChartEditorChangesKindFieldAxesAndTitle();
    void ChartStartsAfreshAtEachOpening();
};

void tst_CubeOutputWindows::PreviewPagesThroughTheReport() {
    cube::ui::TPivotReport report(Result(), QString(), cube::ui::TPivotReportSettings::Defaults());
    const int pages = report.PageCount();
    // With 20 countries the default report needs at least four pages.
    QVERIFY(pages >= 4);
    QPrinter printer;
    cube::ui::TFPrintPreview preview(std::move(report), printer);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // CurrentPage counts from 0 while the spin box counts from 1: after Next the page is 1 and the
    // box shows 2.
    QCOMPARE(preview.CurrentPage(), 0);
    QCOMPARE(preview.lbPageCount->text(), QStringLiteral("of %1").arg(pages));
    // The first page has no previous page.
    QVERIFY(!preview.btnPrevious->isEnabled());
    QVERIFY(Ink(preview.imgPage->pixmap().toImage()) > 0.01);

    QTest::mouseClick(preview.btnNext, Qt::LeftButton);
    QCOMPARE(preview.CurrentPage(), 1);
    QCOMPARE(preview.spePage->value(), 2);
    QTest::mouseClick(preview.btnLast, Qt::LeftButton);
    QCOMPARE(preview.CurrentPage(), pages - 1);
    // On the last page, Next is disabled.
    QVERIFY(!preview.btnNext->isEnabled());
    QTest::mouseClick(preview.btnFirst, Qt::LeftButton);
    QCOMPARE(preview.CurrentPage(), 0);
    // Typing a page number goes there.
    preview.spePage->selectAll();
    // selectAll above makes the typed 3 replace the old value; page 3 is index 2.
    QTest::keyClicks(preview.spePage, QString::number(3));
    QCOMPARE(preview.CurrentPage(), 2);
    // Two different pages look different.
    QVERIFY(preview.PageImage(0, 0.5) != preview.PageImage(1, 0.5));
    QTest::mouseClick(preview.btnClose, Qt::LeftButton);
    QVERIFY(!preview.isVisible());
}

void tst_CubeOutputWindows::ReportDesignReturnsWhatTheUserSet() {
    cube::ui::TFReportDesign dialog(cube::ui::TPivotReportSettings::Defaults());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.edtTitle->text(), QStringLiteral("Orvalon"));
    QVERIFY(dialog.rbPortrait->isChecked());
    dialog.edtTitle->selectAll();
    QTest::keyClicks(dialog.edtTitle, QStringLiteral("Sales"));
    // Clicking toggles each box from its default: totals goes off and fitting to page width goes
    // on, while field headers and filter area stay as they were.
    QTest::mouseClick(dialog.cbxTotals, Qt::LeftButton);
    QTest::mouseClick(dialog.cbxFitToPageWidth, Qt::LeftButton);
    QTest::mouseClick(dialog.rbLandscape, Qt::LeftButton);
    ClickOk(dialog);
    // Ok accepts the dialog, and Settings then returns what the widgets hold.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const cube::ui::TPivotReportSettings settings = dialog.Settings();
    QCOMPARE(settings.title, QStringLiteral("Sales"));
    QVERIFY(!settings.totals);
    QVERIFY(settings.fieldHeaders);
    QVERIFY(settings.filterArea);
    QVERIFY(settings.fitToPageWidth);
    QCOMPARE(settings.pageLayout.orientation(), QPageLayout::Landscape);
    QCOMPARE(settings.font.family(), QStringLiteral("Arial"));
}

void tst_CubeOutputWindows::ChartOpensShowingThePivot() {
    TFChart chart(Result());
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.windowTitle(), QStringLiteral("Chart"));
    QCOMPARE(chart.size(), QSize(TFChart::kWidth, TFChart::kHeight));
    QCOMPARE(chart.Button1->text(), QStringLiteral("Edit Chart..."));
    // The title names the first data field, Amount.
    QCOMPARE(chart.Chart()->title(), QStringLiteral("Amount"));
    const auto series = chart.Chart()->series();
    QCOMPARE(series.size(), 1);
    auto* bars = qobject_cast<QAbstractBarSeries*>(series.front());
    QVERIFY(bars);
    QCOMPARE(bars->count(), 4); // a set per year
    QCOMPARE(bars->barSets().front()->label(), QStringLiteral("2020"));
    // 3 regions times 20 countries give 60 bars per year.
    QCOMPARE(bars->barSets().front()->count(), 60); // a bar per country
    // North 1 in 2020 has amount 0.5 in ManySales, and it is the only row for that cell.
    QCOMPARE(bars->barSets().front()->at(0), 0.5);
    auto axes = chart.Chart()->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    auto* categories = qobject_cast<QBarCategoryAxis*>(axes.front());
    QVERIFY(categories);
    // Category labels join the row headers with a slash.
    QCOMPARE(categories->at(0), QStringLiteral("North / North 1"));
    QVERIFY(chart.lbCut->text().isEmpty());
}

void tst_CubeOutputWindows::ChartEditorChangesKindFieldAxesAndTitle() {
    TFChart chart(Result());
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // Set before the click that opens the editor, since that click blocks until the dialog closes.
    OnNextModal([](QDialog& open) {
        auto* editor = qobject_cast<cube::ui::TFChartEditor*>(&open);
        QVERIFY(editor);
        // The combo's indices follow the TChartKind values.
        editor->cbxKind->setCurrentIndex(static_cast<int>(cube::ui::TChartKind::ckLines));
        // The title still names the data field, so it follows the new one.
        editor->cbxDataField->setCurrentIndex(1);
        QCOMPARE(editor->edtTitle->text(), QStringLiteral("Quantity"));
        QTest::mouseClick(editor->cbxSwap, Qt::LeftButton);
        ClickOk(open);
    });
    QTest::mouseClick(chart.Button1, Qt::LeftButton);
    QCOMPARE(chart.Chart()->title(), QStringLiteral("Quantity"));
    const auto series = chart.Chart()->series();
    // A line per country, the years along the axis; so many lines are cut, and the window
    // says so.
    QCOMPARE(series.size(), 50);
    // Of the 60 country lines only 50 are drawn, and lbCut names both numbers.
    QCOMPARE(chart.lbCut->text(), QStringLiteral("Showing the first 50 of 60 series."));
    auto* line = qobject_cast<QLineSeries*>(series.front());
    QVERIFY(line);
    QCOMPARE(line->name(), QStringLiteral("North / North 1"));
    QCOMPARE(line->count(), 4);
    QCOMPARE(line->at(0).y(), 1.0); // one row per country and year

    // The second opening changes only the kind and the title.
    OnNextModal([](QDialog& open) {
        auto* editor = qobject_cast<cube::ui::TFChartEditor*>(&open);
        QVERIFY(editor);
        editor->cbxKind->setCurrentIndex(static_cast<int>(cube::ui::TChartKind::ckPie));
        editor->edtTitle->setText(QStringLiteral("Share"));
        ClickOk(open);
    });
    QTest::mouseClick(chart.Button1, Qt::LeftButton);
    QCOMPARE(chart.Chart()->title(), QStringLiteral("Share"));
    auto* pie = qobject_cast<QPieSeries*>(chart.Chart()->series().front());
    QVERIFY(pie);
    QCOMPARE(pie->count(), 4); // swapped: the years are the slices
}

void tst_CubeOutputWindows::ChartStartsAfreshAtEachOpening() {
    {
        TFChart first(Result());
        cube::ui::TChartSettings changed;
        changed.kind = cube::ui::TChartKind::ckAreas;
        changed.title = QStringLiteral("Changed");
        // Settings applied to the window take effect in its chart at once.
        first.SetChartSettings(changed);
        QCOMPARE(first.Chart()->title(), QStringLiteral("Changed"));
    }
    // The first window was destroyed at the end of the block; a new window over the same data
    // starts again with bars and the Amount title.
    TFChart second(Result());
    QCOMPARE(second.ChartSettings().kind, cube::ui::TChartKind::ckBars);
    QCOMPARE(second.Chart()->title(), QStringLiteral("Amount"));
    // A chart without a cube is empty, not broken.
    TFChart empty(nullptr);
    // With no result the chart has an empty title.
    QCOMPARE(empty.Chart()->title(), QString());
}

// Creates the QApplication and runs every private slot as a test.
QTEST_MAIN(tst_CubeOutputWindows)
#include "tst_CubeOutputWindows.moc"
