/*
 * Scrollable tree of condition rows for either the WHERE or the HAVING group of the parser's
 * model; showAggregates picks HAVING and adds aggregate buttons. Refresh rebuilds the rows from
 * the model. Edits made through menus and the in-place editor go through WriteModel. WriteModel
 * sets FWriting so that the panel's change subscription skips re-reading its own writes, then
 * emits ConditionsChanged. Menu commands run through RunCommand, which shows any exception in a
 * message box. Nothing is shown until SetParser is given a parser. OperatorsChanging and
 * OperatorsChanged bracket a change of the operator table so that rows find their operator again
 * by name.
 */
#include "querybuilder/ui/TQBCriterionPanel.h"

#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBCriterionWrite.h"
#include "querybuilder/ui/TQBMemoEx.h"
#include "querybuilder/ui/TQBTreeViewEx.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <stdexcept>

namespace orv::qb::ui {

namespace {

// The base class is built with the parent before the body runs, so the check has to happen in the
// initializer.
QWidget* RequireParent(QWidget* parent) {
    if (!parent)
        throw std::runtime_error("Invalid parent for conditions panel");
    return parent;
}

// Raised when a command runs without a suitable focused control; RunCommand turns it into a
// message box.
[[noreturn]] void NoActiveButton() {
    throw std::runtime_error("There is no active button");
}

// Replaces oldRef + "." where oldRef is a whole name, not the end of a longer one (renaming
// O must leave CO.NAME alone).
void ReplaceQualifier(std::string& text, const std::string& oldRef, const std::string& newRef) {
    // Example: text "CO.NAME = O.ID", oldRef "O", newRef "X". The match at 1 follows 'C' and is
    // skipped; the match at 10 follows a blank and is replaced, giving "CO.NAME = X.ID".
    if (oldRef.empty())
        return;
    const std::string from = oldRef + ".";
    const std::string to = newRef + ".";
    auto partOfName = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '"' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        if (at > 0 && partOfName(text[at - 1])) {
            at += from.size();
            continue;
        }
        text.replace(at, from.size(), to);
        // Searching on from past the inserted text keeps a newRef that contains oldRef from being
        // matched again.
        at += to.size();
    }
}

// Marks the panel as the writer of the model's changes for as long as it lives.
class TWriting {
public:
    // The previous value is restored rather than cleared, so a write nested inside another keeps
    // the outer flag set.
    explicit TWriting(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~TWriting() { FFlag = FWas; }
    TWriting(const TWriting&) = delete;
    TWriting& operator=(const TWriting&) = delete;

private:
    bool& FFlag;
    bool FWas;
};

// Checks the entry that is the part's current choice.
void MarkCurrent(QMenu& menu, const std::string& current) {
    const QString text = QString::fromStdString(current);
    for (QAction* action : menu.actions()) {
        // Entries are made checkable each time because the operator menu is rebuilt on every
        // popup.
        action->setCheckable(true);
        action->setChecked(action->text() == text);
    }
}

} // namespace

TQBCriterionPanel::TQBCriterionPanel(QWidget* parent, bool showAggregates)
    : QAbstractScrollArea(RequireParent(parent)), FShowAggregates(showAggregates) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    // One scroll step moves by one row.
    horizontalScrollBar()->setSingleStep(FLineHeight);
    verticalScrollBar()->setSingleStep(FLineHeight);

    FRowMenu = new QMenu(this);
    FAddAction = FRowMenu->addAction(tr("Add condition"));
    FComposeAction = FRowMenu->addAction(tr("Make compose condition"));
    FDeleteAction = FRowMenu->addAction(tr("Delete condition"));
    FRowMenu->addSeparator();
    FExpandAction = FRowMenu->addAction(tr("Expand condition"));
    // Each row-menu command runs through RunCommand so that its errors are shown instead of
    // escaping the Qt slot.
    connect(FAddAction, &QAction::triggered, this,
            [this] { RunCommand([this] { AddCondition(); }); });
    connect(FComposeAction, &QAction::triggered, this,
            [this] { RunCommand([this] { MakeComposeCondition(); }); });
    connect(FDeleteAction, &QAction::triggered, this,
            [this] { RunCommand([this] { DeleteCondition(); }); });
    connect(FExpandAction, &QAction::triggered, this,
            [this] { RunCommand([this] { ExpandCollapse(); }); });
    FGroupKindMenu = new QMenu(this);
    FAggregateMenu = new QMenu(this);
    FOperatorMenu = new QMenu(this);
    FEditorMenu = new QMenu(this);

