// Custom Summary and Custom Totals of the main window: the dialog driven by mouse and keyboard,
// the outcome read from the grid.

#include "CubeSalesFixture.h"
#include "app/TFMain.h"
#include "app/TPivotBottomPanel.h"
#include "cube/CubeFieldCustomization.h"
#include "cube/ui/TFFieldCustomization.h"
#include "pivot/PivotGridText.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using orv::app::TFMain;
using orv::cube::ui::TFFieldCustomization;

namespace {

// Runs a command that shows the dialog modally; `steps` work the dialog once it shows and
// end with OK or Cancel.
void RunDialog(TFMain& window, orv::app::TAction* command,
               const std::function<void(TFFieldCustomization&)>& steps) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        TFFieldCustomization* dialog = window.FieldCustomization();
        QVERIFY(dialog->isVisible());
        steps(*dialog);
        ran = true;
        // A failed step leaves the dialog open: end it so that the test goes on to report.
        if (dialog->isVisible())
            dialog->reject();
    });
    command->Execute();
    QVERIFY(ran);
}

void AddTotal(TFFieldCustomization& dialog, const QString& kind) {
    QListWidget* list = dialog.cxListBoxAvaiableTotals;
    QListWidgetItem* item = list->findItems(kind, Qt::MatchExactly).value(0);
    QVERIFY(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTest::mouseClick(dialog.btnAddOne, Qt::LeftButton);
}

// The first header cell of each grid line below the column headers.
QStringList RowHeaders(const TFMain& window) {
    QStringList headers;
    const auto result = window.DBPivotGrid->Result();
    if (!result)
        return headers;
    const auto text = orv::pivot::MakePivotGridText(*result, true);
    for (std::size_t i = text.headerLines; i < text.lines.size(); ++i)
        headers << QString::fromStdString(text.lines[i].front());
    return headers;
}

QString GrandTotalRaw(const TFMain& window) {
    const auto text = orv::pivot::MakePivotGridText(*window.DBPivotGrid->Result(), true);
    return QString::fromStdString(text.lines.back().back());
}

} // namespace

class TestMainCustomize : public QObject {
    Q_OBJECT

    std::unique_ptr<TFMain> Window;

    const orv::pivot::TPivotField& Field(const char* name) {
        return *Window->Document().Definition().FindField(name);
    }

private Q_SLOTS:
    void init() {
        Window = std::make_unique<TFMain>(nullptr);
        orv::cube::test::FillSales(Window->Document());
        // As after opening a cube with its layout: the bottom panel lists the arranged fields.
        Window->pnSettings->FillSortCombos();
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        QTRY_VERIFY(Window->DBPivotGrid->Result());
        Window->DBPivotGrid->FieldListWindow()->hide();
    }
    void cleanup() { Window.reset(); }

    void customTotalsReachTheGridOnOk() {
        const QStringList automatic = RowHeaders(*Window);
        QVERIFY(automatic.contains("Alice Total"));

        // Cancelled: the grid stays, but the row is stored.
        RunDialog(*Window, Window->ActionCustomTotals, [](TFFieldCustomization& dialog) {
            QCOMPARE(dialog.cxComboBoxFieldList->currentText(), QStringLiteral("Customer"));
            AddTotal(dialog, "Sum");
            QTest::mouseClick(dialog.cxButton2, Qt::LeftButton);
        });
        QCOMPARE(RowHeaders(*Window), automatic);
        QVERIFY(!Window->Document().CubeModified());

        RunDialog(*Window, Window->ActionCustomTotals, [](TFFieldCustomization& dialog) {
            QCOMPARE(dialog.DBGrid1->rowCount(), 1);
            AddTotal(dialog, "Average");
            AddTotal(dialog, "Max");
            // The average gets a caption of its own.
            QTest::mouseClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {},
                              dialog.DBGrid1->visualItemRect(dialog.DBGrid1->item(1, 0)).center());
            dialog.edtCaption->selectAll();
            QTest::keyClicks(dialog.edtCaption, "mean");
            QTest::mouseClick(dialog.cxButton1, Qt::LeftButton);
        });
        QTRY_VERIFY(RowHeaders(*Window).contains("Alice mean"));
        QCOMPARE(RowHeaders(*Window).mid(2, 3),
                 (QStringList{"Alice Customer", "Alice mean", "Alice Customer"}));
        QVERIFY(!RowHeaders(*Window).contains("Alice Total"));
        QCOMPARE(Field("Customer").customTotals.size(), 3u);
        QCOMPARE(Field("Customer").customTotals[1].kind, orv::pivot::TPivotSummaryKind::pskAverage);
        QVERIFY(Window->Document().CubeModified());
        QCOMPARE(Window->DBPivotGrid->Definition(), Window->Document().Definition());

        // All removed: the ordinary total is back.
        RunDialog(*Window, Window->ActionCustomTotals, [](TFFieldCustomization& dialog) {
            QTest::mouseClick(dialog.btnRemoveAll, Qt::LeftButton);
            QTest::mouseClick(dialog.cxButton1, Qt::LeftButton);
        });
        QTRY_COMPARE(RowHeaders(*Window), automatic);
    }

    void customSummaryAppliesTheChosenField() {
        RunDialog(*Window, Window->ActionCustomSummary, [](TFFieldCustomization& dialog) {
            QCOMPARE(dialog.cxComboBoxFieldList->currentText(), QStringLiteral("Amount"));
            QComboBox* kinds = dialog.cxComboBoxSummaryType;
            kinds->setFocus();
            while (kinds->currentText() != QStringLiteral("Variance Pop."))
                QTest::keyClick(kinds, Qt::Key_Down);
            dialog.edtDisplayFormat->selectAll();
            QTest::keyClicks(dialog.edtDisplayFormat, "#0,0.00##;-#0,0.00##; ");
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        QCOMPARE(Field("Amount").summaryKind, orv::pivot::TPivotSummaryKind::pskVariancePop);
        QCOMPARE(Field("Amount").displayFormat, std::string("#0,0.00##;-#0,0.00##; "));
        QTRY_COMPARE(GrandTotalRaw(*Window), QStringLiteral("82.16"));
        QVERIFY(Window->Document().CubeModified());
    }

    void customSummaryWithAnEmptyChooserAppliesNothing() {
        Window->DBPivotGrid->HideField("Amount");
        Window->DBPivotGrid->MoveField("Amount", orv::pivot::TPivotArea::pvaFilter, 0);
        // Moves made from code are not the user's: the panel's reload button lists them.
        QTest::mouseClick(Window->SpeedButton1, Qt::LeftButton);
        Window->Document().SetCubeModified(false);
        // A kind left in Customer's layout row by an earlier showing.
        auto& layout = Window->Document().mtbMemTableFieldDef();
        QVERIFY(layout.LocateRow("FieldName", std::string("Customer")));
        layout.Edit();
        layout.FieldByName("SummaryType").SetAsString("Max");
        layout.Post();
        const orv::pivot::TPivotDefinition before = Window->Document().Definition();

        RunDialog(*Window, Window->ActionCustomSummary, [](TFFieldCustomization& dialog) {
            QCOMPARE(dialog.cxComboBoxFieldList->count(), 0);
            QTest::mouseClick(dialog.cxButton1, Qt::LeftButton);
        });
        QCOMPARE(Window->Document().Definition(), before);
        QVERIFY(!Window->Document().CubeModified());
    }
};

QTEST_MAIN(TestMainCustomize)
#include "tst_MainCustomize.moc"
