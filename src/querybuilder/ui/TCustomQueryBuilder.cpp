/*
 * A frame that holds a vertical splitter: the table canvas on top, and below it a tab widget with
 * the Criteria, Selection, Grouping criteria and Sorting panels. The frame owns the parser (the
 * model), and a TQBModelSync keeps the canvas and the model in step. This class forwards canvas
 * notifications to whichever panel is active and turns the selection grid's edits into field
 * definitions in the model's tables. Construction order matters: the sync is connected before this
 * class, so the model has changed before a panel refreshes. The destructor detaches the grid and
 * deletes the panels and canvas before the model goes.
 */
#include "querybuilder/ui/TCustomQueryBuilder.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBPanelImages.h"
#include "querybuilder/ui/TQBHavingPanel.h"
#include "querybuilder/ui/TQBOrderPanel.h"
#include "querybuilder/ui/TQBSelectGrid.h"
#include "querybuilder/ui/TQBSelectPanel.h"
#include "querybuilder/ui/TQBWherePanel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orv::qb::ui {

namespace {

// Height in pixels that the constructor gives the tab area.
constexpr int DefaultTabHeight = 170;

// The pseudo-table holds computed output fields; it is made when the first one comes.
TQBTableDef& PseudoTable(TQBSelectParser& parser) {
    for (const auto& table : parser.Tables())
        if (table->IsPseudoTable())
            return *table;
    return parser.Tables().Add();
}

} // namespace

// FTables and FLinks are built from *FCanvas. Members start in declaration order, so FCanvas must
// be declared before them.
TCustomQueryBuilder::TCustomQueryBuilder(std::unique_ptr<TQBSelectParser> parser, QWidget* parent)
    : QFrame(parent), FParser(std::move(parser)), FCanvas(new TQBWorkArea(this)), FTables(*FCanvas),
      FLinks(*FCanvas) {
    setObjectName("QueryBuilder");
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    resize(300, 340);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName("QBSplitter");
    FSplitter->setHandleWidth(5);
    FSplitter->setChildrenCollapsible(false);
    layout->addWidget(FSplitter);

    FSplitter->addWidget(FCanvas);
    // The sync refers to both the canvas and the model; the destructor resets it before either is
    // deleted.
    FSync = std::make_unique<TQBModelSync>(*FCanvas, *FParser);
    // After the model's own handlers, which TQBModelSync connected first.
    connect(FCanvas, &TQBWorkArea::TableAdded, this, &TCustomQueryBuilder::CanvasTableAdded);
    connect(FCanvas, &TQBWorkArea::TableRemoved, this, &TCustomQueryBuilder::CanvasTableRemoved);
    connect(FCanvas, &TQBWorkArea::AliasChanged, this, &TCustomQueryBuilder::CanvasAliasChanged);
    connect(FCanvas, &TQBWorkArea::FieldCheckChanged, this,
            &TCustomQueryBuilder::CanvasFieldCheckChanged);
    connect(FSync.get(), &TQBModelSync::ModelChanged, this, &TCustomQueryBuilder::ModelChanged);

    FPageCtrl = new QTabWidget(FSplitter);
    FPageCtrl->setObjectName("PageCtrl");
    FSplitter->addWidget(FPageCtrl);
    // On resize the canvas takes all extra height and the tab area keeps its own.
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);

    FImages = {TableImage(), FieldImage()};
    FWherePanel = new TQBWherePanel(FPageCtrl);
    FPageCtrl->addTab(FWherePanel, "Criteria");
    FSelectPanel = new TQBSelectPanel(FPageCtrl);
    FSelectPanel->SetParser(FParser.get());
    FPageCtrl->addTab(FSelectPanel, "Selection");
    FHavingPanel = new TQBHavingPanel(FPageCtrl);
    FPageCtrl->addTab(FHavingPanel, "Grouping criteria");
    // Both criteria panels get the same work area, model, options, palette and button style.
    // SetPalette, SetStyle and SetOptions repeat this loop to keep them matching the canvas.
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel}) {
        panel->SetWorkArea(FCanvas);
        panel->SetParser(FParser.get());
        panel->SetOptions(FCanvas->Options());
        panel->SetPalette(FCanvas->Palette());
        panel->SetButtonStyle(FStyle.ButtonStyle);
    }
    FOrderPanel = new TQBOrderPanel(FPageCtrl);
    FOrderPanel->SetParser(FParser.get());
    // The order panel asks for its candidate list through this callback, filled by SortableFields.
    FOrderPanel->OnGetFields = [this](std::vector<std::string>& list) { SortableFields(list); };
    FPageCtrl->addTab(FOrderPanel, "Sorting");

    TQBSelectGrid& grid = FSelectPanel->Grid();
    // Fields dragged from the canvas can be dropped on the grid. The destructor removes this
    // target before the grid is deleted.
    FCanvas->AddFieldDropTarget(&grid);
    grid.OnFieldAdded = [this](const std::string& source, const std::string& aggregate,
                               const std::string& alias,
                               bool flag) { GridFieldEntered(source, aggregate, alias, flag); };
    grid.OnFieldRemoved = [this](const std::string& source, const std::string& aggregate,
                                 const std::string& alias, bool lastUse) {
        GridFieldRemoved(source, aggregate, alias, lastUse);
    };
    grid.OnFieldDeleted = [this](const std::string& source, const std::string& aggregate,
                                 const std::string& alias, bool lastUse) {
        GridFieldDeleted(source, aggregate, alias, lastUse);
    };
    grid.OnAliasChanged = [this](const std::string& source, const std::string& oldName,
                                 std::string& newName) {
        GridAliasChanged(source, oldName, newName);
    };

    // Seeded before the connect below, so the first TabChanged has a tab to return to.
    FLastTab = FPageCtrl->currentIndex();
    connect(FPageCtrl, &QTabWidget::currentChanged, this, &TCustomQueryBuilder::TabChanged);
    SetTabHeight(DefaultTabHeight);
}

