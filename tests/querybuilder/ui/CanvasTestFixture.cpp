/*
 * Builds a TQBWorkArea, sized 1000 by 700 and shown, and ties it through TQBModelSync to a
 * TQBIBSelectParser whose table fields come from FSchema, an in-memory map from table name to
 * fields. Tests add windows with Add, find them by key, and drive the canvas with real mouse and
 * key events. Points are given in canvas coordinates and turned into viewport coordinates with
 * CanvasToClient before sending. Sql reads the parser's statement back on one line. TModalAnswer
 * answers the next modal dialog from a timer on qApp, writing what it saw into shared cells held
 * by both the object and its timer.
 */
#include "CanvasTestFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <cctype>

namespace orv::qb::ui::test {

using enum memtable::TmtbFieldType;

TCanvasFixture::TCanvasFixture()
    : FSchema{{"A",
               {{"ID", ftInteger},
                {"NAME", ftString},
                {"B_ID", ftInteger},
                {"AMOUNT", ftFloat},
                {"SINCE", ftDate},
                {"SMALL", ftSmallint}}},
              {"B",
               {{"ID", ftInteger},
                {"A_ID", ftInteger},
                {"TITLE", ftString},
                {"WHEN", ftDate},
                {"AT", ftTime},
                {"PRICE", ftFloat}}},
              {"C", {{"ID", ftInteger}, {"B_ID", ftInteger}, {"LABEL", ftString}}}} {
    // WIDE gets twelve integer fields, F1 to F12, built in a loop.
    TQBFieldSource wide;
    for (int i = 1; i <= 12; ++i)
        wide.push_back({"F" + std::to_string(i), ftInteger});
    FSchema["WIDE"] = wide;
    FCanvas = std::make_unique<TQBWorkArea>();
    FCanvas->resize(1000, 700);
    // The sync is made only after the canvas, which it takes by reference, and its callback is
    // installed before the window shows.
    FSync = std::make_unique<TQBModelSync>(*FCanvas, FParser);
    // Lookup is an exact, case-sensitive std::map find: an unknown name gives nullopt, and the
    // second part of TQBTableFields is always left empty here.
    FSync->OnGetTableFields = [this](const std::string& name) -> std::optional<TQBTableFields> {
        const auto it = FSchema.find(name);
        if (it == FSchema.end())
            return std::nullopt;
        return TQBTableFields{it->second, std::nullopt};
    };
    // Showing, activating and waiting for the expose event gives the events sent later a mapped
    // window; the wait's result is ignored.
    FCanvas->show();
    FCanvas->activateWindow();
    (void)QTest::qWaitForWindowExposed(FCanvas.get());
}

// Resetting by hand destroys the sync before the canvas it refers to, and both before FSchema,
// which the sync's callback reads, and before the parser.
TCanvasFixture::~TCanvasFixture() {
    FSync.reset();
    FCanvas.reset();
}

// FSchema.at throws std::out_of_range for a table not in the schema; the new window is placed at
// the canvas origin.
TQBTable& TCanvasFixture::Add(const std::string& table, const std::string& alias) {
    TQBTable* window = FCanvas->AddTable(table, alias, QPoint(0, 0), true, FSchema.at(table));
    return *window;
}

// Throws instead of returning null, so a wrong key fails the test with the key in the message
// rather than crashing.
TQBTable& TCanvasFixture::Window(const std::string& key) {
    TQBTable* window = FCanvas->WindowByKey(key);
    if (!window)
        throw std::runtime_error("no window " + key);
    return *window;
}

// Same rule as Window: a missing window or field throws, naming key and field.
TQBListItem& TCanvasFixture::Row(const std::string& key, const std::string& field) {
    TQBListItem* row = Window(key).FindItem(field);
    if (!row)
        throw std::runtime_error("no row " + key + "." + field);
    return *row;
}

// For example "SELECT \n  A.ID\nFROM\n A\n" becomes "SELECT A.ID FROM A". Leading whitespace is
// never copied because sql is still empty, and the final loop trims the one trailing blank.
std::string TCanvasFixture::Sql() {
    // Whitespace runs (line breaks, indentation) become one blank: tests compare the words.
    std::string sql;
    for (const char c : FParser.GetSQL()) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!sql.empty() && sql.back() != ' ')
                sql += ' ';
        } else {
            sql += c;
        }
    }
    while (!sql.empty() && sql.back() == ' ')
        sql.pop_back();
    return sql;
}

// Ten pixels into the caption's text rectangle, at its vertical middle.
QPoint TCanvasFixture::CaptionPoint(const TQBTable& table) {
    const QRect text = table.CaptionTextRect();
    return QPoint(text.left() + 10, text.center().y());
}

