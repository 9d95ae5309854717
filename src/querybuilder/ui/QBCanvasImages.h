#pragma once

#include "querybuilder/ui/QBFieldTypes.h"

#include <QCursor>
#include <QRect>

class QPainter;

// The small images of the canvas, drawn with the painter so they follow the screen's scale:
// check marks of rows, the select-all box, caption buttons, type glyphs, the drag pointer.
namespace orv::qb::ui {

enum class TQBButtonLook { Normal, Hot, Pressed };
enum class TQBCaptionButton { CollapseExpand = 1, Unlink = 2, Close = 3 };

// A 16 x 16 check image of a field row ("CHECKBMP"/"UNCHECKBMP").
void DrawFieldCheck(QPainter& painter, QRect cell, bool checked);
// A 16 x 16 image of a parameter row: a value given ("INPUTPARAM") or not ("INPUTNULL").
void DrawParamMark(QPainter& painter, QRect cell, bool given);
// The 12 x 12 select-all box for check state 0 (none), 1 (some) or 2 (all).
void DrawSelectAllBox(QPainter& painter, QPoint topLeft, int checkState);
// One 12 x 12 caption button in its frame; expanded tells which way collapse points.
void DrawCaptionButton(QPainter& painter, QRect box, TQBCaptionButton button, TQBButtonLook look,
                       bool flat, bool expanded);
// A small glyph for the field's type group, in a 16 x 16 cell.
void DrawTypeGlyph(QPainter& painter, QRect cell, TQBFieldType type);
// The pointer shown while a link is dragged; with text, the text in bold white on black.
QCursor LinkDragCursor(const QString& text = {});

} // namespace orv::qb::ui
