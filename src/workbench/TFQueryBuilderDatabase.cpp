// The workbench's source connection: connecting, the metadata tree, adding objects to the
// builder and running queries.

#include "config/TApplicationData.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "querybuilder/ui/TQBTable.h"
#include "workbench/DatabaseObjects.h"
#include "workbench/TFQueryBuilder.h"
#include "workbench/TMetadataTree.h"
#include "workbench/TQueryResult.h"
#include "workbench/TQueryResultModel.h"
#include "workbench/TSqlEditor.h"
#include "workbench/TWorkbenchBuilderPage.h"
#include "workbench/WorkbenchSql.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <thread>

namespace orv::workbench {

namespace {

// Sets the wait cursor for as long as an instance lives, so the cursor comes back even when the
// guarded call throws; copying is deleted so that each set is restored exactly once.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

// An alias that is not found among the configured databases leaves any current connection as it
// is; a found one replaces it, so at most one source is attached at a time.
void TFQueryBuilder::Connect() {
    config::TConfigCursor& databases = FData.pFIBDatabases();
    const std::string alias = cxComboBoxDBList->currentText().toStdString();
    if (!databases.Locate({"ALIAS_NAME"}, {alias}))
        return;
    // The old connection is closed before the new attach, so if Attach throws, the window is left
    // disconnected rather than still on the previous source.
    CloseConnection();
    fb::TFbConnectParams params;
    params.database = databases.AsString("DATABASE_PATH");
    params.user = databases.AsString("LOGIN_NAME");
    params.password = databases.AsString("LOGIN_PASSWORD");
    params.charset = "ISO8859_1";
    params.dialect = 3;
    {
        TWaitCursor wait;
        FUserDatabase = fb::TFbAttachment::Attach(params);
    }
    // Read committed, so that every run sees what others committed meanwhile.
    FUserTransaction = std::make_unique<fb::TFbTransaction>(
        FUserDatabase, fb::TFbTransactionOptions::ReadCommittedNoWait());
    // The alias is recorded only after both the attach and the transaction succeeded.
    FConnectedAlias = alias;
    AfterConnect();
}

// The caption and the actions are updated before the tree is read, so a failing metadata read
// still leaves them showing the new connection.
void TFQueryBuilder::AfterConnect() {
    UpdateCaption();
    ScheduleUpdate();
    LoadMetadataTree();
}

void TFQueryBuilder::Disconnect() {
    CloseConnection();
}

// The result's cursor was opened in FUserTransaction, so it is closed first, before that
// transaction is rolled back and freed.
void TFQueryBuilder::CloseConnection() {
    // Whatever ran here ends with the connection: rolled back, never left open.
    CloseResult();
    if (FUserTransaction) {
        try {
            if (FUserTransaction->IsActive())
                FUserTransaction->Rollback();
        } catch (const fb::EFbError&) {
            // A connection the server already dropped has no transaction left to end.
        }
        FUserTransaction.reset();
    }
    if (FUserDatabase.IsConnected()) {
        try {
            // If detaching fails, the handle is replaced by a fresh TFbAttachment instead of being
            // retried, so a lost connection does not stop the close.
            FUserDatabase.Detach();
        } catch (const fb::EFbError&) {
            FUserDatabase = fb::TFbAttachment();
        }
    }
    FConnectedAlias.clear();
    cxTreeViewObjectList->Empty();
    UpdateCaption();
    ScheduleUpdate();
}

void TFQueryBuilder::LoadMetadataTree() {
    if (!Connected())
        return;
    // Emptying before the read means a failing read leaves an empty tree rather than the previous
    // source's objects.
    cxTreeViewObjectList->Empty();
    TWaitCursor wait;
    cxTreeViewObjectList->Fill(ReadDatabaseObjects(*FUserTransaction));
}

// Only a child node counts, since SelectedObject returns null for the roots. A drop at (120, 0)
// keeps the builder's own placement because y is 0; a drop at (120, 40) moves the new table there.
void TFQueryBuilder::AddObjectToBuilder(int x, int y) {
    QTreeWidgetItem* node = cxTreeViewObjectList->SelectedObject();
    if (!node || !Connected())
        return;
    TWaitCursor wait;
    CloseResult();
    SetResultPageVisible(false);
    const std::string name = node->text(0).toStdString();
    qb::ui::TQBFieldSource fields;
    {
        // Preparing is enough to learn the columns; nothing runs on the server.
        fb::TFbStatement statement(
            *FUserTransaction, FieldListStatement(QuoteObjectName(name, FUserDatabase.Dialect())));
        for (const fb::TFbColumn& column : statement.Columns())
            fields.push_back({column.name, BuilderFieldType(column)});
    }
    qb::ui::TQBTable* table = QueryBuilder->AddTable(name, "", fields);
    // AddTable may return null, and then nothing is moved.
    if (table && x != 0 && y != 0)
        QueryBuilder->MoveTable(*table, QPoint(x, y));
    ScheduleUpdate();
}

// A drag is accepted only if it carries the tree's MIME type and its payload equals the name of
// the object now selected, so drags from other sources are refused.
bool TFQueryBuilder::QueryBuilderDragOver(const QMimeData& data) {
    if (!data.hasFormat(QLatin1String(TMetadataTree::kObjectMimeType)))
        return false;
    QTreeWidgetItem* node = cxTreeViewObjectList->SelectedObject();
    return node &&
           node->text(0).toUtf8() == data.data(QLatin1String(TMetadataTree::kObjectMimeType));
}

// The drop handler catches errors so that a failing prepare ends in the error box and not in the
// drop event.
void TFQueryBuilder::QueryBuilderDragDrop(QPoint point) {
    try {
        AddObjectToBuilder(point.x(), point.y());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// The builder page runs the builder's SQL and the SQL page runs the current editor's text; any
// other page, or no connection, runs nothing.
void TFQueryBuilder::ExecuteQuery() {
    std::string sql;
    if (PageActive(cxTabBuilder))
        sql = QueryBuilder->GetSQL();
    else if (PageActive(cxTabSQL))
        sql = FCurrentEditor->Utf8Text();
    else
        return;
    if (!Connected())
        return;
    CloseResult();
    // The statement is prepared and its parameters bound on the GUI thread, so a binding error
    // throws before any widget is disabled.
    auto prepared = std::make_unique<TQueryResult>(*FUserTransaction, sql);
    BindSavedParamValues(prepared->Statement());

    // The statement runs on a worker thread so that the window can still take the Cancel
    // button; everything else waits.
    std::exception_ptr failure;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    FExecuting = true;
    FCancelRequested = false;
    ActionListUpdate();
    ToolBar->setEnabled(false);
    QWidget* content = cxPageControl->parentWidget();
    content->setEnabled(false);
    lbResultStatus->setText(tr("Executing..."));
    btnCancelQuery->setVisible(true);
    btnCancelQuery->setEnabled(true);
    // The lambda captures prepared, failure and loop by reference; join waits for it before any of
    // them goes away. Errors are stored rather than let out of the thread, where std::thread would
    // call std::terminate.
    std::thread worker([&] {
        try {
            prepared->Open();
            prepared->Fetch(TQueryResultModel::kBatchRows);
        } catch (...) {
            failure = std::current_exception();
        }
        // The quit is queued to the loop's thread, so it takes effect even if the worker ends
        // before loop.exec has started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // The time covers the open and the first batch of rows only.
    FExecuteMs = clock.elapsed();
    FExecuting = false;
    btnCancelQuery->setVisible(false);
    content->setEnabled(true);
    ToolBar->setEnabled(true);
    ActionListUpdate();

    if (failure) {
        // With Cancel pressed, the failure that ended the statement is taken as the cancellation:
        // a stop at 2300 ms shows "Cancelled after 2300 ms" and nothing is thrown.
        if (FCancelRequested) {
            lbResultStatus->setText(tr("Cancelled after %1 ms").arg(FExecuteMs));
            return;
        }
        lbResultStatus->clear();
        std::rethrow_exception(failure);
    }
    QBResultModel->SetResult(std::move(prepared));
    cxGridQBResult->resizeColumnsToContents();
    ShowPage(cxTabResult);
}

// Values are found by the current editor's query ID and each parameter's name. Every parameter is
// checked before throwing, so for :FROM and :TO with only FROM saved, the message names TO.
void TFQueryBuilder::BindSavedParamValues(fb::TFbStatement& statement) {
    if (statement.ParamCount() == 0)
        return;
    // A saved query runs with the values saved for its parameters, as cube loading runs it;
    // a parameter without a value would only compare with NULL and silently find nothing.
    config::TConfigCursor& params = FData.pFIBParams();
    const std::int64_t id = FCurrentEditor->QueryId();
    const bool saved = LocateQuery(id) && params.Active();
    std::vector<std::string> missing;
    for (int i = 0; i < statement.ParamCount(); ++i) {
        const std::string& name = statement.ParamName(i);
        if (saved && params.Locate({"ID_QUERIES", "PARAM_NAME"}, {id, name}, true) &&
            !params.IsNull("PARAM_VALUE"))
            statement.SetText(i, params.AsString("PARAM_VALUE"));
        else
            missing.push_back(name);
    }
    if (!missing.empty())
        throw fb::EFbError(UnboundParametersText(missing));
}

void TFQueryBuilder::CloseResult() {
    QBResultModel->Close();
    lbResultStatus->clear();
}

// The flag is set before the server is asked to cancel, so the failure that ends the worker is
// read as a cancellation; the button is disabled so the request is not repeated.
void TFQueryBuilder::CancelQuery() {
    if (!FExecuting)
        return;
    FCancelRequested = true;
    btnCancelQuery->setEnabled(false);
    lbResultStatus->setText(tr("Cancelling..."));
    FUserDatabase.CancelOperation();
}

// A result with more rows still to fetch gets a "+": 200 rows in 15 ms show "Rows fetched: 200+
// Time: 15 ms".
void TFQueryBuilder::ShowResultStatus() {
    const int rows = QBResultModel->rowCount();
    const QString more = QBResultModel->AtEnd() ? QString() : QStringLiteral("+");
    lbResultStatus->setText(
        tr("Rows fetched: %1%2   Time: %3 ms").arg(rows).arg(more).arg(FExecuteMs));
}

} // namespace orv::workbench
