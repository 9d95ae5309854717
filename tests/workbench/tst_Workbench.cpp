// The query workbench over a real configuration database and the EMPLOYEE example database,
// driven with the mouse and the keyboard.

#include "FirebirdTestProcess.h"
#include "TTempDir.h"
#include "WorkbenchTestSupport.h"
#include "config/TApplicationData.h"
#include "config/ui/TConfigGrid.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "querybuilder/ui/TQBTable.h"
#include "querybuilder/ui/TQBWorkArea.h"
#include "workbench/TFQueryBuilder.h"
#include "workbench/TMetadataTree.h"
#include "workbench/TQueryResultModel.h"
#include "workbench/TSqlEditor.h"
#include "workbench/TWorkbenchBuilderPage.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using orv::config::TApplicationData;
using orv::config::TConfigCursor;
using orv::workbench::TFQueryBuilder;
using orv::workbench::TMetadataTree;
using orv::workbench::TSqlEditor;
using orv::workbench::test::TModalAnswerer;

namespace {

// Set once in initTestCase and read by every test; the window connects to this file and
// EmployeeScalar opens it directly.
std::string EmployeePath;
// Holds the folder of the EMPLOYEE database for the whole run. cleanupTestCase resets it before
// the Firebird test process ends.
std::unique_ptr<orv::test::TTempDir> EmployeeFolder;

std::string EmployeeScalar(const std::string& sql) {
    orv::fb::TFbConnectParams params;
    params.database = EmployeePath;
    orv::fb::TFbAttachment attachment = orv::fb::TFbAttachment::Attach(params);
    orv::fb::TFbTransaction transaction(attachment);
    orv::fb::TFbStatement statement(transaction, sql);
    orv::fb::TFbResultSet rows = statement.Open();
    return rows.Next() ? rows.Text(0) : "<none>";
}

// Clicks the toolbar button made for the action rather than triggering the action itself. A
// disabled action then fails the test with the action's text, instead of the click doing nothing.
void Click(QToolBar* bar, QAction* action) {
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(action->text() + " is disabled"));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Selects all first, so the typed keys replace the editor's text instead of being inserted at the
// cursor. The keys go to the viewport as key events, the way a user's typing arrives.
void Type(TSqlEditor* editor, const QString& text) {
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor->viewport(), text);
}

// Searches only the direct children of the given root and compares the node text exactly, so names
// are the bare object names without SQL quoting. It returns nullptr when the root is missing or no
// child matches.
QTreeWidgetItem* ObjectNode(TMetadataTree* tree, TMetadataTree::TImage root, const QString& name) {
    QTreeWidgetItem* parent = tree->Root(root);
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    return nullptr;
}

// Expands the parent, or the node itself for a root, and scrolls to the node, so visualItemRect
// gives a real on-screen point. A single click first makes the node current before the
// double-click. node must not be null.
void DoubleClickNode(TMetadataTree* tree, QTreeWidgetItem* node) {
    tree->expandItem(node->parent() ? node->parent() : node);
    tree->scrollToItem(node);
    const QPoint centre = tree->visualItemRect(node).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
}

} // namespace

// init and cleanup give each test function a fresh configuration folder, configuration data and
// window. The EMPLOYEE database and the Firebird process are set up once for the whole run.
class TestWorkbench : public QObject {
    Q_OBJECT

    std::unique_ptr<orv::test::TTempDir> Folder;
    // The window is built on a reference to this object, so cleanup destroys Window before Data.
    std::unique_ptr<TApplicationData> Data;
    std::unique_ptr<TFQueryBuilder> Window;

    // Appends a row to the configured databases, always with login SYSDBA. ConnectTo later finds
    // the row in the window's chooser by its alias.
    void AddDatabase(const std::string& alias, const std::string& path,
                     const std::string& password = "masterkey") {
        TConfigCursor& databases = Data->pFIBDatabases();
        databases.Last();
        databases.Insert();
        databases.SetString("ALIAS_NAME", alias);
        databases.SetString("DATABASE_PATH", path);
        databases.SetString("LOGIN_NAME", "SYSDBA");
        databases.SetString("LOGIN_PASSWORD", password);
        databases.Post();
    }

    // The ID is read after Post, while the cursor still stands on the new row.
    std::int64_t AddQuery(const std::string& name, const std::string& sql) {
        TConfigCursor& queries = Data->pFIBQueries();
        queries.Last();
        queries.Insert();
        queries.SetString("NAME", name);
        queries.SetString("SQL_TEXT", sql);
        queries.Post();
        return queries.AsInteger("ID");
    }

    // Locate moves the shared queries cursor. A missing row gives "<gone>", so a deleted query
    // shows up as a failed comparison rather than as an error.
    std::string QueryText(std::int64_t id) {
        TConfigCursor& queries = Data->pFIBQueries();
        return queries.Locate({"ID"}, {id}) ? queries.AsString("SQL_TEXT") : "<gone>";
    }

