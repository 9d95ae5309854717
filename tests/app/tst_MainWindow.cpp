// The main window over a real configuration database and real embedded source databases:
// the command table, enabling rules and check marks, title, status and progress, the save
// and close questions, Connect loading a cube into the grid, Cancel, and Ctrl+C.

#include "FirebirdTestProcess.h"
#include "TTempDir.h"
#include "app/TFMain.h"
#include "app/TMainStatusBar.h"
#include "config/TApplicationData.h"
#include "config/ui/TConfigGrid.h"
#include "config/ui/TFDBSelection.h"
#include "config/ui/TFQuerySelection.h"
#include "config/ui/TFRefreshSelection.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>

using orv::app::TAction;
using orv::app::TFMain;
using orv::config::TApplicationData;

namespace {

// Answers the modal windows that open: message boxes with the next planned button (OK or
// Cancel when none is planned), clicked with the mouse; other dialogs through a handler.
class TModalDriver {
public:
    // Polls every 20 ms; the ticks are handled inside the exec() loop of whichever modal window is
    // open. Each visible window is handled on the first tick that finds it, with no memory of
    // earlier ones. So a dialog that a handler leaves open is handled, and counted, again 20 ms
    // later.
    TModalDriver() {
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Answer(); });
        Timer.start();
    }
    // Buttons for message boxes, used front first. With none left, a box gets Ok, or Cancel when
    // it has no Ok button, as a Yes/No/Cancel question has none. So a save question with nothing
    // planned is cancelled.
    std::deque<QMessageBox::StandardButton> Answers;
    // Called for each visible dialog that is not a message box; when it is empty, the dialog is
    // rejected.
    std::function<void(QDialog&)> OnDialog;
    // Message box texts in the order shown, which the tests compare to see which questions and
    // errors came up.
    QStringList Texts;
    // Counts each tick on which a dialog other than a message box was handled.
    int Dialogs = 0;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QMessageBox::StandardButton answer = QMessageBox::Ok;
            if (!Answers.empty()) {
                answer = Answers.front();
                Answers.pop_front();
            } else if (!box->button(QMessageBox::Ok)) {
                answer = QMessageBox::Cancel;
            }
            // Recorded before the click, which closes the box.
            Texts << box->text();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            ++Dialogs;
            if (OnDialog)
                OnDialog(*dialog);
            else
                dialog->reject();
        }
    }
    QTimer Timer;
};

// A main window whose Save Cube saves (or not) as the test says.
class TFMainSaving : public TFMain {
public:
    using TFMain::TFMain;
    // False leaves the cube marked modified, which the save question takes as a save that did not
    // happen. True clears the flag as a real save would.
    bool SaveSucceeds = false;
    // Counts runs of the overridden command, whatever their outcome.
    int Saves = 0;

protected:
    // Stands in for the save so no file dialog opens. The save question reaches it on Yes when
    // Save Cube is enabled, as saveQuestion counts.
    void ActionFileSaveCubeExecute() override {
        ++Saves;
        if (SaveSucceeds)
            Document().SetCubeModified(false);
    }
};

// Only the file path is set; every other connection parameter keeps its default.
orv::fb::TFbConnectParams Params(const std::string& path) {
    orv::fb::TFbConnectParams params;
    params.database = path;
    return params;
}

// Creates the database with 4096-byte pages and the ISO8859_1 character set. It then runs the
// script one statement at a time, each in its own transaction committed before the next starts, so
// the CREATE TABLE is committed before the inserts that use the table.
void CreateDatabase(const std::string& path, const std::string& script) {
    orv::fb::TFbAttachment attachment =
        orv::fb::TFbAttachment::Create(Params(path), 4096, "ISO8859_1");
    for (const std::string& statement : orv::fb::SplitScript(script)) {
        orv::fb::TFbTransaction transaction(attachment);
        orv::fb::TFbStatement(transaction, statement).Execute();
        transaction.Commit();
    }
    attachment.Detach();
}

// Three rows with ids counting up from firstId, products Apples, Pears and Plums, and amounts
// 100.50, 200.50 and 300.50. Traced for South with 10: ids 10, 11 and 12. The two source databases
// therefore differ only in ids and region.
std::string SalesScript(const char* region, int firstId) {
    std::string script = "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20), PRODUCT "
                         "VARCHAR(20), AMOUNT NUMERIC(12,2));";
    const char* products[] = {"Apples", "Pears", "Plums"};
    for (int i = 0; i < 3; ++i)
        script += "INSERT INTO SALES VALUES (" + std::to_string(firstId + i) + ", '" + region +
                  "', '" + products[i] + "', " + std::to_string(100 * (i + 1)) + ".50);";
    return script;
}

// Joins entry captions with |, showing separators as -, so a whole menu compares as one string and
// a failure prints the full order.
QString MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts.join(QLatin1Char('|'));
}