TCustomQueryBuilder::~TCustomQueryBuilder() {
    // An editor still open commits when it closes; the grid's edits go nowhere by then.
    TQBSelectGrid& grid = FSelectPanel->Grid();
    grid.OnFieldAdded = nullptr;
    grid.OnFieldRemoved = nullptr;
    grid.OnFieldDeleted = nullptr;
    grid.OnAliasChanged = nullptr;
    FCanvas->RemoveFieldDropTarget(&grid);
    // A layout that cannot be kept is lost quietly: there is nobody left to tell.
    static_cast<void>(SaveLayout());
    // The canvas notifies while it is torn down; nobody listens any more.
    FCanvas->disconnect(this);
    // It goes before the canvas is deleted with the splitter below.
    FSync.reset();
    // Canvas and panels keep pointers to the model: they go before it does, the panels first
    // (they point at the canvas too).
    delete FPageCtrl;
    // The canvas is a child of the splitter and is deleted with it. FPageCtrl was deleted first
    // and has already left the splitter's children.
    delete FSplitter;
}

TQBSelectGrid& TCustomQueryBuilder::SelectGrid() const {
    return FSelectPanel->Grid();
}

// --- SQL ----------------------------------------------------------------------------------------

std::string TCustomQueryBuilder::GetSQL() {
    // Editors are committed first, so text still being typed ends up in the SQL.
    CommitEditors();
    return FParser->GetSQL();
}

void TCustomQueryBuilder::CommitEditors() {
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        panel->CloseEditors();
    FSelectPanel->Grid().CommitEditor();
    FCanvas->CommitAliasEditor();
}

// A nesting counter: only the outermost pair locks and unlocks painting. Example: Begin, Begin,
// End leaves painting locked; the second End unlocks it.
void TCustomQueryBuilder::BeginUpdate() {
    if (FUpdateCount++ == 0)
        FCanvas->SetPaintLocked(true);
}

void TCustomQueryBuilder::EndUpdate() {
    // An EndUpdate with the count already at zero does nothing.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        FCanvas->SetPaintLocked(false);
}

void TCustomQueryBuilder::Clear() {
    // The sync empties the model and the canvas, then each panel is emptied and the first shown
    // tab is made current.
    FSync->Clear();
    FWherePanel->Clear();
    FHavingPanel->Clear();
    FSelectPanel->Clear();
    FOrderPanel->Clear();
    ActivateFirstShownTab();
    RefreshActivePanel();
    FCanvas->viewport()->update();
}

