/*
 * Implements the modal query workbench. It has a toolbar of actions around a database selector, a
 * repository grid and a metadata tree on the left, and tabs for the visual builder, the SQL
 * editors and the query result. Every action comes from the kCommands table, and every trigger
 * passes through Run. Run recomputes the enabled states, refuses a disabled action, dispatches to
 * its handler and reports exceptions through ShowError. ActionListUpdate derives the enabled
 * states. It is called by a 250 ms timer, by ScheduleUpdate after edits and tab changes, and
 * around each Run. While FExecuting is set, every action is off, and Esc or closing cancels the
 * query instead.
 */
#include "workbench/TFQueryBuilder.h"

#include "config/TApplicationData.h"
#include "config/ui/ConfigUiCommon.h"
#include "config/ui/TConfigGrid.h"
#include "config/ui/TConfigNavigator.h"
#include "firebird/TFbTransaction.h"
#include "workbench/TMetadataTree.h"
#include "workbench/TQueryResultModel.h"
#include "workbench/TSqlEditor.h"
#include "workbench/TWorkbenchBuilderPage.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace orv::workbench {

namespace {

// Points to the dialog's QAction member, so a single table both creates each action and stores it
// in its field.
struct TCommandDef {
    QAction* TFQueryBuilder::*member;
    const char* name;
    const char* caption;
    const char* hint;
    QKeyCombination shortcut;
    QStyle::StandardPixmap image;
};

// The empty combination means "no shortcut"; CreateActions compares against it before setting one.
constexpr QKeyCombination kNone{};
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

// clang-format off
const TCommandDef kCommands[] = {
    {&TFQueryBuilder::actConnect, "actConnect", QT_TRANSLATE_NOOP("TFQueryBuilder", "Connect"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Connect to database"), kShiftCtrl | Qt::Key_C, QStyle::SP_DriveNetIcon},
    {&TFQueryBuilder::actDisconnect, "actDisconnect", QT_TRANSLATE_NOOP("TFQueryBuilder", "Disconnect"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Disconnect from database"), kShiftCtrl | Qt::Key_D, QStyle::SP_BrowserStop},
    {&TFQueryBuilder::actLoadFromFile, "actLoadFromFile", QT_TRANSLATE_NOOP("TFQueryBuilder", "Load Query"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Load query from file"), kShiftCtrl | Qt::Key_L, QStyle::SP_DialogOpenButton},
    {&TFQueryBuilder::actSaveToFile, "actSaveToFile", QT_TRANSLATE_NOOP("TFQueryBuilder", "Save Query"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Save query to file"), kShiftCtrl | Qt::Key_S, QStyle::SP_DialogSaveButton},
    {&TFQueryBuilder::actLoadFromRep, "actLoadFromRep", QT_TRANSLATE_NOOP("TFQueryBuilder", "Load From Repository"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Load query from repository"), kCtrl | Qt::Key_L, QStyle::SP_FileDialogContentsView},
    {&TFQueryBuilder::actSaveToRep, "actSaveToRep", QT_TRANSLATE_NOOP("TFQueryBuilder", "Save To Repository"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Save query to repository"), kCtrl | Qt::Key_S, QStyle::SP_DriveHDIcon},
    {&TFQueryBuilder::actImportToBuilder, "actImportToBuilder", QT_TRANSLATE_NOOP("TFQueryBuilder", "Import to Builder"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Import query from editor to SQL Builder"), kNone, QStyle::SP_ArrowRight},
    {&TFQueryBuilder::actExportFromBuilder, "actExportFromBuilder", QT_TRANSLATE_NOOP("TFQueryBuilder", "Export from Builder"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Export query from SQL Builder into editor"), kNone, QStyle::SP_ArrowLeft},
    {&TFQueryBuilder::actExecuteQuery, "actExecuteQuery", QT_TRANSLATE_NOOP("TFQueryBuilder", "Execute Query"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Execute query"), QKeyCombination(Qt::Key_F9), QStyle::SP_MediaPlay},
    {&TFQueryBuilder::actClear, "actClear", QT_TRANSLATE_NOOP("TFQueryBuilder", "Clear"), QT_TRANSLATE_NOOP("TFQueryBuilder", "Clear the current editor"), kCtrl | Qt::Key_D, QStyle::SP_DialogResetButton},
};
// clang-format on

} // namespace

// CreateActions must run before CreateLayout: the toolbar adds the actions, and NewEditor reads
// their shortcuts. FCurrentEditor can only be set afterwards, because cxMemoNewQuery is made
// inside CreateLayout.
TFQueryBuilder::TFQueryBuilder(config::TApplicationData& data, QWidget* parent)
    : QDialog(parent), FData(data) {
    setObjectName(QStringLiteral("FQueryBuilder"));
    setWindowTitle(tr("Query Builder"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);
    CreateActions();
    CreateLayout();
    FCurrentEditor = cxMemoNewQuery;
    // Enabled states follow what the window shows; a change anywhere asks for a recount.
    auto* idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TFQueryBuilder::ActionListUpdate);
    idle->start();
    ActionListUpdate();
}

TFQueryBuilder::~TFQueryBuilder() {
    // The result's cursor belongs to the transaction, the transaction to the attachment.
    QBResultModel->Close();
    FUserTransaction.reset();
}

void TFQueryBuilder::CreateActions() {
    // Each action is added to the dialog itself, so its shortcut works anywhere in the window.
    // Each trigger, shortcut included, runs through Run and is therefore checked for being
    // enabled.
    for (const TCommandDef& def : kCommands) {
        auto* action = new QAction(style()->standardIcon(def.image), tr(def.caption), this);
        action->setObjectName(QLatin1String(def.name));
        action->setToolTip(tr(def.hint));
        action->setStatusTip(tr(def.hint));
        if (def.shortcut != kNone)
            action->setShortcut(QKeySequence(def.shortcut));
        addAction(action);
        this->*def.member = action;
    }
    for (const TCommandDef& def : kCommands) {
        QAction* action = this->*def.member;
        connect(action, &QAction::triggered, this, [this, action] { Run(action); });
    }
}

QWidget* TFQueryBuilder::CreateRepositoryPane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The grid shows the NAME column of the repository cursor, 160 pixels wide.
    cxGridQueriesList = new config::ui::TConfigGrid(
        FData.pFIBQueries(), {{{QStringLiteral("NAME"), tr("Queries Repository")}, 160}}, pane);
    cxGridQueriesList->setObjectName(QStringLiteral("cxGridQueriesList"));
    cxGridQueriesList->SetAutoWidths(true);
    cxGridQueriesList->SetUserSorting(false);
    cxGridQueriesList->verticalHeader()->setVisible(true);
    // A double-click opens the query; renaming goes through the edit button or F2.
    cxGridQueriesList->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
    connect(cxGridQueriesList, &QAbstractItemView::doubleClicked, this,
            [this] { Run(actLoadFromRep); });
    layout->addWidget(cxGridQueriesList, 1);
    using enum config::ui::TNavigatorButton;
    QueriesNavigator =
        new config::ui::TConfigNavigator(*cxGridQueriesList,
                                         {nbFirst, nbPriorPage, nbPrior, nbNext, nbNextPage, nbLast,
                                          nbInsert, nbDelete, nbEdit, nbPost, nbCancel},
                                         pane);
    QueriesNavigator->setObjectName(QStringLiteral("QueriesNavigator"));
    layout->addWidget(QueriesNavigator);
    return pane;
}

QWidget* TFQueryBuilder::CreateResultPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The model is parented to the dialog rather than the page. It is still alive in the
    // destructor body, where it must be closed before the transaction goes.
    QBResultModel = new TQueryResultModel(this);
    cxGridQBResult = new QTableView(page);
    cxGridQBResult->setObjectName(QStringLiteral("cxGridQBResult"));
    cxGridQBResult->setModel(QBResultModel);
    cxGridQBResult->setAlternatingRowColors(true);
    cxGridQBResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridQBResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridQBResult->setWordWrap(false);
    // Fixed row heights: the view never measures rows, whatever their number.
    QHeaderView* rows = cxGridQBResult->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is fixed at the font height plus 6 pixels.
    rows->setDefaultSectionSize(cxGridQBResult->fontMetrics().height() + 6);
    layout->addWidget(cxGridQBResult);
    // RowsFetched refreshes the status line, and a failure while fetching rows goes to ShowError.
    connect(QBResultModel, &TQueryResultModel::RowsFetched, this,
            &TFQueryBuilder::ShowResultStatus);
    connect(QBResultModel, &TQueryResultModel::FetchFailed, this, &TFQueryBuilder::ShowError);
    return page;
}

// Hands each editor every shortcut the dialog's actions carry, so the actions must already exist.
// Editors made after the scratch editor copy its settings.
TSqlEditor* TFQueryBuilder::NewEditor(QWidget* parent) {
    auto* editor = new TSqlEditor(parent);
    if (cxMemoNewQuery)
        editor->CopySettingsFrom(*cxMemoNewQuery);
    QList<QKeySequence> keys;
    for (QAction* action : actions())
        keys << action->shortcut();
    editor->ReleaseKeys(keys);
    // The editor's text decides Save, Import and Execute, so each change asks for a recount.
    connect(editor, &QsciScintilla::textChanged, this, &TFQueryBuilder::ScheduleUpdate);
    return editor;
}

void TFQueryBuilder::CreateLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // Index 0 is the "<Select a database>" placeholder, which is why Connect needs an index above
    // 0.
    cxComboBoxDBList = new QComboBox(ToolBar);
    cxComboBoxDBList->setObjectName(QStringLiteral("cxComboBoxDBList"));
    cxComboBoxDBList->setFixedWidth(217);
    connect(cxComboBoxDBList, &QComboBox::currentIndexChanged, this,
            &TFQueryBuilder::ScheduleUpdate);
    ToolBar->addWidget(cxComboBoxDBList);
    ToolBar->addActions({actConnect, actDisconnect});
    ToolBar->addSeparator();
    ToolBar->addActions({actLoadFromFile, actSaveToFile});
    ToolBar->addSeparator();
    ToolBar->addActions({actLoadFromRep, actSaveToRep});
    ToolBar->addSeparator();
    ToolBar->addActions({actImportToBuilder, actExportFromBuilder});
    ToolBar->addSeparator();
    ToolBar->addAction(actExecuteQuery);
    ToolBar->addSeparator();
    ToolBar->addAction(actClear);
    layout->addWidget(ToolBar);

    auto* main = new QSplitter(Qt::Horizontal, this);
    main->setObjectName(QStringLiteral("MainSplitter"));
    auto* left = new QSplitter(Qt::Vertical, main);
    left->setObjectName(QStringLiteral("LeftSplitter"));
    left->addWidget(CreateRepositoryPane());
    cxTreeViewObjectList = new TMetadataTree(left);
    cxTreeViewObjectList->setObjectName(QStringLiteral("cxTreeViewObjectList"));
    // Activation happens outside Run, so any exception from adding the object is caught and shown
    // here.
    connect(cxTreeViewObjectList, &TMetadataTree::ObjectActivated, this, [this] {
        try {
            AddObjectToBuilder(0, 0);
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });
    left->addWidget(cxTreeViewObjectList);
    left->setSizes({486 - 310, 310});

    cxPageControl = new QTabWidget(main);
    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));
    cxTabBuilder = new QWidget;
    cxTabBuilder->setObjectName(QStringLiteral("cxTabBuilder"));
    auto* builderLayout = new QVBoxLayout(cxTabBuilder);
    builderLayout->setContentsMargins(0, 0, 0, 0);
    QueryBuilder = new TWorkbenchBuilderPage(cxTabBuilder);
    builderLayout->addWidget(QueryBuilder);
    QueryBuilder->OnDragOver = [this](const QMimeData& data, QPoint) {
        return QueryBuilderDragOver(data);
    };
    QueryBuilder->OnDragDrop = [this](const QMimeData&, QPoint point) {
        QueryBuilderDragDrop(point);
    };
    QueryBuilder->OnParserError = [this](const std::string& message, const std::string& token,
                                         int position) {
        QueryBuilderParserError(message, token, position);
    };
    // The builder's table count decides Export, Save and Execute, so each change asks for a
    // recount.
    connect(QueryBuilder, &TWorkbenchBuilderPage::Changed, this, &TFQueryBuilder::ScheduleUpdate);

    cxTabSQL = new QWidget;
    cxTabSQL->setObjectName(QStringLiteral("cxTabSQL"));
    auto* sqlLayout = new QVBoxLayout(cxTabSQL);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    cxPageEditors = new QTabWidget(cxTabSQL);
    cxPageEditors->setObjectName(QStringLiteral("cxPageEditors"));
    cxPageEditors->setTabsClosable(true);
    cxPageEditors->setDocumentMode(true);
    // The scratch editor is tab 0. Its close buttons are removed below, so it cannot be closed
    // from its tab.
    cxMemoNewQuery = NewEditor(cxPageEditors);
    cxMemoNewQuery->setObjectName(QStringLiteral("cxMemoNewQuery"));
    cxPageEditors->addTab(cxMemoNewQuery, tr("<New query>"));
    // The scratch tab stays for the whole run.
    cxPageEditors->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    cxPageEditors->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    sqlLayout->addWidget(cxPageEditors);
    connect(cxPageEditors, &QTabWidget::currentChanged, this, &TFQueryBuilder::cxPageEditorsChange);
    // Closing goes through cxPageEditorsCanClose, with errors shown rather than passed out of the
    // signal.
    connect(cxPageEditors, &QTabWidget::tabCloseRequested, this, [this](int index) {
        try {
            cxPageEditorsCanClose(index);
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    });

    cxTabResult = CreateResultPage();
    cxTabResult->setObjectName(QStringLiteral("cxTabResult"));
    cxPageControl->addTab(cxTabBuilder, tr("&Builder"));
    cxPageControl->addTab(cxTabSQL, tr("&SQL"));
    cxPageControl->addTab(cxTabResult, tr("&Result"));
    // The dialog opens on the SQL tab.
    cxPageControl->setCurrentWidget(cxTabSQL);
    connect(cxPageControl, &QTabWidget::currentChanged, this, &TFQueryBuilder::ScheduleUpdate);

    main->addWidget(left);
    main->addWidget(cxPageControl);
    main->setStretchFactor(1, 1);
    main->setSizes({185, kWidth - 185});
    layout->addWidget(main, 1);

    // Under everything: how the last query went, and a way to stop a running one.
    auto* status = new QHBoxLayout;
    status->setContentsMargins(6, 2, 6, 2);
    lbResultStatus = new QLabel(this);
    lbResultStatus->setObjectName(QStringLiteral("lbResultStatus"));
    status->addWidget(lbResultStatus, 1);
    btnCancelQuery = new QPushButton(tr("Cancel"), this);
    btnCancelQuery->setObjectName(QStringLiteral("btnCancelQuery"));
    btnCancelQuery->setToolTip(tr("Stop the running query"));
    // The cancel button starts hidden.
    btnCancelQuery->setVisible(false);
    connect(btnCancelQuery, &QPushButton::clicked, this, &TFQueryBuilder::CancelQuery);
    status->addWidget(btnCancelQuery);
    layout->addLayout(status);
}

// Collapses many change signals into one recount. The first signal queues a zero-delay call, and
// later signals return early until ActionListUpdate clears the flag. Typing a word thus costs one
// recount per pass of the event loop, not one per signal.
void TFQueryBuilder::ScheduleUpdate() {
    if (FUpdatePending)
        return;
    FUpdatePending = true;
    QTimer::singleShot(0, this, [this] { ActionListUpdate(); });
}

bool TFQueryBuilder::Connected() const {
    return FUserDatabase.IsConnected();
}

int TFQueryBuilder::EditorCount() const {
    return cxPageEditors->count();
}

// Returns null when the tab index is out of range or its page is not a TSqlEditor.
TSqlEditor* TFQueryBuilder::Editor(int tab) const {
    return qobject_cast<TSqlEditor*>(cxPageEditors->widget(tab));
}

bool TFQueryBuilder::EditorHasText() const {
    return FCurrentEditor && FCurrentEditor->HasText();
}

bool TFQueryBuilder::BuilderHasTables() const {
    return QueryBuilder->TableCount() > 0;
}

bool TFQueryBuilder::PageActive(QWidget* page) const {
    return cxPageControl->currentWidget() == page;
}

// The Result tab can be hidden, so it is made visible before it becomes current.
void TFQueryBuilder::ShowPage(QWidget* page) {
    if (page == cxTabResult)
        SetResultPageVisible(true);
    cxPageControl->setCurrentWidget(page);
}

void TFQueryBuilder::SetResultPageVisible(bool visible) {
    cxPageControl->setTabVisible(cxPageControl->indexOf(cxTabResult), visible);
}

// Every action requires that no query is running. Connect also needs a real database chosen and no
// connection. Import is allowed only on the SQL page with text present. Export is allowed only on
// the Builder page with tables. Execute needs a connection and either text or tables. The database
// list stays locked while connected.
void TFQueryBuilder::ActionListUpdate() {
    FUpdatePending = false;
    const bool idle = !FExecuting;
    const bool connected = Connected();
    const bool text = EditorHasText();
    const bool tables = BuilderHasTables();
    actConnect->setEnabled(idle && !connected && cxComboBoxDBList->currentIndex() > 0);
    actDisconnect->setEnabled(idle && connected);
    actLoadFromFile->setEnabled(idle);
    actSaveToFile->setEnabled(idle && (text || tables));
    actLoadFromRep->setEnabled(idle);
    actSaveToRep->setEnabled(idle && (text || tables));
    actImportToBuilder->setEnabled(idle && PageActive(cxTabSQL) && text);
    actExportFromBuilder->setEnabled(idle && PageActive(cxTabBuilder) && tables);
    actExecuteQuery->setEnabled(idle && connected && (text || tables));
    actClear->setEnabled(idle);
    cxComboBoxDBList->setEnabled(idle && !connected);
}

// The recount happens first, so the check uses the state of this moment rather than the last timer
// tick. Returns false only when the action is disabled. It returns true even when the handler
// threw, once the error has been shown.
bool TFQueryBuilder::Run(QAction* action) {
    ActionListUpdate();
    if (!action->isEnabled())
        return false;
    try {
        if (action == actConnect)
            Connect();
        else if (action == actDisconnect)
            Disconnect();
        else if (action == actLoadFromFile || action == actSaveToFile)
            RunFileCommand(action == actLoadFromFile);
        else if (action == actLoadFromRep)
            OpenRepositoryQuery();
        else if (action == actSaveToRep)
            SaveRepositoryQuery();
        else if (action == actImportToBuilder)
            ImportToBuilder();
        else if (action == actExportFromBuilder)
            ExportFromBuilder();
        else if (action == actExecuteQuery)
            ExecuteQuery();
        else if (action == actClear)
            ClearCurrent();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    ActionListUpdate();
    return true;
}

void TFQueryBuilder::ShowError(const QString& message) {
    config::ui::ShowConfigError(this, message);
}

// When not connected on the scratch tab, the caption reads "Query Builder [Not connected (<New
// query>)]".
void TFQueryBuilder::UpdateCaption() {
    const QString database =
        Connected() ? QString::fromStdString(FConnectedAlias) : tr("Not connected");
    const QString tab = cxPageEditors->tabText(cxPageEditors->currentIndex());
    setWindowTitle(tr("Query Builder [%1 (%2)]").arg(database, tab));
}

// Only shows that the program requests refill the list; a window-system show such as restoring
// from minimised keeps the current selection.
void TFQueryBuilder::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FillDatabaseList();
}

// The placeholder always takes index 0, so cursor row r appears at index r + 1. A value that is
// not a string still adds an empty item, which keeps that mapping intact. An inactive cursor
// leaves only the placeholder.
void TFQueryBuilder::FillDatabaseList() {
    cxComboBoxDBList->clear();
    cxComboBoxDBList->addItem(tr("<Select a database>"));
    config::TConfigCursor& databases = FData.pFIBDatabases();
    if (databases.Active()) {
        const int alias = databases.FieldIndex("ALIAS_NAME");
        for (int row = 0; row < databases.RecordCount(); ++row) {
            const auto& value = databases.ValueAt(row, alias);
            const auto* text = std::get_if<std::string>(&value);
            cxComboBoxDBList->addItem(text ? QString::fromStdString(*text) : QString());
        }
    }
    cxComboBoxDBList->setCurrentIndex(0);
    ScheduleUpdate();
}

// Esc is always consumed and never reaches QDialog, so it only cancels a running query and never
// closes the dialog.
void TFQueryBuilder::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        if (FExecuting)
            CancelQuery();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// While a query runs, closing cancels it and keeps the dialog open. Otherwise FormCloseQuery can
// veto the close, and FormClose runs before the base rejects.
void TFQueryBuilder::reject() {
    if (FExecuting) {
        CancelQuery();
        return;
    }
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::reject();
}

} // namespace orv::workbench
