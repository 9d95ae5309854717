#pragma once

#include <QPointF>
#include <QString>
#include <vector>

class QWidget;

namespace orv::pivotgrid::test {

// A text a widget drew: what, and where its baseline starts, in the widget's coordinates.
struct TPaintedText {
    QString text;
    QPointF at;
};

// Lets the widget paint itself once onto a device that keeps the texts it is given, exactly
// as the widget's painting code passes them to the painter (elided, marked, whole).
std::vector<TPaintedText> PaintedTexts(QWidget* widget);

} // namespace orv::pivotgrid::test
