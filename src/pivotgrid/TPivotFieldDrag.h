#pragma once

#include "pivotgrid/TPivotGridGeometry.h"

#include <QPoint>
#include <QString>
#include <memory>

class QFont;
class QLabel;
class QPalette;

namespace orv::pivotgrid {

// One drag of a field, from a button of the grid or from the field list window: where it
// began, whether the pointer has moved far enough for it to count, where the field would
// land, and the feedback while it lasts (a floating image of the button beside the pointer
// and the pointer's shape). The feedback ends with the object.
class TPivotFieldDrag {
public:
    enum class TTarget { dtNone, dtArea, dtFieldList };

    TPivotFieldDrag(int field, QPoint pressGlobal, bool fromGrid);
    ~TPivotFieldDrag();
    TPivotFieldDrag(const TPivotFieldDrag&) = delete;
    TPivotFieldDrag& operator=(const TPivotFieldDrag&) = delete;

    int Field() const { return field_; }
    bool FromGrid() const { return fromGrid_; }
    bool Started() const { return started_; }
    // Whether the pointer has gone far enough from the press for a drag.
    bool MovedFarEnough(QPoint global) const;
    // Shows the feedback; from here on the drag counts.
    void Start(QPoint global, const QString& caption, const QFont& font, const QPalette& palette);
    void Move(QPoint global);

    void SetTarget(TTarget target, const TPivotGridGeometry::TDropPlace& place = {});
    TTarget Target() const { return target_; }
    const TPivotGridGeometry::TDropPlace& Place() const { return place_; }

private:
    int field_;
    QPoint pressGlobal_;
    bool fromGrid_;
    bool started_ = false;
    TTarget target_ = TTarget::dtNone;
    TPivotGridGeometry::TDropPlace place_{};
    std::unique_ptr<QLabel> image_; // a frameless top-level window
};

} // namespace orv::pivotgrid
