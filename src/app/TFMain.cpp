/*
 * Builds the main window around a cube document: the pivot grid in the centre, the settings panel
 * below it, a framed logo over the grid's top right, and a status bar that can request cancelling.
 * The document keeps the grid's engine and arrangement and is observed by the window. One update
 * handler, run on each idle turn and before each command, sets enabled states and check marks. It
 * decides from whether a load runs, a cube is loaded and the application data store is open.
 * Closing cancels a running load first and asks to save a modified cube, unless the session is
 * ending.
 */
#include "app/TFMain.h"

#include "app/Artwork.h"
#include "app/Globals.h"
#include "app/TApplicationEvents.h"
#include "app/TFAbout.h"
#include "app/TMainStatusBar.h"
#include "app/TPivotBottomPanel.h"
#include "config/SampleDatabases.h"
#include "config/TApplicationData.h"
#include "cube/TCubeLoadRunner.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QVBoxLayout>

namespace orv::app {

namespace {

constexpr int kInterfaceFontPixels = 11;
constexpr int kPanelButtonWidth = 91;
constexpr int kPanelButtonHeight = 25;
constexpr int kLogoTop = 4;

// The emblem in a one-pixel grey frame.
QPixmap FramedLogo(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is inset three pixels on each side so the frame drawn afterwards does not cover
    // it; antialiasing is switched off for the frame so its one-pixel lines stay sharp.
    PaintCubePicture(painter, QRect(3, 3, size - 6, size - 6));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(128, 128, 128));
    // With a one-pixel pen drawRect covers width plus one pixels, so size-1 keeps the frame inside
    // the pixmap.
    painter.drawRect(0, 0, size - 1, size - 1);
    return pixmap;
}

} // namespace

TFMain::TFMain(orv::config::TApplicationData* data, QWidget* parent)
    : QMainWindow(parent), FApplicationData(data),
      FDocument(std::make_unique<orv::cube::TCubeDocument>()) {
    setObjectName(QStringLiteral("FMain"));
    QFont interfaceFont = font();
    interfaceFont.setPixelSize(kInterfaceFontPixels);
    setFont(interfaceFont);
    resize(kInitialWidth, kInitialHeight);
    // The initial size is also the minimum, so the window can only grow from its start-up layout.
    setMinimumSize(kInitialWidth, kInitialHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Order matters: the central area uses the Field List action's caption and the format popup
    // menu, and the panel wires buttons to the Connect and Field List actions, so actions and
    // menus must exist first.
    CreateActions();
    CreateMenus();
    CreateCentralArea();
    CreateOutputCommands();
    dxStatusBar = new TMainStatusBar(this);
    setStatusBar(dxStatusBar);
    connect(dxStatusBar, &TMainStatusBar::CancelRequested, this, &TFMain::CancelLoad);
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape cancels only while a load runs; otherwise the shortcut does nothing.
    connect(cancelKey, &QShortcut::activated, this, [this] {
        if (Loading())
            CancelLoad();
    });

    ActionList->OnUpdate = [this] { ActionListUpdate(); };
    FApplicationEvents = new TApplicationEvents(this);
    connect(FApplicationEvents, &TApplicationEvents::Idle, this, &TFMain::ApplicationEventsIdle);

    // The grid shows the document's engine and arrangement; the document keeps both.
    FDocument->AddObserver(this);
    AttachEngine();
    // The document takes the grid's current arrangement as its starting definition; later changes
    // arrive through DefinitionChanged.
    FDocument->SetDefinition(DBPivotGrid->Definition());
    connect(DBPivotGrid, &orv::pivotgrid::TPivotGrid::DefinitionChanged, this,
            &TFMain::DBPivotGridDefinitionChanged);
    connect(DBPivotGrid, &orv::pivotgrid::TPivotGrid::FieldPosChanged, this,
            &TFMain::DBPivotGridFieldPosChanged);
    DBPivotGrid->SetHeaderStyleHook([this](orv::pivot::TPivotAxisKind axis,
                                           const orv::pivot::TPivotHeaderCell& cell,
                                           orv::pivotgrid::TPivotGridCellStyle& style) {
        DBPivotGridStylesGetColumnGroupStyle(axis, cell, style);
    });
    CreateFileCommands();

    // FormCreate: the document starts as "New untitled cube", not modified.
    UpdateTitle();
    ShowStatus(tr("Ready"));
    // This first update applies the rules to the initial states before the first idle turn.
    ActionList->Update();
}

void TFMain::CreateCentralArea() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralArea"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    DBPivotGrid = new orv::pivotgrid::TPivotGrid(central);
    DBPivotGrid->setObjectName(QStringLiteral("DBPivotGrid"));
    DBPivotGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBPivotGrid, &QWidget::customContextMenuRequested, this,
            &TFMain::DBPivotGridContextPopup);
    // The same menu over the field areas and the header trees.
    connect(DBPivotGrid, &orv::pivotgrid::TPivotGrid::HeaderContextMenuRequested, this,
            [this](const QString&, const QPoint& globalPos) { PopupMenuFormat->popup(globalPos); });
    layout->addWidget(DBPivotGrid, 1);

    CreateSettingsPanel(central);
    layout->addWidget(pnSettings);

    ImageLogo = new QLabel(central);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setFixedSize(kLogoSize, kLogoSize);
    ImageLogo->setPixmap(FramedLogo(kLogoSize));
    // Decoration only: clicks go through to the grid under it.
    ImageLogo->setAttribute(Qt::WA_TransparentForMouseEvents);

    setCentralWidget(central);
    // The field list window's caption is the Field List command's without its "&".
    DBPivotGrid->FieldListWindow()->setWindowTitle(ActionCubeFieldList->text().remove('&'));
}