    // The editor is a child of the viewport, so it scrolls with the rows.
    FEditor = new TQBMemoEx(viewport());
    FEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FEditorMenu->addAction(tr("Insert field")), &QAction::triggered, this,
            [this] { OpenFieldTree(); });
    connect(FEditor, &QWidget::customContextMenuRequested, this,
            [this](QPoint point) { FEditorMenu->popup(FEditor->mapToGlobal(point)); });
    connect(FEditor, &TQBMemoEx::CommitRequested, this, [this] { FinishEditing(true, true); });
    connect(FEditor, &TQBMemoEx::CancelRequested, this, [this] { FinishEditing(false, true); });
    connect(FEditor, &TQBMemoEx::FieldTreeRequested, this, [this] { OpenFieldTree(); });
    // Leaving the editor commits it, except when focus went to the field tree or the tree is
    // closing. The tree inserts into the editor, which must stay open for that.
    connect(FEditor, &TQBMemoEx::Left, this, [this] {
        if (!FFieldTree->isVisible() && !FTreeClosing)
            FinishEditing(true, false);
    });
    connect(FEditor, &QPlainTextEdit::textChanged, this, [this] { FitEditor(); });

    FFieldTree = new TQBTreeViewEx(this);
    connect(FFieldTree, &TQBTreeViewEx::Chosen, this, [this] { CloseFieldTree(true); });
    connect(FFieldTree, &TQBTreeViewEx::Cancelled, this, [this] { CloseFieldTree(false); });
    // Closed by a click elsewhere: leaving the tree with a field selected inserts it.
    connect(FFieldTree, &TQBTreeViewEx::Closed, this, [this] { CloseFieldTree(true); });

    // The parser is still null here, so the aggregate menu stays empty until SetParser.
    Initialize();
}

// Unsubscribing keeps the model and the canvas from calling lambdas that capture this after it is
// gone.
TQBCriterionPanel::~TQBCriterionPanel() {
    // The editor and the tree are deleted after this panel's members; what they tell then
    // must not reach it.
    FEditor->disconnect(this);
    FFieldTree->disconnect(this);
    if (FParser) {
        FParser->Changes().UnsubscribeChanges(FChangesSubscription);
        FParser->Operators().Unsubscribe(FOperatorsSubscription);
    }
    if (FWorkArea)
        FWorkArea->RemoveFieldDropTarget(this);
}

// Moves both subscriptions to the new parser, then rebuilds the menus for its aggregates and reads
// its conditions. A null parser leaves only the empty root row.
void TQBCriterionPanel::SetParser(TQBSelectParser* parser) {
    if (FParser) {
        FParser->Changes().UnsubscribeChanges(FChangesSubscription);
        FParser->Operators().Unsubscribe(FOperatorsSubscription);
    }
    FParser = parser;
    if (FParser) {
        FChangesSubscription =
            FParser->Changes().SubscribeChanges([this](const TQBChanges& changes) {
                // Besides a reset, the HAVING panel reacts only to HAVING changes and the WHERE
                // panel only to WHERE changes.
                const TQBChangeKind mine = FShowAggregates ? qckHavingChanged : qckWhereChanged;
                for (const TQBChange& change : changes)
                    if (change.Kind == qckReset || change.Kind == mine) {
                        // One matching change is enough, so the rest of the batch is not examined.
                        ModelChanged(true);
                        return;
                    }
            });
        FOperatorsSubscription = FParser->Operators().Subscribe([this](TQBNotifier&) {
            if (!FOperatorsChanging)
                ModelChanged(false);
        });
    }
    Initialize();
    Refresh();
}