void TCustomQueryBuilder::SetSQL(const std::string& text) {
    // A guard so EndUpdate runs even when parsing throws; it balances the BeginUpdate on the next
    // line.
    struct TUpdate {
        TCustomQueryBuilder& Builder;
        ~TUpdate() { Builder.EndUpdate(); }
    } update{*this};
    BeginUpdate();
    Clear();
    try {
        FSync->SetSQL(text);
    } catch (...) {
        // The model and canvas are empty again; so are the panels.
        Clear();
        // The caller gets the parse error and an empty builder.
        throw;
    }
    // Selection and sorting reload whether or not they are shown; the criteria tabs reload only if
    // active, through RefreshActivePanel.
    FSelectPanel->RefreshFromModel();
    FOrderPanel->RefreshFromModel();
    RefreshActivePanel();
}

// --- properties ---------------------------------------------------------------------------------

std::vector<std::string> TCustomQueryBuilder::Aggregates() const {
    return FParser->Aggregates().Words();
}

void TCustomQueryBuilder::SetAggregates(const std::vector<std::string>& names) {
    FParser->Aggregates().Assign(names);
    FSelectPanel->Grid().SetParser(FParser.get());
}

std::vector<std::string> TCustomQueryBuilder::Functions() const {
    return FParser->Scanner().Functions().Words();
}

void TCustomQueryBuilder::SetFunctions(const std::vector<std::string>& names) {
    TQBWordList& list = FParser->Scanner().Functions();
    list.Assign(names);
    // Function and keyword names are stored in upper case; the aggregate list is stored as given.
    list.UpperCaseAll();
}

std::vector<std::string> TCustomQueryBuilder::Keywords() const {
    return FParser->Scanner().Keywords().Words();
}

void TCustomQueryBuilder::SetKeywords(const std::vector<std::string>& names) {
    TQBWordList& list = FParser->Scanner().Keywords();
    list.Assign(names);
    list.UpperCaseAll();
}

void TCustomQueryBuilder::SetPalette(const TQBPalette& palette) {
    FCanvas->SetPalette(palette);
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        panel->SetPalette(palette);
}

void TCustomQueryBuilder::SetStyle(const TQBStyle& style) {
    FStyle = style;
    FCanvas->SetObjectStyle(style.ObjectStyle);
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        panel->SetButtonStyle(style.ButtonStyle);
}

void TCustomQueryBuilder::SetOptions(TQBOptions options) {
    FCanvas->SetOptions(options);
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        panel->SetOptions(options);
}

const TQBOperators& TCustomQueryBuilder::Operators() const {
    return FParser->Operators();
}

const TQBScriptFormat& TCustomQueryBuilder::ScriptFormat() const {
    return FParser->ScriptFormat();
}

void TCustomQueryBuilder::SetScriptFormat(const TQBScriptFormat& format) {
    FParser->SetScriptFormat(format);
}

void TCustomQueryBuilder::SetOperators(const TQBOperators& operators) {
    // Wraps the Assign, so the panels are told both before and after the operator table is
    // replaced.
    OperatorsChanging();
    FParser->Operators().Assign(operators);
    OperatorsChanged();
}

void TCustomQueryBuilder::OperatorsChanging() {
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        panel->OperatorsChanging();
}

void TCustomQueryBuilder::OperatorsChanged() {
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        panel->OperatorsChanged();
}

int TCustomQueryBuilder::TabHeight() const {
    const QList<int> sizes = FSplitter->sizes();
    // The second splitter pane is the tab area. Before the splitter has laid out, that pane is 0
    // and the widget's own height is used.
    return sizes.size() > 1 && sizes[1] > 0 ? sizes[1] : FPageCtrl->height();
}

void TCustomQueryBuilder::SetTabHeight(int height) {
    // The total is at least height + 40, so the canvas keeps some room. Example: splitter 100
    // high, height 170, handle width 5 gives sizes {35, 170}.
    const int total = std::max(FSplitter->height(), height + 40);
    FPageCtrl->resize(FPageCtrl->width(), height);
    FSplitter->setSizes({total - height - FSplitter->handleWidth(), height});
}

