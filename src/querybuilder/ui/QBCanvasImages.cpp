/*
 * Paints the small canvas images with QPainter. Field checks, parameter marks, the select-all box
 * and type glyphs go through DrawCached: their public Draw functions hand it a render lambda,
 * which runs only when that kind, state, size and pixel ratio has no pixmap yet. Later calls copy
 * the stored pixmap. Caption buttons and the link-drag cursor are painted fresh on every call.
 */
#include "querybuilder/ui/QBCanvasImages.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace orv::qb::ui {

namespace {

const QColor FrameGrey(128, 128, 128);
const QColor CheckGreen(0, 110, 40);

// The three points are fractions of the box, so the tick scales with it; a 9 x 9 box starts it at
// (1.8, 4.68) from its corner.
void DrawCheckMark(QPainter& painter, QRectF box, const QColor& colour) {
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
    path.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.75);
    path.lineTo(box.left() + box.width() * 0.82, box.top() + box.height() * 0.25);
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// Integer division puts any odd leftover on the right and bottom; an 11-pixel square in a 16-pixel
// cell sits 2 pixels from the left and 3 from the right.
QRect CenteredSquare(QRect cell, int side) {
    return QRect(cell.left() + (cell.width() - side) / 2, cell.top() + (cell.height() - side) / 2,
                 side, side);
}

} // namespace

namespace {

// Declared ahead because the public Draw functions below call these before their bodies appear.
void RenderFieldCheck(QPainter& painter, QRect cell, bool checked);
void RenderParamMark(QPainter& painter, QRect cell, bool given);
void RenderSelectAllBox(QPainter& painter, QPoint topLeft, int checkState);
void RenderTypeGlyph(QPainter& painter, QRect cell, TQBFieldType type);

// Small images are drawn once per kind, state, size and pixel ratio and then copied: a
// canvas draws hundreds of them on every fresh paint.
void DrawCached(QPainter& painter, QRect cell, int kind, int state,
                const std::function<void(QPainter&, QRect)>& render) {
    // The cache is shared by all kinds and never emptied; it grows by one pixmap for each new key.
    static QHash<QString, QPixmap> cache;
    // Without a paint device the ratio falls back to 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString key = QString("%1/%2/%3x%4/%5")
                            .arg(kind)
                            .arg(state)
                            .arg(cell.width())
                            .arg(cell.height())
                            .arg(ratio);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // The pixmap is sized in device pixels and tagged with the ratio, so drawPixmap places it
        // at the cell's logical size; a 16 x 16 cell at ratio 2 is stored as 32 x 32.
        QPixmap pixmap(cell.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter image(&pixmap);
        image.setFont(painter.font());
        // Rendering happens at the origin of the pixmap, never at the cell's position, so one
        // cached image serves every cell of the same size.
        render(image, QRect(QPoint(0, 0), cell.size()));
        // Painting is ended before the pixmap is stored in the cache.
        image.end();
        it = cache.insert(key, pixmap);
    }
    painter.drawPixmap(cell.topLeft(), *it);
}

} // namespace

void DrawFieldCheck(QPainter& painter, QRect cell, bool checked) {
    // Kind numbers 1 to 4 keep the four images apart in the shared cache; state holds the flag,
    // the check state or the type.
    DrawCached(painter, cell, 1, checked ? 1 : 0,
               [checked](QPainter& p, QRect r) { RenderFieldCheck(p, r, checked); });
}

void DrawParamMark(QPainter& painter, QRect cell, bool given) {
    DrawCached(painter, cell, 2, given ? 1 : 0,
               [given](QPainter& p, QRect r) { RenderParamMark(p, r, given); });
}

void DrawSelectAllBox(QPainter& painter, QPoint topLeft, int checkState) {
    // The box always uses a fixed 12 x 12 cell, and its render gets (0, 0) as the top-left corner.
    DrawCached(
        painter, QRect(topLeft, QSize(12, 12)), 3, checkState,
        [checkState](QPainter& p, QRect r) { RenderSelectAllBox(p, r.topLeft(), checkState); });
}

void DrawTypeGlyph(QPainter& painter, QRect cell, TQBFieldType type) {
    DrawCached(painter, cell, 4, static_cast<int>(type),
               [type](QPainter& p, QRect r) { RenderTypeGlyph(p, r, type); });
}