void TQBCriterionPanel::SetWorkArea(TQBWorkArea* workArea) {
    if (FWorkArea)
        FWorkArea->RemoveFieldDropTarget(this);
    FWorkArea = workArea;
    if (FWorkArea)
        FWorkArea->AddFieldDropTarget(this);
}

// Operator table changes arrive with conditionsChanged false and always refresh, even during the
// panel's own writes.
void TQBCriterionPanel::ModelChanged(bool conditionsChanged) {
    // The panel's own writes are already shown; anything else may have removed criteria
    // that lines still point to.
    if (FWriting && conditionsChanged)
        return;
    Refresh();
}

// Rebuilds the root row, resets focus to the root's group-kind button and clears the row pointers.
// The first call, from the constructor, has no root and so no editor to finish.
void TQBCriterionPanel::Initialize() {
    if (FRoot)
        FinishEditing(false, false);
    FRoot = std::make_unique<TQBCriterionRow>();
    FRoot->GroupCaption = GroupKindCaptions()[qgkAll];
    FRoot->Expanded = true;
    FRoot->BuildControls(FShowAggregates);
    FFocusRow = FRoot.get();
    FFocusIndex = qciGroupKind;
    FHotRow = FPressRow = FDropRow = FEditRow = nullptr;

    FGroupKindMenu->clear();
    const auto& captions = GroupKindCaptions();
    for (size_t kind = 0; kind < captions.size(); ++kind)
        connect(FGroupKindMenu->addAction(QString::fromStdString(captions[kind])),
                &QAction::triggered, this, [this, kind] {
                    RunCommand([this, kind] { ChooseGroupKind(static_cast<int>(kind)); });
                });
    FAggregateMenu->clear();
    if (FParser && FShowAggregates && FParser->Aggregates().Count() > 0) {
        // The leading empty entry lets the user remove an aggregate.
        std::vector<std::string> names{std::string()};
        for (const std::string& name : FParser->Aggregates().Words())
            names.push_back(name);
        for (const std::string& name : names)
            connect(FAggregateMenu->addAction(QString::fromStdString(name)), &QAction::triggered,
                    this, [this, name] { RunCommand([this, name] { ChooseAggregate(name); }); });
    }
    LayoutRows();
}

TQBCriterions* TQBCriterionPanel::ModelGroup() const {
    if (!FParser)
        return nullptr;
    // HAVING for the aggregate panel, WHERE otherwise; null without a parser.
    return FShowAggregates ? &FParser->Having() : &FParser->Where();
}

void TQBCriterionPanel::Refresh() {
    Clear();
    TQBCriterions* group = ModelGroup();
    if (!group)
        return;
    const auto kind = static_cast<size_t>(group->GroupKind());
    // A kind past the end of the captions is shown with the last caption.
    FRoot->GroupCaption = GroupKindCaptions()[std::min(kind, GroupKindCaptions().size() - 1)];
    for (int i = 0; i < group->Count(); ++i)
        FRoot->AddRow().ReadFrom((*group)[i], *FParser, FShowAggregates);
    FRoot->BuildControls(FShowAggregates);
    LayoutRows();
}

void TQBCriterionPanel::Clear() {
    FinishEditing(false, false);
    FRoot->Rows.clear();
    FRoot->GroupCaption = GroupKindCaptions()[qgkAll];
    FRoot->Expanded = true;
    FRoot->BuildControls(FShowAggregates);
    FFocusRow = FRoot.get();
    FFocusIndex = qciGroupKind;
    FHotRow = FPressRow = FDropRow = nullptr;
    LayoutRows();
}

// Depth-first, visiting the row itself before its children.
void TQBCriterionPanel::AllRows(TQBCriterionRow& row,
                                const std::function<void(TQBCriterionRow&)>& visit) {
    visit(row);
    for (const auto& child : row.Rows)
        AllRows(*child, visit);
}

