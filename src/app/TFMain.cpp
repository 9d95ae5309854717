#include "app/TFMain.h"

#include "app/Artwork.h"
#include "app/Globals.h"
#include "app/TApplicationEvents.h"
#include "app/TFAbout.h"
#include "app/TMainStatusBar.h"
#include "config/SampleDatabases.h"
#include "config/TApplicationData.h"
#include "cube/TCubeLoadRunner.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QToolButton>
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
    PaintCubePicture(painter, QRect(3, 3, size - 6, size - 6));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(128, 128, 128));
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
    setMinimumSize(kInitialWidth, kInitialHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    CreateActions();
    CreateMenus();
    CreateCentralArea();
    CreateOutputCommands();
    dxStatusBar = new TMainStatusBar(this);
    setStatusBar(dxStatusBar);
    connect(dxStatusBar, &TMainStatusBar::CancelRequested, this, &TFMain::CancelLoad);
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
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
    FDocument->SetDefinition(DBPivotGrid->Definition());
    connect(DBPivotGrid, &orv::pivotgrid::TPivotGrid::DefinitionChanged, this,
            &TFMain::DBPivotGridDefinitionChanged);
    connect(DBPivotGrid, &orv::pivotgrid::TPivotGrid::FieldPosChanged, this,
            [this] { FDocument->SetCubeModified(true); });

    // FormCreate: the document starts as "New untitled cube", not modified.
    UpdateTitle();
    ShowStatus(tr("Ready"));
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

    pnSettings = new QFrame(central);
    pnSettings->setObjectName(QStringLiteral("pnSettings"));
    pnSettings->setFixedHeight(kSettingsPanelHeight);
    CreateSettingsPanel(pnSettings);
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

void TFMain::CreateSettingsPanel(QWidget* panel) {
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(4, 3, 4, 3);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(4);

    SpeedButton1 = new QToolButton(panel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("!"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setFixedSize(23, 22);
    SpeedButton1->setToolTip(tr("Reload sorted fields list"));
    SpeedButton1->setStatusTip(tr("Reload sorted fields list"));
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: red; font-weight: bold; }"));
    layout->addWidget(SpeedButton1, 0, 0);

    auto label = [panel](const QString& text, const QString& name, Qt::Alignment alignment) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    layout->addWidget(label(tr("Sort the"), QStringLiteral("lbSortThe"), Qt::AlignRight), 0, 1);
    cbxSortField = new QComboBox(panel);
    cbxSortField->setObjectName(QStringLiteral("cbxSortField"));
    cbxSortField->setFixedWidth(127);
    layout->addWidget(cbxSortField, 0, 2);
    layout->addWidget(label(tr("field by"), QStringLiteral("lbSortBy"), Qt::AlignHCenter), 0, 3);
    cbxSortByField = new QComboBox(panel);
    cbxSortByField->setObjectName(QStringLiteral("cbxSortByField"));
    cbxSortByField->setFixedWidth(161);
    layout->addWidget(cbxSortByField, 0, 4, 1, 2);

    layout->addWidget(label(tr("Show only"), QStringLiteral("lbShowTop"), Qt::AlignRight), 1, 1);
    speTopCount = new QSpinBox(panel);
    speTopCount->setObjectName(QStringLiteral("speTopCount"));
    speTopCount->setFixedWidth(57);
    speTopCount->setRange(0, 0);
    auto* topLine = new QHBoxLayout;
    topLine->setSpacing(6);
    topLine->addWidget(speTopCount);
    topLine->addWidget(label(tr("values"), QStringLiteral("lbValues"), Qt::AlignLeft));
    topLine->addStretch(1);
    layout->addLayout(topLine, 1, 2);
    cbxTopValuesShowOthers = new QCheckBox(tr("Show remaining values as \"Others\""), panel);
    cbxTopValuesShowOthers->setObjectName(QStringLiteral("cbxTopValuesShowOthers"));
    cbxTopValuesShowOthers->setChecked(true);
    layout->addWidget(cbxTopValuesShowOthers, 1, 3, 1, 3);

    layout->setColumnStretch(6, 1);

    // A button that runs a command and shows its state.
    auto commandButton = [this, panel](TAction* action, const QString& name) {
        auto* button = new QPushButton(action->text(), panel);
        button->setObjectName(name);
        button->setFixedSize(kPanelButtonWidth, kPanelButtonHeight);
        button->setEnabled(action->isEnabled());
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        connect(button, &QPushButton::clicked, action, [action] { action->Execute(); });
        return button;
    };
    btnConnect = commandButton(ActionCubeDBConnect, QStringLiteral("btnConnect"));
    btnFieldList = commandButton(ActionCubeFieldList, QStringLiteral("btnFieldList"));
    layout->addWidget(btnConnect, 0, 7);
    layout->addWidget(btnFieldList, 1, 7);
}

void TFMain::PlaceLogo() {
    if (!ImageLogo)
        return;
    const QWidget* area = ImageLogo->parentWidget();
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
    FHint = hint;
    if (!Loading())
        dxStatusBar->SetText(hint, false);
}

bool TFMain::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        ApplicationEventsHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// --- enabling rules ----------------------------------------------------------------------

void TFMain::ActionListUpdate() {
    // While a load fills the cube, only leaving the program and the about box make sense.
    if (Loading()) {
        for (TAction* action : ActionList->Actions())
            action->setEnabled(action == ActionFileExit || action == ActionAbout);
        for (QWidget* control :
             {static_cast<QWidget*>(cbxSortField), static_cast<QWidget*>(cbxSortByField),
              static_cast<QWidget*>(speTopCount), static_cast<QWidget*>(cbxTopValuesShowOthers)})
            control->setEnabled(false);
        return;
    }
    for (TAction* action : ActionList->Actions())
        action->setEnabled(true);

    const bool cubeLoaded = CubeLoaded();
    for (TAction* action :
         {ActionFileOpenLayout, ActionFileSaveCube, ActionFileSaveCubeAs, ActionCubeFieldList})
        action->setEnabled(cubeLoaded);

    const bool storeOpen = FApplicationData && FApplicationData->IsOpen();
    ActionCubeDBConnect->setEnabled(storeOpen &&
                                    FApplicationData->pFIBDatabases().RecordCount() > 0);
    ActionHelpCreateSampleDatabases->setEnabled(storeOpen);

    const bool fieldList = ActionCubeFieldList->isEnabled();
    for (TAction* action :
         {ActionCubeRefresh, ActionCubeTotalLocationFar, ActionCubeTotalLocationNear,
          ActionCubeShowColumnTotals, ActionCubeShowRowTotals, ActionCubeShowColumnGrandTotals,
          ActionCubeShowRowGrandTotals, ActionCubeShowTotalsForSingleValues, ActionCustomTotals,
          ActionCustomSummary})
        action->setEnabled(fieldList);

    cbxSortField->setEnabled(cbxSortField->count() > 0);
    cbxSortByField->setEnabled(cbxSortByField->count() > 0);
    speTopCount->setEnabled(cbxSortField->currentIndex() >= 0 &&
                            cbxSortByField->currentIndex() >= 0);
    cbxTopValuesShowOthers->setEnabled(speTopCount->isEnabled());

    const orv::pivot::TPivotOptions& options = DBPivotGrid->Options();
    for (const TViewToggle& toggle : FViewToggles)
        toggle.action->setChecked(options.*toggle.option);
}

// --- the commands of the frame -----------------------------------------------------------

void TFMain::ViewToggleExecute(TAction& action, bool orv::pivot::TPivotOptions::*option) {
    orv::pivot::TPivotOptions options = DBPivotGrid->Options();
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
    fieldList->move(frameGeometry().topLeft());
    fieldList->show();
    fieldList->raise();
}

void TFMain::ActionCubeDBSelectionExecute() {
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
    if (QMessageBox::question(this, QLatin1String(kProductName), question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes) != QMessageBox::Yes)
        return;
    orv::config::TSampleDatabases samples;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        samples = orv::config::CreateSampleDatabases(
            *FApplicationData, {}, [this](const std::string& status, int done, int total) {
                ShowStatus(QString::fromStdString(status));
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
    PopupMenuFormat->popup(DBPivotGrid->viewport()->mapToGlobal(position));
}

// --- the save and close questions --------------------------------------------------------

bool TFMain::ConfirmSaveChanges() {
    if (!CubeModified())
        return true;
    const auto answer = QMessageBox::question(
        this, QLatin1String(kProductName), tr("Save changes to %1?").arg(CurrentCubeName()),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    switch (answer) {
    case QMessageBox::No:
        return true;
    case QMessageBox::Yes:
        // Going on is safe only when the cube really was saved: Save Cube may be disabled
        // (a cube without rows) or its file dialog cancelled, and both leave it modified.
        ActionFileSaveCube->Execute();
        return !CubeModified();
    default:
        return false;
    }
}

bool TFMain::FormCloseQuery() {
    return ConfirmSaveChanges();
}

void TFMain::closeEvent(QCloseEvent* event) {
    // A load ends first (cancelled); then the window closes as asked.
    if (Loading()) {
        FCloseAfterLoad = true;
        CancelLoad();
        event->ignore();
        return;
    }
    bool mayClose = false;
    try {
        mayClose = FormCloseQuery();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
    }
    if (mayClose) {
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
