// The database list, query selection and refresh dialogs over the real configuration cursors,
// driven with the mouse and the keyboard.

#include "FirebirdTestProcess.h"
#include "TTempDir.h"
#include "config/TApplicationData.h"
#include "config/ui/TConfigGrid.h"
#include "config/ui/TConfigNavigator.h"
#include "config/ui/TFDBSelection.h"
#include "config/ui/TFQuerySelection.h"
#include "config/ui/TFRefreshSelection.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using orv::config::TApplicationData;
using orv::config::TConfigCursor;
using orv::config::TCursorState;
using orv::config::ui::TConfigGrid;
using orv::config::ui::TNavigatorButton;

namespace {

// Presses OK on every message box that opens and keeps its text.
class TBoxAnswerer {
public:
    // A message box runs its own event loop and blocks the test, so the timer's polling inside
    // that loop is what answers it.
    TBoxAnswerer() {
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            // Only a QMessageBox is answered; any other modal widget is left alone.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Texts << box->text();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
        });
        Timer.start();
    }
    // Texts of the boxes answered so far, in the order they appeared.
    QStringList Texts;

private:
    QTimer Timer;
};

// Reads through the grid's model, so viewRow counts in view order, which can differ from cursor
// order once the grid is sorted.
QString Cell(const TConfigGrid& grid, int viewRow, int column) {
    return grid.model()->index(viewRow, column).data().toString();
}

// Gives viewport coordinates, the ones mouse clicks on grid.viewport() expect.
QPoint CellCentre(const TConfigGrid& grid, int viewRow, int column) {
    return grid.visualRect(grid.model()->index(viewRow, column)).center();
}

