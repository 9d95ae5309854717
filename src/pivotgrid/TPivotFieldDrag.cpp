/*
 * Runs the visible side of one field drag. The constructor only records the press; the owner
 * checks MovedFarEnough and calls Start once, which shows a floating image of the field button and
 * sets an override cursor, after which Move keeps the image beside the pointer and SetTarget
 * switches the cursor between forbidden and move. The destructor pops the override cursor, and
 * destroying the image closes its window.
 */
#include "pivotgrid/TPivotFieldDrag.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace orv::pivotgrid {

namespace {

const QPoint ImageOffset(10, 10);

QPixmap ButtonPixmap(const QString& caption, const QFont& font, const QPalette& palette) {
    const QFontMetrics metrics(font);
    // The width is the caption's advance plus 8 pixels on each side, capped at 240, and the height
    // is the text height plus 4 on each side; a 300-pixel caption gives a 240-pixel button with
    // its text elided to 224 pixels.
    const QSize size(std::min(240, metrics.horizontalAdvance(caption) + 16), metrics.height() + 8);
    QPixmap pixmap(size);
    pixmap.fill(palette.color(QPalette::Button));
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Mid));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawText(pixmap.rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(caption, Qt::ElideRight, size.width() - 16));
    return pixmap;
}

} // namespace

TPivotFieldDrag::TPivotFieldDrag(int field, QPoint pressGlobal, bool fromGrid)
    : field_(field), pressGlobal_(pressGlobal), fromGrid_(fromGrid) {}

// Only Start pushes an override cursor, so it is popped only after a start, keeping Qt's cursor
// stack balanced.
TPivotFieldDrag::~TPivotFieldDrag() {
    if (started_)
        QApplication::restoreOverrideCursor();
}

bool TPivotFieldDrag::MovedFarEnough(QPoint global) const {
    return (global - pressGlobal_).manhattanLength() >= QApplication::startDragDistance();
}

void TPivotFieldDrag::Start(QPoint global, const QString& caption, const QFont& font,
                            const QPalette& palette) {
    // A second Start would push a second override cursor that the destructor never pops.
    if (started_)
        return;
    started_ = true;
    // A parentless tool-tip window floats above other windows; it lets mouse events pass through
    // to what lies under the pointer and does not take focus from the widget running the drag.
    image_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    image_->setAttribute(Qt::WA_ShowWithoutActivating);
    image_->setWindowOpacity(0.8);
    image_->setPixmap(ButtonPixmap(caption, font, palette));
    image_->adjustSize();
    image_->move(global + ImageOffset);
    image_->show();
    // The cursor shows "forbidden" until SetTarget names a target.
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
}

void TPivotFieldDrag::Move(QPoint global) {
    // Before Start there is no image, so moves change nothing.
    if (image_)
        image_->move(global + ImageOffset);
}

void TPivotFieldDrag::SetTarget(TTarget target, const TPivotGridGeometry::TDropPlace& place) {
    target_ = target;
    place_ = place;
    // changeOverrideCursor needs a cursor already pushed by Start; before that only the target and
    // place are recorded.
    if (started_)
        QApplication::changeOverrideCursor(target == TTarget::dtNone ? Qt::ForbiddenCursor
                                                                     : Qt::DragMoveCursor);
}

} // namespace orv::pivotgrid