void TCustomQueryBuilder::SetVisibleTabs(TQBVisibleTabs tabs) {
    if (tabs == FVisibleTabs)
        return;
    FVisibleTabs = tabs;
    const int remembered = FPageCtrl->currentIndex();
    const bool wasHidden = FPageCtrl->isHidden();
    // Blocked so that hiding tabs does not run TabChanged; FLastTab and the refresh are done by
    // hand below.
    const QSignalBlocker blocker(FPageCtrl);
    // The flags are listed in tab index order, so bits[i] rules tab i.
    const TQBVisibleTab bits[] = {qbtCriterions, qbtSelection, qbtGroupCriterions, qbtSorting};
    for (int i = 0; i < 4; ++i)
        FPageCtrl->setTabVisible(i, tabs.testFlag(bits[i]));
    // The current tab is kept if it stays shown; otherwise the nearest shown tab to its right,
    // then to its left. Example: Selection (1) hidden with Criteria and Sorting shown gives tab 3.
    int active = -1;
    if (remembered >= 0 && FPageCtrl->isTabVisible(remembered))
        active = remembered;
    for (int i = remembered + 1; active < 0 && i < 4; ++i)
        if (FPageCtrl->isTabVisible(i))
            active = i;
    for (int i = remembered - 1; active < 0 && i >= 0; --i)
        if (FPageCtrl->isTabVisible(i))
            active = i;
    // With no flag set, the whole tab area is hidden.
    FPageCtrl->setVisible(tabs != TQBVisibleTabs());
    // A tab area that comes back starts at its first tab.
    if (wasHidden && tabs != TQBVisibleTabs())
        ActivateFirstShownTab();
    else if (active >= 0)
        FPageCtrl->setCurrentIndex(active);
    FLastTab = FPageCtrl->currentIndex();
    RefreshActivePanel();
}

// --- tabs ---------------------------------------------------------------------------------------

int TCustomQueryBuilder::ActiveTab() const {
    // -1 when the tab area is hidden or the current tab itself is hidden.
    if (FPageCtrl->isHidden())
        return -1;
    const int index = FPageCtrl->currentIndex();
    return index >= 0 && FPageCtrl->isTabVisible(index) ? index : -1;
}

bool TCustomQueryBuilder::ActiveTabIs(std::initializer_list<TQBTabIndex> tabs) const {
    const int active = ActiveTab();
    return std::any_of(tabs.begin(), tabs.end(),
                       [active](TQBTabIndex tab) { return tab == active; });
}

// Signals are blocked, so the caller refreshes the panel. With no tab shown, nothing changes.
void TCustomQueryBuilder::ActivateFirstShownTab() {
    for (int i = 0; i < FPageCtrl->count(); ++i)
        if (FPageCtrl->isTabVisible(i)) {
            const QSignalBlocker blocker(FPageCtrl);
            FPageCtrl->setCurrentIndex(i);
            FLastTab = i;
            return;
        }
}

void TCustomQueryBuilder::TabChanged(int index) {
    // Setting the current index below emits currentChanged again; this flag drops that nested
    // call.
    if (FRevertingTab)
        return;
    // An open condition editor keeps its tab until it is closed.
    bool editorWasOpen = false;
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        if (panel->CloseEditors())
            editorWasOpen = true;
    // The switch is undone so the user stays where the editor was. No panel is refreshed in that
    // case.
    if (editorWasOpen && FLastTab != index) {
        FRevertingTab = true;
        FPageCtrl->setCurrentIndex(FLastTab);
        FRevertingTab = false;
        return;
    }
    FLastTab = index;
    RefreshActivePanel();
}

void TCustomQueryBuilder::RefreshActivePanel() {
    switch (ActiveTab()) {
    case tabCriteria:
        FWherePanel->Refresh();
        break;
    case tabSelection:
        // The grid's list of source fields is rebuilt before the grid reloads from the model.
        SelectableFields();
        FSelectPanel->RefreshFromModel();
        break;
    case tabGrouping:
        FHavingPanel->Refresh();
        break;
    case tabSorting:
        FOrderPanel->RefreshFromModel();
        break;
    default:
        break;
    }
}