    // Shows the window, chooses the alias and clicks Connect.
    void ConnectTo(const QString& alias) {
        Window->show();
        // Waits until the window is exposed, so the later mouse clicks land on visible widgets.
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        QComboBox* chooser = Window->cxComboBoxDBList;
        const int index = chooser->findText(alias);
        // Index 0 fails as well as -1, so the alias must be an entry after the first one.
        QVERIFY(index > 0);
        chooser->setCurrentIndex(index);
        // Refreshes the actions' enabled state after the choice changes, so Click finds Connect
        // enabled.
        Window->ActionListUpdate();
        Click(Window->ToolBar, Window->actConnect);
    }

    // The database row is added again in each test, because every test starts with new
    // configuration data.
    void ConnectEmployee() {
        AddDatabase("EMP", EmployeePath);
        ConnectTo("EMP");
        QVERIFY(Window->Connected());
    }

    // Waits until the window is active, so shortcut keys such as Ctrl+S reach it, then refreshes
    // the actions.
    void Activate() {
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));
        Window->ActionListUpdate();
    }

    // Refreshes the actions first, because text typed since the last update can change whether
    // Execute is enabled.
    void Execute() {
        Window->ActionListUpdate();
        Click(Window->ToolBar, Window->actExecuteQuery);
    }

