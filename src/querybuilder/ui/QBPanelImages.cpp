/*
 * Paints the builder's two 16 x 16 icons into transparent pixmaps with QPainter.
 */
#include "querybuilder/ui/QBPanelImages.h"

#include <QPainter>
#include <QPixmap>

namespace orv::qb::ui {

namespace {

QPixmap Canvas() {
    QPixmap pixmap(16, 16);
    // Transparent fill, so only the drawn strokes show on any background.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon TableImage() {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 11);
    // A filled navy band at the top stands for the header. The two lines at y 8 and 11 are rows,
    // and the line at x 6 splits the columns.
    painter.fillRect(2, 3, 12, 3, QColor(0, 0, 128));
    for (const int y : {8, 11})
        painter.drawLine(2, y, 13, y);
    painter.drawLine(6, 6, 6, 12);
    return QIcon(pixmap);
}

QIcon FieldImage() {
    QPixmap pixmap = Canvas();
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 96, 0));
    painter.setBrush(QColor(224, 240, 224));
    // A light green bar with a green outline and one line through it.
    painter.drawRect(2, 5, 11, 6);
    painter.drawLine(4, 8, 11, 8);
    return QIcon(pixmap);
}

} // namespace orv::qb::ui
