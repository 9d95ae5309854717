#pragma once

#include "querybuilder/ui/TQBCanvasLook.h"
#include "querybuilder/ui/TQBCriterionRow.h"
#include "querybuilder/ui/TQBFieldDropTarget.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QHelpEvent;
class QMenu;

namespace orv::qb {
class TQBCriterions;
class TQBSelectParser;
} // namespace orv::qb

namespace orv::qb::ui {

class TQBMemoEx;
class TQBTreeViewEx;
class TQBWorkArea;

// Edits the WHERE or HAVING conditions of the query model as lines of clickable parts:
//   group line:     [1.] [All] of following are met
//   condition line: [1.2.] [aggregate] [left] [operator] [aggregate] [value] and [value]
// Clicking a part opens its menu, an in-place editor or the field tree; every change is
// written into the model at once. Lines keep links to the model's criteria, so the panel
// reads the model again whenever the conditions change elsewhere.
//
// Commands raise a plain error with the user's message when refused; the panel's own mouse,
// key and menu handlers show it. Does not own the parser or the canvas.
class TQBCriterionPanel : public QAbstractScrollArea, public TQBFieldDropTarget {
    Q_OBJECT
public:
    // showAggregates: the HAVING variant. A panel needs a parent widget to sit in, else
    // "Invalid parent for conditions panel" is raised.
    TQBCriterionPanel(QWidget* parent, bool showAggregates);
    ~TQBCriterionPanel() override;

    // Binds the model and reads it (Initialize, then Refresh). The parser must outlive the
    // panel, or be unbound (nullptr) first.
    void SetParser(TQBSelectParser* parser);
    TQBSelectParser* Parser() const { return FParser; }
    // The canvas whose windows fill the field tree and whose fields may be dropped here.
    void SetWorkArea(TQBWorkArea* workArea);
    bool ShowAggregates() const { return FShowAggregates; }

    // A fresh root line "All" and the menus built from the parser's lists.
    void Initialize();
    // Reads the lines again from the model.
    virtual void Refresh();
    // Removes every line below the root (the model is not touched).
    void Clear();
    // Replaces the qualifier old + "." by new + "." in the texts of every condition line
    // (display only: the model renames its own conditions).
    void RenameTableReference(const std::string& oldRef, const std::string& newRef);
    // Around a change of the parser's operator table: lines keep their operator by name.
    void OperatorsChanging();
    void OperatorsChanged();
    // Closes the in-place editor (committing it) and the field tree; true when one was open.
    bool CloseEditors();

    void SetPalette(const TQBPalette& palette);
    void SetOptions(TQBOptions options);
    void SetButtonStyle(TQBButtonStyle style);

    // --- commands on the focused control ----------------------------------------------------
    void AddCondition();
    void MakeComposeCondition();
    // Asks "Confirmation" first; only Yes deletes.
    void DeleteCondition();
    void ExpandCollapse();
    // What a click on the focused control does: a menu, the editor, expanding a group.
    void ActivateFocusedControl();

    // --- state, for the component and for tests ----------------------------------------------
    TQBCriterionRow& Root() const { return *FRoot; }
    // Lines shown, top to bottom: the root and the children of expanded groups.
    const std::vector<TQBCriterionRow*>& VisibleRows() const { return FVisibleRows; }
    TQBControl* FocusedControl() const;
    void SetFocusedControl(TQBCriterionRow* row, int index);
    // A control's place in viewport coordinates.
    QRect ControlRect(const TQBControl& control) const;
    QMenu* RowMenu() const { return FRowMenu; }
    QMenu* GroupKindMenu() const { return FGroupKindMenu; }
    QMenu* AggregateMenu() const { return FAggregateMenu; }
    QMenu* OperatorMenu() const { return FOperatorMenu; }
    QMenu* EditorMenu() const { return FEditorMenu; }
    TQBMemoEx* Editor() const { return FEditor; }
    TQBTreeViewEx* FieldTree() const { return FFieldTree; }

    // --- drops of canvas fields -------------------------------------------------------------
    QWidget* DropWidget() override { return this; }
    bool FieldDragOver(QPoint globalPoint) override;
    void FieldDragLeave() override;
    void FieldDropped(QPoint globalPoint, const TQBTable& window,
                      const TQBListItem& field) override;

Q_SIGNALS:
    // The panel changed the model's conditions.
    void ConditionsChanged();

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // --- model -------------------------------------------------------------------------------
    TQBCriterions* ModelGroup() const;
    void ModelChanged(bool conditionsChanged);
    // Runs a write into the model without reading it back as an outside change.
    void WriteModel(const std::function<void()>& write);
    void ReadRow(TQBCriterionRow& row);
    void ChooseGroupKind(int kind);
    void ChooseAggregate(const std::string& aggregate);
    void ChooseOperator(int index);
    void WriteControlText(TQBCriterionRow& row, int index, const std::string& text);

