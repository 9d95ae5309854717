#pragma once

#include "querybuilder/ui/QBFieldTypes.h"
#include "querybuilder/ui/TQBCanvasLook.h"
#include "querybuilder/ui/TQBLink.h"
#include "querybuilder/ui/TQBTable.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QMimeData;
class QMenu;
class QScrollBar;

namespace orv::qb {
class TQBSelectParser;
}

namespace orv::qb::ui {

class TQBEdit;
class TQBFieldDropTarget;
class TQBHintWindow;
class TfmLinkProp;

enum TQBAction { qbaAdd, qbaRemove };

// Where a window stood when the canvas was last cleared, so that it comes back there.
struct TQBObjectArrangement {
    std::string Key;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Expanded = true;
};

// The builder's diagram: a scrollable canvas 5000 x 5000 on which every table or procedure
// of the query is a window and every join condition a link between two field rows. All of
// it is drawn by the canvas itself; it hit-tests the pointer and hands input to the object
// concerned. Only what is visible is painted.
//
// Changes made on the canvas reach the query model in two ways: links write the model's
// join conditions themselves (through Parser()), while windows, aliases and check marks are
// announced through the signals below for the builder component to apply. Owns its
// windows, links and joins.
class TQBWorkArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQBWorkArea(QWidget* parent = nullptr);
    ~TQBWorkArea() override;

    // The model the links write to and whose name rules windows follow; may be null.
    void SetParser(TQBSelectParser* parser);
    TQBSelectParser* Parser() const { return FParser; }
    // Name comparison of the model (exact without one).
    bool SameName(std::string_view a, std::string_view b) const;

    // --- windows ------------------------------------------------------------------------
    // Adds a window; with automatic placement it goes right of any window it would overlap.
    // Returns nullptr when OnAddRemoveTable refuses it.
    TQBTable* AddTable(const std::string& name, const std::string& alias, QPoint position,
                       bool autoPlace, const TQBFieldSource& fields);
    TQBTable* AddStoredProc(const std::string& name, const std::string& alias, QPoint position,
                            bool autoPlace, const TQBProcParams& params,
                            const TQBFieldSource& fields);
    // Removes a window after asking OnAddRemoveTable; false when refused.
    bool RemoveTable(TQBTable& table);
    // The window whose key is key exactly; for a blank key the only window, if just one.
    TQBTable* WindowByKey(std::string_view key) const;
    // wanted, or its last name part followed by 1, 2, ... until no window has it as key.
    std::string MakeUniqueKey(const std::string& wanted, const std::string& prefix) const;
    // Frees every link, join and window without notifications, remembering where each
    // window stood.
    void ClearCanvas();
    // Front-most first.
    const std::vector<std::unique_ptr<TQBTable>>& TableWindows() const { return FTableWindows; }
    const std::vector<TQBObjectArrangement>& Arrangements() const { return FArrangements; }

    // --- links --------------------------------------------------------------------------
    // Links field f1 of t1 to field f2 of t2 and adds the join condition to the model.
    // Returns nullptr when OnAddRemoveLink refuses it. When the model cannot bind the
    // condition, the link is taken off the canvas again and the model's error is raised.
    TQBLink* CreateLink(TQBTable& t1, TQBTable& t2, TQBListItem& f1, TQBListItem& f2);
    // Removes a link without asking, with its model condition.
    void DeleteLink(TQBLink& link, bool repaint);
    // Asks OnAddRemoveLink, then deletes: the end of TQBLink::Delete, run after the event.
    void RequestLinkDeletion(TQBLink& link);
    const std::vector<std::unique_ptr<TQBLink>>& LinkList() const { return FLinkList; }
    const std::vector<std::unique_ptr<TQBJoin>>& JoinList() const { return FJoinList; }
    // The link joining exactly these two rows, either way round.
    TQBLink* FindLink(const TQBListItem& a, const TQBListItem& b) const;
    // Sets a join's type, repaints its links and writes the type to the model.
    void SetJoinType(TQBJoin& join, TQBJoinType type);
    // Shows the link properties dialog; true after OK.
    bool ShowLinkProperties(TQBLink& link);
    TfmLinkProp& LinkPropDialog();

