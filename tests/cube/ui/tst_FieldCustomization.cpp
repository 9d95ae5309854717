// The field customization dialog driven by mouse and keyboard on the cube's companion tables.

#include "CubeSalesFixture.h"
#include "cube/CubeFieldCustomization.h"
#include "cube/ui/TFFieldCustomization.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using orv::cube::TCubeDocument;
using orv::cube::ui::TFFieldCustomization;

namespace {

// Turns the std::string caption lists from the cube helpers into the QStringList that
// SetFieldLists takes, keeping their order.
QStringList ToQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts)
        list << QString::fromStdString(text);
    return list;
}

// Reads a combo's entries in display order, so a whole field list can be compared at once.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Reads the text in column 0 of each grid row, top to bottom. The assigned total kinds are
// compared through it.
QStringList AssignedTotals(const QTableWidget* grid) {
    QStringList items;
    for (int row = 0; row < grid->rowCount(); ++row)
        items << grid->item(row, 0)->text();
    return items;
}

// The text of the message box that opens next; closed with its default button.
class TMessageCatcher {
public:
    // The zero-delay timer runs Catch only once the event loop turns. If the box's own modal loop
    // is that loop, Catch finds the box while the code that opened it is still blocked. So
    // construct the catcher before the action that opens the box, and keep it alive until the box
    // has come.
    TMessageCatcher() {
        QTimer::singleShot(0, [this] { Catch(); });
    }
    QString Text() const { return FText; }

private:
    // Polls every 10 ms until the active modal widget is a QMessageBox. It then records the box's
    // text and presses Return, which presses the box's default button and lets the blocked call
    // return.
    void Catch() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, [this] { Catch(); });
            return;
        }
        FText = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    }
    QString FText;
};

} // namespace

class TestFieldCustomization : public QObject {
    Q_OBJECT

    std::unique_ptr<TCubeDocument> Document;
    std::unique_ptr<TFFieldCustomization> Dialog;

    // With no list given, the sort captions come from the document's definition. A test can pass
    // its own list to offer a field the definition lacks. A failing QVERIFY here records the
    // failure and returns only from Show. Waiting until the dialog is exposed makes the later
    // mouse clicks land on visible widgets.
    void Show(bool summaryMode, QStringList sortFields = {}) {
        if (sortFields.isEmpty())
            sortFields = ToQStringList(orv::cube::SortFieldCaptions(Document->Definition()));
        Dialog->SetCustomSummaryMode(summaryMode);
        Dialog->SetFieldLists(
            sortFields, ToQStringList(orv::cube::SummaryFieldCaptions(Document->Definition())));
        Dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    }

    // The summary type must match exactly one entry. The click goes to the list's viewport at the
    // item's centre, because item views take mouse events there.
    void ClickAvailable(const QString& summaryType) {
        QListWidget* list = Dialog->cxListBoxAvaiableTotals;
        const QList<QListWidgetItem*> items = list->findItems(summaryType, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.front()).center());
    }

    // Clicks column 0 of the given row in the assigned-totals grid, through the grid's viewport.
    // The row must exist.
    void ClickAssigned(int row) {
        QTableWidget* grid = Dialog->DBGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 0)).center());
    }

    // Chooses a field of the chooser with the keyboard.
    void ChooseByKeyboard(int index) {
        // Steps one key at a time, so each step changes the index as a user's keypress would. The
        // index must lie within the combo's range, or a loop never ends.
        QComboBox* chooser = Dialog->cxComboBoxFieldList;
        chooser->setFocus();
        while (chooser->currentIndex() < index)
            QTest::keyClick(chooser, Qt::Key_Down);
        while (chooser->currentIndex() > index)
            QTest::keyClick(chooser, Qt::Key_Up);
    }

    // Reads FieldName from the current row of the document's layout table. This shows which layout
    // row the dialog has moved to.
    QString CurrentFieldName() {
        return QString::fromStdString(
            Document->mtbMemTableFieldDef().FieldByName("FieldName").AsString());
    }

