#pragma once
// The pictures of the splash and the about box, drawn in code so that they scale cleanly
// and need no image files.

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <array>

class QFont;
class QPainter;
class QRect;
class QString;

namespace orv::app {

// The banner across the top of the splash and the about box.
void PaintBanner(QPainter& painter, const QRect& area);

// A cube cut into cells, the program's emblem; drawn centred and square inside `area`.
void PaintCubePicture(QPainter& painter, const QRect& area);

// The emblem as a pixmap of `size` × `size` pixels (window icon, small logos).
QPixmap CubePixmap(int size);

// Light green of the title face (the classic "money green", RGB 192, 220, 192).
inline constexpr QColor kMoneyGreen{192, 220, 192};

// Where the shadow copies of an outlined title lie relative to the title itself.
inline constexpr std::array<QPoint, 8> kTitleShadowOffsets{
    {{2, 0}, {0, -1}, {-1, 1}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}}};

// Draws `text` with its top left corner at `topLeft`: eight copies in `shadow` at the
// offsets above, then the face copy in `face` on top, which leaves a dark outline around
// light letters.
void DrawOutlinedTitle(QPainter& painter, const QPoint& topLeft, const QString& text,
                       const QFont& font, const QColor& shadow, const QColor& face);

} // namespace orv::app