// Only the shown text of condition rows changes; the model is not written here.
void TQBCriterionPanel::RenameTableReference(const std::string& oldRef, const std::string& newRef) {
    AllRows(*FRoot, [&](TQBCriterionRow& row) {
        if (row.IsGroup())
            return;
        ReplaceQualifier(row.LeftText, oldRef, newRef);
        for (std::string& value : row.Values)
            ReplaceQualifier(value, oldRef, newRef);
        row.BuildControls(FShowAggregates);
    });
    LayoutRows();
}

// Operators are dropped because the table entries they point to may be replaced. Only the names
// survive the change.
void TQBCriterionPanel::OperatorsChanging() {
    FOperatorsChanging = true;
    AllRows(*FRoot, [](TQBCriterionRow& row) {
        row.RememberedOperatorName = row.Operator ? row.Operator->Name : std::string();
        row.Operator = nullptr;
    });
}

void TQBCriterionPanel::OperatorsChanged() {
    FOperatorsChanging = false;
    if (!FParser)
        return;
    const TQBOperators& operators = FParser->Operators();
    TWriting writing(FWriting);
    AllRows(*FRoot, [&](TQBCriterionRow& row) {
        if (row.IsGroup())
            return;
        // A name not found in the new table falls back to the first operator, or to none when the
        // table is empty.
        const TQBOperator* op = operators.Count() > 0 ? &operators[0] : nullptr;
        if (const TQBOperator* named = operators.FindByName(row.RememberedOperatorName))
            op = named;
        row.Operator = op;
        // The criterion is rewritten under TWriting, so the resulting change notifications do not
        // trigger a Refresh that would undo this pass.
        if (op && row.Criterion && row.Criterion->OperatorCaption() != op->Caption)
            row.Criterion->SetOperatorCaption(op->Caption);
        row.BuildControls(FShowAggregates);
    });
    LayoutRows();
}

// These setters only store the value and repaint.
void TQBCriterionPanel::SetPalette(const TQBPalette& palette) {
    FPalette = palette;
    viewport()->update();
}

void TQBCriterionPanel::SetOptions(TQBOptions options) {
    FOptions = options;
    viewport()->update();
}

void TQBCriterionPanel::SetButtonStyle(TQBButtonStyle style) {
    FButtonStyle = style;
    viewport()->update();
}

// --- model writes ---------------------------------------------------------------------------

void TQBCriterionPanel::WriteModel(const std::function<void()>& write) {
    {
        // The scope ends before the signal, so FWriting is back to its previous value while
        // ConditionsChanged listeners run.
        TWriting writing(FWriting);
        write();
    }
    Q_EMIT ConditionsChanged();
}

// After a write the row is re-read, so it shows the model's form of what was entered.
void TQBCriterionPanel::ReadRow(TQBCriterionRow& row) {
    if (row.Criterion && FParser)
        row.ReadFrom(*row.Criterion, *FParser, FShowAggregates);
}

void TQBCriterionPanel::WriteControlText(TQBCriterionRow& row, int index, const std::string& text) {
    // Only the left text or a value index may be written. Index qciFirstValue + 1, for example,
    // writes the second value.
    if (!row.Criterion || row.IsGroup() || (index != qciLeftText && index < qciFirstValue))
        NoActiveButton();
    WriteModel([&] {
        if (index == qciLeftText)
            WriteLeftText(*row.Criterion, text, !row.LeftAggregate.empty());
        else
            WriteValue(*row.Criterion, row.Operator, index - qciFirstValue, text,
                       !row.RightAggregate.empty());
    });
    ReadRow(row);
    LayoutRows();
}

void TQBCriterionPanel::ChooseGroupKind(int kind) {
    TQBCriterionRow* row = FFocusRow;
    if (!FocusedControl() || !row->IsGroup() || !FParser)
        NoActiveButton();
    WriteModel([&] {
        // The root stands for the model's WHERE or HAVING group itself; any other group row stands
        // for its criterion's nested group.
        TQBCriterions& group = row->IsRoot() ? *ModelGroup() : row->Criterion->Group();
        group.SetGroupKind(static_cast<TQBGroupKind>(kind));
    });
    row->GroupCaption = GroupKindCaptions()[static_cast<size_t>(kind)];
    row->Expanded = true;
    row->BuildControls(FShowAggregates);
    LayoutRows();
}