private Q_SLOTS:
    // Runs before every test function. A fresh sales document and a fresh dialog mean no assigned
    // totals or typed text carry from one test to the next.
    void init() {
        Document = std::make_unique<TCubeDocument>();
        orv::cube::test::FillSales(*Document);
        Dialog = std::make_unique<TFFieldCustomization>(*Document);
    }
    // Tears down in the reverse order of init: the dialog goes first, then the document it was
    // built from.
    void cleanup() {
        Dialog.reset();
        Document.reset();
    }

    void modesOfferTheirFields_data() {
        QTest::addColumn<bool>("summaryMode");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("height");
        // Summary mode offers only the data field Amount. Totals mode offers the row and column
        // fields. Each mode expects its own fixed dialog height.
        QTest::newRow("Custom Summary") << true << QStringList{"Amount"} << 152;
        QTest::newRow("Custom Totals") << false << QStringList{"Customer", "Region"} << 253;
    }
    void modesOfferTheirFields() {
        QFETCH(bool, summaryMode);
        Show(summaryMode);
        QCOMPARE(Dialog->windowTitle(), QStringLiteral("Field Customization"));
        QFETCH(QStringList, fields);
        QFETCH(int, height);
        QCOMPARE(Items(Dialog->cxComboBoxFieldList), fields);
        QCOMPARE(Dialog->height(), height);
        // Exactly one of the two panels is visible, chosen by the mode.
        QCOMPARE(Dialog->PanelCustomSummary->isVisible(), summaryMode);
        QCOMPARE(Dialog->PanelCustomTotals->isVisible(), !summaryMode);
        // The first field is chosen at once.
        QCOMPARE(Dialog->cxComboBoxFieldList->currentIndex(), 0);
        QVERIFY(Dialog->FieldChosen());
        QCOMPARE(CurrentFieldName(), Items(Dialog->cxComboBoxFieldList).front());
        // The available-totals list and the summary-type combo each hold 9 kinds in both modes.
        QCOMPARE(Dialog->cxListBoxAvaiableTotals->count(), 9);
        QCOMPARE(Dialog->cxComboBoxSummaryType->count(), 9);
    }

    // The expected rows show three things. The second Add One of Sum adds nothing. Add All with
    // Average selected adds only Average. Max follows. The newest row becomes current (row 2), and
    // its caption starts as the field's name.
    void addingTotalsByMouse() {
        Show(false);
        ClickAvailable("Sum");
        QTest::mouseClick(Dialog->btnAddOne, Qt::LeftButton);
        QTest::mouseClick(Dialog->btnAddOne, Qt::LeftButton);
        ClickAvailable("Average");
        QTest::mouseClick(Dialog->btnAddAll, Qt::LeftButton);
        ClickAvailable("Max");
        QTest::mouseClick(Dialog->btnAddOne, Qt::LeftButton);
        QCOMPARE(AssignedTotals(Dialog->DBGrid1), (QStringList{"Sum", "Average", "Max"}));
        QCOMPARE(Dialog->DBGrid1->currentRow(), 2);
        QCOMPARE(Dialog->edtCaption->text(), QStringLiteral("Customer"));

        // The caption and format typed for Average are stored in its row.
        ClickAssigned(1);
        Dialog->edtCaption->selectAll();
        QTest::keyClicks(Dialog->edtCaption, "mean");
        Dialog->edtTotalDisplayFormat->selectAll();
        QTest::keyClicks(Dialog->edtTotalDisplayFormat, "0.0");
        auto& totals = Document->mtbMemTableFieldDefCustomize();
        // LocateRow moves the table to Average's row, so the FieldByName reads that follow come
        // from it.
        QVERIFY(totals.LocateRow("SummaryType", std::string("Average")));
        QCOMPARE(totals.FieldByName("DisplayName").AsString(), std::string("mean"));
        QCOMPARE(totals.FieldByName("DisplayFormat").AsString(), std::string("0.0"));

        // The other field shows its own (none), and back again.
        ChooseByKeyboard(1);
        QCOMPARE(CurrentFieldName(), QStringLiteral("Region"));
        QCOMPARE(Dialog->DBGrid1->rowCount(), 0);
        QVERIFY(!Dialog->edtCaption->isEnabled());
        ChooseByKeyboard(0);
        QCOMPARE(AssignedTotals(Dialog->DBGrid1), (QStringList{"Sum", "Average", "Max"}));
    }

    void removingTotals() {
        Show(false);
        for (const char* kind : {"Sum", "Average", "Max"}) {
            ClickAvailable(kind);
            QTest::mouseClick(Dialog->btnAddOne, Qt::LeftButton);
        }
        ClickAssigned(1);
        QTest::mouseClick(Dialog->btnRemoveOne, Qt::LeftButton);
        // Removing row 1 takes out Average only. Sum and Max keep their order.
        QCOMPARE(AssignedTotals(Dialog->DBGrid1), (QStringList{"Sum", "Max"}));

        // Region's totals stay when Customer's all go.
        ChooseByKeyboard(1);
        ClickAvailable("Min");
        QTest::mouseClick(Dialog->btnAddOne, Qt::LeftButton);
        ChooseByKeyboard(0);
        // Remove All clears only Customer's totals. Region's Min, added just before, is checked
        // afterwards. With an empty grid both remove buttons are disabled.
        QTest::mouseClick(Dialog->btnRemoveAll, Qt::LeftButton);
        QCOMPARE(Dialog->DBGrid1->rowCount(), 0);
        QVERIFY(!Dialog->btnRemoveOne->isEnabled());
        QVERIFY(!Dialog->btnRemoveAll->isEnabled());
        ChooseByKeyboard(1);
        QCOMPARE(AssignedTotals(Dialog->DBGrid1), QStringList{"Min"});
    }

    void notFoundStopsAddingUntilAFieldIsChosen() {
        // Ghost is offered as a sort field, but the definition has no such field, so choosing it
        // fails.
        Show(false, {"Customer", "Ghost"});
        QCOMPARE(CurrentFieldName(), QStringLiteral("Customer"));
        // Built before the choice, so its timer is waiting when the Not Found box opens.
        // QTRY_COMPARE keeps the event loop turning until the box has been read and closed.
        TMessageCatcher message;
        ChooseByKeyboard(1);
        QTRY_COMPARE(message.Text(), QStringLiteral("Not Found: Ghost"));
        // The layout row stays on Customer, but nothing may be added to it now.
        QCOMPARE(CurrentFieldName(), QStringLiteral("Customer"));
        QVERIFY(!Dialog->FieldChosen());
        QVERIFY(!Dialog->btnAddOne->isEnabled());
        QVERIFY(!Dialog->btnAddAll->isEnabled());
        // Triggering the action directly, past the disabled buttons, still adds no total.
        Dialog->ActionAddOne->trigger();
        QVERIFY(orv::cube::CurrentCustomTotals(Document->CompanionTables()).empty());

        ChooseByKeyboard(0);
        QVERIFY(Dialog->btnAddOne->isEnabled());
        // With nothing clicked in the available list, Add One adds Count.
        QTest::mouseClick(Dialog->btnAddOne, Qt::LeftButton);
        QCOMPARE(AssignedTotals(Dialog->DBGrid1), QStringList{"Count"});
    }

    void summaryKindAndFormatGoIntoTheLayoutRow() {
        Show(true);
        QComboBox* kinds = Dialog->cxComboBoxSummaryType;
        // A new summary layout row starts as Sum, formatted #0.00.
        QCOMPARE(kinds->currentText(), QStringLiteral("Sum"));
        QCOMPARE(Dialog->edtDisplayFormat->text(), QStringLiteral("#0.00"));
        kinds->setFocus();
        // Steps down through the kinds until Variance Pop. is current. That entry must be among
        // the nine, or the loop never ends.
        while (kinds->currentText() != QStringLiteral("Variance Pop."))
            QTest::keyClick(kinds, Qt::Key_Down);
        Dialog->edtDisplayFormat->selectAll();
        // A three-section format, trailing space included, is stored in the layout row exactly as
        // typed.
        QTest::keyClicks(Dialog->edtDisplayFormat, "#0,0.00##;-#0,0.00##; ");
        auto& layout = Document->mtbMemTableFieldDef();
        QCOMPARE(layout.FieldByName("SummaryType").AsString(), std::string("Variance Pop."));
        QCOMPARE(layout.FieldByName("DisplayFormat").AsString(),
                 std::string("#0,0.00##;-#0,0.00##; "));
        // cxButton1 accepts the dialog and hides it.
        QTest::mouseClick(Dialog->cxButton1, Qt::LeftButton);
        QCOMPARE(Dialog->result(), int(QDialog::Accepted));
        QVERIFY(!Dialog->isVisible());
    }

    void emptyChooserLeavesNothingToEdit() {
        // Moving Amount to the filter area leaves no data field, so summary mode has nothing to
        // offer.
        orv::pivot::TPivotDefinition definition = Document->Definition();
        definition.MoveField("Amount", orv::pivot::TPivotArea::pvaFilter, 0);
        Document->SetDefinition(definition);
        Show(true);
        QCOMPARE(Dialog->cxComboBoxFieldList->count(), 0);
        QVERIFY(!Dialog->FieldChosen());
        QVERIFY(!Dialog->cxComboBoxSummaryType->isEnabled());
        QVERIFY(!Dialog->edtDisplayFormat->isEnabled());
        // Escape rejects the dialog, as QDialog does by default.
        QTest::keyClick(Dialog.get(), Qt::Key_Escape);
        QCOMPARE(Dialog->result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc include is needed because the
// Q_OBJECT test class is defined in this .cpp file.
QTEST_MAIN(TestFieldCustomization)
#include "tst_FieldCustomization.moc"