// Change events of the window's commands during a pause with nothing to do. Idle turns must
// settle: a rule that switches a command off and on again posts a change event on every turn,
// which makes the next turn, and the window spins on an idle machine.
int CommandChangesWhileIdle(TFMain& window) {
    // Counts only ActionChanged events and returns false, so each event still reaches its action.
    struct TCounter : QObject {
        int changes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            changes += event->type() == QEvent::ActionChanged;
            return false;
        }
    } counter;
    QTest::qWait(100); // the turn after the last real change
    // The filters go on only after the first pause, so changes caused by the test's own last step
    // are not counted.
    for (TAction* action : window.ActionList->Actions())
        action->installEventFilter(&counter);
    QTest::qWait(300);
    for (TAction* action : window.ActionList->Actions())
        action->removeEventFilter(&counter);
    // Zero means the rules have settled; any other count shows a rule flipping a command on idle
    // turns.
    return counter.changes;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<orv::test::TTempDir> Folder;
    // One configuration database serves the whole class and is made in initTestCase. init() resets
    // its database list and the Sales query before each test; other queries, such as Endless, stay
    // once added.
    std::unique_ptr<TApplicationData> Data;
    // Paths of the source databases. Missing is never created, so connecting to it fails.
    std::string North, South, Missing, Big;

    // One database row per (path, alias, flag), in this order.
    void SetDatabases(const std::vector<std::tuple<std::string, std::string, bool>>& rows) {
        orv::config::TConfigCursor& databases = Data->pFIBDatabases();
        while (databases.RecordCount() > 0) {
            databases.Last();
            databases.Delete();
        }
        // Traced for rows A, B: B goes into the empty table, then A is inserted before B, giving
        // A, B.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            // A new row goes before the current one: inserting backwards keeps the order.
            databases.First();
            databases.Insert();
            databases.SetString("DATABASE_PATH", std::get<0>(*it));
            databases.SetString("LOGIN_NAME", "SYSDBA");
            databases.SetString("ALIAS_NAME", std::get<1>(*it));
            databases.SetBoolean("REFRESH_DATA", std::get<2>(*it));
            databases.Post();
        }
        // Left on the first row.
        databases.First();
    }

    // Updates the query of that name, or adds it when absent. A later call for Sales replaces its
    // SQL, which the tests that empty the query rely on.
    void SetQuery(const std::string& name, const std::string& sql) {
        orv::config::TConfigCursor& queries = Data->pFIBQueries();
        if (!queries.Locate({"NAME"}, {name})) {
            queries.Insert();
            queries.SetString("NAME", name);
        } else {
            queries.Edit();
        }
        queries.SetString("SQL_TEXT", sql);
        queries.Post();
    }

    // A window with its dialogs, as start-up makes it.
    template <typename Window = TFMain> std::unique_ptr<Window> MakeWindow() {
        auto window = std::make_unique<Window>(Data.get());
        window->SetDBSelection(new orv::config::ui::TFDBSelection(*Data, window.get()));
        window->SetQuerySelection(new orv::config::ui::TFQuerySelection(*Data, window.get()));
        window->SetRefreshSelection(new orv::config::ui::TFRefreshSelection(*Data, window.get()));
        // Shown and exposed so mouse clicks, key clicks and focus reach it; without exposure only
        // a warning is given and the test carries on.
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("main window not exposed");
        return window;
    }

    // Runs Connect with the mouse, choosing the query `name` and OK.
    static void Connect(TFMain& window, TModalDriver& driver, const QString& name) {
        // The query is chosen by the text in the first column. If no row matches, the list keeps
        // its current row and OK runs with that row.
        driver.OnDialog = [name](QDialog& dialog) {
            auto* query = qobject_cast<orv::config::ui::TFQuerySelection*>(&dialog);
            QVERIFY(query);
            const auto* model = query->cxGridQueriesList->model();
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->index(row, 0).data().toString() == name)
                    query->cxGridQueriesList->setCurrentIndex(model->index(row, 0));
            QTest::mouseClick(query->btnOk, Qt::LeftButton);
        };
        // The rules follow a change of the database list at the next idle moment.
        QTRY_VERIFY(window.btnConnect->isEnabled());
        QTest::mouseClick(window.btnConnect, Qt::LeftButton);
    }

    // A window with the cube of query Sales over database North (three rows), once loaded.
    void OpenNorthSales(std::unique_ptr<TFMain>& window, TModalDriver& driver) {
        // The flag is set, so Connect loads North.
        SetDatabases({{North, "North", true}});
        window = MakeWindow();
        Connect(*window, driver, "Sales");
        // The click returns once the load has started; the load finishes in the background, so the
        // test waits for Loading to clear.
        QTRY_VERIFY(!window->Loading());
    }