void TFMain::CreateSettingsPanel(QWidget* central) {
    pnSettings = new TPivotBottomPanel(*DBPivotGrid, central);
    pnSettings->DistinctValueCount = [this](const std::string& columnName) -> std::size_t {
        try {
            return FDocument->Engine().DistinctValueCount(columnName);
        } catch (const std::exception&) {
            return 0; // a field whose column is gone: no limit to show
        }
    };
    SpeedButton1 = pnSettings->SpeedButton1;
    cbxSortField = pnSettings->cbxSortField;
    cbxSortByField = pnSettings->cbxSortByField;
    speTopCount = pnSettings->speTopCount;
    cbxTopValuesShowOthers = pnSettings->cbxTopValuesShowOthers;

    // A button that runs a command and shows its state.
    auto commandButton = [this](TAction* action, const QString& name) {
        auto* button = new QPushButton(action->text(), pnSettings);
        button->setObjectName(name);
        button->setFixedSize(kPanelButtonWidth, kPanelButtonHeight);
        button->setEnabled(action->isEnabled());
        // The button follows the action's enabled state through changed. Its click goes through
        // UserExecute, so the rules run again and errors reach the error box.
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        connect(button, &QPushButton::clicked, action, [action] { action->UserExecute(); });
        return button;
    };
    btnConnect = commandButton(ActionCubeDBConnect, QStringLiteral("btnConnect"));
    btnFieldList = commandButton(ActionCubeFieldList, QStringLiteral("btnFieldList"));
    pnSettings->AddCommandButtons(btnConnect, btnFieldList);
}

void TFMain::PlaceLogo() {
    if (!ImageLogo)
        return;
    const QWidget* area = ImageLogo->parentWidget();
    // The logo keeps a fixed distance from the central area's right edge, so it is placed again on
    // every resize; raise keeps it above the grid, which was added before it.
    ImageLogo->move(area->width() - kLogoRightDistance - kLogoSize, kLogoTop);
    ImageLogo->raise();
}

void TFMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlaceLogo();
}

// --- status and title ------------------------------------------------------------------

void TFMain::ShowStatus(const QString& text) {
    dxStatusBar->SetText(text, true);
}

void TFMain::ShowProgress(double maximum, double position) {
    dxStatusBar->SetProgress(maximum, position, true);
}

QString TFMain::StatusText() const {
    return dxStatusBar->Text();
}

void TFMain::UpdateTitle() {
    setWindowTitle(tr("Orvalon [%1]").arg(CurrentCubeName()));
}

