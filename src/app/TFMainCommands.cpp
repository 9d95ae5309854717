// The main window's command table and its menus.

#include "app/TFMain.h"

#include <QActionGroup>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>

namespace orv::app {

namespace {

using TActionMember = TAction* TFMain::*;

// One row of the command table. CreateActions turns each row into a TAction and stores it in the
// TFMain field that `member` points to. `caption` and `hint` are only marked for translation here
// and go through tr() when the action is made. A hint holds a short and a long text split by '|'.
// `checkable` makes the action a toggle that keeps a check mark.
struct TCommandDef {
    TActionMember member;
    const char* category;
    const char* name;
    const char* caption;
    QKeyCombination shortcut;
    const char* hint = nullptr; // "Short|Long"
    bool checkable = false;
};

// The "no shortcut" value. CreateActions compares each row's shortcut with it and sets no key
// sequence on a match, so rows written with kNone get no shortcut.
constexpr QKeyCombination kNone{};
// Modifier sets that combine with a Qt::Key through operator| into a QKeyCombination. For example,
// kShiftCtrl | Qt::Key_O gives the Shift+Ctrl+O of Open Layout.
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
constexpr auto kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;

// clang-format off
const TCommandDef kCommands[] = {
    {&TFMain::ActionFileNewCube, "File", "ActionFileNewCube", QT_TRANSLATE_NOOP("TFMain", "&New Cube"), kCtrl | Qt::Key_N},
    {&TFMain::ActionFileOpenCube, "File", "ActionFileOpenCube", QT_TRANSLATE_NOOP("TFMain", "&Open Cube"), kCtrl | Qt::Key_O,
     QT_TRANSLATE_NOOP("TFMain", "Open|Opens an existing file")},
    {&TFMain::ActionFileSaveCube, "File", "ActionFileSaveCube", QT_TRANSLATE_NOOP("TFMain", "Save Cube"), kCtrl | Qt::Key_S},
    {&TFMain::ActionFileSaveCubeAs, "File", "ActionFileSaveCubeAs", QT_TRANSLATE_NOOP("TFMain", "&Save Cube As..."), kNone,
     QT_TRANSLATE_NOOP("TFMain", "Save As|Saves the active cube")},
    {&TFMain::ActionFileOpenLayout, "File", "ActionFileOpenLayout", QT_TRANSLATE_NOOP("TFMain", "O&pen Layout"), kShiftCtrl | Qt::Key_O,
     QT_TRANSLATE_NOOP("TFMain", "Open|Opens an existing file")},
    {&TFMain::ActionFileSaveLayout, "File", "ActionFileSaveLayout", QT_TRANSLATE_NOOP("TFMain", "Save La&yout"), kShiftCtrl | Qt::Key_S,
     QT_TRANSLATE_NOOP("TFMain", "Save As|Saves the active cube")},
    {&TFMain::ActionFilePrint, "File", "ActionFilePrint", QT_TRANSLATE_NOOP("TFMain", "Print"), kCtrl | Qt::Key_P},
    {&TFMain::ActionFilePreview, "File", "ActionFilePreview", QT_TRANSLATE_NOOP("TFMain", "Preview"), QKeyCombination(Qt::Key_F9)},
    {&TFMain::ActionFilePageSetup, "File", "ActionFilePageSetup", QT_TRANSLATE_NOOP("TFMain", "Page Setup"), kNone},
    {&TFMain::ActionFileCustomize, "File", "ActionFileCustomize", QT_TRANSLATE_NOOP("TFMain", "Customize"), kNone},
    {&TFMain::ActionFileExit, "File", "ActionFileExit", QT_TRANSLATE_NOOP("TFMain", "E&xit"), kNone,
     QT_TRANSLATE_NOOP("TFMain", "Exit|Quits the application")},
    {&TFMain::ActionCubeDBSelection, "Cube", "ActionCubeDBSelection", QT_TRANSLATE_NOOP("TFMain", "Database &Selection"), kCtrl | Qt::Key_D},
    {&TFMain::ActionCubeQueryBuilder, "Cube", "ActionCubeQueryBuilder", QT_TRANSLATE_NOOP("TFMain", "Query Builder"), kNone,
     QT_TRANSLATE_NOOP("TFMain", "Query Builder|Open the Query Builder")},
    {&TFMain::ActionCubeDBConnect, "Cube", "ActionCubeDBConnect", QT_TRANSLATE_NOOP("TFMain", "&Connect"), kCtrl | Qt::Key_C},
    {&TFMain::ActionCubeRefresh, "Cube", "ActionCubeRefresh", QT_TRANSLATE_NOOP("TFMain", "&Refresh Cube"), QKeyCombination(Qt::Key_F5)},
    {&TFMain::ActionCubeFieldList, "Cube", "ActionCubeFieldList", QT_TRANSLATE_NOOP("TFMain", "Fiel&d List"), kCtrl | Qt::Key_F},
    {&TFMain::ActionCubeTotalLocationFar, "Cube Totals Location", "ActionCubeTotalLocationFar", QT_TRANSLATE_NOOP("TFMain", "&Far"), kNone, nullptr, true},
    {&TFMain::ActionCubeTotalLocationNear, "Cube Totals Location", "ActionCubeTotalLocationNear", QT_TRANSLATE_NOOP("TFMain", "&Near"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowColumnTotals, "Cube Totals Visibility", "ActionCubeShowColumnTotals", QT_TRANSLATE_NOOP("TFMain", "Show Column Totals"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowRowTotals, "Cube Totals Visibility", "ActionCubeShowRowTotals", QT_TRANSLATE_NOOP("TFMain", "Show Row Totals"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowColumnGrandTotals, "Cube Totals Visibility", "ActionCubeShowColumnGrandTotals", QT_TRANSLATE_NOOP("TFMain", "Show Column Grand Totals"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowRowGrandTotals, "Cube Totals Visibility", "ActionCubeShowRowGrandTotals", QT_TRANSLATE_NOOP("TFMain", "Show Row Grand Totals"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowTotalsForSingleValues, "Cube Totals Visibility", "ActionCubeShowTotalsForSingleValues", QT_TRANSLATE_NOOP("TFMain", "Show Totals For Single Values"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowGrandTotalsForSingleValues, "Cube Totals Visibility", "ActionCubeShowGrandTotalsForSingleValues", QT_TRANSLATE_NOOP("TFMain", "Show Grand Totals For Single Values"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowColumnFields, "Cube Elements Visibility", "ActionCubeShowColumnFields", QT_TRANSLATE_NOOP("TFMain", "Show Column Fields"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowDataFields, "Cube Elements Visibility", "ActionCubeShowDataFields", QT_TRANSLATE_NOOP("TFMain", "Show Data Fields"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowFilterFields, "Cube Elements Visibility", "ActionCubeShowFilterFields", QT_TRANSLATE_NOOP("TFMain", "Show Filter Fields"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowFilterSeparator, "Cube Elements Visibility", "ActionCubeShowFilterSeparator", QT_TRANSLATE_NOOP("TFMain", "Show Filter Separator"), kNone, nullptr, true},
    {&TFMain::ActionCubeShowRowFields, "Cube Elements Visibility", "ActionCubeShowRowFields", QT_TRANSLATE_NOOP("TFMain", "Show Row Fields"), kNone, nullptr, true},
    {&TFMain::ActionCustomSummary, "Cube Customization", "ActionCustomSummary", QT_TRANSLATE_NOOP("TFMain", "Custom Summary"), kNone},
    {&TFMain::ActionCustomTotals, "Cube Customization", "ActionCustomTotals", QT_TRANSLATE_NOOP("TFMain", "Custom Totals"), kNone},
    {&TFMain::ActionExportExcel, "Export", "ActionExportExcel", QT_TRANSLATE_NOOP("TFMain", "&Excel"), kCtrlAlt | Qt::Key_E},
    {&TFMain::ActionExportText, "Export", "ActionExportText", QT_TRANSLATE_NOOP("TFMain", "&Text"), kCtrlAlt | Qt::Key_T},
    {&TFMain::ActionExportHtml, "Export", "ActionExportHtml", QT_TRANSLATE_NOOP("TFMain", "Html"), kCtrl | Qt::Key_H},
    {&TFMain::ActionExportXML, "Export", "ActionExportXML", QT_TRANSLATE_NOOP("TFMain", "XML"), kCtrlAlt | Qt::Key_X},
    {&TFMain::ActionExportChart, "Export", "ActionExportChart", QT_TRANSLATE_NOOP("TFMain", "Chart"), kNone},
    {&TFMain::ActionHelpCreateSampleDatabases, "Help", "ActionHelpCreateSampleDatabases", QT_TRANSLATE_NOOP("TFMain", "Create Sample Databases"), kNone,
     QT_TRANSLATE_NOOP("TFMain", "Create Sample Databases|Makes sample databases to try the program with")},
    {&TFMain::ActionAbout, "Help", "ActionAbout", QT_TRANSLATE_NOOP("TFMain", "&About"), kNone},
};
// clang-format on

} // namespace

// Must run before CreateMenus, which puts these action pointers into menus and dereferences some
// of them through its link helper. Each field in the table appears in exactly one row, so each
// field is set exactly once. The file commands other than Save Cube, and the print, preview, page
// setup, customize and export commands, get no OnExecute handler in this function.
void TFMain::CreateActions() {
    // The window owns the list through Qt's parent, and every TAction below is built on it.
    ActionList = new TActionList(this);
    ActionList->setObjectName(QStringLiteral("ActionList"));
    for (const TCommandDef& def : kCommands) {
        // The name and category come straight from the row as Latin-1. The caption goes through
        // tr(), whose context "TFMain" matches the context the table marks it with.
        auto* action = new TAction(*ActionList, QLatin1String(def.name),
                                   QLatin1String(def.category), tr(def.caption));
        // With kNone the action keeps no shortcut at all, rather than an empty one.
        if (def.shortcut != kNone)
            action->setShortcut(QKeySequence(def.shortcut));
        // Rows without a hint leave it null, and those actions get no SetHint call.
        if (def.hint)
            action->SetHint(tr(def.hint));
        // Set for every row. Only the totals-location and view-toggle rows pass true.
        action->setCheckable(def.checkable);
        // Shortcuts work wherever the focus is in this window, menus open or not.
        addAction(action);
        // Writes the new action into the field the row names, through the pointer to member. For
        // example, the first row fills ActionFileNewCube.
        this->*def.member = action;
    }

    // Makes Far and Near exclusive: checking one unchecks the other. The group is a child of the
    // window.
    auto* totalsLocation = new QActionGroup(this);
    totalsLocation->setExclusive(true);
    totalsLocation->addAction(ActionCubeTotalLocationFar);
    totalsLocation->addAction(ActionCubeTotalLocationNear);
    // Far is the location checked when the window starts.
    ActionCubeTotalLocationFar->setChecked(true);

    using O = orv::pivot::TPivotOptions;
    // Pairs each of the eleven show/hide toggles with the TPivotOptions flag it stands for. One
    // handler, ViewToggleExecute, can then serve them all through the member pointer.
    FViewToggles = {
        {ActionCubeShowColumnTotals, &O::showColumnTotals},
        {ActionCubeShowRowTotals, &O::showRowTotals},
        {ActionCubeShowColumnGrandTotals, &O::showColumnGrandTotals},
        {ActionCubeShowRowGrandTotals, &O::showRowGrandTotals},
        {ActionCubeShowTotalsForSingleValues, &O::showTotalsForSingleValues},
        {ActionCubeShowGrandTotalsForSingleValues, &O::showGrandTotalsForSingleValues},
        {ActionCubeShowColumnFields, &O::showColumnFields},
        {ActionCubeShowDataFields, &O::showDataFields},
        {ActionCubeShowFilterFields, &O::showFilterFields},
        {ActionCubeShowFilterSeparator, &O::showFilterSeparator},
        {ActionCubeShowRowFields, &O::showRowFields},
    };
    // Each lambda copies its toggle, both the action pointer and the member pointer. It therefore
    // does not depend on the vector element staying where it is.
    for (const TViewToggle& toggle : FViewToggles)
        toggle.action->OnExecute = [this, toggle] {
            ViewToggleExecute(*toggle.action, toggle.option);
        };
    // Both location commands share TotalsLocationExecute and differ only in the location they
    // pass.
    ActionCubeTotalLocationFar->OnExecute = [this] {
        TotalsLocationExecute(orv::pivot::TPivotTotalsLocation::ptlFar);
    };
    ActionCubeTotalLocationNear->OnExecute = [this] {
        TotalsLocationExecute(orv::pivot::TPivotTotalsLocation::ptlNear);
    };

    // The same way out as the close box, so the close question is asked either way.
    ActionFileExit->OnExecute = [this] { close(); };
    // The remaining commands each forward to their own Execute method.
    ActionAbout->OnExecute = [this] { ActionAboutExecute(); };
    ActionHelpCreateSampleDatabases->OnExecute = [this] {
        ActionHelpCreateSampleDatabasesExecute();
    };
    ActionCubeFieldList->OnExecute = [this] { ActionCubeFieldListExecute(); };
    ActionCubeDBConnect->OnExecute = [this] { ActionCubeDBConnectExecute(); };
    ActionCubeRefresh->OnExecute = [this] { ActionCubeRefreshExecute(); };
    ActionCubeDBSelection->OnExecute = [this] { ActionCubeDBSelectionExecute(); };
    // Runs the workbench modally only when start-up supplied one through SetQueryBuilder. Without
    // it the command does nothing.
    ActionCubeQueryBuilder->OnExecute = [this] {
        if (FQueryBuilder)
            FQueryBuilder->exec();
    };
    // ActionFileSaveCubeExecute is virtual, so this lambda reaches an override if there is one.
    ActionFileSaveCube->OnExecute = [this] { ActionFileSaveCubeExecute(); };
    ActionCustomSummary->OnExecute = [this] { ActionCustomSummaryExecute(); };
    ActionCustomTotals->OnExecute = [this] { ActionCustomTotalsExecute(); };
}

// menuBar() creates the window's bar on first call. Its height is fixed at kMenuBarHeight.
void TFMain::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager"));
    bar->setAccessibleName(tr("Main Menu"));
    bar->setFixedHeight(kMenuBarHeight);

    // A menu entry with its own shortcut for a command that has another one.
    auto link = [this](TAction* target, QKeyCombination shortcut) {
        auto* entry = new TActionLink(*target, QKeySequence(shortcut), this);
        addAction(entry);
        return entry;
    };
    // The new submenu belongs to its parent menu. It is named so that it can be found by object
    // name.
    auto submenu = [](QMenu* parent, const QString& title, const QString& name) {
        QMenu* menu = parent->addMenu(title);
        menu->setObjectName(name);
        return menu;
    };

    MenuFile = bar->addMenu(tr("&File"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    MenuFile->addActions(
        {ActionFileNewCube, ActionFileOpenCube, ActionFileSaveCube, ActionFileSaveCubeAs});
    MenuFile->addSeparator();
    MenuFile->addActions({ActionFileOpenLayout, ActionFileSaveLayout});
    MenuFile->addSeparator();
    MenuFile->addActions(
        {ActionFilePageSetup, ActionFilePreview, ActionFilePrint, ActionFileCustomize});
    MenuFile->addSeparator();
    // File > Export lists Excel, the Html link, Text and XML. Chart is offered only in the pop-up
    // menu's Export.
    QMenu* fileExport = submenu(MenuFile, tr("Export"), QStringLiteral("MenuFileExport"));
    fileExport->addActions({ActionExportExcel, link(ActionExportHtml, kCtrlAlt | Qt::Key_H),
                            ActionExportText, ActionExportXML});
    MenuFile->addSeparator();
    MenuFile->addAction(ActionFileExit);

    // The four submenus the Cube menu and the pop-up menu share.
    auto addPresentationMenus = [&](QMenu* menu, const QString& prefix) {
        QMenu* location = submenu(menu, tr("Totals Location"), prefix + "TotalsLocation");
        location->addActions({ActionCubeTotalLocationFar, ActionCubeTotalLocationNear});
        QMenu* totals = submenu(menu, tr("Totals Visibility"), prefix + "TotalsVisibility");
        totals->addActions({ActionCubeShowColumnTotals, ActionCubeShowRowTotals});
        totals->addSeparator();
        totals->addActions({ActionCubeShowColumnGrandTotals, ActionCubeShowRowGrandTotals});
        totals->addSeparator();
        totals->addActions(
            {ActionCubeShowTotalsForSingleValues, ActionCubeShowGrandTotalsForSingleValues});
        QMenu* elements = submenu(menu, tr("Elements Visibility"), prefix + "ElementsVisibility");
        elements->addActions({ActionCubeShowColumnFields, ActionCubeShowDataFields,
                              ActionCubeShowFilterFields, ActionCubeShowFilterSeparator,
                              ActionCubeShowRowFields});
        menu->addSeparator();
        // The separator above it sets Customize apart from the three presentation submenus.
        QMenu* customize = submenu(menu, tr("Customize"), prefix + "Customize");
        customize->addActions({ActionCustomSummary, ActionCustomTotals});
    };

    MenuCube = bar->addMenu(tr("Cube"));
    MenuCube->setObjectName(QStringLiteral("MenuCube"));
    // The entry for Query Builder is the link that carries Ctrl+B, not the bare action.
    MenuCube->addActions({ActionCubeDBSelection, link(ActionCubeQueryBuilder, kCtrl | Qt::Key_B),
                          ActionCubeDBConnect, ActionCubeRefresh, ActionCubeFieldList});
    MenuCube->addSeparator();
    addPresentationMenus(MenuCube, QStringLiteral("MenuCube"));

    MenuHelp = bar->addMenu(tr("Help"));
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    MenuHelp->addAction(ActionHelpCreateSampleDatabases);
    MenuHelp->addSeparator();
    MenuHelp->addAction(ActionAbout);

    // A window-owned pop-up that is not in the menu bar. It gets Refresh, the cube and layout file
    // commands, Print and Export submenus, and the shared presentation submenus.
    PopupMenuFormat = new QMenu(this);
    PopupMenuFormat->setObjectName(QStringLiteral("PopupMenuFormat"));
    PopupMenuFormat->addAction(ActionCubeRefresh);
    PopupMenuFormat->addSeparator();
    PopupMenuFormat->addActions({ActionFileOpenCube, ActionFileSaveCubeAs});
    PopupMenuFormat->addSeparator();
    PopupMenuFormat->addActions({ActionFileOpenLayout, ActionFileSaveLayout});
    PopupMenuFormat->addSeparator();
    QMenu* print = submenu(PopupMenuFormat, tr("Print"), QStringLiteral("PopupPrint"));
    print->addActions(
        {ActionFilePageSetup, ActionFilePreview, ActionFilePrint, ActionFileCustomize});
    QMenu* popupExport = submenu(PopupMenuFormat, tr("Export"), QStringLiteral("PopupExport"));
    popupExport->addActions({ActionExportChart, ActionExportExcel, ActionExportHtml,
                             ActionExportText, ActionExportXML});
    PopupMenuFormat->addSeparator();
    // The shared submenus go last, after a separator, mirroring their place in the Cube menu.
    addPresentationMenus(PopupMenuFormat, QStringLiteral("Popup"));

    // A menu shows the states of this moment, not of the last idle one.
    const auto menus = findChildren<QMenu*>();
    for (QMenu* menu : menus)
        connect(menu, &QMenu::aboutToShow, ActionList, &TActionList::Update);
}

} // namespace orv::app
