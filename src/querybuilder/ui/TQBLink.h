#pragma once

#include "querybuilder/TQBJoinDef.h"
#include "querybuilder/ui/TQBFloatObject.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <string>
#include <vector>

namespace orv::qb::ui {

class TQBTable;
struct TQBListItem;

// What all links between one pair of windows share: the join type, read from Table1 to
// Table2 (1: all rows of Table1, 2: all rows of Table2, 3: both).
struct TQBJoin {
    TQBTable* Table1 = nullptr;
    TQBTable* Table2 = nullptr;
    TQBJoinType JoinType = qjtInner;
};

// A join link: a polyline from a field row of one window to a field row of another. Item1
// always belongs to Join.Table1 and Item2 to Join.Table2, so the hint, the markers, the
// properties dialog and the model look-ups all read the link the same way round. Points:
// P0 anchors on Item1's window, P1 is 10 pixels outside it, P(n-2) and P(n-1) likewise at
// Item2's end, and the points between are bend points the user added.
class TQBLink : public TQBFloatObject {
public:
    TQBLink(TQBWorkArea& workArea, TQBJoin& join, TQBListItem& item1, TQBListItem& item2);

    TQBJoin& Join() const { return *FJoin; }
    TQBListItem& Item1() const { return *FItem1; }
    TQBListItem& Item2() const { return *FItem2; }
    const std::string& Operator() const { return FOperator; }
    void SetOperator(std::string op) { FOperator = std::move(op); }

    int PointCount() const { return static_cast<int>(FPoints.size()); }
    const std::vector<QPoint>& Points() const { return FPoints; }
    // The points as given (canvas coordinates); fewer than four are refused.
    void SetPoints(std::vector<QPoint> points);
    // Point i in client coordinates; "Invalid index = %d " for an index outside the list.
    QPoint GetPoint(int index) const;
    void SetPoint(int index, QPoint clientPoint);
    const QRect& Bounds() const { return FBounds; }
    // Re-anchors both ends on their windows and recomputes Bounds.
    void UpdateGeometry();
    // The canvas region of the whole link (0), of its first end (1) or of its second (2).
    QRegion LinkRegion(int part) const;
    int DragIndex() const { return FDragIndex; }
    QPoint DragPoint() const { return FDragPoint; }
    // Window TableName "_" Item1 "-" window TableName "_" Item2: the key of stored layouts.
    std::string StorageKey() const;

    // Inserts a bend point where the pop-up menu was opened (on a middle segment only).
    void InsertPoint();
    // Removes the bend point where the pop-up menu was opened.
    void DeletePoint();
    // Asks "Attention!" and, on Yes, has the canvas delete the link after this event.
    void Delete();
    // The link properties dialog.
    void Properties();

    void SetSelected(bool selected) override;
    QString GetHint() const override;
    void Paint(QPainter& painter, const QRect& clip) override;
    void MouseDown(const TQBMouse& mouse, int hitCode) override;
    void MouseMove(const TQBMouse& mouse, int hitCode) override;
    void MouseUp(const TQBMouse& mouse, int hitCode) override;
    int HitTest(QPoint point) const override;
    void BuildPopupMenu(QMenu& menu, QPoint point, int hitCode) override;

private:
    bool IsBendIndex(int index) const {
        return index >= 2 && index <= static_cast<int>(FPoints.size()) - 3;
    }
    // Index of the last point within 3 pixels of point among first .. last, or -1.
    int PointNear(QPoint point, int first, int last) const;
    void PaintMarkers(QPainter& painter) const;
    void Repaint() const;

    TQBJoin* FJoin;
    TQBListItem* FItem1;
    TQBListItem* FItem2;
    std::string FOperator = "=";
    std::vector<QPoint> FPoints;
    QRect FBounds;
    int FDragIndex = -1;
    QPoint FDragPoint;
};

} // namespace orv::qb::ui