namespace {

void RenderFieldCheck(QPainter& painter, QRect cell, bool checked) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect box = CenteredSquare(cell, 11);
    painter.setPen(QPen(checked ? CheckGreen : FrameGrey, 1));
    painter.setBrush(Qt::white);
    // The half-pixel inset puts the 1-pixel antialiased pen on pixel centres, so the frame stays
    // one sharp pixel wide inside the box.
    painter.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    if (checked)
        DrawCheckMark(painter, QRectF(box).adjusted(1, 1, -1, -1), CheckGreen);
    painter.restore();
}

void RenderParamMark(QPainter& painter, QRect cell, bool given) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect box = CenteredSquare(cell, 11);
    painter.setPen(QPen(given ? QColor(0, 70, 160) : FrameGrey, 1));
    painter.setBrush(given ? QColor(220, 232, 255) : QColor(Qt::white));
    painter.drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(given ? QColor(0, 70, 160) : FrameGrey, 1.5));
    // An arrow into the procedure: a value goes in.
    const QPointF c = QRectF(box).center();
    // The shaft and two head strokes meet at the tip (c.x + 2.5, c.y), forming an arrow pointing
    // right.
    painter.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 2.5, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 2.5), QPointF(c.x() + 2.5, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() + 2.5), QPointF(c.x() + 2.5, c.y()));
    painter.restore();
}

void RenderSelectAllBox(QPainter& painter, QPoint topLeft, int checkState) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Offset by half a pixel and 11 wide, the frame fills the 12 x 12 cell with sharp 1-pixel
    // edges.
    const QRectF box(topLeft.x() + 0.5, topLeft.y() + 0.5, 11, 11);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    // State 2 draws a tick and state 1 a 5 x 5 grey square; any other value leaves the box empty.
    if (checkState == 2)
        DrawCheckMark(painter, box.adjusted(1, 1, -1, -1), Qt::black);
    else if (checkState == 1)
        painter.fillRect(box.adjusted(3, 3, -3, -3), QColor(110, 110, 110));
    painter.restore();
}

} // namespace

void DrawCaptionButton(QPainter& painter, QRect box, TQBCaptionButton button, TQBButtonLook look,
                       bool flat, bool expanded) {
    painter.save();
    // The bevel frame is one pixel outside the box on the top and left.
    const QRect frame = box.adjusted(-1, -1, 0, 0);
    // Light top-left and dark bottom-right edges draw a raised button; Pressed swaps them to black
    // and white for a sunken look; a flat Normal button also greys its top-left edges.
    QColor topLeft = Qt::white, bottomRight = FrameGrey;
    if (look == TQBButtonLook::Pressed) {
        topLeft = Qt::black;
        bottomRight = Qt::white;
    } else if (look == TQBButtonLook::Normal && flat) {
        topLeft = FrameGrey;
    }
    // Hot keeps the raised bevel over a pale fill.
    if (look == TQBButtonLook::Hot)
        painter.fillRect(box, QColor(235, 240, 250));
    painter.setPen(topLeft);
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());

    // Antialiasing is switched on only after the bevel, so its lines stay single crisp pixels.
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(box).center();
    // The glyph of a pressed button moves half a pixel down and right, which matches the sunken
    // frame.
    const double shift = look == TQBButtonLook::Pressed ? 0.5 : 0.0;
    painter.translate(shift, shift);
    painter.setPen(QPen(Qt::black, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::black);
    switch (button) {
    case TQBCaptionButton::CollapseExpand: {
        // Points up to collapse an expanded window, down to expand a collapsed one.
        const double d = expanded ? -1.0 : 1.0;
        const QPointF tri[3] = {QPointF(c.x() - 3.5, c.y() - 1.8 * d),
                                QPointF(c.x() + 3.5, c.y() - 1.8 * d),
                                QPointF(c.x(), c.y() + 2.2 * d)};
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(tri, 3);
        break;
    }
    case TQBCaptionButton::Unlink: {
        // Two chain links pulled apart.
        painter.setBrush(Qt::NoBrush);
        // The links span c.x - 5 to c.x - 0.5 and c.x + 0.5 to c.x + 5, leaving a 1-pixel gap that
        // the red stroke crosses.
        painter.drawRoundedRect(QRectF(c.x() - 5, c.y() - 2, 4.5, 4), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(c.x() + 0.5, c.y() - 2, 4.5, 4), 1.5, 1.5);
        painter.setPen(QPen(QColor(180, 0, 0), 1.0));
        painter.drawLine(QPointF(c.x() - 2, c.y() - 5), QPointF(c.x() + 2, c.y() + 5));
        break;
    }
    case TQBCaptionButton::Close:
        painter.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() + 3, c.y() + 3));
        painter.drawLine(QPointF(c.x() + 3, c.y() - 3), QPointF(c.x() - 3, c.y() + 3));
        break;
    }
    // Restoring also drops the half-pixel translation and the antialiasing hint.
    painter.restore();
}