private Q_SLOTS:
    // Builds the EMPLOYEE database once for all tests. The folder is opened to everyone because
    // the refused-login case reaches the same file through the server named by ORV_FB_SERVER.
    void initTestCase() {
        orv::test::BeginFirebirdTestProcess();
        EmployeeFolder = std::make_unique<orv::test::TTempDir>("orvalon-employee");
        EmployeeFolder->OpenToEveryone();
        QString error;
        EmployeePath =
            orv::workbench::test::CreateEmployeeDatabase(EmployeeFolder->Path().string(), error);
        // Stops the whole run, reporting the reason, when the example script is not installed.
        QVERIFY2(!EmployeePath.empty(), qPrintable(error));
        // A name that only a quoted identifier can reach.
        orv::fb::TFbConnectParams params;
        params.database = EmployeePath;
        orv::fb::TFbAttachment attachment = orv::fb::TFbAttachment::Attach(params);
        orv::fb::TFbTransaction transaction(attachment);
        // Inside a quoted identifier a doubled quote stands for one quote. The C++ literal gives
        // the SQL text "Odd ""Name""", so the table is named Odd "Name", and it has a column named
        // a b.
        orv::fb::TFbStatement(transaction,
                              "CREATE TABLE \"Odd \"\"Name\"\"\" (\"a b\" INTEGER, C VARCHAR(5))")
            .Execute();
        // Committed so the new table is visible to the connections the tests open later.
        transaction.Commit();
    }
    // The folder is removed while the Firebird test process is still running.
    void cleanupTestCase() {
        EmployeeFolder.reset();
        orv::test::EndFirebirdTestProcess();
    }
    // DataModuleCreate runs before the window is constructed on the data.
    void init() {
        Folder = std::make_unique<orv::test::TTempDir>("orvalon-workbench");
        orv::config::TApplicationDataOptions options;
        options.databasePath = Folder->File("orvalon.dat");
        options.programVersion = "1.0.2007.29";
        options.keyFile = Folder->File("password.key");
        Data = std::make_unique<TApplicationData>(options);
        Data->DataModuleCreate();
        Window = std::make_unique<TFQueryBuilder>(*Data);
    }
    // Reverse order of init: the window goes first, since it refers to Data.
    void cleanup() {
        Window.reset();
        Data.reset();
        Folder.reset();
    }

    // Checks the initial title and size, then connecting and disconnecting the EMPLOYEE database.
    void connectListsTheDatabaseObjectsWithCounts() {
        QCOMPARE(Window->windowTitle(), QString("Query Builder"));
        QCOMPARE(Window->size(), QSize(783, 540));
        ConnectEmployee();
        QCOMPARE(Window->windowTitle(), QString("Query Builder [EMP (<New query>)]"));
        QVERIFY(!Window->cxComboBoxDBList->isEnabled());
        QVERIFY(!Window->actConnect->isEnabled());

        TMetadataTree* tree = Window->cxTreeViewObjectList;
        // The expected table count is taken from the database itself. Every relation that is not a
        // view is counted, including the system relations that also appear in the tree.
        const std::string tables =
            EmployeeScalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$VIEW_SOURCE IS NULL");
        // Exactly three roots: tables, views and procedures. The views and procedures counts are
        // fixed by the example database.
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->Root(TMetadataTree::imTable)->text(0),
                 QString("Tables (%1)").arg(QString::fromStdString(tables)));
        QCOMPARE(tree->Root(TMetadataTree::imView)->text(0), QString("Views (1)"));
        QCOMPARE(tree->Root(TMetadataTree::imProcedure)->text(0), QString("Procedures (10)"));
        QVERIFY(ObjectNode(tree, TMetadataTree::imTable, "EMPLOYEE"));
        QVERIFY(ObjectNode(tree, TMetadataTree::imTable, "RDB$RELATIONS")); // system relations too
        QVERIFY(ObjectNode(tree, TMetadataTree::imView, "PHONE_LIST"));
        QVERIFY(ObjectNode(tree, TMetadataTree::imProcedure, "ORG_CHART"));

        // Disconnecting empties the tree and enables the chooser again.
        Click(Window->ToolBar, Window->actDisconnect);
        QVERIFY(!Window->Connected());
        QCOMPARE(tree->topLevelItemCount(), 0);
        QCOMPARE(Window->windowTitle(), QString("Query Builder [Not connected (<New query>)]"));
        QVERIFY(Window->cxComboBoxDBList->isEnabled());
    }

    // The missing-file row connects to a local path in the test's folder. The refused-login row
    // needs a server, so it can reach a real file with a wrong password.
    void failedConnectKeepsTheWindowUsable_data() {
        QTest::addColumn<bool>("needsServer");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << false << "No such file or directory";
        QTest::newRow("refused login") << true << "Your user name and password are not defined";
    }
    // Whatever the cause of failure, the error box must carry the database's message, and the
    // window must stay ready for another try.
    void failedConnectKeepsTheWindowUsable() {
        QFETCH(bool, needsServer);
        QFETCH(QString, message);
        std::string path = Folder->File("missing.fdb");
        if (needsServer) {
            const QByteArray server = qgetenv("ORV_FB_SERVER");
            if (server.isEmpty())
                QSKIP("ORV_FB_SERVER is not set (run through ctest)");
            // The server:path form makes the connection go through the server, where the wrong
            // password is checked.
            path = server.toStdString() + ":" + EmployeePath;
        }
        AddDatabase("BAD", path, "wrong-password");
        // Text typed before connecting is checked afterwards, to show that a failed connect leaves
        // the editor alone.
        Type(Window->cxMemoNewQuery, "SELECT 1 FROM RDB$DATABASE");
        // The answerer is made before ConnectTo, so it is already polling when the error box
        // opens.
        TModalAnswerer answerer;
        ConnectTo("BAD");
        // QTRY_COMPARE keeps the event loop running until the answerer has seen the box.
        QTRY_COMPARE(answerer.Texts.size(), 1);
        QVERIFY2(answerer.Texts[0].contains(message), qPrintable(answerer.Texts[0]));
        QVERIFY(!Window->Connected());
        QVERIFY(Window->cxComboBoxDBList->isEnabled());
        QCOMPARE(Window->cxMemoNewQuery->text(), QString("SELECT 1 FROM RDB$DATABASE"));
        Window->ActionListUpdate();
        QVERIFY(Window->actConnect->isEnabled());
    }

    void addsObjectsFromTheTreeToTheBuilder() {
        ConnectEmployee();
        TMetadataTree* tree = Window->cxTreeViewObjectList;
        auto& canvas = Window->QueryBuilder->Canvas();

        // Double-click, then Enter; a root node adds nothing.
        DoubleClickNode(tree, ObjectNode(tree, TMetadataTree::imTable, "COUNTRY"));
        // A double-click on a table node adds one table window.
        QCOMPARE(Window->QueryBuilder->TableCount(), 1);
        tree->setCurrentItem(tree->Root(TMetadataTree::imView));
        // Return on a root node adds nothing, so the count stays at 1.
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(Window->QueryBuilder->TableCount(), 1);
        // The node is found by its bare name Odd "Name". The table and both its columns must come
        // through with the spaces and quotes intact.
        tree->setCurrentItem(ObjectNode(tree, TMetadataTree::imTable, "Odd \"Name\""));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(Window->QueryBuilder->TableCount(), 2);
        // WindowByKey is dereferenced directly, so the table must have been added under its bare
        // name.
        const orv::qb::ui::TQBTable& odd = *canvas.WindowByKey("Odd \"Name\"");
        QVERIFY(odd.FindItem("a b") && odd.FindItem("C"));
        // The Result page stays hidden while no query has run.
        QVERIFY(!Window->cxTabResult->isVisible() &&
                !Window->cxPageControl->isTabVisible(
                    Window->cxPageControl->indexOf(Window->cxTabResult)));

        // A drop puts the window where it landed.
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        QTreeWidgetItem* employee = ObjectNode(tree, TMetadataTree::imTable, "EMPLOYEE");
        tree->setCurrentItem(employee);
        // The mime data is owned here; the synthetic drag events only point to it.
        std::unique_ptr<QMimeData> data(new QMimeData);
        data->setData(TMetadataTree::kObjectMimeType, "EMPLOYEE");
        const QPoint drop = canvas.viewport()->rect().center();
        // Enter, move and drop are sent by hand, in the same order a real drag delivers them. The
        // move must be accepted, or the drop would not be taken.
        QDragEnterEvent enter(drop, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(canvas.viewport(), &enter);
        QDragMoveEvent move(drop, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(canvas.viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent dropEvent(drop, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(canvas.viewport(), &dropEvent);
        QCOMPARE(Window->QueryBuilder->TableCount(), 3);
        const orv::qb::ui::TQBTable& placed = *canvas.WindowByKey("EMPLOYEE");
        // The new window's top-left corner, mapped from canvas to client coordinates, must equal
        // the drop point, e.g. the centre of the viewport.
        QCOMPARE(canvas.CanvasToClient(QPoint(placed.Left(), placed.Top())), drop);

        // A procedure that needs input values: the database's message, nothing added.
        TModalAnswerer answerer;
        // DEPT_BUDGET needs input values. The database's message must name it, nothing is added,
        // and no override cursor is left behind by the failed attempt.
        DoubleClickNode(tree, ObjectNode(tree, TMetadataTree::imProcedure, "DEPT_BUDGET"));
        QTRY_COMPARE(answerer.Texts.size(), 1);
        QVERIFY2(answerer.Texts[0].contains("DEPT_BUDGET"), qPrintable(answerer.Texts[0]));
        QCOMPARE(Window->QueryBuilder->TableCount(), 3);
        QVERIFY(!QApplication::overrideCursor());
    }

    void importsToTheBuilderAndExportsBack() {
        ConnectEmployee();
        const QString sql = "SELECT E.FIRST_NAME, D.DEPARTMENT FROM EMPLOYEE E "
                            "JOIN DEPARTMENT D ON E.DEPT_NO = D.DEPT_NO WHERE E.SALARY > 100000";
        Type(Window->cxMemoNewQuery, sql);
        Window->ActionListUpdate();
        // With no table windows there is nothing to export, so Export starts disabled.
        QVERIFY(!Window->actExportFromBuilder->isEnabled());
        Click(Window->ToolBar, Window->actImportToBuilder);
        QCOMPARE(Window->cxPageControl->currentWidget(), Window->cxTabBuilder);
        // The model holds the tables; the canvas shows no windows for them.
        QCOMPARE(Window->QueryBuilder->TableCount(), 0);
        Window->ActionListUpdate();
        QVERIFY(!Window->actExportFromBuilder->isEnabled());

        // Execute on the Builder page runs the regenerated text.
        Execute();
        QCOMPARE(Window->cxPageControl->currentWidget(), Window->cxTabResult);
        // The expected row count comes from the same join, run through a separate connection.
        const std::string expected = EmployeeScalar(
            "SELECT COUNT(*) FROM EMPLOYEE E JOIN DEPARTMENT D ON E.DEPT_NO = D.DEPT_NO "
            "WHERE E.SALARY > 100000");
        QCOMPARE(QString::number(Window->QBResultModel->rowCount()),
                 QString::fromStdString(expected));
        QCOMPARE(Window->QBResultModel->headerData(1, Qt::Horizontal).toString(),
                 QString("DEPARTMENT"));

        // With a window the builder's text can come back into the editor.
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        // Adding COUNTRY gives the canvas a window, which is what enables Export.
        DoubleClickNode(
            Window->cxTreeViewObjectList,
            ObjectNode(Window->cxTreeViewObjectList, TMetadataTree::imTable, "COUNTRY"));
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        Window->ActionListUpdate();
        Click(Window->ToolBar, Window->actExportFromBuilder);
        QCOMPARE(Window->cxPageControl->currentWidget(), Window->cxTabSQL);
        const QString exported = Window->cxMemoNewQuery->text();
        // The exported text holds both the imported tables and the new COUNTRY, and it equals
        // GetSQL exactly.
        QVERIFY2(exported.contains("COUNTRY") && exported.contains("DEPARTMENT"),
                 qPrintable(exported));
        QCOMPARE(exported.toStdString(), Window->QueryBuilder->GetSQL());
    }

    void executesIntoTheGridInBatches() {
        ConnectEmployee();
        Type(Window->cxMemoNewQuery, "SELECT * FROM EMPLOYEE ORDER BY EMP_NO");
        auto* model = Window->QBResultModel;
        Execute();
        // The example EMPLOYEE table yields 42 rows and 11 columns. Ordering by EMP_NO puts
        // employee 2 first.
        QCOMPARE(model->rowCount(), 42);
        QCOMPARE(model->columnCount(), 11);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("EMP_NO"));
        QCOMPARE(model->index(0, 0).data().toString(), QString("2"));
        // All rows fit in one batch, so the status has no "+" after the count.
        QVERIFY(Window->lbResultStatus->text().startsWith("Rows fetched: 42 "));

        // Nothing runs while the Result page is active.
        QCOMPARE(Window->cxPageControl->currentWidget(), Window->cxTabResult);
        Window->cxMemoNewQuery->setText("SELECT 1 FROM RDB$DATABASE");
        // Run is called directly while the Result page is current. The unchanged row count shows
        // that nothing ran.
        Window->Run(Window->actExecuteQuery);
        QCOMPARE(model->rowCount(), 42);

        // A large result comes a batch at a time, as the grid scrolls.
        Window->cxPageControl->setCurrentWidget(Window->cxTabSQL);
        // A cross join of RDB$FIELDS with itself yields the square of its row count, which is more
        // than one batch.
        Type(Window->cxMemoNewQuery,
             "SELECT A.RDB$FIELD_NAME, B.RDB$FIELD_NAME FROM RDB$FIELDS A CROSS JOIN RDB$FIELDS B");
        Execute();
        // Only the first batch is fetched, and a "+" after the count in the status marks that more
        // rows remain.
        QCOMPARE(model->rowCount(), orv::workbench::TQueryResultModel::kBatchRows);
        QVERIFY(Window->lbResultStatus->text().startsWith(
            QString("Rows fetched: %1+").arg(model->rowCount())));
        QTableView* grid = Window->cxGridQBResult;
        grid->setFocus();
        // Ctrl+End moves the grid to its last row, which makes the model fetch the next batch.
        // QTRY waits for that batch to arrive.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(model->rowCount() > orv::workbench::TQueryResultModel::kBatchRows);

        // Parameters without values are refused before anything runs; the text stays.
        Window->cxPageControl->setCurrentWidget(Window->cxTabSQL);
        const QString withParam = "SELECT * FROM EMPLOYEE WHERE EMP_NO = :EMP";
        Type(Window->cxMemoNewQuery, withParam);
        TModalAnswerer answerer;
        Execute();
        QTRY_COMPARE(answerer.Texts.size(), 1);
        // The refusal names the parameter that has no value. The model is emptied and the editor
        // text stays as typed.
        QVERIFY2(answerer.Texts[0].contains(":EMP"), qPrintable(answerer.Texts[0]));
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(Window->cxMemoNewQuery->text(), withParam);

        // A saved query runs with its saved values.
        AddQuery("One employee", withParam.toStdString());
        // Adding a query with :EMP leaves a parameter row named EMP in the configuration, and its
        // value is set to 2 here.
        TConfigCursor& params = Data->pFIBParams();
        QVERIFY(params.Locate({"PARAM_NAME"}, {std::string("EMP")}));
        params.Edit();
        params.SetString("PARAM_VALUE", "2");
        params.Post();
        // Opens the query just added, so Execute runs it with the saved value and yields exactly
        // employee 2.
        Window->OpenRepositoryQuery();
        Execute();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data().toString(), QString("2"));
    }

    void runningQueryCanBeCancelled() {
        ConnectEmployee();
        // A four-way cross join of RDB$FIELDS runs long enough for the cancel click to land while
        // it is still executing.
        Type(Window->cxMemoNewQuery,
             "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D");
        TModalAnswerer answerer;
        // Execute does not return until the query ends, so the cancel click is scheduled
        // beforehand. It fires from the event loop the window keeps running during execution.
        // Window.get() as context drops the timer if the window is destroyed.
        QTimer::singleShot(300, Window.get(), [this] {
            QVERIFY(Window->Executing());
            QVERIFY(Window->btnCancelQuery->isVisible());
            QTest::mouseClick(Window->btnCancelQuery, Qt::LeftButton);
        });
        Execute();
        QVERIFY(!Window->Executing());
        QVERIFY2(Window->lbResultStatus->text().startsWith("Cancelled"),
                 qPrintable(Window->lbResultStatus->text()));
        // A cancelled query reports itself in the status line, not in a message box.
        QVERIFY(answerer.Texts.isEmpty());
        // The connection goes on working.
        Type(Window->cxMemoNewQuery, "SELECT 1 FROM RDB$DATABASE");
        Execute();
        QCOMPARE(Window->QBResultModel->rowCount(), 1);
    }

    void disconnectEndsTheConnectionsTransaction() {
        ConnectEmployee();
        Type(Window->cxMemoNewQuery, "SELECT * FROM COUNTRY");
        Execute();
        // The query counts transactions of connections other than EmployeeScalar's own, so it sees
        // the window's open transaction.
        const std::string others = "SELECT COUNT(*) FROM MON$TRANSACTIONS "
                                   "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION";
        QVERIFY(std::stoi(EmployeeScalar(others)) >= 1);
        Click(Window->ToolBar, Window->actDisconnect);
        // After disconnecting, no other connection holds a transaction, and no user attachment
        // remains. MON$SYSTEM_FLAG = 0 leaves out the server's own system attachments.
        QCOMPARE(EmployeeScalar(others), std::string("0"));
        QCOMPARE(EmployeeScalar("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                "AND MON$SYSTEM_FLAG = 0"),
                 std::string("0"));
    }

    // Runs without a database connection; saving and loading only touch the query repository in
    // the configuration.
    void savesAndLoadsRepositoryQueries() {
        Window->show();
        Activate();
        TSqlEditor* scratch = Window->cxMemoNewQuery;
        Type(scratch, "SELECT * FROM COUNTRY");
        TModalAnswerer answerer;
        // Queues the name for the prompt that Ctrl+S opens on the scratch editor.
        answerer.Type("Countries");
        Window->ActionListUpdate();
        QTest::keyClick(scratch, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(answerer.Texts, QStringList{"Insert a name for the new query:"});
        QCOMPARE(answerer.Titles[0], QString("Query Builder"));
        TConfigCursor& queries = Data->pFIBQueries();
        QCOMPARE(queries.RecordCount(), 1);
        QCOMPARE(queries.AsString("NAME"), std::string("Countries"));
        QCOMPARE(queries.AsString("SQL_TEXT"), std::string("SELECT * FROM COUNTRY"));
        // After a save, the scratch editor is emptied and no new tab is opened.
        QVERIFY(!scratch->HasText());
        QCOMPARE(Window->EditorCount(), 1);

        // A double-click on the grid opens it in a tab of its own.
        auto* grid = Window->cxGridQueriesList;
        // The first row of the grid is the query just saved. It is clicked before the
        // double-click, so it is current.
        const QPoint cell = grid->visualRect(grid->model()->index(0, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(Window->EditorCount(), 2);
        QCOMPARE(Window->cxPageEditors->tabText(1), QString("Countries"));
        TSqlEditor* tab = Window->CurrentEditor();
        QCOMPARE(tab->text(), QString("SELECT * FROM COUNTRY"));
        QCOMPARE(Window->windowTitle(), QString("Query Builder [Not connected (Countries)]"));

        // Saving from the tab updates the same row, without a prompt.
        Type(tab, "SELECT COUNTRY FROM COUNTRY");
        Activate(); // the offscreen platform does not give it back after the prompt
        // Saving from a tab that belongs to a stored query rewrites that row. No prompt opens, so
        // the answerer's count stays at 1.
        QTest::keyClick(tab, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(queries.RecordCount(), 1);
        QCOMPARE(QString::fromStdString(QueryText(tab->QueryId())),
                 QString("SELECT COUNTRY FROM COUNTRY"));
        QCOMPARE(answerer.Texts.size(), 1);

        // Loading it again only activates the tab and keeps its edited text.
        Type(tab, "SELECT 1 FROM COUNTRY");
        Window->cxPageEditors->setCurrentIndex(0);
        // A second double-click on the same query only brings its open tab forward, keeping the
        // unsaved text.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(Window->EditorCount(), 2);
        QCOMPARE(Window->CurrentEditor(), tab);
        QCOMPARE(tab->text(), QString("SELECT 1 FROM COUNTRY"));

        // A second scratch save proposes a numbered name; cancelling the prompt takes it.
        Window->cxPageEditors->setCurrentIndex(0);
        Type(scratch, "SELECT 2 FROM RDB$DATABASE");
        Activate();
        QTest::keyClick(scratch, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(answerer.Texts.size(), 2);
        QCOMPARE(queries.RecordCount(), 2);
        QCOMPARE(queries.AsString("NAME"), std::string("<New Query 1>"));

        // From the Builder page, the query built there is what is stored.
        using enum orv::memtable::TmtbFieldType;
        // The table is added to the builder directly, without a database, giving the generated SQL
        // something to contain.
        Window->QueryBuilder->AddTable("COUNTRY", "",
                                       {{"COUNTRY", ftString}, {"CURRENCY", ftString}});
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        answerer.Type("Built");
        Activate();
        // Ctrl+S goes to the canvas, so the save starts from the Builder page and stores GetSQL
        // under the queued name.
        QTest::keyClick(&Window->QueryBuilder->Canvas(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(answerer.Texts.size(), 3);
        QCOMPARE(queries.AsString("NAME"), std::string("Built"));
        QCOMPARE(queries.AsString("SQL_TEXT"), Window->QueryBuilder->GetSQL());
        QVERIFY(queries.AsString("SQL_TEXT").find("COUNTRY") != std::string::npos);
    }

    // Ctrl+S on the Builder page: the builder's text reaches the editor first, where the user
    // sees it, and an empty builder or editor never replaces a saved query.
    void savingFromTheBuilderPageKeepsTheSavedQuery() {
        // The ID is kept so the stored text can be read back after each save.
        const std::int64_t id = AddQuery("Countries", "SELECT * FROM COUNTRY");
        Window->show();
        Window->OpenRepositoryQuery();
        TSqlEditor* tab = Window->CurrentEditor();
        auto save = [this](QWidget* focus) {
            Activate();
            QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        };
        TModalAnswerer answerer;
        // With an empty builder, saving leaves both the stored text and the tab's text unchanged.
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        save(&Window->QueryBuilder->Canvas());
        QCOMPARE(QueryText(id), std::string("SELECT * FROM COUNTRY"));
        QCOMPARE(tab->text(), QString("SELECT * FROM COUNTRY"));

        using enum orv::memtable::TmtbFieldType;
        Window->QueryBuilder->AddTable("COUNTRY", "",
                                       {{"COUNTRY", ftString}, {"CURRENCY", ftString}});
        // With a table in the builder, saving switches to the SQL page and writes the generated
        // text into the tab and the stored row alike.
        save(&Window->QueryBuilder->Canvas());
        QCOMPARE(Window->cxPageControl->currentWidget(), Window->cxTabSQL);
        QCOMPARE(tab->Utf8Text(), Window->QueryBuilder->GetSQL());
        QCOMPARE(QueryText(id), tab->Utf8Text());
        QVERIFY(answerer.Texts.isEmpty());

        // An empty editor is refused with a message, and the stored text stays as the builder's
        // earlier SQL.
        tab->clear();
        save(tab);
        QTRY_COMPARE(answerer.Texts, QStringList{"An empty query is not saved."});
        QCOMPARE(QueryText(id), Window->QueryBuilder->GetSQL());
    }

    void escapeClosesNothing() {
        ConnectEmployee();
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        using enum orv::memtable::TmtbFieldType;
        Window->QueryBuilder->AddTable("COUNTRY", "", {{"COUNTRY", ftString}});
        TModalAnswerer answerer;
        Activate();
        // Escape is sent to both the canvas and the window. Neither may close the window,
        // disconnect, remove the table or open a box.
        QTest::keyClick(&Window->QueryBuilder->Canvas(), Qt::Key_Escape);
        QTest::keyClick(Window.get(), Qt::Key_Escape);
        QVERIFY(Window->isVisible());
        QVERIFY(Window->Connected());
        QCOMPARE(Window->QueryBuilder->TableCount(), 1);
        QVERIFY(answerer.Texts.isEmpty());
    }

    // An answer of 0 means no button is queued. A case-only edit counts as unchanged, so no
    // question is asked.
    void closingATabAsksAboutChanges_data() {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("stored");
        const QString saved = "SELECT * FROM COUNTRY";
        QTest::newRow("unchanged") << saved << 0 << false << true << saved;
        QTest::newRow("letter case only") << "select * from country" << 0 << false << true << saved;
        QTest::newRow("cancel") << "SELECT 1" << int(QMessageBox::Cancel) << true << false << saved;
        QTest::newRow("no") << "SELECT 1" << int(QMessageBox::No) << true << true << saved;
        QTest::newRow("yes") << "SELECT 1" << int(QMessageBox::Yes) << true << true << "SELECT 1";
    }
    void closingATabAsksAboutChanges() {
        QFETCH(QString, edited);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        QFETCH(QString, stored);
        const std::int64_t id = AddQuery("Countries", "SELECT * FROM COUNTRY");
        Window->show();
        Window->OpenRepositoryQuery();
        TSqlEditor* tab = Window->CurrentEditor();
        Type(tab, edited);
        TModalAnswerer answerer;
        // Only rows that expect a question queue a button.
        if (answer)
            answerer.Answer(QMessageBox::StandardButton(answer));
        QTabBar* bar = Window->cxPageEditors->tabBar();
        // Only tabs of stored queries get a close button; the scratch tab has none.
        QVERIFY(!bar->tabButton(0, QTabBar::RightSide)); // the scratch tab has none
        QWidget* close = bar->tabButton(1, QTabBar::RightSide);
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        // The question appears only when the text differs beyond letter case, and it names the
        // query.
        QCOMPARE(answerer.Texts.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(answerer.Texts[0], QString("Save changes to query Countries?"));
        QCOMPARE(Window->EditorCount(), closed ? 1 : 2);
        QCOMPARE(QString::fromStdString(QueryText(id)), stored);
    }

    void closingTheWindowAsksAboutUnsavedTabs() {
        AddDatabase("EMP", EmployeePath);
        AddQuery("Countries", "SELECT * FROM COUNTRY");
        ConnectTo("EMP");
        Window->OpenRepositoryQuery();
        // Differs from the stored text only in letter case.
        Type(Window->CurrentEditor(), "SELECT * FROM country");

        // Blanks in the scratch tab and a case-only change count as saved.
        Window->cxPageEditors->setCurrentIndex(0);
        Window->cxMemoNewQuery->setText("  \n\n  ");
        {
            TModalAnswerer answerer;
            // A case-only change and a whitespace-only scratch tab count as saved. The window
            // closes without a question and disconnects.
            Window->close();
            QVERIFY(answerer.Texts.isEmpty());
            QVERIFY(!Window->isVisible());
            QVERIFY(!Window->Connected());
        }
        // Any other character is reported; No keeps the window open on that tab.
        ConnectTo("EMP");
        Window->cxPageEditors->setCurrentIndex(0);
        Type(Window->cxMemoNewQuery, "x");
        Window->cxPageEditors->setCurrentIndex(1);
        TModalAnswerer answerer;
        answerer.Answer(QMessageBox::No);
        // No keeps the window open and connected, and it switches to the scratch tab that holds
        // the unsaved text.
        Window->close();
        QCOMPARE(answerer.Texts, QStringList{"Query <New query> are not saved. Exit anyway?"});
        QVERIFY(Window->isVisible());
        QVERIFY(Window->Connected());
        QCOMPARE(Window->cxPageEditors->currentIndex(), 0);
        // Yes closes the window and disconnects.
        answerer.Answer(QMessageBox::Yes);
        Window->close();
        QVERIFY(!Window->isVisible());
        QVERIFY(!Window->Connected());
        QCOMPARE(Window->cxMemoNewQuery->text(), QString("x")); // kept for the next showing
    }

    // Each row puts the error after different text before it: one line, CR LF line ends, and a
    // character that takes more than one byte in UTF-8. In each case the selection must land
    // exactly on the reported token.
    void parseErrorSelectsTheToken_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::newRow("one line") << "SELECT A FROM T WHERE ) X"
                                  << ")";
        QTest::newRow("CR LF lines") << "SELECT A,\r\n  B\r\nFROM T\r\nWHERE A = ) B"
                                     << ")";
        QTest::newRow("LF lines, non-ASCII before") << "SELECT 'Zürich' AS C\nFROM T\nGROUP ORDER"
                                                    << "GROUP";
    }
    void parseErrorSelectsTheToken() {
        QFETCH(QString, text);
        QFETCH(QString, token);
        Window->show();
        // setText is enough here, since no key handling is under test.
        Window->cxMemoNewQuery->setText(text);
        TModalAnswerer answerer;
        Window->ActionListUpdate();
        Click(Window->ToolBar, Window->actImportToBuilder);
        QTRY_COMPARE(answerer.Texts.size(), 1);
        // On failure, the message shown is printed, so the reported position can be compared with
        // the selection.
        QVERIFY2(Window->cxMemoNewQuery->selectedText() == token, qPrintable(answerer.Texts[0]));
        // A failed import stays on the SQL page and leaves the text untouched.
        QCOMPARE(Window->cxPageControl->currentWidget(), Window->cxTabSQL);
        QCOMPARE(Window->cxMemoNewQuery->text(), text);
    }

    void loadsAndSavesQueryFiles() {
        Window->show();
        TSqlEditor* editor = Window->cxMemoNewQuery;
        Type(editor, "SELECT 1 FROM RDB$DATABASE");

        // A file that is not text, or none at all: the editor keeps its text.
        const QString binary = QString::fromStdString(Folder->File("picture.sql"));
        {
            QFile file(binary);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The length 9 is given explicitly because the data holds a zero byte, where a plain C
            // string would end.
            file.write(QByteArray("GIF89a\0\x01\x02", 9));
        }
        // A file that is not text and a file that does not exist must both throw, leaving the
        // editor's text as it was.
        for (const QString& name : {binary, QString::fromStdString(Folder->File("none.sql"))}) {
            // A new answerer for each file, in case loading opens a box.
            TModalAnswerer answerer;
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Window->LoadQueryFromFile(name));
            QCOMPARE(editor->text(), QString("SELECT 1 FROM RDB$DATABASE"));
        }

        // A text file with CR LF lines loads as it stands and goes to the builder.
        const QString good = QString::fromStdString(Folder->File("query.sql"));
        {
            QFile file(good);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("SELECT NAME\r\nFROM PEOPLE\r\n");
        }
        // Loading while the Builder page is current switches to the SQL page and also imports the
        // text into the builder.
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        Window->LoadQueryFromFile(good);
        QCOMPARE(editor->text(), QString("SELECT NAME\r\nFROM PEOPLE\r\n"));
        QCOMPARE(Window->cxPageControl->currentWidget(), Window->cxTabSQL);
        QVERIFY(Window->QueryBuilder->GetSQL().find("PEOPLE") != std::string::npos);

        // Text that is not UTF-8 is a file of an older program, in ISO 8859-1; UTF-8 stays.
        for (const auto& [bytes, shown] :
             {std::pair{QByteArray("SELECT 'M\xFCnchen'"), QString("SELECT 'M\u00FCnchen'")},
              std::pair{QByteArray("SELECT 'M\xC3\xBCnchen \xE2\x82\xAC'"),
                        QString("SELECT 'M\u00FCnchen \u20AC'")}}) {
            QFile file(good);
            // Truncate makes sure nothing of the file's earlier, longer content is left behind.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            // Closed before loading, so the bytes are written out before LoadQueryFromFile reads
            // the file.
            file.close();
            Window->LoadQueryFromFile(good);
            QCOMPARE(editor->text(), shown);
        }

        // Saving from the Builder page writes the generated text.
        Window->cxPageControl->setCurrentWidget(Window->cxTabBuilder);
        const QString saved = QString::fromStdString(Folder->File("saved.sql"));
        Window->SaveQueryToFile(saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), Window->QueryBuilder->GetSQL());
        QCOMPARE(editor->text().toStdString(), Window->QueryBuilder->GetSQL());
    }
};

// Builds the application object and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWorkbench)
#include "tst_Workbench.moc"