void TQBCriterionPanel::ChooseAggregate(const std::string& aggregate) {
    TQBCriterionRow* row = FFocusRow;
    const TQBControl* control = FocusedControl();
    // The focused control must be one of the row's two aggregate buttons.
    if (!control || row->IsGroup() || !row->Criterion || !FParser ||
        (control->Index != qciLeftAggregate && control->Index != qciRightAggregate))
        NoActiveButton();
    const bool left = control->Index == qciLeftAggregate;
    WriteModel([&] {
        if (left)
            WriteLeftAggregate(*row->Criterion, aggregate, *FParser);
        else
            WriteRightAggregate(*row->Criterion, aggregate, *FParser);
    });
    ReadRow(*row);
    LayoutRows();
}

void TQBCriterionPanel::ChooseOperator(int index) {
    TQBCriterionRow* row = FFocusRow;
    const TQBControl* control = FocusedControl();
    // The index is checked against the current table, because the table may have changed since the
    // menu was built.
    if (!control || row->IsGroup() || !row->Criterion || !FParser ||
        control->Index != qciOperator || index < 0 || index >= FParser->Operators().Count())
        NoActiveButton();
    WriteModel([&] { WriteOperator(*row->Criterion, FParser->Operators()[index]); });
    ReadRow(*row);
    LayoutRows();
}

// --- commands -------------------------------------------------------------------------------

void TQBCriterionPanel::AddCondition() {
    // A focused group row receives the new line; a focused condition row gets a sibling under its
    // parent. The model gets a blank criterion first, and the new row is read from it. Focus then
    // moves to the new line's left text.
    if (!FocusedControl() || !FParser)
        NoActiveButton();
    TQBCriterionRow& parent = FFocusRow->IsGroup() ? *FFocusRow : *FFocusRow->Parent;
    TQBCriterions& group = parent.IsRoot() ? *ModelGroup() : parent.Criterion->Group();
    TQBCriterion* criterion = nullptr;
    WriteModel([&] { criterion = &AddBlankCriterion(group, FParser->Operators()); });
    TQBCriterionRow& line = parent.AddRow();
    line.ReadFrom(*criterion, *FParser, FShowAggregates);
    parent.Expanded = true;
    parent.BuildControls(FShowAggregates);
    LayoutRows();
    SetFocusedControl(&line, qciLeftText);
}

// Turns the focused condition into a group of kind "all" whose first member holds the former
// condition. The row's own condition fields are cleared because it now shows a group.
void TQBCriterionPanel::MakeComposeCondition() {
    if (!FocusedControl() || !FParser)
        NoActiveButton();
    TQBCriterionRow& row = *FFocusRow;
    if (row.IsGroup())
        throw std::runtime_error("Selected condition is already composed");
    TQBCriterion* member = nullptr;
    WriteModel([&] { member = &ComposeCriterion(*row.Criterion); });
    row.AddRow().ReadFrom(*member, *FParser, FShowAggregates);
    row.GroupCaption = GroupKindCaptions()[qgkAll];
    row.Expanded = true;
    row.LeftText.clear();
    row.LeftAggregate.clear();
    row.RightAggregate.clear();
    row.Values.clear();
    row.Operator = nullptr;
    row.OperatorCaption.clear();
    row.BuildControls(FShowAggregates);
    LayoutRows();
    SetFocusedControl(&row, qciGroupKind);
}