void TCustomQueryBuilder::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint point = FPageCtrl->mapFrom(this, event->pos());
    // The tabs menu appears only when one is set and the click falls inside the shown tab area;
    // other clicks go to QFrame.
    if (FTabsPopupMenu && FPageCtrl->isVisible() && FPageCtrl->rect().contains(point)) {
        FTabsPopupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QFrame::contextMenuEvent(event);
}

// --- canvas notifications -----------------------------------------------------------------------

void TCustomQueryBuilder::CanvasTableAdded(TQBTable* /*table*/) {
    if (ActiveTabIs({tabSelection, tabSorting}))
        RefreshActivePanel();
}

void TCustomQueryBuilder::CanvasTableRemoved(TQBTable* /*table*/) {
    // Removing a table also refreshes an active criteria tab; adding one does not.
    if (ActiveTabIs({tabCriteria, tabSelection, tabSorting}))
        RefreshActivePanel();
}

void TCustomQueryBuilder::CanvasAliasChanged(TQBTable* table, const QString& oldKey) {
    const std::string from = oldKey.toStdString();
    const std::string to = table->Key();
    const TQBSQLScanner& scanner = FParser->Scanner();
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel})
        panel->RenameTableReference(scanner.QuoteName(from), scanner.QuoteName(to));
    FSelectPanel->RenameTable(from, to);
    RefreshActivePanel();
}

void TCustomQueryBuilder::CanvasFieldCheckChanged(TQBTable* /*table*/, TQBListItem* /*item*/) {
    if (ActiveTabIs({tabSelection, tabSorting}))
        RefreshActivePanel();
}

// --- the panels' lists --------------------------------------------------------------------------

void TCustomQueryBuilder::SortableFields(std::vector<std::string>& list) const {
    // Builds the sorting candidates. A model table is matched to a canvas window when Key and
    // Reference are the same name by the parser's rule. Sortable fields have non-blank text other
    // than "*" and are output or input-output. The add lambda skips duplicates by a linear search.
    list.clear();
    auto add = [&list](std::string name) {
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(std::move(name));
    };
    for (const auto& table : FParser->Tables()) {
        const TQBTable* window = nullptr;
        for (const auto& candidate : FCanvas->TableWindows())
            if (FParser->SameName(candidate->Key(), table->Reference())) {
                window = candidate.get();
                break;
            }
        const TQBFieldDefs& fields = table->Fields();
        auto sortable = [](const TQBFieldDef& field) {
            const std::string text = Trim(field.Text());
            return !text.empty() && text != "*" &&
                   (field.ParamType() == qptOutput || field.ParamType() == qptInputOutput);
        };
        // A table with no window is used only when the parser allows it, and only its aliased
        // fields are listed.
        if (!window) {
            if (!FParser->SortsFieldsWithoutWindow())
                continue;
            for (int i = 0; i < fields.Count(); ++i)
                if (sortable(fields[i]) && !Trim(fields[i].Alias()).empty())
                    add(fields[i].Alias());
            continue;
        }
        // A window being deleted adds nothing, not even its unchecked rows.
        if (window->Deleting())
            continue;
        for (int i = 0; i < fields.Count(); ++i) {
            const TQBFieldDef& field = fields[i];
            if (!sortable(field))
                continue;
            // Example: field Price in table O gives "O.Price" when the alias is blank or also
            // "Price", and gives "Cost" when the alias is "Cost".
            if (!Trim(field.Alias()).empty() && field.Alias() != field.Text())
                add(field.Alias());
            else
                add(table->Reference() + "." + field.Text());
        }
        if (FIncludeUncheckedFields)
            for (int r = 0; r < window->ItemCount(); ++r) {
                const TQBListItem& row = window->Item(r);
                if (row.IsField() && !row.Checked)
                    add(window->Key() + "." + row.Name);
            }
    }
}

void TCustomQueryBuilder::SelectableFields() {
    // Every field row of every window, checked or not, is offered as "Key.Name".
    QStringList& list = FSelectPanel->Grid().SourceList();
    list.clear();
    for (const auto& window : FCanvas->TableWindows())
        for (int r = 0; r < window->ItemCount(); ++r)
            if (window->Item(r).IsField())
                list << QString::fromStdString(window->Key() + "." + window->Item(r).Name);
}

// --- selection grid edits -----------------------------------------------------------------------