private Q_SLOTS:
    void initTestCase() {
        // Starts the Firebird process once for the whole class, before any database is created or
        // opened.
        orv::test::BeginFirebirdTestProcess();
        Folder = std::make_unique<orv::test::TTempDir>("orvalon-mainwindow");
        // The samples go to the user's data folder: a temporary one here.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Folder->File("data")));
        // The configuration folder is redirected as well, so settings also land in the temporary
        // folder.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Folder->File("config")));
        orv::config::TApplicationDataOptions options;
        options.databasePath = Folder->File("orvalon.dat");
        options.programVersion = "1.0.2007.29";
        options.keyFile = Folder->File("password.key");
        Data = std::make_unique<TApplicationData>(options);
        Data->DataModuleCreate();

        North = Folder->File("north.fdb");
        South = Folder->File("south.fdb");
        Missing = Folder->File("missing.fdb");
        Big = Folder->File("big.fdb");
        CreateDatabase(North, SalesScript("North", 1));
        CreateDatabase(South, SalesScript("South", 10));
        // Big holds one empty table. The endless queries read RDB$TYPES, a Firebird system table
        // every database has, so Big needs no rows of its own.
        CreateDatabase(Big, "CREATE TABLE T (I INTEGER);");
    }
    void cleanupTestCase() {
        // Data is released first, while its files and the Firebird process still exist; then the
        // folder goes, then the process.
        Data.reset();
        Folder.reset();
        orv::test::EndFirebirdTestProcess();
    }
    void init() {
        SetDatabases({});
        SetQuery("Sales", "SELECT REGION, PRODUCT, AMOUNT FROM SALES ORDER BY ID");
    }

    // One row per command: name, category, caption, shortcut, tooltip, status tip and whether it
    // can be checked. Tip and status default to empty, which means no tooltip is checked and the
    // status tip must be empty.
    void commandTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<bool>("checkable");
        const QKeySequence none;
        auto row = [](const char* name, const char* category, const char* caption,
                      QKeySequence shortcut, const char* tip = "", const char* status = "",
                      bool checkable = false) {
            QTest::newRow(name) << name << category << caption << shortcut << tip << status
                                << checkable;
        };
        row("ActionFileNewCube", "File", "&New Cube", QKeySequence("Ctrl+N"));
        row("ActionFileOpenCube", "File", "&Open Cube", QKeySequence("Ctrl+O"), "Open",
            "Opens an existing file");
        row("ActionFileSaveCube", "File", "Save Cube", QKeySequence("Ctrl+S"));
        row("ActionFileSaveCubeAs", "File", "&Save Cube As...", none, "Save As",
            "Saves the active cube");
        row("ActionFileOpenLayout", "File", "O&pen Layout", QKeySequence("Shift+Ctrl+O"), "Open",
            "Opens an existing file");
        row("ActionFileSaveLayout", "File", "Save La&yout", QKeySequence("Shift+Ctrl+S"), "Save As",
            "Saves the active cube");
        row("ActionFilePrint", "File", "Print", QKeySequence("Ctrl+P"));
        row("ActionFilePreview", "File", "Preview", QKeySequence("F9"));
        row("ActionFilePageSetup", "File", "Page Setup", none);
        row("ActionFileCustomize", "File", "Customize", none);
        row("ActionFileExit", "File", "E&xit", none, "Exit", "Quits the application");
        row("ActionCubeDBSelection", "Cube", "Database &Selection", QKeySequence("Ctrl+D"));
        row("ActionCubeQueryBuilder", "Cube", "Query Builder", none, "Query Builder",
            "Open the Query Builder");
        row("ActionCubeDBConnect", "Cube", "&Connect", QKeySequence("Ctrl+C"));
        row("ActionCubeRefresh", "Cube", "&Refresh Cube", QKeySequence("F5"));
        row("ActionCubeFieldList", "Cube", "Fiel&d List", QKeySequence("Ctrl+F"));
        row("ActionCubeTotalLocationFar", "Cube Totals Location", "&Far", none, "", "", true);
        row("ActionCubeTotalLocationNear", "Cube Totals Location", "&Near", none, "", "", true);
        // The toggles share a category and take their object name from the caption without spaces;
        // Show Column Totals gives ActionCubeShowColumnTotals.
        for (const char* toggle :
             {"Show Column Totals", "Show Row Totals", "Show Column Grand Totals",
              "Show Row Grand Totals", "Show Totals For Single Values",
              "Show Grand Totals For Single Values"})
            QTest::newRow(toggle) << QString("ActionCube" + QString(toggle).remove(' '))
                                  << "Cube Totals Visibility" << toggle << none << ""
                                  << "" << true;
        for (const char* toggle : {"Show Column Fields", "Show Data Fields", "Show Filter Fields",
                                   "Show Filter Separator", "Show Row Fields"})
            QTest::newRow(toggle) << QString("ActionCube" + QString(toggle).remove(' '))
                                  << "Cube Elements Visibility" << toggle << none << ""
                                  << "" << true;
        row("ActionCustomSummary", "Cube Customization", "Custom Summary", none);
        row("ActionCustomTotals", "Cube Customization", "Custom Totals", none);
        row("ActionExportExcel", "Export", "&Excel", QKeySequence("Ctrl+Alt+E"));
        row("ActionExportText", "Export", "&Text", QKeySequence("Ctrl+Alt+T"));
        row("ActionExportHtml", "Export", "Html", QKeySequence("Ctrl+H"));
        row("ActionExportXML", "Export", "XML", QKeySequence("Ctrl+Alt+X"));
        row("ActionExportChart", "Export", "Chart", none);
        row("ActionAbout", "Help", "&About", none);
    }
    // The window is built but never shown: the command table is complete once it is constructed.
    void commandTable() {
        QFETCH(QString, name);
        TFMain window(Data.get());
        // Looked up by object name in the window's command list.
        TAction* action = window.ActionList->Find(name);
        QVERIFY2(action, qPrintable(name));
        QTEST(action->Category(), "category");
        QTEST(action->text(), "caption");
        QTEST(action->shortcut(), "shortcut");
        // The short hint is the tooltip (Qt's default tooltip is the caption), the long one
        // the status tip.
        QFETCH(QString, statusTip);
        QFETCH(QString, tooltip);
        if (!tooltip.isEmpty())
            QCOMPARE(action->toolTip(), tooltip);
        QCOMPARE(action->statusTip(), statusTip);
        QTEST(action->isCheckable(), "checkable");
    }

    // Whole menus are compared, so order, separators and the ampersands that mark accelerators are
    // all checked.
    void menus() {
        TFMain window(Data.get());
        const QList<QAction*> bar = window.menuBar()->actions();
        QCOMPARE(bar.size(), 3);
        QCOMPARE(bar[0]->text(), QString("&File"));
        QCOMPARE(bar[1]->text(), QString("Cube"));
        QCOMPARE(bar[2]->text(), QString("Help"));
        QCOMPARE(MenuTexts(window.MenuFile),
                 QString("&New Cube|&Open Cube|Save Cube|&Save Cube As...|-|O&pen Layout|Save "
                         "La&yout|-|Page Setup|Preview|Print|Customize|-|Export|-|E&xit"));
        const auto* fileExport = window.MenuFile->findChild<QMenu*>("MenuFileExport");
        QCOMPARE(MenuTexts(fileExport), QString("&Excel|Html|&Text|XML"));
        // The File menu's Html entry has a shortcut of its own and runs the same command.
        QCOMPARE(fileExport->actions()[1]->shortcut(), QKeySequence("Ctrl+Alt+H"));
        QCOMPARE(
            MenuTexts(window.MenuCube),
            QString("Database &Selection|Query Builder|&Connect|&Refresh Cube|Fiel&d "
                    "List|-|Totals Location|Totals Visibility|Elements Visibility|-|Customize"));
        // The Query Builder menu entry carries Ctrl+B, although the command itself has no shortcut
        // in the command table.
        QCOMPARE(window.MenuCube->actions()[1]->shortcut(), QKeySequence("Ctrl+B"));
        QCOMPARE(MenuTexts(window.MenuCube->findChild<QMenu*>("MenuCubeTotalsVisibility")),
                 QString("Show Column Totals|Show Row Totals|-|Show Column Grand Totals|Show Row "
                         "Grand Totals|-|Show Totals For Single Values|Show Grand Totals For "
                         "Single Values"));
        QCOMPARE(MenuTexts(window.MenuHelp), QString("Create Sample Databases|-|&About"));
        QCOMPARE(MenuTexts(window.PopupMenuFormat),
                 QString("&Refresh Cube|-|&Open Cube|&Save Cube As...|-|O&pen Layout|Save "
                         "La&yout|-|Print|Export|-|Totals Location|Totals Visibility|Elements "
                         "Visibility|-|Customize"));
        QCOMPARE(MenuTexts(window.PopupMenuFormat->findChild<QMenu*>("PopupExport")),
                 QString("Chart|&Excel|Html|&Text|XML"));
        // Chart is reachable from the pop-up menu only.
        QVERIFY(!MenuTexts(window.MenuFile->findChild<QMenu*>("MenuFileExport")).contains("Chart"));
    }

    // Ctrl+H reaches the command's own shortcut, and Ctrl+Alt+H the File menu's Html entry. With
    // the handler replaced by a counter, each must add one, giving 2.
    void htmlByShortcutAndByMenuRunTheSameCommand() {
        auto window = MakeWindow();
        int runs = 0;
        window->ActionExportHtml->OnExecute = [&runs] { ++runs; };
        QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(runs, 2);
    }

    // After init() there are no databases, so Connect is off, and there is no cube, so the
    // commands that need one are off. QTRY waits for the first idle turn, where the rules are
    // applied.
    void rulesWithoutACube() {
        auto window = MakeWindow();
        QTRY_VERIFY(!window->ActionCubeDBConnect->isEnabled());
        QVERIFY(!window->btnConnect->isEnabled());
        for (TAction* enabled :
             {window->ActionFileNewCube, window->ActionFileOpenCube, window->ActionFileSaveLayout,
              window->ActionFilePrint, window->ActionExportHtml, window->ActionFileExit,
              window->ActionCubeDBSelection, window->ActionAbout,
              window->ActionCubeShowGrandTotalsForSingleValues, window->ActionCubeShowColumnFields,
              window->ActionCubeShowDataFields, window->ActionCubeShowFilterFields,
              window->ActionCubeShowFilterSeparator, window->ActionCubeShowRowFields})
            QVERIFY2(enabled->isEnabled(), qPrintable(enabled->objectName()));
        for (TAction* disabled :
             {window->ActionFileSaveCube, window->ActionFileSaveCubeAs,
              window->ActionFileOpenLayout, window->ActionCubeFieldList, window->ActionCubeRefresh,
              window->ActionCubeTotalLocationFar, window->ActionCubeTotalLocationNear,
              window->ActionCubeShowColumnTotals, window->ActionCubeShowRowTotals,
              window->ActionCubeShowColumnGrandTotals, window->ActionCubeShowRowGrandTotals,
              window->ActionCubeShowTotalsForSingleValues, window->ActionCustomTotals,
              window->ActionCustomSummary})
            QVERIFY2(!disabled->isEnabled(), qPrintable(disabled->objectName()));
        // The top-values controls follow the same rule as the cube commands.
        QVERIFY(!window->speTopCount->isEnabled());
        QVERIFY(!window->cbxTopValuesShowOthers->isEnabled());
        // With nothing changing, the rules must post no change events.
        QCOMPARE(CommandChangesWhileIdle(*window), 0);

        // A database added elsewhere enables Connect at the next idle moment.
        SetDatabases({{North, "North", true}});
        QTRY_VERIFY(window->ActionCubeDBConnect->isEnabled());
        QVERIFY(window->btnConnect->isEnabled());
    }

    void commandRunFromCodeChecksItsRuleFirst() {
        TFMain window(Data.get());
        // Even when left enabled by someone, the rule is asked again and says no.
        window.ActionCubeFieldList->setEnabled(true);
        QVERIFY(!window.ActionCubeFieldList->Execute());
        QVERIFY(!window.DBPivotGrid->FieldListWindow()->isVisible());
        // A command whose rule allows it runs, and Execute reports true, even without a cube.
        QVERIFY(window.ActionCubeShowRowFields->Execute());
    }

    void checkMarksFollowTheGrid() {
        auto window = MakeWindow();
        SetDatabases({{North, "North", true}});
        TModalDriver driver;
        Connect(*window, driver, "Sales");
        QTRY_VERIFY(!window->Loading());
        // No error box came during the load.
        QVERIFY2(driver.Texts.isEmpty(), qPrintable(driver.Texts.join('\n')));
        // The totals commands come on at the idle turn after the cube arrives.
        QTRY_VERIFY(window->ActionCubeShowRowTotals->isEnabled());

        // From the pop-up menu: the grid and the mark in the Cube menu change alike.
        QVERIFY(window->ActionCubeShowRowTotals->isChecked());
        auto* totals = window->PopupMenuFormat->findChild<QMenu*>("PopupTotalsVisibility");
        QVERIFY(totals->actions().contains(window->ActionCubeShowRowTotals));
        window->ActionCubeShowRowTotals->trigger(); // as the menu entry does
        // The grid's option changed together with the mark.
        QVERIFY(!window->DBPivotGrid->Options().showRowTotals);
        QVERIFY(!window->ActionCubeShowRowTotals->isChecked());

        // Changed by code in the grid: the mark follows at the next idle moment.
        auto options = window->DBPivotGrid->Options();
        options.showFilterFields = false;
        window->DBPivotGrid->SetOptions(options);
        QTRY_VERIFY(!window->ActionCubeShowFilterFields->isChecked());

        // Far and Near: a radio group.
        QVERIFY(window->ActionCubeTotalLocationFar->isChecked());
        window->ActionCubeTotalLocationNear->trigger();
        QVERIFY(window->ActionCubeTotalLocationNear->isChecked());
        QVERIFY(!window->ActionCubeTotalLocationFar->isChecked());
        // Checking Near also sets the grid's totals location.
        QCOMPARE(window->DBPivotGrid->Options().totalsLocation,
                 orv::pivot::TPivotTotalsLocation::ptlNear);
        QCOMPARE(CommandChangesWhileIdle(*window), 0);
    }

    void titleStatusAndProgress() {
        auto window = MakeWindow();
        QCOMPARE(window->windowTitle(), QString("Orvalon [New untitled cube]"));
        // Setting the name updates the title at once, without waiting for an idle turn.
        window->Document().SetCurrentCubeName("sales.ovq");
        QCOMPARE(window->windowTitle(), QString("Orvalon [sales.ovq]"));

        // Ready is set on an idle turn, so the test waits for it.
        QTRY_COMPARE(window->StatusText(), QString("Ready"));
        window->ShowStatus("Working");
        // Traced: 50 of 200 is a quarter, so the bar must stand at a quarter of its maximum,
        // whatever range the bar uses.
        window->ShowProgress(200, 50);
        QCOMPARE(window->StatusText(), QString("Working"));
        QCOMPARE(window->dxStatusBar->ProgressBar()->value(),
                 window->dxStatusBar->ProgressBar()->maximum() / 4);
        // Idle again: "Ready" and an empty bar.
        QTRY_COMPARE(window->StatusText(), QString("Ready"));
        QCOMPARE(window->dxStatusBar->ProgressBar()->value(), 0);

        // The long hint of the menu entry under the pointer.
        window->MenuFile->popup(window->mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(window->MenuFile));
        const QRect entry = window->MenuFile->actionGeometry(window->ActionFileOpenCube);
        // Moving the pointer over Open Cube makes it the active entry, and its status tip is
        // shown.
        QTest::mouseMove(window->MenuFile, entry.center());
        QTRY_COMPARE(window->StatusText(), QString("Opens an existing file"));
        window->MenuFile->close();
    }

    // Each row gives: whether the cube is modified; the buttons planned for the boxes; whether a
    // cube with rows is loaded, which enables Save Cube; whether the overridden save clears the
    // flag; whether the close goes ahead; and the expected box texts.
    void saveQuestion_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("saveEnabled"); // a cube with rows
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("texts");
        const QString question = "Save changes to New untitled cube?";
        const QList<int> yes{QMessageBox::Yes};
        QTest::newRow("not modified")
            << false << QList<int>{} << false << false << true << QStringList{};
        QTest::newRow("No") << true << QList<int>{QMessageBox::No} << false << false << true
                            << QStringList{question};
        // Cancel keeps the window open, and no save runs although one would be possible.
        QTest::newRow("Cancel") << true << QList<int>{QMessageBox::Cancel} << true << true << false
                                << QStringList{question};
        // A cube without rows cannot be saved: the box says so and the question comes again.
        QTest::newRow("Yes, Save Cube disabled, then Cancel")
            << true << QList<int>{QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Cancel} << false
            << false << false
            << QStringList{question, "New untitled cube has no rows, so it cannot be saved.",
                           question};
        // Yes runs the save, but it leaves the cube modified, so the close stops after one
        // question.
        QTest::newRow("Yes, not saved")
            << true << yes << true << false << false << QStringList{question};
        QTest::newRow("Yes, saved") << true << yes << true << true << true << QStringList{question};
    }
    void saveQuestion() {
        QFETCH(bool, modified);
        QFETCH(QList<int>, answers);
        QFETCH(bool, saveEnabled);
        QFETCH(bool, saveSucceeds);
        QFETCH(bool, goesOn);
        SetDatabases({{North, "North", true}});
        // The saving window replaces Save Cube, so a Yes needs no file dialog.
        auto window = MakeWindow<TFMainSaving>();
        window->SaveSucceeds = saveSucceeds;
        TModalDriver driver;
        // Only these rows load the cube. The others keep a new cube without rows, whose Save Cube
        // is disabled.
        if (saveEnabled) {
            Connect(*window, driver, "Sales");
            QTRY_VERIFY(!window->Loading());
            QVERIFY(window->CubeLoaded());
        }
        window->Document().SetCubeModified(modified);
        for (int answer : answers)
            driver.Answers.push_back(QMessageBox::StandardButton(answer));
        // Texts from loading are cleared, so only the close's boxes are compared.
        driver.Texts.clear();

        // The close question is the save question.
        window->ActionFileExit->trigger();
        // goesOn means the close went ahead and hid the window.
        QCOMPARE(window->isVisible(), !goesOn);
        QTEST(driver.Texts, "texts");
        // A save runs only after a first Yes, and only when Save Cube is enabled; the no-rows row
        // answers Yes but never saves.
        QCOMPARE(window->Saves, answers.value(0) == QMessageBox::Yes && saveEnabled ? 1 : 0);
    }

    // A refresh that brought no rows leaves a changed cube that cannot be saved: Yes says
    // why, and the question comes again, so that the user can still choose.
    void yesToACubeThatCannotBeSavedSaysWhyAndAsksAgain_data() {
        QTest::addColumn<int>("secondAnswer");
        QTest::newRow("then No") << int(QMessageBox::No);
        QTest::newRow("then Cancel") << int(QMessageBox::Cancel);
    }
    void yesToACubeThatCannotBeSavedSaysWhyAndAsksAgain() {
        QFETCH(int, secondAnswer);
        TModalDriver driver;
        std::unique_ptr<TFMain> window;
        OpenNorthSales(window, driver);
        QVERIFY(window->CubeLoaded());

        // The query is changed to return no rows, the refresh dialog is answered with OK, and F5
        // refreshes. The flag is cleared before F5, so CubeModified afterwards shows that the
        // empty refresh marked the cube as changed.
        SetQuery("Sales", "SELECT REGION, PRODUCT, AMOUNT FROM SALES WHERE ID < 0");
        driver.OnDialog = [](QDialog& dialog) {
            auto* refresh = qobject_cast<orv::config::ui::TFRefreshSelection*>(&dialog);
            QVERIFY(refresh);
            QTest::mouseClick(refresh->btnOk, Qt::LeftButton);
        };
        window->Document().SetCubeModified(false);
        QTest::keyClick(window.get(), Qt::Key_F5);
        QTRY_VERIFY(!window->Loading());
        // The refresh replaced North's three rows with none.
        QCOMPARE(window->Document().mtbMemTableMain().RecordCount(), 0);
        QVERIFY(window->CubeModified());

        // Yes, then Ok for the no-rows box, then the row's answer: No closes the window, Cancel
        // keeps it open.
        driver.Answers = {QMessageBox::Yes, QMessageBox::Ok,
                          QMessageBox::StandardButton(secondAnswer)};
        driver.Texts.clear();
        window->ActionFileExit->trigger();
        const QString question = "Save changes to New untitled cube?";
        QCOMPARE(driver.Texts,
                 (QStringList{question, "New untitled cube has no rows, so it cannot be saved.",
                              question}));
        QCOMPARE(window->isVisible(), secondAnswer == QMessageBox::Cancel);
    }

    // Every way a command can be started shows its error in the error box; nothing leaves
    // the slot that would end the program, and the window and its cube stay as they were.
    void errorsOfEveryEntryPointGoToTheErrorBox_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("error"); // part of the error box's text
        QTest::newRow("Connect entry, the save fails") << "Connect entry"
                                                       << "Lost.ovq";
        QTest::newRow("Connect button, the save fails") << "Connect button"
                                                        << "Lost.ovq";
        QTest::newRow("F5, the cube's query is gone") << "F5"
                                                      << "Query Sales not found!";
        QTest::newRow("Field List button, the command fails") << "Field List button"
                                                              << "Field list failed";
        QTest::newRow("File Export Html entry, the file cannot be written") << "Html entry"
                                                                            << "gone";
        QTest::newRow("Cube Query Builder entry, the command fails") << "Query Builder entry"
                                                                     << "Query builder failed";
    }
    void errorsOfEveryEntryPointGoToTheErrorBox() {
        QFETCH(QString, entry);
        QFETCH(QString, error);
        TModalDriver driver;
        std::unique_ptr<TFMain> window;
        OpenNorthSales(window, driver);
        QVERIFY(window->CubeLoaded());
        // The field list is hidden so the final check can show the button opening it again.
        window->DBPivotGrid->FieldListWindow()->hide();
        driver.Texts.clear();
        driver.Dialogs = 0;
        driver.OnDialog = nullptr;
        // This folder is never created, so any save or export into it fails.
        const QString gone = QString::fromStdString(Folder->File("gone"));
        // A cube saved before, in a folder that has gone since.
        window->Document().SetCurrentCubeName("Lost.ovq");
        window->Document().SetCubeFileName((gone + "/Lost.ovq").toStdString());
        window->Document().SetCubeModified(true);
        // The real Field List handler is kept, to be restored before the last checks.
        const auto fieldList = window->ActionCubeFieldList->OnExecute;

        if (entry.startsWith("Connect")) {
            // Yes at the save question makes the save into the missing folder fail. Its error box
            // follows, and the query selection never opens.
            driver.Answers.push_back(QMessageBox::Yes);
            if (entry == "Connect button")
                QTest::mouseClick(window->btnConnect, Qt::LeftButton);
            else
                window->ActionCubeDBConnect->trigger();
            QCOMPARE(driver.Texts.value(0), QString("Save changes to Lost.ovq?"));
            QCOMPARE(driver.Dialogs, 0); // Connect stopped at the failed save
        } else if (entry == "F5") {
            // Deleting the Sales query leaves the refresh nothing to run, and that is the error
            // expected.
            orv::config::TConfigCursor& queries = Data->pFIBQueries();
            QVERIFY(queries.Locate({"NAME"}, {std::string("Sales")}));
            queries.Delete();
            QTest::keyClick(window.get(), Qt::Key_F5);
        } else if (entry == "Field List button") {
            // Replaced by a handler that throws, so the exception must be caught in the button's
            // slot.
            window->ActionCubeFieldList->OnExecute = [] {
                throw std::runtime_error("Field list failed");
            };
            QTest::mouseClick(window->btnFieldList, Qt::LeftButton);
        } else if (entry == "Html entry") {
            // The name is typed with the missing folder in front, relative to its parent, so the
            // export tries to write into a folder that does not exist.
            driver.OnDialog = [gone](QDialog& dialog) {
                // The name in the folder shown, then Save.
                auto* files = qobject_cast<QFileDialog*>(&dialog);
                auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(files && name);
                files->setDirectory(QFileInfo(gone).path());
                name->setText("gone/pivot.html");
                dialog.accept();
            };
            // Ctrl+Alt+H is the File menu's Html entry, as menus() checks.
            QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
            QCOMPARE(driver.Dialogs, 1);
        } else if (entry == "Query Builder entry") {
            window->ActionCubeQueryBuilder->OnExecute = [] {
                throw std::runtime_error("Query builder failed");
            };
            // Ctrl+B is the shortcut of the Query Builder menu entry.
            QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier);
        }
        // The error is the last box shown; for Connect, the save question comes before it.
        QVERIFY2(!driver.Texts.isEmpty() && driver.Texts.last().contains(error),
                 qPrintable(driver.Texts.join('\n')));

        // The window goes on as before: the cube unsaved and whole, the commands at work.
        QVERIFY(window->isVisible());
        QVERIFY(window->CubeModified());
        // North's three rows are all still there.
        QCOMPARE(window->Document().mtbMemTableMain().RecordCount(), 3);
        // The real handler is put back before the button is tried again.
        window->ActionCubeFieldList->OnExecute = fieldList;
        // Ready shows that error handling has ended and the window is idle.
        QTRY_COMPARE(window->StatusText(), QString("Ready"));
        QTest::mouseClick(window->btnFieldList, Qt::LeftButton);
        QVERIFY(window->DBPivotGrid->FieldListWindow()->isVisible());
    }

    void connectLoadsTheFlaggedDatabasesIntoTheGrid() {
        // Four rows. North loads. Missing fails and gives the one error box. South is not flagged
        // and is skipped. South again is flagged and loads the same file under another alias.
        // Traced: 3 + 3 = 6 rows.
        SetDatabases({{North, "North", true},
                      {Missing, "Lost", true},
                      {South, "South", false},
                      {South, "South again", true}});
        auto window = MakeWindow();
        TModalDriver driver;
        Connect(*window, driver, "Sales");
        // One dialog, the query selection; the failed database brings a message box, not a dialog.
        QCOMPARE(driver.Dialogs, 1);
        QTRY_VERIFY(!window->Loading());

        // One error box, for the database that failed, naming its path.
        QCOMPARE(driver.Texts.size(), 1);
        QVERIFY(driver.Texts[0].startsWith(
            QString::fromStdString("Can't connect to database " + Missing + "\r\n")));

        // Rows of the flagged databases that answered, tagged, the last fetched first.
        orv::memtable::TnbmtMemTable& table = window->Document().mtbMemTableMain();
        QCOMPARE(table.RecordCount(), 6);
        // The table starts with the last database loaded and ends with the first.
        table.First();
        QCOMPARE(QString::fromStdString(table.FieldByName("DataBaseAlias").AsString()),
                 QString("South again"));
        QCOMPARE(QString::fromStdString(table.FieldByName("QueryName").AsString()),
                 QString("Sales"));
        table.Last();
        QCOMPARE(QString::fromStdString(table.FieldByName("DataBaseAlias").AsString()),
                 QString("North"));

        // A fresh load counts as a change, enables Save Cube, shows the field list, and hides the
        // Cancel button once it is done.
        QVERIFY(window->CubeModified());
        QVERIFY(window->ActionFileSaveCube->isEnabled());
        QVERIFY(window->DBPivotGrid->FieldListWindow()->isVisible());
        QTRY_COMPARE(window->StatusText(), QString("Ready"));
        QVERIFY(!window->dxStatusBar->CancelButton()->isVisible());

        // The grid shows the document: a field in the data area sums both databases.
        window->DBPivotGrid->MoveField("AMOUNT", orv::pivot::TPivotArea::pvaData, 0);
        window->DBPivotGrid->MoveField("DataBaseAlias", orv::pivot::TPivotArea::pvaRow, 0);
        QVERIFY(window->DBPivotGrid->Result());
        QCOMPARE(window->Document().Definition(), window->DBPivotGrid->Definition());
        window->DBPivotGrid->SelectCells({0, 0, 1, 0});
        const QString text = window->DBPivotGrid->SelectionText();
        // The selected cells' text must name both aliases.
        QVERIFY2(text.contains("North") && text.contains("South again"), qPrintable(text));
    }

    // While rows arrive, the status text counts them (of the database and in all) and the
    // bar runs, since nobody knows yet how many will come.
    void progressFollowsTheRowsAsTheyArrive() {
        // The triple cross join of RDB$TYPES yields the cube of its row count, so the load is
        // still running when the checks are made.
        SetQuery("Endless", "SELECT A.RDB$TYPE AS X FROM RDB$TYPES A, RDB$TYPES B, RDB$TYPES C");
        SetDatabases({{Big, "Big", true}});
        auto window = MakeWindow();
        TModalDriver driver;
        Connect(*window, driver, "Endless");
        // Connect returns with the load running in the background.
        QVERIFY(window->Loading());
        // The counts may carry the locale's group separators, so the number pattern admits digits,
        // commas, dots and white space.
        static const QRegularExpression counts(
            "^Loading 1 of 1 databases: ([0-9][0-9,.\\s]*) rows, ([0-9][0-9,.\\s]*) in all$");
        // Keeps only the digits; 12,345 gives 12345.
        const auto rowsIn = [](const QString& text) {
            return QString(text).remove(QRegularExpression("[^0-9]")).toLongLong();
        };
        QTRY_VERIFY(counts.match(window->StatusText()).hasMatch() &&
                    rowsIn(counts.match(window->StatusText()).captured(1)) > 0);
        const QRegularExpressionMatch first = counts.match(window->StatusText());
        QCOMPARE(rowsIn(first.captured(2)), rowsIn(first.captured(1))); // one database
        QVERIFY(window->dxStatusBar->ProgressBusy());
        // A maximum of 0 is how the bar runs busy for a load of unknown length, matching
        // ProgressBusy.
        QCOMPARE(window->dxStatusBar->ProgressBar()->maximum(), 0);
        // The count goes on.
        QTRY_VERIFY(rowsIn(counts.match(window->StatusText()).captured(1)) >
                    rowsIn(first.captured(1)));

        // Cancelled from code. Stopping may take a while, hence the 30 s limit.
        window->CancelLoad();
        QTRY_VERIFY_WITH_TIMEOUT(!window->Loading(), 30000);
        QTRY_COMPARE(window->StatusText(), QString("Ready"));
        QVERIFY(!window->dxStatusBar->ProgressBusy());
        QCOMPARE(window->dxStatusBar->ProgressBar()->value(), 0);
    }

    void cancelStopsTheLoad() {
        // A query that runs for a long time: the cross product of a system table.
        SetQuery("Endless", "SELECT A.RDB$TYPE AS X FROM RDB$TYPES A, RDB$TYPES B, RDB$TYPES C");
        // North returns its three rows quickly, while Big's endless query keeps the load running.
        SetDatabases({{North, "North", true}, {Big, "Big", true}});
        auto window = MakeWindow();
        TModalDriver driver;
        Connect(*window, driver, "Endless");
        QVERIFY(window->Loading());
        // The Cancel button is shown only while loading.
        QVERIFY(window->dxStatusBar->CancelButton()->isVisible());
        // The window answers while the load runs: everything but Exit and About waits.
        QTRY_VERIFY(!window->ActionCubeDBSelection->isEnabled());
        QVERIFY(window->ActionAbout->isEnabled());
        // Clicked with the mouse, as a user would stop the load.
        QTest::mouseClick(window->dxStatusBar->CancelButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window->Loading(), 30000);
        QVERIFY(!window->dxStatusBar->CancelButton()->isVisible());
        // Nothing of the cancelled database came in; the window is usable again.
        orv::memtable::TnbmtMemTable& table = window->Document().mtbMemTableMain();
        // Reads nothing when the table is not active; First is called only on an active table.
        for (table.Active() ? table.First() : void(); table.Active() && !table.Eof(); table.Next())
            QCOMPARE(QString::fromStdString(table.FieldByName("DataBaseAlias").AsString()),
                     QString("North"));
        QTRY_VERIFY(window->ActionCubeDBSelection->isEnabled());
    }

    void ctrlCCopiesInTheGridAndConnectsElsewhere() {
        SetDatabases({{North, "North", true}});
        auto window = MakeWindow();
        TModalDriver driver;
        Connect(*window, driver, "Sales");
        QTRY_VERIFY(!window->Loading());
        window->DBPivotGrid->FieldListWindow()->hide();
        // AMOUNT as data and PRODUCT as rows give cells whose copied text includes the product
        // Apples.
        window->DBPivotGrid->MoveField("AMOUNT", orv::pivot::TPivotArea::pvaData, 0);
        window->DBPivotGrid->MoveField("PRODUCT", orv::pivot::TPivotArea::pvaRow, 0);
        // The window must be active and the grid focused so that keys go where a user's would.
        window->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == window.get());

        // The grid has the focus and a selection: Ctrl+C copies, Connect does not run.
        window->DBPivotGrid->setFocus();
        QTRY_VERIFY(window->DBPivotGrid->hasFocus());
        window->DBPivotGrid->SelectCells({0, 0, 1, 0});
        // Cleared so that the text found afterwards comes from this Ctrl+C.
        QApplication::clipboard()->clear();
        driver.Dialogs = 0;
        driver.OnDialog = nullptr; // would cancel the query selection
        QTest::keyClick(window->DBPivotGrid, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QApplication::clipboard()->text().contains("Apples"));
        // Allows time for a Connect dialog to open had Ctrl+C reached the command; none may have
        // opened.
        QTest::qWait(100);
        QCOMPARE(driver.Dialogs, 0);

        // The focus elsewhere: Ctrl+C is Connect (the save question first, then the dialog).
        window->Document().SetCubeModified(false);
        window->btnFieldList->setFocus();
        QTRY_VERIFY(window->btnFieldList->hasFocus());
        QTest::keyClick(window->btnFieldList, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(driver.Dialogs, 1);
    }

    void sampleDatabasesGiveACube() {
        auto window = MakeWindow();
        TModalDriver driver;
        // Yes answers the offer to create the samples, and Ok the box reporting them, whose text
        // names Sample Sales. The database list then holds three rows.
        driver.Answers = {QMessageBox::Yes, QMessageBox::Ok};
        window->ActionHelpCreateSampleDatabases->trigger();
        QCOMPARE(driver.Texts.size(), 2);
        QVERIFY(driver.Texts[1].contains("Sample Sales"));
        QCOMPARE(Data->pFIBDatabases().RecordCount(), 3);

        Connect(*window, driver, "Sample Sales");
        // Loading all the samples is allowed up to 60 s.
        QTRY_VERIFY_WITH_TIMEOUT(!window->Loading(), 60000);
        // Still only the two boxes from creation: the load raised no error.
        QCOMPARE(driver.Texts.size(), 2); // no error box
        QVERIFY(window->CubeLoaded());
        QVERIFY(window->Document().mtbMemTableMain().RecordCount() > 1000);
    }

    void refreshReplacesTheTickedDatabasesRows() {
        // Both databases load, AMOUNT goes to the data area, and the definition is kept to compare
        // after the refresh.
        SetDatabases({{North, "North", true}, {South, "South", true}});
        auto window = MakeWindow();
        TModalDriver driver;
        Connect(*window, driver, "Sales");
        QTRY_VERIFY(!window->Loading());
        window->DBPivotGrid->MoveField("AMOUNT", orv::pivot::TPivotArea::pvaData, 0);
        const auto arrangement = window->DBPivotGrid->Definition();

        // Only South ticked, in the refresh dialog itself.
        driver.OnDialog = [](QDialog& dialog) {
            auto* refresh = qobject_cast<orv::config::ui::TFRefreshSelection*>(&dialog);
            QVERIFY(refresh);
            const auto* model = refresh->cxGridDatabases->model();
            QCOMPARE(model->rowCount(), 2);
            // The first row is unticked through the model, as its check box would be, leaving
            // South as the only ticked database.
            QVERIFY(refresh->cxGridDatabases->model()->setData(model->index(0, 0), Qt::Unchecked,
                                                               Qt::CheckStateRole));
            QTest::mouseClick(refresh->btnOk, Qt::LeftButton);
        };
        window->Document().SetCubeModified(false);
        QTest::keyClick(window.get(), Qt::Key_F5);
        QTRY_VERIFY(!window->Loading());
        // Traced: North's 3 rows stay and South's 3 are replaced by a fresh 3, so the count is 6
        // again rather than 3 or 9.
        QCOMPARE(window->Document().mtbMemTableMain().RecordCount(), 6);
        // The refresh marks the cube as changed.
        QVERIFY(window->CubeModified());
        // The arrangement stays.
        QCOMPARE(window->DBPivotGrid->Definition().fields, arrangement.fields);
        // No box came up during the refresh.
        QVERIFY(driver.Texts.isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