namespace {

void RenderTypeGlyph(QPainter& painter, QRect cell, TQBFieldType type) {
    QString text;
    QColor colour;
    // The groups are tested in order and the first match decides. BCD types count as floats, an
    // unknown type counts as text, and any type that fits no group gets a grey "*".
    if (IsIntegerGroup(type)) {
        text = QStringLiteral("#");
        colour = QColor(30, 90, 170);
    } else if (IsFloatGroup(type) || type == TQBFieldType::ftBCD ||
               type == TQBFieldType::ftFMTBcd) {
        text = QStringLiteral(".0");
        colour = QColor(20, 130, 130);
    } else if (IsStringGroup(type) || type == TQBFieldType::ftUnknown) {
        text = QStringLiteral("a");
        colour = QColor(150, 80, 20);
    } else if (IsDateGroup(type) || type == TQBFieldType::ftTimeStamp) {
        // The date group sets no text; the empty text later selects the calendar drawing.
        colour = QColor(120, 50, 140);
    } else if (type == TQBFieldType::ftBoolean) {
        text = QStringLiteral("?");
        colour = QColor(60, 120, 40);
    } else {
        text = QStringLiteral("*");
        colour = QColor(100, 100, 100);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(CenteredSquare(cell, 12)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colour, 1));
    // The fill is the frame colour lightened to 185 percent; the text uses the colour darkened to
    // 130 percent.
    painter.setBrush(colour.lighter(185));
    painter.drawRoundedRect(box, 2, 2);
    if (text.isEmpty()) {
        // A calendar: a header bar over the page.
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), 3), colour);
        painter.setPen(QPen(colour, 1));
        painter.drawLine(QPointF(box.left() + 3, box.top() + 6),
                         QPointF(box.right() - 3, box.top() + 6));
        painter.drawLine(QPointF(box.left() + 3, box.top() + 8.5),
                         QPointF(box.right() - 3, box.top() + 8.5));
    } else {
        // The font starts from the painter's font, which DrawCached copies from the canvas; only
        // its pixel size and weight are changed.
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(colour.darker(130));
        painter.drawText(box, Qt::AlignCenter, text);
    }
    painter.restore();
}

} // namespace

QCursor LinkDragCursor(const QString& text) {
    if (text.isEmpty()) {
        // The default pointer is a 32 x 32 image whose hotspot (1, 1) is the tip of the arrow.
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // An arrow with a small link beside it.
        const QPointF arrow[7] = {{1, 1}, {1, 16}, {5, 12}, {8, 19}, {10, 18}, {7, 11}, {12, 11}};
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::black);
        painter.drawPolygon(arrow, 7);
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(14, 18, 7, 5));
        painter.drawEllipse(QRectF(19, 18, 7, 5));
        painter.end();
        return QCursor(pixmap, 1, 1);
    }
    QFont font;
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Four pixels of padding are added, then the width is rounded up to a multiple of 16; an
    // advance of 37 gives 41, rounded to 48.
    const int width = (metrics.horizontalAdvance(text) + 4 + 15) / 16 * 16;
    const int height = metrics.height() + 4;
    QPixmap pixmap(width, height);
    // An opaque black background keeps the white text readable over any part of the canvas.
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, text);
    painter.end();
    // The hotspot is the centre of the label, so the label is centred on the pointer position.
    return QCursor(pixmap, width / 2, height / 2);
}

} // namespace orv::qb::ui