TCustomQueryBuilder::TQBSourceParts
TCustomQueryBuilder::SplitSource(const std::string& source) const {
    // Example: "O.Price" with a window O gives qualifier "O", field "Price" and no expression.
    // "Price" alone, or a qualifier that names no window, counts as an expression.
    const char quote = FParser->Scanner().IdentQuoteChar();
    TQBSourceParts parts;
    parts.Qualifier = ExtractQualifier(source, quote, quote);
    parts.Field = Unquote(ExtractName(source, quote, quote), quote, quote);
    parts.Expression = HasOperatorChar(source) || Trim(parts.Qualifier).empty() ||
                       FCanvas->WindowByKey(parts.Qualifier) == nullptr;
    return parts;
}

// Canvas signals are blocked, so the check does not come back as FieldCheckChanged. Expressions,
// unknown rows and an unchanged state are left alone.
void TCustomQueryBuilder::SetRowCheckedQuietly(const TQBSourceParts& parts, bool checked) {
    if (parts.Expression)
        return;
    TQBTable* window = FCanvas->WindowByKey(parts.Qualifier);
    TQBListItem* row = window ? window->FindItem(parts.Field) : nullptr;
    if (!row || row->Checked == checked)
        return;
    const QSignalBlocker blocker(FCanvas);
    window->SetChecked(*row, checked);
}

void TCustomQueryBuilder::GridFieldEntered(const std::string& source, const std::string& aggregate,
                                           const std::string& outputName, bool checkRow) {
    const TQBSourceParts parts = SplitSource(source);
    TQBTable* window = parts.Expression ? nullptr : FCanvas->WindowByKey(parts.Qualifier);
    const TQBListItem* row = window ? window->FindItem(parts.Field) : nullptr;
    // Only a plain entry with no aggregate checks its canvas row.
    if (row && checkRow && aggregate.empty())
        SetRowCheckedQuietly(parts, true);

    // Batches the table changes below into one update.
    TQBUpdateGuard guard(FParser->Tables());
    TQBTableDef* table = nullptr;
    if (parts.Expression) {
        table = &PseudoTable(*FParser);
    } else {
        // For a non-expression source, SplitSource found a window for the qualifier, so window is
        // not null when a table is added here.
        table = FParser->Tables().FindByReference(parts.Qualifier);
        if (!table) {
            table = &FParser->Tables().Add();
            table->SetNames(window->TableName(), window->Key());
        }
    }
    // An existing output name means the row is being edited: that field is rebuilt in place, not
    // added again.
    TQBFieldDef* field = outputName.empty() ? nullptr : table->Fields().FindByAlias(outputName);
    const bool added = field == nullptr;
    if (!field) {
        field = &table->Fields().Add();
        // The row keeps the name it shows; a new row takes the field's own.
        field->SetAlias(outputName);
    }
    const std::string text = parts.Expression ? source : parts.Field;
    field->Args().Clear();
    // Text before kind: a computed field without a name of its own is then named FIELD_n.
    if (!aggregate.empty()) {
        field->SetText(aggregate);
        field->SetKind(qekFunction);
        // With an aggregate, the field is the function call and the source becomes its single
        // argument.
        TQBFunctionDef& argument = field->Args().Add();
        argument.SetText(text);
        argument.SetKind(parts.Expression ? qekExpression : qekField);
    } else {
        field->SetText(text);
        field->SetKind(parts.Expression ? qekExpression : qekField);
        if (row) {
            field->SetDataType(ModelDataType(row->DataType));
            // A null row value is stored as an explicit NULL, not as no value.
            field->SetValue(row->IsNull ? TQBValue(nullptr) : row->Value);
        } else {
            field->SetDataType(0);
        }
    }
    if (field->Alias().empty())
        field->SetAlias(text);
    if (aggregate.empty())
        KeepGrouped(*field);
    TQBSelectGrid& grid = FSelectPanel->Grid();
    const int gridRow = grid.currentRow();
    // A new field goes where its row is, not to the end of the output list.
    if (added && gridRow >= 0 && gridRow + 1 < grid.NewRow())
        if (const TQBFieldDef* below = grid.FieldOfRow(gridRow + 1); below && below != field)
            field->SetOrder(below->Order());
    // The name cell shows whatever alias the field ended with, defaulted or given.
    if (gridRow >= 0)
        grid.SetCell(gridRow, TQBSelectGrid::sgcName, field->Alias());
}