    // --- layout and painting -----------------------------------------------------------------
    void LayoutRows();
    void LayoutRow(TQBCriterionRow& row) const;
    int ControlWidth(const TQBCriterionRow& row, const TQBControl& control) const;
    // Room after a control: a blank, or the brackets of an aggregate and the word between
    // two value slots.
    int GapAfter(const TQBCriterionRow& row, int index) const;
    QFont ControlFont() const;
    void AllRows(TQBCriterionRow& row, const std::function<void(TQBCriterionRow&)>& visit);
    int RowTop(const TQBCriterionRow& row) const;
    int VisibleIndex(const TQBCriterionRow& row) const;
    QPoint ScrollOffset() const;
    // The control under a viewport point, or null.
    TQBControl* ControlAt(QPoint point) const;
    TQBCriterionRow* RowAt(QPoint point) const;
    void EnsureFocusedVisible();
    void PaintRow(QPainter& painter, const TQBCriterionRow& row, int top) const;
    void PaintNumberButton(QPainter& painter, const TQBControl& control, QRect rect) const;

    // --- input -------------------------------------------------------------------------------
    void SetHotControl(TQBControl* control);
    void MoveFocus(int key);
    void PopupBelow(QMenu& menu, const TQBControl& control);
    void PopupRowMenu();
    void UpdateRowMenu();
    void ShowError(const QString& message);
    // Runs a command from the user's input, showing the message it was refused with.
    void RunCommand(const std::function<void()>& command);
    void ShowHint(const QHelpEvent& event);

    // --- in-place editor and field tree --------------------------------------------------------
    void OpenEditor(TQBControl& control);
    // Hides the editor, writing its text when commit; takeFocus gives the panel the focus back.
    void FinishEditing(bool commit, bool takeFocus);
    void FitEditor();
    void PlaceEditor();
    std::string QuoteName(const std::string& name) const;
    void FillFieldTree();
    void OpenFieldTree();
    void CloseFieldTree(bool insert);
    bool EditorOpen() const;

    TQBSelectParser* FParser = nullptr;
    QPointer<TQBWorkArea> FWorkArea;
    bool FShowAggregates;
    int FChangesSubscription = 0;
    int FOperatorsSubscription = 0;
    bool FWriting = false;
    bool FOperatorsChanging = false;

    std::unique_ptr<TQBCriterionRow> FRoot;
    std::vector<TQBCriterionRow*> FVisibleRows;
    TQBCriterionRow* FFocusRow = nullptr;
    int FFocusIndex = qciGroupKind;
    TQBCriterionRow* FHotRow = nullptr;
    int FHotIndex = -1;
    TQBCriterionRow* FPressRow = nullptr;
    int FPressIndex = -1;
    TQBCriterionRow* FDropRow = nullptr;
    int FDropIndex = -1;
    int FContentWidth = 0;

    TQBPalette FPalette;
    TQBOptions FOptions = qboRowSelect;
    TQBButtonStyle FButtonStyle = qbsFlat;

    QMenu* FRowMenu = nullptr;
    QAction* FAddAction = nullptr;
    QAction* FComposeAction = nullptr;
    QAction* FDeleteAction = nullptr;
    QAction* FExpandAction = nullptr;
    QMenu* FGroupKindMenu = nullptr;
    QMenu* FAggregateMenu = nullptr;
    QMenu* FOperatorMenu = nullptr;
    QMenu* FEditorMenu = nullptr;

    TQBMemoEx* FEditor = nullptr;
    TQBCriterionRow* FEditRow = nullptr;
    int FEditIndex = -1;
    // How much wider than its control the editor has grown: the rest of the line moves.
    int FEditorExtra = 0;
    int FEditorHeight = 0;
    int FTreeWidth = 150;
    TQBTreeViewEx* FFieldTree = nullptr;
    bool FTreeClosing = false;

    static constexpr int FLineHeight = 20;
    static constexpr int FIndent = 15;
    static constexpr int FMargin = 4;
    static constexpr int FSpacing = 5;
};

} // namespace orv::qb::ui
