// Links on the canvas: creating and deleting them with their model conditions, join types,
// and drawing a link by dragging a field onto a field of another window.

#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBCanvasImages.h"
#include "querybuilder/ui/QBModelJoins.h"
#include "querybuilder/ui/TQBFieldDropTarget.h"
#include "querybuilder/ui/TQBWorkArea.h"
#include "querybuilder/ui/TfmLinkProp.h"

#include <QPointer>
#include <algorithm>

namespace orv::qb::ui {

// Matches in both directions, so the join between A and B is found whether A is its Table1 or its
// Table2.
TQBJoin* TQBWorkArea::FindJoin(const TQBTable& a, const TQBTable& b) const {
    for (const auto& join : FJoinList)
        if ((join->Table1 == &a && join->Table2 == &b) ||
            (join->Table1 == &b && join->Table2 == &a))
            return join.get();
    return nullptr;
}

bool TQBWorkArea::TakesPartInJoin(const TQBTable& table) const {
    return std::any_of(FJoinList.begin(), FJoinList.end(), [&table](const auto& join) {
        return join->Table1 == &table || join->Table2 == &table;
    });
}

// Keeps the join while any link in FLinkList still points at it, so the link itself must be erased
// first, as DeleteLink does.
void TQBWorkArea::RemoveJoinIfUnused(TQBJoin* join) {
    const bool used = std::any_of(FLinkList.begin(), FLinkList.end(),
                                  [join](const auto& link) { return &link->Join() == join; });
    if (!used)
        std::erase_if(FJoinList, [join](const auto& owned) { return owned.get() == join; });
}

// Matches in both orders, so a drag from B.x onto A.y finds an existing A.y to B.x link;
// MoveLinkDrag uses this to refuse a second link between the same fields.
TQBLink* TQBWorkArea::FindLink(const TQBListItem& a, const TQBListItem& b) const {
    for (const auto& link : FLinkList)
        if ((&link->Item1() == &a && &link->Item2() == &b) ||
            (&link->Item1() == &b && &link->Item2() == &a))
            return link.get();
    return nullptr;
}

// Returns null for a link from a window to itself or when OnAddRemoveLink vetoes it; otherwise the
// link is owned by FLinkList and the returned pointer stays valid until DeleteLink.
TQBLink* TQBWorkArea::CreateLink(TQBTable& t1, TQBTable& t2, TQBListItem& f1, TQBListItem& f2) {
    if (&t1 == &t2)
        return nullptr;
    TQBJoin* join = FindJoin(t1, t2);
    const bool joinCreated = join == nullptr;
    if (joinCreated) {
        auto created = std::make_unique<TQBJoin>();
        // A window that joins nothing yet joins the one that already has joins, so that
        // chains of joins read from their start.
        const bool swap = !TakesPartInJoin(t1) && TakesPartInJoin(t2);
        // Example: t1 has no joins and t2 already joins a third window, so the new join gets
        // Table1 = t2 and Table2 = t1.
        created->Table1 = swap ? &t2 : &t1;
        created->Table2 = swap ? &t1 : &t2;
        join = created.get();
        // When the pair has no join yet, a new one is made and owned by FJoinList; an existing
        // join is reused, so every link between the same two windows shares one join and one join
        // type.
        FJoinList.push_back(std::move(created));
    }
    // The link reads from its join's first window to its second, whichever way it was drawn.
    const bool reversed = join->Table1 == &t2;
    // Example: a drag from A.id onto B.aid, where the join's Table1 is B, gives a link whose Item1
    // is B.aid and Item2 is A.id.
    auto link = std::make_unique<TQBLink>(*this, *join, reversed ? f2 : f1, reversed ? f1 : f2);
    // Geometry is set before OnAddRemoveLink runs, so the handler receives a link with its bounds.
    link->UpdateGeometry();
    bool accept = true;
    if (OnAddRemoveLink)
        OnAddRemoveLink(*link, qbaAdd, accept);
    // A vetoed link is destroyed, and a join created only for it is dropped; a join that already
    // existed keeps its other links.
    if (!accept) {
        link.reset();
        if (joinCreated)
            RemoveJoinIfUnused(join);
        return nullptr;
    }
    TQBLink* result = link.get();
    FLinkList.push_back(std::move(link));
    if (FParser) {
        const TQBConditionMatch match =
            FindCondition(*FParser, t1.Key(), f1.Name, t2.Key(), f2.Name);
        // An existing model condition between these fields is reused instead of adding a second
        // one.
        if (!match) {
            try {
                AddBoundCondition(*FParser, t1.Key(), f1.Name, t2.Key(), f2.Name,
                                  reversed ? MirroredJoinType(join->JoinType) : join->JoinType);
            } catch (...) {
                // A link must never stand without its condition in the model.
                FLinkList.pop_back();
                RemoveJoinIfUnused(join);
                // Rethrown after the rollback; FinishLinkDrag reports it to the user.
                throw;
            }
        }
    }
    RepaintCanvas(result->Bounds());
    Q_EMIT LinksChanged();
    return result;
}

// Hover, press and selection pointers are cleared first because they would dangle once the link is
// erased.
void TQBWorkArea::DeleteLink(TQBLink& link, bool repaint) {
    if (FHoverObject == &link) {
        FHoverObject = nullptr;
        FHoverCode = 0;
    }
    if (FPressObject == &link)
        FPressObject = nullptr;
    if (FSelectedObject == &link) {
        link.SetSelected(false);
        FSelectedObject = nullptr;
    }
    if (repaint)
        RepaintCanvas(link.Bounds());
    // Join and items are kept in locals because erase_if below destroys the link.
    TQBJoin* join = &link.Join();
    TQBListItem* item1 = &link.Item1();
    TQBListItem* item2 = &link.Item2();
    if (FParser) {
        // Looked up in join order, which is the order CreateLink gave Item1 and Item2.
        const TQBConditionMatch match = FindCondition(*FParser, join->Table1->Key(), item1->Name,
                                                      join->Table2->Key(), item2->Name);
        if (match)
            DeleteCondition(*FParser, *match.Join);
    }
    std::erase_if(FLinkList, [&link](const auto& owned) { return owned.get() == &link; });
    RemoveJoinIfUnused(join);
    if (repaint) {
        // Both field rows lose their highlight and are repainted through the saved pointers.
        for (TQBListItem* item : {item1, item2}) {
            item->Highlighted = false;
            item->Table->InvalidateRows();
            RepaintCanvas(item->Table->RowRect(item->Table->IndexOf(item)));
        }
    }
    Q_EMIT LinksChanged();
}

void TQBWorkArea::RemoveLinksOf(TQBTable& table) {
    // Collected first, since DeleteLink erases from FLinkList and would break iteration over it.
    std::vector<TQBLink*> links;
    for (const auto& link : FLinkList)
        if (link->Item1().Table == &table || link->Item2().Table == &table)
            links.push_back(link.get());
    for (TQBLink* link : links)
        DeleteLink(*link, true);
}

void TQBWorkArea::RequestLinkDeletion(TQBLink& link) {
    // The link's own menu or key handler is still running: delete once it has returned.
    TQBLink* pending = &link;
    QMetaObject::invokeMethod(
        this,
        [this, pending] {
            // The link may have gone while the call was queued, so its pointer is checked against
            // FLinkList before use.
            const bool present =
                std::any_of(FLinkList.begin(), FLinkList.end(),
                            [pending](const auto& owned) { return owned.get() == pending; });
            if (!present)
                return;
            bool accept = true;
            // The handler can still veto the removal through accept.
            if (OnAddRemoveLink)
                OnAddRemoveLink(*pending, qbaRemove, accept);
            if (accept)
                DeleteLink(*pending, true);
        },
        Qt::QueuedConnection);
}

void TQBWorkArea::SetJoinType(TQBJoin& join, TQBJoinType type) {
    // The type lives on the join, so every link sharing it is repainted and the model is updated
    // by the two windows' keys.
    join.JoinType = type;
    for (const auto& link : FLinkList)
        if (&link->Join() == &join)
            RepaintCanvas(link->Bounds());
    if (FParser)
        FParser->Joins().SetJoinTypeBetween(join.Table1->Key(), join.Table2->Key(), type);
}

bool TQBWorkArea::ShowLinkProperties(TQBLink& link) {
    HideHint();
    // The canvas is repainted only on acceptance, since Apply runs only then.
    const bool accepted = FLinkProp->Execute(&link) == QDialog::Accepted;
    if (accepted)
        RepaintCanvas(link.Bounds());
    return accepted;
}

// --- drawing a link by dragging a field ---------------------------------------------------------

void TQBWorkArea::BeginLinkDrag(TQBTable& source) {
    // Drag state stays in these members until CancelLinkDrag clears them.
    FLinkDragSource = &source;
    FLinkDragItem = source.FocusedItem();
    HideHint();
    // With qboDragFieldName the cursor carries text such as "o.id"; otherwise it is built with
    // empty text.
    const QString text = FOptions.testFlag(qboDragFieldName)
                             ? QString::fromStdString(source.Key() + "." + FLinkDragItem->Name)
                             : QString();
    FLinkDragCursor = LinkDragCursor(text);
    viewport()->setCursor(FLinkDragCursor);
}

void TQBWorkArea::SetHighlightedItem(TQBListItem* item) {
    // Returns early when nothing changes; otherwise both the old and the new row are repainted.
    if (item == FHighlightedItem)
        return;
    for (TQBListItem* row : {FHighlightedItem, item})
        if (row)
            RepaintCanvas(row->Table->RowRect(row->Table->IndexOf(row)));
    FHighlightedItem = item;
}

void TQBWorkArea::AddFieldDropTarget(TQBFieldDropTarget* target) {
    // A target is registered at most once.
    if (std::find(FFieldDropTargets.begin(), FFieldDropTargets.end(), target) ==
        FFieldDropTargets.end())
        FFieldDropTargets.push_back(target);
}

void TQBWorkArea::RemoveFieldDropTarget(TQBFieldDropTarget* target) {
    std::erase(FFieldDropTargets, target);
    // Clearing the current target keeps a removed target from getting FieldDragLeave later.
    if (FFieldDropTarget == target)
        FFieldDropTarget = nullptr;
}

TQBFieldDropTarget* TQBWorkArea::TrackFieldDropTarget(QPoint client, bool& accepted) {
    accepted = false;
    TQBFieldDropTarget* found = nullptr;
    const QPoint global = viewport()->mapToGlobal(client);
    // Outside targets are searched only while the pointer is outside the viewport; the first
    // visible widget under it, in registration order, wins.
    if (!viewport()->rect().contains(client)) {
        for (TQBFieldDropTarget* target : FFieldDropTargets) {
            QWidget* widget = target->DropWidget();
            if (widget && widget->isVisible() &&
                widget->rect().contains(widget->mapFromGlobal(global))) {
                found = target;
                break;
            }
        }
    }
    // A target the pointer has left gets FieldDragLeave before the new one is asked through
    // FieldDragOver.
    if (FFieldDropTarget && FFieldDropTarget != found)
        FFieldDropTarget->FieldDragLeave();
    FFieldDropTarget = found;
    if (found)
        accepted = found->FieldDragOver(global);
    return found;
}

void TQBWorkArea::MoveLinkDrag(QPoint client) {
    bool welcome = false;
    if (TrackFieldDropTarget(client, welcome)) {
        // A drop outside counts only when the target accepts it and a field is being dragged.
        FFieldDropAccepted = welcome && FLinkDragItem;
        SetHighlightedItem(nullptr);
        FDropTarget = nullptr;
        FAutoScrollTimer.stop();
        viewport()->setCursor(FFieldDropAccepted ? FLinkDragCursor : QCursor(Qt::ForbiddenCursor));
        return;
    }
    FFieldDropAccepted = false;
    const QPoint point = ClientToCanvas(client);
    TQBTable* target = nullptr;
    for (const auto& window : FTableWindows)
        if (window->HitTest(point) == qbhRows) {
            target = window.get();
            break;
        }
    // Not over the rows of another window: no highlight, no drop and no scrolling.
    if (!target || target == FLinkDragSource) {
        SetHighlightedItem(nullptr);
        FDropTarget = nullptr;
        FAutoScrollTimer.stop();
        return;
    }
    // Near the top or bottom of a window the rows scroll while the pointer rests there. The
    // bottom strip is measured from the rows' bottom, above the resize edge, so that it is
    // wide enough to find.
    const QRect rows = target->RowsRect();
    FAutoScrollStep = 0;
    // Example: with Top at 100 the rows scroll up for y below 125; with the rows ending at 300
    // they scroll down for y above 292.
    if (point.y() < target->Top() + 25)
        FAutoScrollStep = -1;
    else if (point.y() > rows.top() + rows.height() - 8)
        FAutoScrollStep = 1;
    if (FAutoScrollStep != 0) {
        FAutoScrollWindow = target;
        // The client point is kept so AutoScrollRows scrolls only while the pointer rests exactly
        // there.
        FAutoScrollPoint = client;
        if (!FAutoScrollTimer.isActive())
            FAutoScrollTimer.start();
    } else {
        FAutoScrollTimer.stop();
    }
    const int row = target->RowAt(point);
    TQBListItem* candidate = row >= 0 ? &target->Item(row) : nullptr;
    SetHighlightedItem(candidate);
    // A drop needs a field row, compatible types when checking is on, and no existing link between
    // the two fields.
    const bool accepted = candidate && candidate->IsField() && FLinkDragItem &&
                          (!FCheckLinkFieldsType ||
                           AreLinkCompatible(FLinkDragItem->DataType, candidate->DataType)) &&
                          !FindLink(*FLinkDragItem, *candidate);
    FDropTarget = accepted ? candidate : nullptr;
    // The forbidden cursor shows only over a row that refuses the drop; over empty rows space the
    // link cursor stays.
    viewport()->setCursor(accepted || !candidate ? FLinkDragCursor : QCursor(Qt::ForbiddenCursor));
}

void TQBWorkArea::AutoScrollRows() {
    // Each tick stops the timer once the window is gone, the drag ended or the pointer moved.
    if (!FAutoScrollWindow || !IsDraggingLink() || !FLastClientPoint ||
        *FLastClientPoint != FAutoScrollPoint) {
        FAutoScrollTimer.stop();
        return;
    }
    FAutoScrollWindow->SetTopIndex(FAutoScrollWindow->TopIndex() + FAutoScrollStep);
    // After scrolling, the row under the pointer has changed, so highlight and drop target are
    // recomputed.
    MoveLinkDrag(FAutoScrollPoint);
}

void TQBWorkArea::FinishLinkDrag(QPoint client) {
    // A final move settles the drop target, and the state is copied because CancelLinkDrag clears
    // it.
    MoveLinkDrag(client);
    TQBTable* source = FLinkDragSource;
    TQBListItem* sourceItem = FLinkDragItem;
    TQBListItem* target = FDropTarget;
    TQBFieldDropTarget* outside = FFieldDropAccepted ? FFieldDropTarget : nullptr;
    CancelLinkDrag();
    // An accepted outside target takes the drop instead of a canvas link.
    if (outside && source && sourceItem) {
        outside->FieldDropped(viewport()->mapToGlobal(client), *source, *sourceItem);
        return;
    }
    if (!source || !sourceItem || !target)
        return;
    try {
        // Errors from CreateLink are shown rather than thrown on; a veto returns null silently.
        CreateLink(*source, *target->Table, *sourceItem, *target);
    } catch (const std::exception& error) {
        ShowError(QString::fromStdString(error.what()));
    }
    viewport()->update();
}

void TQBWorkArea::CancelLinkDrag() {
    // Returns early when no drag is in progress, so it can be called more than once.
    if (!FLinkDragSource)
        return;
    FLinkDragSource = nullptr;
    FLinkDragItem = nullptr;
    FDropTarget = nullptr;
    if (FFieldDropTarget)
        FFieldDropTarget->FieldDragLeave();
    FFieldDropTarget = nullptr;
    FFieldDropAccepted = false;
    FAutoScrollWindow = nullptr;
    FAutoScrollTimer.stop();
    SetHighlightedItem(nullptr);
    viewport()->setCursor(Qt::ArrowCursor);
}

} // namespace orv::qb::ui