void TCustomQueryBuilder::GridFieldRemoved(const std::string& source, const std::string& aggregate,
                                           const std::string& outputName, bool uncheckRow) {
    // Looks in the source's table first, then in every table, for a field with this output name.
    const TQBSourceParts parts = SplitSource(source);
    if (uncheckRow)
        SetRowCheckedQuietly(parts, false);
    TQBFieldDef* field = nullptr;
    if (TQBTableDef* table = FParser->Tables().FindByReference(parts.Qualifier))
        field = table->Fields().FindByAlias(outputName);
    for (auto it = FParser->Tables().begin(); !field && it != FParser->Tables().end(); ++it)
        field = (*it)->Fields().FindByAlias(outputName);
    if (!field)
        return;
    TQBGroupByItems& groupBy = FParser->GroupBy();
    // The grouping as the SQL has it while the aggregate still stands beside plain fields.
    if (!aggregate.empty())
        groupBy.RebuildFromFields();
    // Fields belong to a TQBFieldDefs; the pointer is no longer valid after this call.
    static_cast<TQBFieldDefs*>(field->Collection())->Remove(field);
    // Grouping stays while other aggregates remain, and after a plain field is removed.
    if (aggregate.empty() || HasAggregates())
        return;
    // The grouping was made for the aggregates; without them it would change what the query
    // returns. Grouping criteria still need it, though: without GROUP BY they would be left
    // out of the SQL while their tab still shows them.
    if (FParser->Having().Count() == 0)
        groupBy.Clear();
}

// Adds a plain field to GROUP BY only when grouping and grouping criteria exist without any
// aggregate. That is the case where the grouping is kept alive for the criteria alone.
void TCustomQueryBuilder::KeepGrouped(const TQBFieldDef& field) {
    // With aggregates in the output the generator writes the grouping itself.
    if (FParser->GroupBy().Count() > 0 && FParser->Having().Count() > 0 && !HasAggregates())
        FParser->GroupBy().AddField(field);
}

bool TCustomQueryBuilder::HasAggregates() const {
    // Scans the output fields for a function call whose name the parser treats as an aggregate.
    for (const TQBFieldDef* field : FParser->Tables().FieldsInOrder())
        if (field->Kind() == qekFunction && FParser->IsAggregate(field->Text()))
            return true;
    return false;
}

void TCustomQueryBuilder::GridFieldDeleted(const std::string& source, const std::string& aggregate,
                                           const std::string& outputName, bool uncheckRow) {
    // The field is removed from the model first; the canvas row is then unchecked quietly if
    // asked.
    GridFieldRemoved(source, aggregate, outputName, false);
    if (uncheckRow)
        SetRowCheckedQuietly(SplitSource(source), false);
}

void TCustomQueryBuilder::GridAliasChanged(const std::string& source, const std::string& oldName,
                                           std::string& newName) {
    // A row with no source is not renamed in the model.
    if (source.empty())
        return;
    const TQBSourceParts parts = SplitSource(source);
    TQBTableDef* table = FParser->Tables().FindByReference(parts.Qualifier);
    // Expressions, and qualifiers with no model table, are looked up in the pseudo-table.
    if (!table || parts.Expression)
        table = &PseudoTable(*FParser);
    if (TQBFieldDef* field = table->Fields().FindByAlias(oldName)) {
        field->SetAlias(newName);
    } else {
        // When the field is not found there, every field in any table with the old alias is
        // renamed.
        for (const auto& each : FParser->Tables())
            for (int i = 0; i < each->Fields().Count(); ++i)
                if (each->Fields()[i].Alias() == oldName)
                    each->Fields()[i].SetAlias(newName);
    }
    TQBOrderByItems& orderBy = FParser->OrderBy();
    // An ORDER BY entry under the old name, or else under the raw source, takes the new name.
    int index = orderBy.IndexOfName(oldName);
    if (index < 0)
        index = orderBy.IndexOfName(source);
    if (index >= 0)
        orderBy.Set(index, newName);
}

} // namespace orv::qb::ui