void TFMain::ApplicationEventsIdle() {
    ActionList->Update();
    // A long operation's messages stay until it ends; a hint under the pointer stays
    // while the pointer rests there.
    if (Loading() || !FHint.isEmpty())
        return;
    dxStatusBar->SetText(tr("Ready"), false);
    dxStatusBar->SetProgress(0, 0, false);
}

void TFMain::ApplicationEventsHint(const QString& hint) {
    // The hint is remembered even during a load, and the idle handler leaves the bar alone while
    // one is set; an empty tip clears it, and the next idle turn then shows Ready.
    FHint = hint;
    if (!Loading())
        dxStatusBar->SetText(hint, false);
}

bool TFMain::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ApplicationEventsHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Status tips are consumed here, so they reach the custom status bar through the hint path
        // instead of QMainWindow's own handling.
        return true;
    }
    return QMainWindow::event(event);
}

// --- enabling rules ----------------------------------------------------------------------

void TFMain::ActionListUpdate() {
    // Each rule is worked out first and set once: an action switched off and on again on
    // every idle turn would post a change event, which makes the next idle turn, for ever.
    QHash<TAction*, bool> enabled;
    const bool loading = Loading();
    for (TAction* action : ActionList->Actions())
        // While a load fills the cube, only leaving the program and the about box make sense.
        enabled.insert(action, !loading || action == ActionFileExit || action == ActionAbout);
    if (!loading) {
        const bool cubeLoaded = CubeLoaded();
        for (TAction* action :
             {ActionFileOpenLayout, ActionFileSaveCube, ActionFileSaveCubeAs, ActionCubeFieldList})
            enabled[action] = cubeLoaded;

        const bool storeOpen = FApplicationData && FApplicationData->IsOpen();
        // Connect needs the store open and at least one registered database.
        enabled[ActionCubeDBConnect] =
            storeOpen && FApplicationData->pFIBDatabases().RecordCount() > 0;
        enabled[ActionHelpCreateSampleDatabases] = storeOpen;

        // Read back from the map, so these commands too are enabled exactly when a cube is loaded.
        const bool fieldList = enabled[ActionCubeFieldList];
        for (TAction* action :
             {ActionCubeRefresh, ActionCubeTotalLocationFar, ActionCubeTotalLocationNear,
              ActionCubeShowColumnTotals, ActionCubeShowRowTotals, ActionCubeShowColumnGrandTotals,
              ActionCubeShowRowGrandTotals, ActionCubeShowTotalsForSingleValues, ActionCustomTotals,
              ActionCustomSummary})
            enabled[action] = fieldList;
    }
    for (auto it = enabled.cbegin(); it != enabled.cend(); ++it)
        if (it.key()->isEnabled() != it.value())
            it.key()->setEnabled(it.value());

    // The panel's controls follow the load state, while check marks are left as they are during a
    // load.
    pnSettings->UpdateControlStates(!loading);
    if (loading)
        return;
    const orv::pivot::TPivotOptions& options = DBPivotGrid->Options();
    // Each toggle pairs an action with a bool member of the grid options; the mark is set only
    // when it differs, for the same reason as the enabled states above.
    for (const TViewToggle& toggle : FViewToggles)
        if (toggle.action->isChecked() != options.*toggle.option)
            toggle.action->setChecked(options.*toggle.option);
}

// --- the commands of the frame -----------------------------------------------------------

void TFMain::ViewToggleExecute(TAction& action, bool orv::pivot::TPivotOptions::*option) {
    orv::pivot::TPivotOptions options = DBPivotGrid->Options();
    // The action's mark already holds the new value here: Execute or Triggered switched it before
    // calling the handler.
    options.*option = action.isChecked();
    DBPivotGrid->SetOptions(options);
}

void TFMain::TotalsLocationExecute(orv::pivot::TPivotTotalsLocation location) {
    orv::pivot::TPivotOptions options = DBPivotGrid->Options();
    options.totalsLocation = location;
    DBPivotGrid->SetOptions(options);
}

void TFMain::ActionCubeFieldListExecute() {
    QWidget* fieldList = DBPivotGrid->FieldListWindow();
    // Placed at the window's frame top-left corner each time it is opened.
    fieldList->move(frameGeometry().topLeft());
    fieldList->show();
    fieldList->raise();
}

void TFMain::ActionCubeDBSelectionExecute() {
    // Both dialogs are optional; without one, the command does nothing.
    if (FDBSelection)
        FDBSelection->exec();
}

