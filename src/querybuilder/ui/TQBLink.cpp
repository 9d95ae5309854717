/*
 * Draws and edits a join link: a polyline in canvas coordinates whose ends UpdateGeometry
 * re-anchors on their field rows, while also recomputing the padded bounds used for clipping,
 * hit-testing and repaints. MouseDown picks a bend point, MouseMove moves only a dashed preview of
 * it, and MouseUp commits it. BuildPopupMenu stores the click point in FDragPoint, and the menu's
 * InsertPoint and DeletePoint use it.
 */
#include "querybuilder/ui/TQBLink.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/ui/TQBTable.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <stdexcept>

namespace orv::qb::ui {

namespace {

// One past QRect::right(), which is left + width - 1; for left 100 and width 80 this gives 180.
int RightEdge(const QRect& r) {
    return r.left() + r.width();
}

// Where a marker sits: the anchor, and the unit direction toward its stub point.
struct TMarkerPlace {
    QPointF Anchor;
    QPointF Direction;
};

TMarkerPlace MarkerPlace(QPoint anchor, QPoint stub) {
    const QPointF delta = QPointF(stub - anchor);
    // The length floors at 1, so coincident points give a zero direction instead of a division by
    // zero.
    const double length = std::max(1.0, std::hypot(delta.x(), delta.y()));
    return {QPointF(anchor), delta / length};
}

// Puts the apex on the anchor and the base 8 pixels toward the stub, 8 pixels wide.
void DrawTriangle(QPainter& painter, const TMarkerPlace& place) {
    const QPointF normal(-place.Direction.y(), place.Direction.x());
    const QPointF base = place.Anchor + place.Direction * 8.0;
    const QPointF triangle[3] = {place.Anchor, base + normal * 4.0, base - normal * 4.0};
    painter.drawPolygon(triangle, 3);
}

void DrawEllipse(QPainter& painter, const TMarkerPlace& place) {
    // Centred 3 pixels along, so the circle's edge touches the anchor.
    const QPointF centre = place.Anchor + place.Direction * 3.0;
    painter.drawEllipse(centre, 3.0, 3.0);
}

} // namespace

TQBLink::TQBLink(TQBWorkArea& workArea, TQBJoin& join, TQBListItem& item1, TQBListItem& item2)
    : TQBFloatObject(workArea), FJoin(&join), FItem1(&item1), FItem2(&item2), FPoints(4) {}

void TQBLink::SetPoints(std::vector<QPoint> points) {
    // A short list is ignored and the current points stay.
    if (points.size() < 4)
        return;
    FPoints = std::move(points);
    UpdateGeometry();
}

QPoint TQBLink::GetPoint(int index) const {
    if (index < 0 || index >= PointCount())
        throw std::out_of_range("Invalid index = " + std::to_string(index) + " ");
    return WorkArea().CanvasToClient(FPoints[index]);
}

void TQBLink::SetPoint(int index, QPoint clientPoint) {
    if (index < 0 || index >= PointCount())
        throw std::out_of_range("Invalid index = " + std::to_string(index) + " ");
    FPoints[index] = WorkArea().ClientToCanvas(clientPoint);
}

std::string TQBLink::StorageKey() const {
    return FItem1->Table->TableName() + "_" + FItem1->Name + "-" + FItem2->Table->TableName() +
           "_" + FItem2->Name;
}

void TQBLink::UpdateGeometry() {
    // Both join windows must be set, or this throws.
    if (!FJoin->Table1)
        throw std::runtime_error("Invalid table " + FItem1->Table->TableName() +
                                 " in Link control");
    if (!FJoin->Table2)
        throw std::runtime_error("Invalid table " + FItem2->Table->TableName() +
                                 " in Link control");
    const TQBTable& table1 = *FItem1->Table;
    const TQBTable& table2 = *FItem2->Table;
    const QRect r1 = table1.AnchorRect(table1.IndexOf(FItem1));
    const QRect r2 = table2.AnchorRect(table2.IndexOf(FItem2));
    const int n = PointCount();
    const int m1 = r1.top() + r1.height() / 2;
    const int m2 = r2.top() + r2.height() / 2;

    // Each end leaves its window on the side facing the path: with no bends the other window's
    // right edge decides, otherwise the nearest bend. Example: r1 from 100 to 180 and r2 ending at
    // 60 give P0 (100, m1) and P1 (90, m1); r2 ending at 300 gives (180, m1) and (190, m1).
    const int reference1 = n < 5 ? RightEdge(r2) : FPoints[2].x();
    if (reference1 < r1.left()) {
        FPoints[0] = QPoint(r1.left(), m1);
        FPoints[1] = QPoint(r1.left() - 10, m1);
    } else {
        FPoints[0] = QPoint(RightEdge(r1), m1);
        FPoints[1] = QPoint(RightEdge(r1) + 10, m1);
    }
    // The second end works the same way, judged by the first window's right edge or by the last
    // bend.
    const int reference2 = n < 5 ? RightEdge(r1) : FPoints[n - 3].x();
    if (reference2 < r2.left()) {
        FPoints[n - 1] = QPoint(r2.left(), m2);
        FPoints[n - 2] = QPoint(r2.left() - 10, m2);
    } else {
        FPoints[n - 1] = QPoint(RightEdge(r2), m2);
        FPoints[n - 2] = QPoint(RightEdge(r2) + 10, m2);
    }
    QRect bounds(FPoints[0], FPoints[0]);
    for (const QPoint& p : FPoints)
        bounds = bounds.united(QRect(p, p));
    // Markers stand out of the line by up to 4 pixels and the selected pen is 2 wide.
    FBounds = bounds.adjusted(-5, -5, 5, 5);
}

QRegion TQBLink::LinkRegion(int part) const {
    const int n = PointCount();
    auto around = [this](int first, int last) {
        QRect r(FPoints[first], FPoints[first]);
        for (int i = first + 1; i <= last; ++i)
            r = r.united(QRect(FPoints[i], FPoints[i]));
        return r.adjusted(-5, -5, 5, 5);
    };
    switch (part) {
    case 1:
        // An end region covers the anchor, the stub and the next point, so the segment leaving the
        // stub is repainted with the end.
        return QRegion(around(0, std::min(2, n - 1)));
    case 2:
        return QRegion(around(std::max(0, n - 3), n - 1));
    default:
        break;
    }
    // Slanted segments are covered by short pieces, so that repainting a long link does not
    // repaint everything in the rectangle around it.
    QRegion region;
    for (int i = 0; i + 1 < n; ++i) {
        const QPoint a = FPoints[i];
        const QPoint b = FPoints[i + 1];
        const int length = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
        // There is one piece per 24 pixels of the longer axis, and at least one. A segment from
        // (0,0) to (100,50) gives four boxes of roughly 25 by 12, each padded by 5.
        const int pieces = std::max(1, length / 24);
        for (int k = 0; k < pieces; ++k) {
            // Both ends of a piece are computed from a, so the last piece ends exactly on b and no
            // gaps open between pieces.
            const QPoint from = a + (b - a) * k / pieces;
            const QPoint to = a + (b - a) * (k + 1) / pieces;
            region += QRect(from, to).normalized().adjusted(-5, -5, 5, 5);
        }
    }
    return region;
}

void TQBLink::Repaint() const {
    WorkArea().RepaintCanvas(FBounds);
}

QString TQBLink::GetHint() const {
    // With keys a and b, fields id and operator =, the hint reads a.id=b.id.
    return QString::fromStdString(FJoin->Table1->Key() + "." + FItem1->Name + FOperator +
                                  FJoin->Table2->Key() + "." + FItem2->Name);
}

void TQBLink::SetSelected(bool selected) {
    TQBFloatObject::SetSelected(selected);
    // Selecting shows both end rows in bold; their rows are invalidated and repainted along with
    // the link.
    FItem1->Highlighted = selected;
    FItem2->Highlighted = selected;
    FItem1->Table->InvalidateRows();
    FItem2->Table->InvalidateRows();
    for (TQBListItem* item : {FItem1, FItem2})
        WorkArea().RepaintCanvas(item->Table->RowRect(item->Table->IndexOf(item)));
    Repaint();
}

void TQBLink::Paint(QPainter& painter, const QRect& clip) {
    if (!FBounds.intersects(clip))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int n = PointCount();
    QPen pen(Qt::black, Selected() ? 2 : 1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(FPoints.data(), n);
    // Bend points, indexes 2 through n-3, get hollow circles; anchors and stubs get none.
    for (int i = 2; i <= n - 3; ++i)
        painter.drawEllipse(QPointF(FPoints[i]), 3.0, 3.0);
    // The dashed preview from both neighbours to the drag point shows only once the point has
    // moved; the committed path stays drawn beneath it.
    if (IsBendIndex(FDragIndex) && FDragPoint != FPoints[FDragIndex]) {
        painter.setPen(QPen(QColor(0, 0, 0, 140), 1, Qt::DashLine));
        painter.drawLine(FPoints[FDragIndex - 1], FDragPoint);
        painter.drawLine(FDragPoint, FPoints[FDragIndex + 1]);
    }
    PaintMarkers(painter);
    painter.restore();
}

void TQBLink::PaintMarkers(QPainter& painter) const {
    const int n = PointCount();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    const TMarkerPlace first = MarkerPlace(FPoints[0], FPoints[1]);
    const TMarkerPlace second = MarkerPlace(FPoints[n - 1], FPoints[n - 2]);
    const TQBJoinType type = FJoin->JoinType;
    // Outer sides get a filled triangle: left outer at the first end, right outer at the second,
    // full outer at both; every other type gets circles.
    if (type == qjtLeftOuter || type == qjtFullOuter)
        DrawTriangle(painter, first);
    else
        DrawEllipse(painter, first);
    if (type == qjtRightOuter || type == qjtFullOuter)
        DrawTriangle(painter, second);
    else
        DrawEllipse(painter, second);
}

int TQBLink::PointNear(QPoint point, int first, int last) const {
    int found = -1;
    // A later match overwrites an earlier one, so among overlapping points the highest index wins;
    // an empty range returns -1.
    for (int i = first; i <= last; ++i)
        if (std::abs(point.x() - FPoints[i].x()) <= 3 && std::abs(point.y() - FPoints[i].y()) <= 3)
            found = i;
    return found;
}

int TQBLink::HitTest(QPoint point) const {
    if (!FBounds.contains(point))
        return qbhNone;
    std::vector<TQBPoint> points;
    points.reserve(FPoints.size());
    for (const QPoint& p : FPoints)
        points.push_back({p.x(), p.y()});
    // A non-negative result from HitTestPolyline counts as a hit on the line itself.
    int code =
        HitTestPolyline(points, {point.x(), point.y()}, PointCount()) >= 0 ? qbhRows : qbhNone;
    const int n = PointCount();
    for (int i = 0; i < n; ++i) {
        // Stubs are skipped and cannot be grabbed. Within 3 pixels on each axis of any other
        // point, anchors give qbhEndPoint and bends give qbhBendPoint. This overrides a line hit,
        // and a later point wins over an earlier one.
        if (i == 1 || i == n - 2)
            continue;
        if (std::abs(point.x() - FPoints[i].x()) <= 3 && std::abs(point.y() - FPoints[i].y()) <= 3)
            code = (i == 0 || i == n - 1) ? qbhEndPoint : qbhBendPoint;
    }
    return code;
}

void TQBLink::MouseDown(const TQBMouse& mouse, int hitCode) {
    TQBFloatObject::MouseDown(mouse, hitCode);
    // Callbacks see every button, but only a left press starts a drag.
    if (!(mouse.Buttons & Qt::LeftButton))
        return;
    if (hitCode == qbhBendPoint) {
        FDragIndex = PointNear(mouse.Point, 2, PointCount() - 3);
        // The drag point starts on the bend itself, so Paint shows no preview until the mouse
        // moves.
        if (FDragIndex >= 0)
            FDragPoint = FPoints[FDragIndex];
    } else if (hitCode == qbhEndPoint) {
        // An end point takes index 0 when near P0 and the last index otherwise; neither is a bend
        // index, so MouseUp only resets it.
        FDragIndex = PointNear(mouse.Point, 0, 0) == 0 ? 0 : PointCount() - 1;
    }
}

void TQBLink::MouseMove(const TQBMouse& mouse, int hitCode) {
    TQBFloatObject::MouseMove(mouse, hitCode);
    if (hitCode != qbhBendPoint || !(mouse.Buttons & Qt::LeftButton) || !IsBendIndex(FDragIndex))
        return;
    // Repaints the triangle of both neighbours and the preview point, before and after the move,
    // with 3 extra pixels for the pen.
    const QRect before = QRect(FPoints[FDragIndex - 1], FPoints[FDragIndex + 1])
                             .normalized()
                             .united(QRect(FDragPoint, FDragPoint));
    FDragPoint = QPoint(std::clamp(mouse.Point.x(), 0, QBCanvasExtent),
                        std::clamp(mouse.Point.y(), 0, QBCanvasExtent));
    const QRect after = QRect(FPoints[FDragIndex - 1], FPoints[FDragIndex + 1])
                            .normalized()
                            .united(QRect(FDragPoint, FDragPoint));
    WorkArea().RepaintCanvas(before.united(after).adjusted(-3, -3, 3, 3));
}

void TQBLink::MouseUp(const TQBMouse& mouse, int hitCode) {
    TQBFloatObject::MouseUp(mouse, hitCode);
    if (!IsBendIndex(FDragIndex)) {
        FDragIndex = -1;
        return;
    }
    // The old region is taken before the point moves, so the path it leaves is repainted too.
    const QRegion old = LinkRegion(0);
    FPoints[FDragIndex] = FDragPoint;
    FDragIndex = -1;
    // Re-anchoring is needed because the first and last bends decide which side each end leaves
    // its window.
    UpdateGeometry();
    WorkArea().RepaintCanvas(old.united(LinkRegion(0)));
}

void TQBLink::BuildPopupMenu(QMenu& menu, QPoint point, int hitCode) {
    // The click point is stored for every hit code, before the check, for the menu actions to use.
    FDragPoint = point;
    if (hitCode != qbhBendPoint && hitCode != qbhRows)
        return;
    if (hitCode == qbhBendPoint)
        menu.addAction("Delete point", &WorkArea(), [this] { DeletePoint(); });
    else
        menu.addAction("Insert point", &WorkArea(), [this] { InsertPoint(); });
    menu.addSeparator();
    menu.addAction("Delete link", &WorkArea(), [this] { Delete(); });
    menu.addAction("Property", &WorkArea(), [this] { Properties(); });
}

void TQBLink::InsertPoint() {
    std::vector<TQBPoint> points;
    for (const QPoint& p : FPoints)
        points.push_back({p.x(), p.y()});
    const int segment = HitTestPolyline(points, {FDragPoint.x(), FDragPoint.y()}, PointCount());
    // Only segments from P1 through P(n-2) take a point, never the anchor-to-stub pieces: with
    // four points only segment 1 qualifies, and the new point becomes index 2.
    if (segment < 1 || segment + 3 > PointCount())
        return;
    const QRegion old = LinkRegion(0);
    FPoints.insert(FPoints.begin() + segment + 1, FDragPoint);
    UpdateGeometry();
    WorkArea().RepaintCanvas(old.united(LinkRegion(0)));
}

void TQBLink::DeletePoint() {
    // Fewer than five points means there is no bend to remove.
    if (PointCount() < 5)
        return;
    int index = -1;
    // Takes the first bend within 3 pixels of the menu point, unlike PointNear, which takes the
    // last.
    for (int i = 2; i <= PointCount() - 3 && index < 0; ++i)
        if (std::abs(FDragPoint.x() - FPoints[i].x()) <= 3 &&
            std::abs(FDragPoint.y() - FPoints[i].y()) <= 3)
            index = i;
    if (index < 0)
        return;
    const QRegion old = LinkRegion(0);
    FPoints.erase(FPoints.begin() + index);
    UpdateGeometry();
    WorkArea().RepaintCanvas(old.united(LinkRegion(0)));
}

void TQBLink::Delete() {
    QMessageBox box(QMessageBox::Question, "Attention!",
                    "Do you really want to delete the link between \n" +
                        QString::fromStdString(FJoin->Table1->TableName()) + " and " +
                        QString::fromStdString(FJoin->Table2->TableName()),
                    QMessageBox::Yes | QMessageBox::No, &WorkArea());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // Only an explicit Yes deletes: No, Escape and closing the box keep the link.
    if (box.exec() != QMessageBox::Yes)
        return;
    WorkArea().RequestLinkDeletion(*this);
}

void TQBLink::Properties() {
    WorkArea().ShowLinkProperties(*this);
}

} // namespace orv::qb::ui