    // --- selection and state ------------------------------------------------------------
    TQBFloatObject* SelectedObject() const { return FSelectedObject; }
    void SelectObject(TQBFloatObject* object);
    TQBFloatObject* HoverObject() const { return FHoverObject; }
    int HoverCode() const { return FHoverCode; }
    TQBListItem* DropTarget() const { return FDropTarget; }
    TQBListItem* HighlightedItem() const { return FHighlightedItem; }
    bool PaintLocked() const { return FPaintLocked; }
    // While locked, painting requests are ignored; unlocking repaints the whole canvas.
    void SetPaintLocked(bool locked);
    bool CheckLinkFieldsType() const { return FCheckLinkFieldsType; }
    void SetCheckLinkFieldsType(bool check) { FCheckLinkFieldsType = check; }
    TQBOptions Options() const { return FOptions; }
    void SetOptions(TQBOptions options);
    const TQBPalette& Palette() const { return FPalette; }
    void SetPalette(const TQBPalette& palette);
    const TQBObjectStyle& ObjectStyle() const { return FObjectStyle; }
    // Changes whenever options, colours, frame style or font change: windows redraw then.
    int LookVersion() const { return FLookVersion; }
    void SetObjectStyle(const TQBObjectStyle& style);

    // --- coordinates --------------------------------------------------------------------
    QPoint ScrollOffset() const;
    QPoint CanvasToClient(QPoint point) const { return point - ScrollOffset(); }
    // A viewport point in the coordinates of the canvas's parent (its own without one).
    QPoint ClientToOwner(QPoint point) const;
    QPoint ClientToCanvas(QPoint point) const { return point + ScrollOffset(); }
    QRect CanvasToClient(const QRect& rect) const { return rect.translated(-ScrollOffset()); }
    // Scrolls so that the canvas rectangle is in view, as far as the viewport allows.
    void EnsureVisible(const QRect& rect);

    // --- services for windows and links ---------------------------------------------------
    // Repaints part of the canvas (canvas coordinates); nothing while painting is locked.
    void RepaintCanvas(const QRect& rect);
    void RepaintCanvas(const QRegion& region);
    // A window moved, was resized, collapsed or scrolled its rows: repaint, re-anchor links.
    void WindowGeometryChanged(TQBTable& table, const QRect& oldBounds);
    void RowsScrolled(TQBTable& table);
    void FieldChecked(TQBTable& table, TQBListItem& item);
    // The rules of a new alias; raises the duplicate-alias message.
    void ApplyAlias(TQBTable& table, const QString& text);
    void OpenAliasEditor(TQBTable& table);
    // Applies the alias typed so far in an open alias editor and closes it.
    void CommitAliasEditor();
    void StartSearch(TQBTable& table, const QString& text);
    void RaiseEnterProcParameter(TQBTable& table, TQBListItem& item);
    void UpdateRowsScrollBar();
    // Shows an error the way the application shows errors.
    void ShowError(const QString& message);