void TFMain::ActionAboutExecute() {
    if (FAbout)
        FAbout->exec();
}

void TFMain::ActionHelpCreateSampleDatabasesExecute() {
    const QString question =
        tr("Create three sample branch databases in %1, register them for loading and save "
           "the query \"Sample Sales\"? Sample databases made before are made anew.")
            .arg(QString::fromStdString(orv::config::DefaultSampleFolder()));
    // Yes is the default button; any other answer, including closing the box, leaves everything as
    // it was.
    if (QMessageBox::question(this, QLatin1String(kProductName), question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) != QMessageBox::Yes)
        return;
    orv::config::TSampleDatabases samples;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor even when creation raises, in which case the exception
        // leaves this handler before the message below.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        samples = orv::config::CreateSampleDatabases(
            *FApplicationData, {}, [this](const std::string& status, int done, int total) {
                ShowStatus(QString::fromStdString(status));
                // The callback reports done out of total, which ShowProgress takes as position and
                // maximum.
                ShowProgress(total, done);
            });
    }
    QStringList aliases;
    for (const std::string& alias : samples.aliases)
        aliases << QString::fromStdString(alias);
    QMessageBox::information(
        this, QLatin1String(kProductName),
        tr("The sample databases %1 are ready. Choose Connect and the query \"%2\" to build a "
           "cube of all three.")
            .arg(aliases.join(QStringLiteral(", ")), QString::fromStdString(samples.queryName)));
}

void TFMain::DBPivotGridContextPopup(const QPoint& position) {
    // The position is mapped from the grid's viewport to screen coordinates for popup.
    PopupMenuFormat->popup(DBPivotGrid->viewport()->mapToGlobal(position));
}

// --- the save and close questions --------------------------------------------------------

bool TFMain::ConfirmSaveChanges() {
    // An unmodified cube lets the window go on without a question.
    if (!CubeModified())
        return true;
    // The loop asks again after the no-rows warning, so the user can still choose No or Cancel.
    for (;;) {
        const auto answer = QMessageBox::question(
            this, QLatin1String(kProductName), tr("Save changes to %1?").arg(CurrentCubeName()),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        switch (answer) {
        case QMessageBox::No:
            return true;
        case QMessageBox::Yes:
            // Going on is safe only when the cube really was saved: its file dialog may have
            // been cancelled, which leaves it modified.
            if (ActionFileSaveCube->Execute())
                return !CubeModified();
            // Save Cube is disabled: a cube without rows (a refresh that brought none) cannot
            // be saved. Without a word the user would be left with No as the only way on.
            QMessageBox::warning(
                this, QLatin1String(kProductName),
                tr("%1 has no rows, so it cannot be saved.").arg(CurrentCubeName()),
                QMessageBox::Ok);
            break;
        default:
            // Cancel, or closing the question box, keeps the cube and refuses to go on.
            return false;
        }
    }
}

bool TFMain::FormCloseQuery() {
    return ConfirmSaveChanges();
}

void TFMain::closeEvent(QCloseEvent* event) {
    // When the session is ending nobody can answer the save question, so the window closes at
    // once.
    if (FEndingSession) {
        DBPivotGrid->FieldListWindow()->hide();
        event->accept();
        return;
    }
    // A load ends first (cancelled); then the window closes as asked.
    if (Loading()) {
        // The close is refused for now; FCloseAfterLoad records that it was asked for.
        FCloseAfterLoad = true;
        CancelLoad();
        event->ignore();
        return;
    }
    bool mayClose = false;
    // The save question can run Save Cube, whose errors would otherwise leave closeEvent; an error
    // counts as not closing, since mayClose stays false.
    RunShowingErrors([&] { mayClose = FormCloseQuery(); });
    if (mayClose) {
        // The field list window is hidden along with the main window.
        DBPivotGrid->FieldListWindow()->hide();
        event->accept();
    } else {
        event->ignore();
    }
}

void TFMain::ApplicationEventsMessage() {
    // Only a window the user can already see is restored; during start-up the window is
    // still hidden and appears on its own when the splash goes.
    if (!isVisible())
        return;
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

} // namespace orv::app
