#pragma once

#include <QColor>
#include <QFlags>

// The colours, frame style and options the canvas draws with. The builder component owns
// the values and hands them to its canvas.
namespace orv::qb::ui {

struct TQBPalette {
    QColor ActiveCondition{255, 255, 255};
    QColor ConditionText{0, 0, 0};
    QColor ConditionItemText{0, 0, 128};
    QColor ProcClient{255, 255, 225};
    QColor TableClient{255, 255, 255};
    QColor ItemText{0, 0, 0};
    QColor SelectedItemText{255, 255, 255};
    QColor ActiveCaption{192, 192, 192};
    QColor InactiveCaption{225, 225, 225};
    QColor ActiveCaptionText{0, 0, 0};
    QColor InactiveCaptionText{0, 0, 0};
    QColor WorkSpace{212, 208, 200};
};

enum TQBBorderKind { qbkBump, qbkEtched, qbkRaised, qbkSunken };

// How the criteria panels draw their number buttons: a flat frame that lights up under the
// pointer, always raised, or raised only under the pointer.
enum TQBButtonStyle { qbsFlat, qbs3DLook, qbsRaise };

struct TQBObjectStyle {
    TQBBorderKind BorderKind = qbkRaised;
    bool Flat = true;
    bool FlatButtons = true;
};

enum TQBOption {
    qboRowSelect = 0x1,
    qboDragFieldName = 0x2,
    qboHideSelection = 0x4,
    qboShowFieldTypes = 0x8,
};
Q_DECLARE_FLAGS(TQBOptions, TQBOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQBOptions)

// Results of hit-testing a window or a link; 0 means not hit.
enum TQBHitCode {
    qbhNone = 0,
    qbhLeft = 1,
    qbhTop = 2,
    qbhRight = 3,
    qbhBottom = 4,
    qbhTopLeft = 5,
    qbhBottomLeft = 6,
    qbhTopRight = 7,
    qbhBottomRight = 8,
    qbhCaption = 9,
    qbhRows = 10, // also the line of a link
    qbhEndPoint = 11,
    qbhBendPoint = 12,
    qbhButtons = 13,
    qbhCheckBox = 14,
};

// Codes 1 to 9 drag the window: resize by an edge or corner, or move by the caption.
inline bool IsDragCode(int code) {
    return code >= qbhLeft && code <= qbhCaption;
}

// Extent of the canvas in both directions, in canvas coordinates.
inline constexpr int QBCanvasExtent = 5000;

} // namespace orv::qb::ui