// QVERIFY returns from this helper only; a missing or disabled button marks the test failed but
// the caller goes on.
void Click(const orv::config::ui::TConfigNavigator& navigator, TNavigatorButton button) {
    QToolButton* b = navigator.Button(button);
    QVERIFY(b);
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types into the cell editor that has the focus and leaves it with `key` (Tab moves on to
// the next cell, Return stays on the row).
void TypeIntoEditor(const QString& text, Qt::Key key = Qt::Key_Tab) {
    // The cell editor must already have the focus and be a QLineEdit.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, key);
}

} // namespace

// init gives each test a new temporary folder and a freshly created store; cleanup removes both.
class TestConfigDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<orv::test::TTempDir> Folder;
    std::unique_ptr<TApplicationData> Data;

    // Reads through the store's own transaction, then closes the result set and commits so the
    // transaction ends before the dialogs go on.
    std::string Scalar(const std::string& sql) {
        orv::fb::TFbStatement statement(Data->pFIBTransaction(), sql);
        orv::fb::TFbResultSet rows = statement.Open();
        const std::string value = !rows.Next()     ? "<none>"
                                  : rows.IsNull(0) ? "<null>"
                                                   : rows.Text(0);
        rows.Close();
        Data->pFIBTransaction().Commit();
        return value;
    }

    // Moves to the last row first, so rows added one after the other keep the order of the calls.
    void AddDatabase(const std::string& alias) {
        TConfigCursor& databases = Data->pFIBDatabases();
        databases.Last();
        databases.Insert();
        databases.SetString("ALIAS_NAME", alias);
        databases.Post();
    }

    void AddQuery(const std::string& name, const std::string& sql) {
        TConfigCursor& queries = Data->pFIBQueries();
        // Before the first row: the cursor's order is the reverse of the calls.
        queries.First();
        queries.Insert();
        queries.SetString("NAME", name);
        queries.SetString("SQL_TEXT", sql);
        queries.Post();
    }

private Q_SLOTS:
    // One Firebird test process serves every test in the run.
    void initTestCase() { orv::test::BeginFirebirdTestProcess(); }
    void cleanupTestCase() { orv::test::EndFirebirdTestProcess(); }
    void init() {
        Folder = std::make_unique<orv::test::TTempDir>("orvalon-dialogs");
        orv::config::TApplicationDataOptions options;
        options.databasePath = Folder->File("orvalon.dat");
        options.programVersion = "1.0.2007.29";
        options.keyFile = Folder->File("password.key");
        Data = std::make_unique<TApplicationData>(options);
        Data->DataModuleCreate();
    }
    // The store is closed before the folder holding its file is removed.
    void cleanup() {
        Data.reset();
        Folder.reset();
    }

    void databaseDialogInsertsWithTheKeyboardAndTheNavigator() {
        orv::config::ui::TFDBSelection dialog(*Data);
        // A second dialog on the same store, used to see that its grid follows rows posted in the
        // first.
        orv::config::ui::TFQuerySelection other(*Data);
        QCOMPARE(dialog.windowTitle(), QString("Databases"));
        QCOMPARE(dialog.size(), QSize(566, 295));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TConfigGrid& grid = *dialog.cxGridDatabases;
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("Database Path"));

        // Inserting puts the editor on the first editable cell; Tab then moves through path,
        // login, password and alias.
        Click(*dialog.Navigator, TNavigatorButton::nbInsert);
        QCOMPARE(Data->pFIBDatabases().State(), TCursorState::csInsert);
        TypeIntoEditor("/data/north.fdb");
        TypeIntoEditor("SYSDBA");
        // The password editor shows stars whatever the platform's mask.
        auto* password = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), int('*'));
        TypeIntoEditor("secret");
        TypeIntoEditor("North");
        // Nothing stored until the row is posted.
        QCOMPARE(Scalar("SELECT COUNT(*) FROM DATABASES"), std::string("0"));
        Click(*dialog.Navigator, TNavigatorButton::nbPost);

        QCOMPARE(Scalar("SELECT COUNT(*) FROM DATABASES"), std::string("1"));
        // The ID shown in the grid comes from the stored row, filled in on post.
        QCOMPARE(Cell(grid, 0, 0), QString::fromStdString(Scalar("SELECT ID FROM DATABASES")));
        // One star for each of the six characters typed, not the stored text.
        QCOMPARE(Cell(grid, 0, 3), QString("******"));
        // A new row is ticked for refresh without the user setting it.
        QCOMPARE(Scalar("SELECT REFRESH_DATA FROM DATABASES"), std::string("1"));
        // The cursor hands back the plain password the user typed.
        QCOMPARE(Data->pFIBDatabases().AsString("LOGIN_PASSWORD"), std::string("secret"));
        // At once in the other dialogs' database grids.
        QCOMPARE(Cell(*other.cxGridDatabases, 0, 1), QString("North"));

        dialog.btnClose->click();
        QVERIFY(!dialog.isVisible());
    }

    void databaseDialogRefusesAnEmptyOrDuplicateAlias() {
        AddDatabase("North");
        orv::config::ui::TFDBSelection dialog(*Data);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TBoxAnswerer boxes;

        Click(*dialog.Navigator, TNavigatorButton::nbInsert);
        TypeIntoEditor("/data/other.fdb");
        Click(*dialog.Navigator, TNavigatorButton::nbPost);
        // The box opens through the event loop, so the count is waited for rather than read at
        // once.
        QTRY_COMPARE(boxes.Texts.size(), 1);
        QVERIFY(boxes.Texts[0].contains("Please enter an alias"));
        // The row stays in insert mode for the user to correct.
        QCOMPARE(Data->pFIBDatabases().State(), TCursorState::csInsert);

        // The answered box took the activation; the dialog must be active again for the key events
        // to reach it.
        dialog.activateWindow();
        QTRY_VERIFY(dialog.isActiveWindow());
        // Column 4 is the alias; "NORTH" differs from the stored "North" only in case and must
        // still be refused.
        dialog.cxGridDatabases->setCurrentIndex(dialog.cxGridDatabases->model()->index(0, 4));
        dialog.cxGridDatabases->edit(dialog.cxGridDatabases->currentIndex());
        TypeIntoEditor("NORTH", Qt::Key_Return);
        // Closing posts first; a refused row keeps the dialog open.
        dialog.btnClose->click();
        QTRY_COMPARE(boxes.Texts.size(), 2);
        QVERIFY(boxes.Texts[1].contains("\"NORTH\" is already used"));
        QVERIFY(dialog.isVisible());

        // Cancelling drops the refused inserted row, leaving only the one added before.
        Click(*dialog.Navigator, TNavigatorButton::nbCancel);
        QCOMPARE(Data->pFIBDatabases().RecordCount(), 1);
        dialog.btnClose->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(Scalar("SELECT COUNT(*) FROM DATABASES"), std::string("1"));
    }

    void aPasswordOfAnotherUsersKeyIsKeptWhenTheRowIsEdited() {
        TConfigCursor& databases = Data->pFIBDatabases();
        databases.Insert();
        databases.SetString("ALIAS_NAME", "North");
        databases.SetString("LOGIN_PASSWORD", "secret");
        databases.Post();
        const std::string sealed = Scalar("SELECT LOGIN_PASSWORD FROM DATABASES");
        // The same file opened by someone with another key.
        Data.reset();
        orv::config::TApplicationDataOptions options;
        options.databasePath = Folder->File("orvalon.dat");
        options.programVersion = "1.0.2007.29";
        options.keyFile = Folder->File("other.key");
        Data = std::make_unique<TApplicationData>(options);
        Data->DataModuleCreate();

        orv::config::ui::TFDBSelection dialog(*Data);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TConfigGrid& grid = *dialog.cxGridDatabases;
        // A password sealed with another key is shown as "(unreadable)" instead of being
        // decrypted.
        QCOMPARE(Cell(grid, 0, 3), QString("(unreadable)"));
        // Through the password cell and on to the alias, which is changed and posted.
        grid.setCurrentIndex(grid.model()->index(0, 2));
        QTest::keyClick(&grid, Qt::Key_F2);
        TypeIntoEditor("SYSDBA");
        // Leaving the password editor empty keeps the sealed value exactly as it was.
        TypeIntoEditor("");
        TypeIntoEditor("Nord", Qt::Key_Return);
        Click(*dialog.Navigator, TNavigatorButton::nbPost);
        QCOMPARE(Scalar("SELECT ALIAS_NAME FROM DATABASES"), std::string("Nord"));
        QCOMPARE(Scalar("SELECT LOGIN_PASSWORD FROM DATABASES"), sealed);
    }

    void gridAndCursorFollowEachOther() {
        for (const char* alias : {"North", "South", "East"})
            AddDatabase(alias);
        orv::config::ui::TFDBSelection dialog(*Data);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TConfigGrid& grid = *dialog.cxGridDatabases;
        TConfigCursor& cursor = Data->pFIBDatabases();

        // A click on a grid row moves the cursor to the same row.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, 2, 4));
        QCOMPARE(cursor.CurrentRow(), 2);
        cursor.MoveTo(0);
        QCOMPARE(grid.currentIndex().row(), 0);
        Click(*dialog.Navigator, TNavigatorButton::nbLast);
        QCOMPARE(cursor.CurrentRow(), 2);
        QCOMPARE(grid.currentIndex().row(), 2);
        // At the last row the Next button is disabled.
        QVERIFY(!dialog.Navigator->Button(TNavigatorButton::nbNext)->isEnabled());

        // Rows alternate white and light green (the selected row aside).
        cursor.MoveTo(2);
        // A pixel near the right edge of the viewport is sampled, away from the cell text.
        const QImage image = grid.viewport()->grab().toImage();
        const int x = grid.viewport()->width() - 3;
        // Row 2 is current, so rows 0 and 1 show the plain alternating colours.
        QCOMPARE(QColor(image.pixel(x, CellCentre(grid, 0, 4).y())), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(x, CellCentre(grid, 1, 4).y())), QColor(191, 208, 191));

        // Deleting asks nothing and is stored at once.
        TBoxAnswerer boxes;
        Click(*dialog.Navigator, TNavigatorButton::nbDelete);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM DATABASES"), std::string("2"));
        // Waits longer than the answerer's 20 ms polling, so any box would have been caught.
        QTest::qWait(50);
        QVERIFY(boxes.Texts.isEmpty());
    }

    void querySelectionSortsAndSearchesWithoutReorderingTheCursor() {
        AddQuery("Zeta", "SELECT * FROM T WHERE A = :A");
        AddQuery("alpha", "SELECT * FROM T WHERE B = :B AND C = :C");
        AddQuery("Beta", "SELECT * FROM T"); // cursor order: Beta, alpha, Zeta
        AddDatabase("North");
        orv::config::ui::TFQuerySelection dialog(*Data);
        QCOMPARE(dialog.windowTitle(), QString("Select Query"));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The dialog opens with the focus on OK.
        QTRY_VERIFY(dialog.btnOk->hasFocus());
        TConfigGrid& queries = *dialog.cxGridQueriesList;
        TConfigCursor& cursor = Data->pFIBQueries();

        // In the cursor's order until the user sorts.
        QCOMPARE(Cell(queries, 0, 0), QString("Beta"));
        // A click inside section 0 of the header sorts the grid by name.
        QTest::mouseClick(queries.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(queries.horizontalHeader()->sectionViewportPosition(0) + 20, 5));
        QCOMPARE(Cell(queries, 0, 0), QString("alpha"));
        QCOMPARE(Cell(queries, 2, 0), QString("Zeta"));
        // Sorting reorders only the view; cursor row 0 is still Beta.
        QCOMPARE(std::get<std::string>(cursor.ValueAt(0, cursor.FieldIndex("NAME"))),
                 std::string("Beta"));

        // Typing jumps to the first name that begins with the letters, in view order.
        queries.setFocus();
        // "be" matches Beta regardless of case; in the sorted view Beta is row 1.
        QTest::keyClicks(&queries, "be");
        QCOMPARE(cursor.AsString("NAME"), std::string("Beta"));
        QCOMPARE(queries.currentIndex().row(), 1);

        // Choosing a query shows its parameters.
        QTest::mouseClick(queries.viewport(), Qt::LeftButton, {}, CellCentre(queries, 0, 0));
        QCOMPARE(cursor.AsString("NAME"), std::string("alpha"));
        TConfigGrid& params = *dialog.cxGridParams;
        QCOMPARE(params.model()->rowCount(), 2);
        // The parameters B and C are taken from the query's SQL, in the order they appear.
        QCOMPARE(Cell(params, 0, 0) + Cell(params, 1, 0), QString("BC"));

        // A value typed in is stored at once; a deleted row comes back, without its value,
        // with "Update Params List".
        QTest::mouseClick(params.viewport(), Qt::LeftButton, {}, CellCentre(params, 0, 1));
        QTest::keyClick(&params, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, "2024");
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the event loop runs.
        QTRY_COMPARE(Scalar("SELECT PARAM_VALUE FROM PARAMS WHERE PARAM_NAME = 'B'"),
                     std::string("2024"));
        Click(*dialog.NavigatorParams, TNavigatorButton::nbDelete);
        QCOMPARE(params.model()->rowCount(), 1);
        QCOMPARE(dialog.NavigatorParams->Button(TNavigatorButton::nbRefresh)->toolTip(),
                 QString("Update Params List"));
        // The parameter list offers no Insert button; rows come only from the query text.
        QVERIFY(!dialog.NavigatorParams->Button(TNavigatorButton::nbInsert));
        // Refreshing rebuilds the list from the SQL, bringing B back with a NULL value.
        Click(*dialog.NavigatorParams, TNavigatorButton::nbRefresh);
        QCOMPARE(params.model()->rowCount(), 2);
        QCOMPARE(Scalar("SELECT COUNT(*) FROM PARAMS WHERE PARAM_NAME IN ('B', 'C') AND "
                        "PARAM_VALUE IS NULL"),
                 std::string("2"));

        // Unticking a database and cancelling keeps it unticked.
        TConfigGrid& databases = *dialog.cxGridDatabases;
        QVERIFY(Data->pFIBDatabases().AsBoolean("REFRESH_DATA"));
        // The check indicator's rect is asked from the style, so the click lands on the box on any
        // platform.
        QStyleOptionViewItem option;
        option.initFrom(&databases);
        option.rect = databases.visualRect(databases.model()->index(0, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect check = databases.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                              &option, &databases);
        QTest::mouseClick(databases.viewport(), Qt::LeftButton, {}, check.center());
        // Unticking is stored at once, before the dialog is closed.
        QCOMPARE(Scalar("SELECT REFRESH_DATA FROM DATABASES"), std::string("0"));
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Cancel does not undo a change that is already stored.
        QCOMPARE(Scalar("SELECT REFRESH_DATA FROM DATABASES"), std::string("0"));
    }

    void refreshDialogShowsTheLocatedQuery() {
        AddQuery("Sales", "SELECT * FROM T WHERE Y = :YEAR");
        AddQuery("Other", "SELECT * FROM T");
        AddDatabase("North");
        // Lower-case "sales" still finds "Sales", and that query stays current for the dialog.
        Data->LocateQueryByName("sales");
        orv::config::ui::TFRefreshSelection dialog(*Data);
        QCOMPARE(dialog.windowTitle(), QString("Refresh Cube"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(dialog.btnOk->hasFocus());
        QCOMPARE(Cell(*dialog.cxGridParams, 0, 0), QString("YEAR"));
        // This dialog's parameter navigator has no refresh button.
        QVERIFY(!dialog.NavigatorParams->Button(TNavigatorButton::nbRefresh));
        QCOMPARE(Cell(*dialog.cxGridDatabases, 0, 1), QString("North"));
        QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

// Creates the QApplication the widgets and QTest need and runs every private slot as a test.
QTEST_MAIN(TestConfigDialogs)
#include "tst_ConfigDialogs.moc"