// Past the row's first RowHeight pixels plus 24 more, at mid height: with RowHeight 18 the point
// is 42 pixels from the row's left edge.
QPoint TCanvasFixture::RowTextPoint(const TQBListItem& row) {
    const QRect rect = row.Table->RowRect(row.Table->IndexOf(&row));
    return QPoint(rect.left() + row.Table->RowHeight() + 24, rect.center().y());
}

// Horizontal middle of the row's first RowHeight pixels, the square the text point skips.
QPoint TCanvasFixture::RowCheckPoint(const TQBListItem& row) {
    const QRect rect = row.Table->RowRect(row.Table->IndexOf(&row));
    return QPoint(rect.left() + row.Table->RowHeight() / 2, rect.center().y());
}

namespace {

// Builds the event by hand so the caller sets both the button that changed and the buttons held;
// the global position comes from mapToGlobal.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Clicks go to the canvas's viewport, in client coordinates.
void TCanvasFixture::Click(QPoint point, Qt::MouseButton button) {
    QTest::mouseClick(FCanvas->viewport(), button, {}, FCanvas->CanvasToClient(point));
}

void TCanvasFixture::DoubleClick(QPoint point) {
    QTest::mouseDClick(FCanvas->viewport(), Qt::LeftButton, {}, FCanvas->CanvasToClient(point));
}

void TCanvasFixture::Press(QPoint point) {
    QTest::mousePress(FCanvas->viewport(), Qt::LeftButton, {}, FCanvas->CanvasToClient(point));
}

// NoButton as the changed button with LeftButton held: a move in the middle of a drag.
void TCanvasFixture::MoveHeld(QPoint point) {
    SendMouse(FCanvas->viewport(), QEvent::MouseMove, FCanvas->CanvasToClient(point), Qt::NoButton,
              Qt::LeftButton);
}

void TCanvasFixture::Release(QPoint point) {
    QTest::mouseRelease(FCanvas->viewport(), Qt::LeftButton, {}, FCanvas->CanvasToClient(point));
}

// Four equal steps: from (0,0) to (100,40) the moves land at (25,10), (50,20), (75,30) and
// (100,40), then the release.
void TCanvasFixture::Drag(QPoint from, QPoint to) {
    Press(from);
    for (int step = 1; step <= 4; ++step)
        MoveHeld(from + (to - from) * step / 4);
    Release(to);
}

// The same move with no button held, as when the pointer only passes over.
void TCanvasFixture::Hover(QPoint point) {
    SendMouse(FCanvas->viewport(), QEvent::MouseMove, FCanvas->CanvasToClient(point), Qt::NoButton,
              Qt::NoButton);
}

// Keys go to the focused widget, such as an open editor, or to the canvas when nothing has focus.
void TCanvasFixture::Key(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FCanvas.get();
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void TCanvasFixture::DrawLink(const TQBListItem& from, const TQBListItem& to) {
    Drag(RowTextPoint(from), RowTextPoint(to));
}

// --- modal answers --------------------------------------------------------------------------

TModalAnswer::TModalAnswer(QMessageBox::StandardButton button) {
    Arm(button, TWay::Button);
}
TModalAnswer::TModalAnswer(TWay way) {
    Arm(QMessageBox::NoButton, way);
}
// Sets the shared stop flag; the timer, which may outlive this object, deletes itself on its next
// tick without answering.
TModalAnswer::~TModalAnswer() {
    *FStop = true;
}

// The lambda captures copies of the shared pointers, not this, so it stays valid after the
// TModalAnswer is gone. Every 20 ms it looks for the active modal widget; the first one found is
// answered once, and the answered flag makes the next tick delete the timer. A dialog that blocks
// in its own event loop is answered from there, so the answer is armed before the call that opens
// it.
void TModalAnswer::Arm(QMessageBox::StandardButton button, TWay way) {
    auto timer = new QTimer(qApp);
    timer->setInterval(20);
    auto text = FText;
    auto title = FTitle;
    auto answered = FAnswered;
    auto stop = FStop;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        if (*stop || *answered) {
            timer->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        *answered = true;
        *title = modal->windowTitle();
        // Only a QMessageBox yields text, and button(button) is expected to be one of the box's
        // buttons. A message box asked for Escape or Close falls through to the code below.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *text = box->text();
            if (way == TWay::Button) {
                box->button(button)->click();
                return;
            }
        }
        // Escape is sent to the dialog as a key click; Close calls close on it.
        if (way == TWay::EscapeKey)
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            modal->close();
    });
    timer->start();
}

} // namespace orv::qb::ui::test
