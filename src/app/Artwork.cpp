/*
 * Draws the program's artwork with QPainter. PaintBanner lays a gradient, a faint grid and six
 * rising bars, then puts the cube emblem at its left by calling PaintCubePicture. PaintCubePicture
 * builds three isometric faces, each drawn by PaintFace as a filled parallelogram with a 3 × 3
 * cell grid. CubePixmap renders the emblem into a transparent square pixmap. Every public function
 * saves and restores the painter, so the caller's pen, brush and clip survive.
 */
#include "app/Artwork.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QString>

namespace orv::app {

namespace {

constexpr QColor kBannerDeep{18, 62, 74};
constexpr QColor kBannerLight{46, 120, 110};
constexpr QColor kCubeTop{150, 200, 160};
constexpr QColor kCubeLeft{58, 130, 110};
constexpr QColor kCubeRight{30, 86, 90};
constexpr QColor kCellLine{255, 255, 255, 150};

// One face of the cube: the parallelogram origin, origin + u, origin + u + v, origin + v,
// cut into 3 × 3 cells like a small pivot table.
void PaintFace(QPainter& painter, QPointF origin, QPointF u, QPointF v, const QColor& fill) {
    // Fills the face without a pen first, then draws cell lines at 1/3 and 2/3 along each edge,
    // then outlines it with no brush so the fill stays.
    const QPolygonF face{origin, origin + u, origin + u + v, origin + v};
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(face);
    painter.setPen(QPen(kCellLine, 1.0));
    for (int i = 1; i < 3; ++i) {
        painter.drawLine(origin + u * (i / 3.0), origin + u * (i / 3.0) + v);
        painter.drawLine(origin + v * (i / 3.0), origin + v * (i / 3.0) + u);
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(face);
}

} // namespace

void PaintBanner(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the grid and bars inside `area`.
    painter.setClipRect(area);
    QLinearGradient gradient(area.topLeft(), area.topRight());
    gradient.setColorAt(0.0, kBannerDeep);
    gradient.setColorAt(1.0, kBannerLight);
    painter.fillRect(area, gradient);

    // A faint grid of cells and a row of rising bars: rows, columns and totals.
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1.0));
    constexpr int kCell = 12;
    for (int x = area.left(); x <= area.right(); x += kCell)
        painter.drawLine(x, area.top(), x, area.bottom());
    for (int y = area.top(); y <= area.bottom(); y += kCell)
        painter.drawLine(area.left(), y, area.right(), y);

    painter.setPen(Qt::NoPen);
    const int barWidth = qMax(4, area.height() / 8);
    const int baseY = area.bottom() - area.height() / 5;
    for (int i = 0; i < 6; ++i) {
        const int height = area.height() * (2 + i) / 12;
        const QRect bar(area.left() + area.width() / 2 + i * (barWidth + 4), baseY - height,
                        barWidth, height);
        painter.setBrush(QColor(192, 220, 192, 70 + 25 * i));
        painter.drawRect(bar);
    }

    // The cube side is three quarters of the height; the cube is centred vertically and inset a
    // quarter of the height from the left.
    const int cubeSide = area.height() * 3 / 4;
    PaintCubePicture(painter,
                     QRect(area.left() + area.height() / 4,
                           area.top() + (area.height() - cubeSide) / 2, cubeSide, cubeSide));
    painter.restore();
}

void PaintCubePicture(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A non-square area uses its shorter side, centred.
    const double side = qMin(area.width(), area.height());
    const QPointF centre = QRectF(area).center();
    // Isometric cube whose outline fills `side`: width = 2 a cos 30°, height = 2 a.
    const double a = side / 2.0 * 0.95;
    const double dx = a * 0.8660254;
    const QPointF top(centre.x(), centre.y() - a);
    const QPointF mid(centre.x(), centre.y());
    const QPointF left(centre.x() - dx, centre.y() - a / 2);
    const QPointF right(centre.x() + dx, centre.y() - a / 2);
    // The top face runs from left to top to right to mid; the two side faces hang a below the left
    // and mid points.
    PaintFace(painter, left, top - left, mid - left, kCubeTop);
    PaintFace(painter, left, mid - left, QPointF(0, a), kCubeLeft);
    PaintFace(painter, mid, right - mid, QPointF(0, a), kCubeRight);
    painter.restore();
}

QPixmap CubePixmap(int size) {
    QPixmap pixmap(size, size);
    // A transparent fill leaves the corners outside the cube see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PaintCubePicture(painter, QRect(0, 0, size, size));
    return pixmap;
}

void DrawOutlinedTitle(QPainter& painter, const QPoint& topLeft, const QString& text,
                       const QFont& font, const QColor& shadow, const QColor& face) {
    painter.save();
    painter.setFont(font);
    // drawText places text by baseline, so the ascent is added to turn `topLeft` into the
    // baseline.
    const QPoint baseline = topLeft + QPoint(0, QFontMetrics(font).ascent());
    painter.setPen(shadow);
    for (const QPoint& offset : kTitleShadowOffsets)
        painter.drawText(baseline + offset, text);
    painter.setPen(face);
    painter.drawText(baseline, text);
    painter.restore();
}

} // namespace orv::app
