/*
 * Builds a bar of tool buttons under one TConfigGrid and turns clicks into operations on that
 * grid's cursor. The bar lays its buttons out in the fixed order of kButtons, keeping only those
 * the caller asked for, and gives each one a glyph painted at run time. A click goes to Run, which
 * commits or discards any open cell editor first and sends cursor calls through the grid's
 * Guarded, so errors appear in the grid's error box. UpdateButtons sets which buttons are enabled
 * after every click and whenever the grid emits CursorStateChanged. Moves count positions in the
 * grid's view order and map the result back to a cursor row.
 */
#include "config/ui/TConfigNavigator.h"

#include "config/ui/TConfigGrid.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace orv::config::ui {

namespace {

using enum TNavigatorButton;

// Buttons are square at this size in pixels, with a 14-pixel logical icon inside.
constexpr int kButtonSize = 22;
constexpr int kIconSize = 14;

struct TButtonDef {
    TNavigatorButton button;
    const char* name;
    const char* hint;
};

// This table fixes the left-to-right order of the bar, whatever order the caller lists the buttons
// in. The hints are marked for translation under the TConfigNavigator context, so tr in the
// constructor finds them.
const TButtonDef kButtons[] = {
    {nbFirst, "First", QT_TRANSLATE_NOOP("TConfigNavigator", "First record")},
    {nbPriorPage, "PriorPage", QT_TRANSLATE_NOOP("TConfigNavigator", "Prior page")},
    {nbPrior, "Prior", QT_TRANSLATE_NOOP("TConfigNavigator", "Prior record")},
    {nbNext, "Next", QT_TRANSLATE_NOOP("TConfigNavigator", "Next record")},
    {nbNextPage, "NextPage", QT_TRANSLATE_NOOP("TConfigNavigator", "Next page")},
    {nbLast, "Last", QT_TRANSLATE_NOOP("TConfigNavigator", "Last record")},
    {nbInsert, "Insert", QT_TRANSLATE_NOOP("TConfigNavigator", "Insert record")},
    {nbDelete, "Delete", QT_TRANSLATE_NOOP("TConfigNavigator", "Delete record")},
    {nbEdit, "Edit", QT_TRANSLATE_NOOP("TConfigNavigator", "Edit record")},
    {nbPost, "Post", QT_TRANSLATE_NOOP("TConfigNavigator", "Post edit")},
    {nbCancel, "Cancel", QT_TRANSLATE_NOOP("TConfigNavigator", "Cancel edit")},
    {nbRefresh, "Refresh", QT_TRANSLATE_NOOP("TConfigNavigator", "Refresh data")},
};

// A small drawn glyph per button, so the bar needs no image files and scales cleanly.
QIcon Glyph(TNavigatorButton button, const QColor& colour) {
    // The pixmap holds 28 by 28 pixels but reports a device pixel ratio of 2, so it is treated as
    // 14 by 14 logical pixels and stays sharp on high-density screens.
    const qreal dpr = 2.0;
    QPixmap pixmap(int(kIconSize * dpr), int(kIconSize * dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // All shapes are placed around the vertical centre m = 7. left(x) draws a solid triangle 9
    // high with its tip at x and its base at x + 5, and right(x) is its mirror image. For example,
    // left(5.5) spans 5.5 to 10.5.
    const qreal m = kIconSize / 2.0;
    auto left = [&](qreal x) {
        const QPointF t[] = {{x + 5, m - 4.5}, {x + 5, m + 4.5}, {x, m}};
        p.drawPolygon(t, 3);
    };
    auto right = [&](qreal x) {
        const QPointF t[] = {{x, m - 4.5}, {x, m + 4.5}, {x + 5, m}};
        p.drawPolygon(t, 3);
    };
    // The stroked glyphs (Post, Cancel, Refresh) use this round-capped pen, and the other glyphs
    // are filled shapes drawn without a pen.
    QPen line(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (button) {
    case nbFirst:
        p.drawRect(QRectF(3, m - 4.5, 1.6, 9));
        left(5.5);
        break;
    case nbPriorPage:
        left(2);
        left(7);
        break;
    case nbPrior:
        left(4.5);
        break;
    case nbNext:
        right(4.5);
        break;
    case nbNextPage:
        right(2);
        right(7);
        break;
    case nbLast:
        right(3.5);
        // right(3.5) ends at 8.5, so this bar at 9.4 leaves a small gap. It mirrors the First
        // glyph, whose bar ends at 4.6 before the triangle tip at 5.5.
        p.drawRect(QRectF(9.4, m - 4.5, 1.6, 9));
        break;
    case nbInsert:
        p.drawRect(QRectF(m - 0.9, 2.5, 1.8, 9));
        p.drawRect(QRectF(2.5, m - 0.9, 9, 1.8));
        break;
    case nbDelete:
        p.drawRect(QRectF(2.5, m - 0.9, 9, 1.8));
        break;
    case nbEdit: {
        const QPointF pen[] = {{3, 11}, {3.5, 8.5}, {9.5, 2.5}, {11.5, 4.5}, {5.5, 10.5}};
        p.drawPolygon(pen, 5);
        break;
    }
    case nbPost: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(2.5, 7.5);
        tick.lineTo(5.5, 10.5);
        tick.lineTo(11.5, 3.5);
        p.drawPath(tick);
        break;
    }
    case nbCancel:
        p.setPen(line);
        p.drawLine(QPointF(3.5, 3.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(3.5, 10.5));
        break;
    case nbRefresh: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        // Qt gives arc angles in sixteenths of a degree: the arc starts at 60° and runs 280°,
        // which leaves an 80° opening where the arrowhead is drawn.
        p.drawArc(QRectF(3, 3, 8, 8), 60 * 16, 280 * 16);
        // The pen is cleared so that the arrowhead is filled without a stroked outline.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const QPointF head[] = {{8.2, 1.2}, {11.8, 3.6}, {8.0, 5.6}};
        p.drawPolygon(head, 3);
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

TConfigNavigator::TConfigNavigator(TConfigGrid& grid, const std::vector<TNavigatorButton>& buttons,
                                   QWidget* parent)
    : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("Navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // The glyph colour is read from the palette once, when the buttons are built.
    const QColor colour = palette().color(QPalette::ButtonText);
    // A button listed twice in the buttons argument still gets only one tool button, because the
    // loop walks kButtons rather than that list.
    for (const TButtonDef& def : kButtons) {
        if (std::find(buttons.begin(), buttons.end(), def.button) == buttons.end())
            continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("nb") + QLatin1String(def.name));
        button->setIcon(Glyph(def.button, colour));
        button->setIconSize(QSize(kIconSize, kIconSize));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setToolTip(tr(def.hint));
        // Clicking a button leaves keyboard focus where it was, normally in the grid.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, b = def.button] { Run(b); });
        layout->addWidget(button);
        buttons_[def.button] = button;
    }
    layout->addStretch(1);
    // The initial UpdateButtons call sets the enabled states before any cursor signal has been
    // received.
    connect(&grid_, &TConfigGrid::CursorStateChanged, this, &TConfigNavigator::UpdateButtons);
    UpdateButtons();
}

QToolButton* TConfigNavigator::Button(TNavigatorButton button) const {
    const auto found = buttons_.find(button);
    return found == buttons_.end() ? nullptr : found->second;
}

void TConfigNavigator::UpdateButtons() {
    TConfigCursor& cursor = grid_.Cursor();
    const bool active = cursor.Active();
    const bool editing =
        cursor.State() == TCursorState::csEdit || cursor.State() == TCursorState::csInsert;
    // An inactive cursor counts as having no rows, so every move button and Delete are disabled.
    const int rows = active ? cursor.RecordCount() : 0;
    // Moving follows the rows as the grid shows them, which may be sorted.
    const int viewRow = grid_.ViewRow(cursor.CurrentRow());
    // A view row of -1, for a cursor row not shown in the view, also counts as first. Example:
    // with 5 rows and view row 4, atLast is true, so Next, NextPage and Last are disabled.
    const bool atFirst = rows == 0 || viewRow <= 0;
    const bool atLast = rows == 0 || viewRow >= rows - 1;
    const std::pair<TNavigatorButton, bool> states[] = {
        {nbFirst, active && !atFirst},
        {nbPriorPage, active && !atFirst},
        {nbPrior, active && !atFirst},
        {nbNext, active && !atLast},
        {nbNextPage, active && !atLast},
        {nbLast, active && !atLast},
        {nbInsert, active},
        {nbDelete, active && rows > 0},
        {nbEdit, active && rows > 0 && !editing},
        {nbPost, editing},
        {nbCancel, editing},
        {nbRefresh, active},
    };
    // Buttons the bar was built without are skipped, because Button returns null for them.
    for (const auto& [button, enabled] : states)
        if (QToolButton* b = Button(button))
            b->setEnabled(enabled);
}

void TConfigNavigator::Run(TNavigatorButton button) {
    TConfigCursor& cursor = grid_.Cursor();
    // The row count and the current view row are read before any operation runs, and every move is
    // computed from them.
    const int rows = cursor.RecordCount();
    const int viewRow = grid_.ViewRow(cursor.CurrentRow());
    auto moveToView = [&](int row) {
        grid_.CommitEdit();
        // The target is clamped to the range 0 to rows − 1, with the upper bound kept at 0 or more
        // so that clamp stays valid when there are no rows. Example: with 10 rows, view row 2 and
        // 5 page rows, Prior page asks for −3 and lands on view row 0.
        const int target = grid_.CursorRow(std::clamp(row, 0, std::max(rows - 1, 0)));
        if (target >= 0)
            grid_.Guarded([&] { cursor.MoveTo(target); });
    };
    switch (button) {
    case nbFirst:
        moveToView(0);
        break;
    case nbPriorPage:
        moveToView(viewRow - grid_.PageRows());
        break;
    case nbPrior:
        moveToView(viewRow - 1);
        break;
    case nbNext:
        moveToView(viewRow + 1);
        break;
    case nbNextPage:
        moveToView(viewRow + grid_.PageRows());
        break;
    case nbLast:
        moveToView(rows - 1);
        break;
    case nbInsert:
        grid_.CommitEdit();
        if (grid_.Guarded([&] { cursor.Insert(); }))
            grid_.EditCurrentRow();
        break;
    case nbDelete:
        // The open cell editor is dropped rather than committed, so its contents are not written
        // into the row about to be deleted.
        grid_.DiscardEdit();
        grid_.Guarded([&] { cursor.Delete(); });
        break;
    case nbEdit:
        if (grid_.Guarded([&] { cursor.Edit(); }))
            grid_.EditCurrentRow();
        break;
    case nbPost:
        grid_.PostRow();
        break;
    case nbCancel:
        grid_.CancelRow();
        break;
    case nbRefresh:
        grid_.CommitEdit();
        // When the default sequence runs and Post fails with an exception, the exception leaves
        // the lambda before Close and Open run, so the rows are not reread over a refused change.
        grid_.Guarded([&] {
            if (OnRefresh) {
                OnRefresh();
            } else {
                cursor.Post();
                cursor.Close();
                cursor.Open();
            }
        });
        break;
    }
    // The buttons are updated after every click, including one whose operation was refused.
    UpdateButtons();
}

} // namespace orv::config::ui