    // The widgets the canvas shows over itself (for the component and for tests).
    QLineEdit* AliasEditor() const;
    QLineEdit* SearchBox() const;
    QScrollBar* RowsScrollBar() const { return FRowsScrollBar; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    // Shown on a right click where no window or link is (none by default; not owned).
    QMenu* WorkAreaPopupMenu() const { return FWorkAreaPopupMenu; }
    void SetWorkAreaPopupMenu(QMenu* menu) { FWorkAreaPopupMenu = menu; }
    QWidget* HintWindow() const;
    bool IsDraggingLink() const { return FLinkDragSource != nullptr; }

    // Widgets beside the canvas that take fields dragged out of a window (criteria panels).
    // A target unregisters itself before it goes.
    void AddFieldDropTarget(TQBFieldDropTarget* target);
    void RemoveFieldDropTarget(TQBFieldDropTarget* target);

    // --- events of the component the canvas raises ---------------------------------------
    std::function<void(TQBTable& table, TQBAction action, bool& accept)> OnAddRemoveTable;
    std::function<void(TQBLink& link, TQBAction action, bool& accept)> OnAddRemoveLink;
    std::function<void(TQBTable& proc, TQBListItem& item)> OnEnterProcParameter;
    // Drags from other widgets (a table dragged from a metadata tree), with the point in the
    // coordinates of the canvas's parent: OnDragOver tells whether a drop is welcome there.
    std::function<bool(const QMimeData& data, QPoint point)> OnDragOver;
    std::function<void(const QMimeData& data, QPoint point)> OnDragDrop;

Q_SIGNALS:
    void TableAdded(orv::qb::ui::TQBTable* table);
    void TableRemoved(orv::qb::ui::TQBTable* table);
    void AliasChanged(orv::qb::ui::TQBTable* table, const QString& oldKey);
    void FieldCheckChanged(orv::qb::ui::TQBTable* table, orv::qb::ui::TQBListItem* item);
    // A link was added to or removed from the canvas (after the model was changed).
    void LinksChanged();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TQBTable* PlaceNewWindow(std::unique_ptr<TQBTable> table, QPoint position, bool autoPlace);
    // The object under a canvas point and its code, windows front to back, then links.
    std::pair<TQBFloatObject*, int> ObjectAt(QPoint canvasPoint) const;
    TQBTable* WindowOf(TQBFloatObject* object) const;
    void BringToFront(TQBTable& table);
    void ForgetObject(TQBFloatObject* object);
    void UpdatePointerShape(int code);
    void HideHint();
    void ShowHintNow();
    void DragWindow(QPoint clientPoint);
    void AutoScrollForMove(QPoint clientPoint);
    void BeginLinkDrag(TQBTable& source);
    void MoveLinkDrag(QPoint clientPoint);
    void FinishLinkDrag(QPoint clientPoint);
    void CancelLinkDrag();
    // The drop target outside the canvas under a viewport point, told that the pointer is
    // over it (or no longer over the last one); null over the canvas itself.
    TQBFieldDropTarget* TrackFieldDropTarget(QPoint clientPoint, bool& accepted);
    void SetHighlightedItem(TQBListItem* item);
    void AutoScrollRows();
    void ShowPopupMenu(QPoint clientPoint);
    void HandleTab(bool backwards);
    void DeleteSelected();
    void FinishAliasEditing(bool apply);
    void SearchTextEdited(const QString& text);
    void SearchKeyReleased(int key);
    void RemoveLinksOf(TQBTable& table);
    void UpdateLinksOf(TQBTable& table, QRegion& dirty);
    TQBJoin* FindJoin(const TQBTable& a, const TQBTable& b) const;
    bool TakesPartInJoin(const TQBTable& table) const;
    void RemoveJoinIfUnused(TQBJoin* join);
    void PaintBackground(QPainter& painter, const QRect& clip) const;

    TQBSelectParser* FParser = nullptr;
    std::vector<std::unique_ptr<TQBTable>> FTableWindows;
    std::vector<std::unique_ptr<TQBLink>> FLinkList;
    std::vector<std::unique_ptr<TQBJoin>> FJoinList;
    std::vector<TQBObjectArrangement> FArrangements;
    TQBFloatObject* FSelectedObject = nullptr;
    TQBFloatObject* FHoverObject = nullptr;
    int FHoverCode = 0;
    TQBListItem* FDropTarget = nullptr;
    TQBListItem* FHighlightedItem = nullptr;
    QPoint FGrabOffset;
    bool FPaintLocked = false;
    bool FCheckLinkFieldsType = true;
    TQBOptions FOptions;
    TQBPalette FPalette;
    TQBObjectStyle FObjectStyle;
    int FLookVersion = 0;

    // Pointer state.
    std::optional<QPoint> FLastClientPoint;
    QPoint FPressClientPoint;
    int FPressCode = 0;
    TQBFloatObject* FPressObject = nullptr;
    bool FLeftDown = false;
    QRect FMoveStartBounds;

    // Link dragging.
    TQBTable* FLinkDragSource = nullptr;
    TQBListItem* FLinkDragItem = nullptr;
    QCursor FLinkDragCursor;
    std::vector<TQBFieldDropTarget*> FFieldDropTargets;
    TQBFieldDropTarget* FFieldDropTarget = nullptr;
    bool FFieldDropAccepted = false;
    TQBTable* FAutoScrollWindow = nullptr;
    int FAutoScrollStep = 0;
    QPoint FAutoScrollPoint;
    QTimer FAutoScrollTimer;

    // Hints.
    QTimer FHintDelayTimer;
    QTimer FHintHideTimer;
    QPoint FHintPoint;
    TQBHintWindow* FHintWindow = nullptr;

    QMenu* FPopupMenu = nullptr;
    QPointer<QMenu> FWorkAreaPopupMenu;
    QScrollBar* FRowsScrollBar = nullptr;
    TQBTable* FScrollBarWindow = nullptr;
    QLineEdit* FAliasEditor = nullptr;
    TQBTable* FAliasWindow = nullptr;
    bool FAliasApplying = false;
    TQBEdit* FSearchBox = nullptr;
    TQBTable* FSearchWindow = nullptr;
    // Text of the key being handled, for the search a window starts.
    QString FLastKeyText;
    std::unique_ptr<TfmLinkProp> FLinkProp;
};

} // namespace orv::qb::ui