void TQBCriterionPanel::DeleteCondition() {
    if (!FocusedControl())
        NoActiveButton();
    TQBCriterionRow& row = *FFocusRow;
    if (row.IsRoot())
        throw std::runtime_error("Can't delete first row");
    if (QMessageBox::question(
            this, tr("Confirmation"), tr("Are you sure you want to delete current condition(s)?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The question may have let the model change under the panel.
    if (FFocusRow != &row)
        return;
    FinishEditing(false, false);
    if (TQBCriterion* criterion = row.Criterion)
        WriteModel([criterion] {
            static_cast<TQBCriterions*>(criterion->Collection())->Remove(criterion);
        });
    // Pointers into the removed subtree would dangle, so they are cleared.
    for (TQBCriterionRow** pointer : {&FHotRow, &FPressRow, &FDropRow})
        if (row.Contains(*pointer))
            *pointer = nullptr;
    row.Parent->RemoveRow(row);
    FFocusRow = FRoot.get();
    FFocusIndex = qciGroupKind;
    LayoutRows();
}

// Toggles a group row other than the root.
void TQBCriterionPanel::ExpandCollapse() {
    if (!FocusedControl())
        NoActiveButton();
    TQBCriterionRow& row = *FFocusRow;
    if (!row.IsGroup())
        throw std::runtime_error("Can't expand/collapse simple condition");
    if (row.IsRoot())
        throw std::runtime_error("Can't collapse first condition");
    // An expanded group collapses, and a collapsed group with rows expands. A group without rows
    // always ends collapsed.
    row.Expanded = !row.Expanded && !row.Rows.empty();
    LayoutRows();
}

TQBControl* TQBCriterionPanel::FocusedControl() const {
    // No control when focus is on no row or the index is outside that row's controls.
    if (!FFocusRow || FFocusIndex < 0 ||
        FFocusIndex >= static_cast<int>(FFocusRow->Controls.size()))
        return nullptr;
    return &FFocusRow->Controls[static_cast<size_t>(FFocusIndex)];
}

// Scrolls the focused control into view and repaints.
void TQBCriterionPanel::SetFocusedControl(TQBCriterionRow* row, int index) {
    FFocusRow = row;
    FFocusIndex = index;
    EnsureFocusedVisible();
    viewport()->update();
}

// The number button opens the row menu. A collapsed group with rows expands first; otherwise a
// group row offers its group kinds. Aggregate buttons open their menu only when it has entries,
// the operator button opens a menu built fresh from the current table, and any other control opens
// the in-place editor.
void TQBCriterionPanel::ActivateFocusedControl() {
    TQBControl* control = FocusedControl();
    if (!control)
        NoActiveButton();
    TQBCriterionRow& row = *FFocusRow;
    if (control->Index == qciNumber) {
        PopupRowMenu();
        return;
    }
    if (row.IsGroup()) {
        if (!row.Expanded && !row.Rows.empty()) {
            row.Expanded = true;
            LayoutRows();
        } else {
            MarkCurrent(*FGroupKindMenu, row.GroupCaption);
            PopupBelow(*FGroupKindMenu, *control);
        }
        return;
    }
    switch (control->Index) {
    case qciLeftAggregate:
    case qciRightAggregate:
        if (!FAggregateMenu->isEmpty()) {
            MarkCurrent(*FAggregateMenu, control->Text);
            PopupBelow(*FAggregateMenu, *control);
        }
        return;
    case qciOperator: {
        // The menu is emptied even when there is no parser, so no entry from an older table
        // remains.
        FOperatorMenu->clear();
        if (!FParser)
            return;
        const TQBOperators& operators = FParser->Operators();
        for (int i = 0; i < operators.Count(); ++i)
            connect(FOperatorMenu->addAction(QString::fromStdString(operators[i].Caption)),
                    &QAction::triggered, this,
                    [this, i] { RunCommand([this, i] { ChooseOperator(i); }); });
        MarkCurrent(*FOperatorMenu, control->Text);
        PopupBelow(*FOperatorMenu, *control);
        return;
    }
    default:
        OpenEditor(*control);
    }
}

// Every std::exception from the command ends in a message box; nothing propagates to the caller.
void TQBCriterionPanel::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    }
}

void TQBCriterionPanel::ShowError(const QString& message) {
    QMessageBox::critical(this, QApplication::applicationDisplayName(), message);
}

// Returns whether an editor or the field tree was open. The tree is closed without inserting, and
// then the editor is committed.
bool TQBCriterionPanel::CloseEditors() {
    const bool open = EditorOpen() || FFieldTree->isVisible();
    if (FFieldTree->isVisible())
        CloseFieldTree(false);
    FinishEditing(true, false);
    return open;
}

} // namespace orv::qb::ui
