// The canvas under the user's hand: windows added from the table list and from SQL, their
// keys and places, moving, resizing and collapsing them, check marks and the output fields
// of the model, the keyboard, alias editing, menus and hints.

#include "CanvasTestFixture.h"
#include "querybuilder/EQBParserError.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using namespace orv::qb;
using namespace orv::qb::ui;
using namespace orv::qb::ui::test;

// Each private slot is one test; a slot ending in _data supplies rows to the test of the same
// name.
class TstQBWorkArea : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameTableGetsNumberedKeys();
    void makeUniqueKey_data();
    void makeUniqueKey();
    void automaticPlacementGoesRightOfOverlaps();
    void clearedWindowsComeBackWhereTheyStood();
    void windowsFromSql();
    void missingFieldOfSqlIsReported();
    void captionDragMovesWithinCanvas();
    void edgesResize_data();
    void edgesResize();
    void collapseAndExpand();
    void closeButtonRemovesWindowAndTable();
    void checkMarksMakeOutputFields();
    void selectAllBox();
    void keyboardTogglesAndMovesFocus();
    void tabCyclesWindows();
    void deleteKeyRemovesWindow();
    void typeToSearch();
    void aliasEditing_data();
    void aliasEditing();
    void aliasRenameReachesEverySqlPlace();
    void popupMenuOnlyOnCaption();
    void hintsShowAfterTheDelay();
    void sharedScrollBarOnlyForSelectedWindow();
    void procedureWindowFromSql();
    void wheelScrollsTheCanvas();
    void dropsFromOtherWidgetsArePassedOn();
    void pointerShapes_data();
    void pointerShapes();
    void movingPastTheEdgeScrollsTheCanvas();
    void applicationMayRefuseWindows();
};

// Each further window of the same table gets the table name with a number as its key, and the
// caption shows the key in parentheses. TableWindows lists the newest window first, so prepend
// restores the order of adding.
void TstQBWorkArea::sameTableGetsNumberedKeys() {
    TCanvasFixture f;
    f.Add("A");
    f.Add("A");
    f.Add("A");
    QStringList keys, captions;
    for (const auto& window : f.Canvas().TableWindows()) {
        keys.prepend(QString::fromStdString(window->Key()));
        captions.prepend(window->CaptionText());
    }
    QCOMPARE(keys, (QStringList{"A", "A1", "A2"}));
    QCOMPARE(captions, (QStringList{"A", "A (A1)", "A (A2)"}));
    QCOMPARE(f.Sql(), std::string("SELECT * FROM A, A A1, A A2"));
}

void TstQBWorkArea::makeUniqueKey_data() {
    // The fixture adds A twice, taking A and A1, so "A" is numbered to A2. Per the row names, the
    // base of a key is the last dot-separated part with quotes left out and a trailing dot
    // dropped, and a blank base is replaced by the prefix.
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free key kept") << "X"
                                   << "TABLE_"
                                   << "X";
    QTest::newRow("taken key numbered") << "A"
                                        << "TABLE_"
                                        << "A2";
    QTest::newRow("dotted name numbered by its last part") << "S.T"
                                                           << "TABLE_"
                                                           << "T1";
    QTest::newRow("quotes left out of the base") << "\"Q\".\"T\""
                                                 << "TABLE_"
                                                 << "T1";
    QTest::newRow("dot at the end dropped") << "S."
                                            << "TABLE_"
                                            << "S1";
    QTest::newRow("blank base gets the prefix") << "S.\"\""
                                                << "PROC_"
                                                << "PROC_11";
}

void TstQBWorkArea::makeUniqueKey() {
    QFETCH(QString, wanted);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    TCanvasFixture f;
    f.Add("A");
    f.Add("A"); // A1
    // Windows whose keys the wanted keys clash with.
    for (const char* name : {"S.T", "\"Q\".\"T\"", "S.", "S.\"\""})
        f.Canvas().AddTable(name, "", QPoint(0, 0), true, f.Schema().at("C"));
    QCOMPARE(QString::fromStdString(
                 f.Canvas().MakeUniqueKey(wanted.toStdString(), prefix.toStdString())),
             expected);
}

// The first window lands at (50,20); each later one, which would overlap, moves to 10 px right of
// the window it overlaps, keeping the same top. For example, with A 150 wide, B starts at x 210.
// The newest window is selected and is first in TableWindows.
void TstQBWorkArea::automaticPlacementGoesRightOfOverlaps() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    TQBTable& b = f.Add("B");
    TQBTable& c = f.Add("C");
    QCOMPARE(QPoint(a.Left(), a.Top()), QPoint(50, 20));
    QCOMPARE(QPoint(b.Left(), b.Top()), QPoint(a.Left() + a.Width() + 10, 20));
    QCOMPARE(QPoint(c.Left(), c.Top()), QPoint(b.Left() + b.Width() + 10, 20));
    QCOMPARE(f.Canvas().SelectedObject(), &c);
    QCOMPARE(f.Canvas().TableWindows().front().get(), &c);
}

void TstQBWorkArea::clearedWindowsComeBackWhereTheyStood() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    a.SetBounds(QRect(300, 200, 180, 150));
    a.SetExpanded(false);
    // ClearCanvas removes the windows but keeps each table's last bounds and collapsed state, so A
    // comes back at (300,200,180,150) and collapsed.
    f.Canvas().ClearCanvas();
    QVERIFY(f.Canvas().TableWindows().empty());
    TQBTable& again = f.Add("A");
    QCOMPARE(QRect(again.Left(), again.Top(), again.Width(), again.Height()),
             QRect(300, 200, 180, 150));
    QVERIFY(!again.Expanded());

    // A remembered place that is taken now is still left for a free one to the right.
    f.Canvas().ClearCanvas();
    TQBTable& b = *f.Canvas().AddTable("B", "", QPoint(0, 0), true, f.Schema().at("B"));
    // B at (290,190,100,100) covers A's remembered place, so A goes to B's right plus 10, x 400,
    // keeping the remembered top of 200.
    b.SetBounds(QRect(290, 190, 100, 100));
    TQBTable& back = f.Add("A");
    QCOMPARE(back.Left(), b.Left() + b.Width() + 10);
    QCOMPARE(back.Top(), 200);
}

void TstQBWorkArea::windowsFromSql() {
    TCanvasFixture f;
    // Windows are keyed by the SQL aliases X and Y, fields in the select list are ticked, and the
    // ON condition becomes one link.
    f.Sync().SetSQL("SELECT X.NAME, Y.TITLE FROM A X JOIN B Y ON X.ID = Y.A_ID WHERE Y.PRICE > 1");
    QCOMPARE(f.Canvas().TableWindows().size(), size_t(2));
    QVERIFY(f.Row("X", "NAME").Checked);
    QVERIFY(!f.Row("X", "ID").Checked);
    QVERIFY(f.Row("Y", "TITLE").Checked);
    // CheckState 1 means some but not all rows are ticked; 0 means none and 2 means all, as
    // selectAllBox shows.
    QCOMPARE(f.Window("X").CheckState(), 1);
    QCOMPARE(f.Canvas().LinkList().size(), size_t(1));
    const TQBLink& link = *f.Canvas().LinkList().front();
    QCOMPARE(link.GetHint(), QString("X.ID=Y.A_ID"));
    // The SQL is written back with an explicit INNER JOIN and bracketed conditions.
    QCOMPARE(f.Sql(), std::string("SELECT X.NAME, Y.TITLE FROM A X INNER JOIN B Y ON "
                                  "(X.ID=Y.A_ID) WHERE (Y.PRICE > 1)"));
}

void TstQBWorkArea::missingFieldOfSqlIsReported() {
    TCanvasFixture f;
    std::string reported;
    // OnParserError receives the message text; the error is expected to leave the unknown field
    // out of the rewritten select list.
    f.Parser().OnParserError = [&reported](TQBSelectParser&, const std::string& message,
                                           const std::string&, int, int) { reported = message; };
    f.Sync().SetSQL("SELECT A.NAME, A.NOPE FROM A, B");
    QCOMPARE(QString::fromStdString(reported), QString("Field 'NOPE' not found."));
    QCOMPARE(f.Canvas().TableWindows().size(), size_t(1)); // B gets no window
    QCOMPARE(f.Sql(), std::string("SELECT A.NAME FROM A, B"));
}

void TstQBWorkArea::captionDragMovesWithinCanvas() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    const QPoint grab = TCanvasFixture::CaptionPoint(a);
    f.Drag(grab, grab + QPoint(120, 80));
    // The window starts at (50,20), so a move of (120,80) puts it at (170,100).
    QCOMPARE(QPoint(a.Left(), a.Top()), QPoint(170, 100));
    const QPoint grabAgain = TCanvasFixture::CaptionPoint(a);
    // Dragging the caption to (2,2) would push the window past the canvas's top-left, so it stops
    // at (0,0).
    f.Drag(grabAgain, QPoint(2, 2));
    QCOMPARE(QPoint(a.Left(), a.Top()), QPoint(0, 0));
}

void TstQBWorkArea::edgesResize_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QPoint>("by");
    // A width or height of -1 means the test expects the window's minimum in that direction.
    QTest::addColumn<QRect>("expected"); // relative to the start rectangle (0, 0, 200, 160)
    QTest::newRow("right edge wider") << int(qbhRight) << QPoint(40, 0) << QRect(0, 0, 240, 160);
    QTest::newRow("bottom edge higher") << int(qbhBottom) << QPoint(0, 30) << QRect(0, 0, 200, 190);
    QTest::newRow("left edge keeps right")
        << int(qbhLeft) << QPoint(30, 0) << QRect(30, 0, 170, 160);
    QTest::newRow("top-left corner")
        << int(qbhTopLeft) << QPoint(-20, -10) << QRect(-20, -10, 220, 170);
    QTest::newRow("right edge stops at minimum")
        << int(qbhRight) << QPoint(-400, 0) << QRect(0, 0, -1, 160);
    QTest::newRow("bottom edge stops at minimum")
        << int(qbhBottom) << QPoint(0, -400) << QRect(0, 0, 200, -1);
}

void TstQBWorkArea::edgesResize() {
    QFETCH(int, code);
    QFETCH(QPoint, by);
    QFETCH(QRect, expected);
    TCanvasFixture f;
    TQBTable& a = f.Add("WIDE");
    a.SetBounds(QRect(100, 100, 200, 160));
    QPoint grab;
    switch (code) {
    // Each grab point is 1 px inside its edge; the default case serves the top-left corner row.
    case qbhRight:
        grab = QPoint(a.Left() + a.Width() - 1, a.Top() + 80);
        break;
    case qbhBottom:
        grab = QPoint(a.Left() + 100, a.Top() + a.Height() - 1);
        break;
    case qbhLeft:
        grab = QPoint(a.Left() + 1, a.Top() + 80);
        break;
    default:
        grab = QPoint(a.Left() + 1, a.Top() + 1);
        break;
    }
    // Hit-testing first confirms the grab point falls in the expected resize zone before the drag.
    QCOMPARE(a.HitTest(grab), code);
    f.Drag(grab, grab + by);
    const int width = expected.width() < 0 ? a.MinimumWidth() : expected.width();
    const int height = expected.height() < 0 ? a.MinimumHeight() : expected.height();
    QCOMPARE(QRect(a.Left(), a.Top(), a.Width(), a.Height()),
             QRect(100 + expected.left(), 100 + expected.top(), width, height));
    // The visible row count is recomputed from the new height; for example, a height of 160 with a
    // 20 px caption and 15 px rows gives (160-20-7)/16 = 8.
    QCOMPARE(a.VisibleRows(), (a.Height() - a.CaptionHeight() - 2 - 4 - 1) / (a.RowHeight() + 1));
}

void TstQBWorkArea::collapseAndExpand() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    const int height = a.Height();
    // ButtonRect(1) toggles collapsing. When collapsed, Bounds shrinks to the caption while Height
    // keeps the expanded height, which expanding restores.
    f.Click(a.ButtonRect(1).center());
    QVERIFY(!a.Expanded());
    QCOMPARE(a.Bounds().height(), a.CaptionHeight());
    QCOMPARE(a.Height(), height);
    // No resize zones on a collapsed window.
    QCOMPARE(a.HitTest(QPoint(a.Left() + 1, a.Top() + 10)), int(qbhCaption));
    f.Click(a.ButtonRect(1).center());
    QVERIFY(a.Expanded());
    QCOMPARE(a.Bounds().height(), height);
}

void TstQBWorkArea::closeButtonRemovesWindowAndTable() {
    TCanvasFixture f;
    f.Sync().SetSQL("SELECT A.NAME, B.TITLE FROM A JOIN B ON A.ID = B.A_ID");
    TQBTable& b = f.Window("B");
    f.Click(b.CaptionRect().center()); // select it: buttons act on the selected window
    // ButtonRect(3) closes the selected window, taking its link, the join and its table out of the
    // SQL.
    f.Click(b.ButtonRect(3).center());
    QCOMPARE(f.Canvas().TableWindows().size(), size_t(1));
    QVERIFY(f.Canvas().LinkList().empty());
    QVERIFY(f.Canvas().JoinList().empty());
    QCOMPARE(f.Sql(), std::string("SELECT A.NAME FROM A"));
}

void TstQBWorkArea::checkMarksMakeOutputFields() {
    TCanvasFixture f;
    f.Add("A");
    f.Add("B");
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("A", "NAME")));
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("B", "TITLE")));
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("A", "ID")));
    // Output fields are listed in the order they were ticked, not in the table's field order.
    QCOMPARE(f.Sql(), std::string("SELECT A.NAME, B.TITLE, A.ID FROM A, B"));
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("A", "NAME")));
    QCOMPARE(f.Sql(), std::string("SELECT B.TITLE, A.ID FROM A, B"));
    // A click on the name only focuses the row.
    f.Click(TCanvasFixture::RowTextPoint(f.Row("A", "AMOUNT")));
    QVERIFY(!f.Row("A", "AMOUNT").Checked);
    QCOMPARE(f.Window("A").FocusedItem(), &f.Row("A", "AMOUNT"));
    // A double click on it toggles it.
    f.DoubleClick(TCanvasFixture::RowTextPoint(f.Row("A", "AMOUNT")));
    QVERIFY(f.Row("A", "AMOUNT").Checked);
    QCOMPARE(f.Sql(), std::string("SELECT B.TITLE, A.ID, A.AMOUNT FROM A, B"));
}

// A click on the window's box with some rows ticked (state 1) ticks all (state 2); a click at
// state 2 clears all (state 0), and the SQL falls back to SELECT *.
void TstQBWorkArea::selectAllBox() {
    TCanvasFixture f;
    TQBTable& c = f.Add("C");
    f.Click(c.CheckBoxRect().center());
    QCOMPARE(c.CheckState(), 2);
    // Ticking all lists C's fields in the table's own order.
    QCOMPARE(f.Sql(), std::string("SELECT C.ID, C.B_ID, C.LABEL FROM C"));
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("C", "ID")));
    QCOMPARE(c.CheckState(), 1);
    f.Click(c.CheckBoxRect().center());
    QCOMPARE(c.CheckState(), 2);
    f.Click(c.CheckBoxRect().center());
    QCOMPARE(c.CheckState(), 0);
    QCOMPARE(f.Sql(), std::string("SELECT * FROM C"));
}

void TstQBWorkArea::keyboardTogglesAndMovesFocus() {
    TCanvasFixture f;
    TQBTable& wide = f.Add("WIDE");
    f.Click(TCanvasFixture::CaptionPoint(wide));
    f.Key(Qt::Key_Down); // no focused row yet: the first visible one
    QCOMPARE(wide.FocusedIndex(), 0);
    // Space and Return both toggle the focused row.
    f.Key(Qt::Key_Space);
    QVERIFY(wide.Item(0).Checked);
    f.Key(Qt::Key_End);
    QCOMPARE(wide.FocusedIndex(), 11);
    // WIDE has 12 rows; End focuses row 11 and scrolls so it is the last visible row, giving
    // TopIndex 12 minus the visible rows, for example 6 when six rows show.
    QCOMPARE(wide.TopIndex(), 12 - wide.VisibleRows()); // scrolled into view
    f.Key(Qt::Key_Return);
    QVERIFY(wide.Item(11).Checked);
    f.Key(Qt::Key_PageUp);
    // PageUp moves focus up by one fewer than the visible rows, for example from 11 to 6 when six
    // rows show.
    QCOMPARE(wide.FocusedIndex(), 11 - (wide.VisibleRows() - 1));
    f.Key(Qt::Key_Home);
    QCOMPARE(wide.FocusedIndex(), 0);
    QCOMPARE(wide.TopIndex(), 0);
    QCOMPARE(f.Sql(), std::string("SELECT WIDE.F1, WIDE.F12 FROM WIDE"));
}

void TstQBWorkArea::tabCyclesWindows() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    TQBTable& b = f.Add("B");
    TQBTable& c = f.Add("C");
    // Front to back: A, B, C (A selected last).
    f.Click(TCanvasFixture::CaptionPoint(b));
    f.Click(TCanvasFixture::CaptionPoint(a));
    QCOMPARE(f.Canvas().SelectedObject(), &a);
    std::vector<TQBTable*> seen;
    // Tab selects the window at the back and raises it to the front. From front-to-back A, B, C it
    // picks C (order becomes C, A, B), then B, then A, then C again.
    for (int i = 0; i < 4; ++i) {
        f.Key(Qt::Key_Tab);
        seen.push_back(static_cast<TQBTable*>(f.Canvas().SelectedObject()));
    }
    QCOMPARE(seen, (std::vector<TQBTable*>{&c, &b, &a, &c}));
    // Shift+Tab goes to the window just behind the selected one.
    f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    // With C selected and the order C, A, B, the window just behind C is A.
    QCOMPARE(f.Canvas().SelectedObject(), &a);
}

void TstQBWorkArea::deleteKeyRemovesWindow() {
    TCanvasFixture f;
    f.Add("A");
    TQBTable& b = f.Add("B");
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("B", "TITLE")));
    f.Click(TCanvasFixture::CaptionPoint(b));
    // Delete removes the selected window, clears the selection and takes B.TITLE out of the select
    // list.
    f.Key(Qt::Key_Delete);
    QCOMPARE(f.Canvas().TableWindows().size(), size_t(1));
    QCOMPARE(f.Canvas().SelectedObject(), nullptr);
    QCOMPARE(f.Sql(), std::string("SELECT * FROM A"));
}

void TstQBWorkArea::typeToSearch() {
    TCanvasFixture f;
    // The fields are ALPHA, CITY, Customer and CURRENCY at indices 0 to 3.
    f.Schema()["N"] = {{"ALPHA", TQBFieldType::ftString},
                       {"CITY", TQBFieldType::ftString},
                       {"Customer", TQBFieldType::ftString},
                       {"CURRENCY", TQBFieldType::ftString}};
    TQBTable& n = f.Add("N");
    f.Click(TCanvasFixture::CaptionPoint(n));
    QTest::keyClick(&f.Canvas(), Qt::Key_C, Qt::NoModifier);
    QLineEdit* box = f.Canvas().SearchBox();
    QVERIFY(box->isVisible());
    // The search matches the start of a field name: "c" skips ALPHA and lands on CITY.
    QCOMPARE(n.FocusedIndex(), 1); // CITY
    QTest::keyClick(box, Qt::Key_U);
    QCOMPARE(box->text(), QString("cu"));
    // The box shows the typed text in lower case; "cu" no longer matches CITY, and Customer,
    // matched regardless of case, comes before CURRENCY.
    QCOMPARE(n.FocusedIndex(), 2); // Customer: letter case does not matter
    // Return closes the box and keeps the focused row.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!box->isVisible());
    // Only letters and digits start a search, not the signs numbered between them.
    for (const char sign : {':', ';', '<', '=', '>', '?', '@'}) {
        QTest::keyClick(&f.Canvas(), sign);
        QVERIFY2(!box->isVisible(), qPrintable(QString("started by ") + sign));
    }
    QCOMPARE(n.FocusedIndex(), 2);
    QTest::keyClick(&f.Canvas(), Qt::Key_7);
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), QString("7"));
}

void TstQBWorkArea::aliasEditing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("message");
    // Typing the table's own name clears the alias; dots are removed from what is typed; a key
    // already used by another window is refused with a message and the old alias Z stays; Escape
    // discards the edit.
    QTest::newRow("new alias") << "X" << false << "X"
                               << "";
    QTest::newRow("own table name means none") << "A" << false << ""
                                               << "";
    QTest::newRow("dots removed") << "P.Q" << false << "PQ"
                                  << "";
    QTest::newRow("another window's key") << "B" << false << "Z"
                                          << "Table with alias B already exists";
    QTest::newRow("escape keeps the alias") << "W" << true << "Z"
                                            << "";
}

void TstQBWorkArea::aliasEditing() {
    QFETCH(QString, typed);
    QFETCH(bool, escape);
    QFETCH(QString, alias);
    QFETCH(QString, message);
    TCanvasFixture f;
    f.Add("B");
    TQBTable& a = f.Add("A", "Z");
    // A double click on the caption opens the alias editor filled with the current alias.
    f.DoubleClick(TCanvasFixture::CaptionPoint(a));
    QLineEdit* editor = f.Canvas().AliasEditor();
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->text(), QString("Z"));
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    // Set up before the key that ends editing, since any message appears then; its text stays
    // empty when no message was shown.
    TModalAnswer answer(QMessageBox::Ok);
    QTest::keyClick(editor, escape ? Qt::Key_Escape : Qt::Key_Return);
    QVERIFY(!editor->isVisible());
    QCOMPARE(answer.Text(), message);
    QCOMPARE(QString::fromStdString(a.Alias()), alias);
    const std::string key = a.Key();
    // Whatever the outcome, the window's key is also an alias in the parser's table list, so the
    // two stay in step.
    QVERIFY(f.Parser().Tables().FindByAlias(key) != nullptr);
}

void TstQBWorkArea::aliasRenameReachesEverySqlPlace() {
    TCanvasFixture f;
    f.Sync().SetSQL("SELECT X.NAME, X.AMOUNT * 2 AS TWICE, B.TITLE FROM A X JOIN B ON X.ID = "
                    "B.A_ID WHERE X.SINCE IS NOT NULL GROUP BY X.NAME, X.AMOUNT, B.TITLE "
                    "ORDER BY X.NAME");
    TQBTable& x = f.Window("X");
    f.DoubleClick(TCanvasFixture::CaptionPoint(x));
    QLineEdit* editor = f.Canvas().AliasEditor();
    editor->selectAll();
    QTest::keyClicks(editor, "REN");
    // Return commits REN as the new alias and key.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(x.Key(), std::string("REN"));
    const std::string sql = f.Sql();
    // No reference under the old alias is left; each clause checked below uses the new one,
    // including the expression in the select list and the join condition.
    QVERIFY2(sql.find("X.") == std::string::npos, sql.c_str());
    QVERIFY2(sql.find("A REN") != std::string::npos, sql.c_str());
    QVERIFY2(sql.find("REN.NAME") != std::string::npos, sql.c_str());
    QVERIFY2(sql.find("REN.AMOUNT * 2") != std::string::npos, sql.c_str());
    QVERIFY2(sql.find("(REN.ID=B.A_ID)") != std::string::npos, sql.c_str());
    QVERIFY2(sql.find("REN.SINCE IS NOT NULL") != std::string::npos, sql.c_str());
    QVERIFY2(sql.find("ORDER BY REN.NAME") != std::string::npos, sql.c_str());
    // The link still reaches its condition under the new name.
    QCOMPARE(f.Canvas().LinkList().front()->GetHint(), QString("REN.ID=B.A_ID"));
}

void TstQBWorkArea::popupMenuOnlyOnCaption() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    QMenu* menu = f.Canvas().PopupMenu();
    // A right click on empty canvas or on a field row shows no menu; only the caption does.
    f.Click(QPoint(900, 600), Qt::RightButton);
    QVERIFY(!menu->isVisible());
    f.Click(TCanvasFixture::RowTextPoint(f.Row("A", "NAME")), Qt::RightButton);
    QVERIFY(!menu->isVisible());
    f.Click(TCanvasFixture::CaptionPoint(a), Qt::RightButton);
    QVERIFY(menu->isVisible());
    QStringList items;
    for (QAction* action : menu->actions())
        items << (action->isSeparator() ? "-" : action->text());
    QCOMPARE(items, (QStringList{"Delete table", "-", "Rename table"}));
    // The first action, Delete table, removes the window; the menu is then hidden by hand.
    menu->actions().front()->trigger();
    menu->hide();
    QVERIFY(f.Canvas().TableWindows().empty());
}

void TstQBWorkArea::hintsShowAfterTheDelay() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    QWidget* hint = f.Canvas().HintWindow();
    f.Hover(TCanvasFixture::CaptionPoint(a));
    // The hint does not appear at once; it shows after a delay and disappears on its own within
    // the 4 s allowed.
    QVERIFY(!hint->isVisible());
    QTRY_VERIFY(hint->isVisible());
    QCOMPARE(static_cast<QLabel*>(hint)->text(), QString("Double click to edit alias"));
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), 4000);
    f.Hover(TCanvasFixture::RowTextPoint(f.Row("A", "AMOUNT")));
    QTRY_VERIFY(hint->isVisible());
    // A row's hint gives the field name and its type in parentheses.
    QCOMPARE(static_cast<QLabel*>(hint)->text(), QString("AMOUNT (Float)"));
    f.Hover(a.ButtonRect(3).center());
    QTRY_COMPARE(static_cast<QLabel*>(hint)->text(), QString("Close table"));
    f.Hover(a.CheckBoxRect().center());
    QTRY_COMPARE(static_cast<QLabel*>(hint)->text(), QString("Select all fields"));
}

void TstQBWorkArea::sharedScrollBarOnlyForSelectedWindow() {
    TCanvasFixture f;
    TQBTable& wide = f.Add("WIDE");
    TQBTable& a = f.Add("A");
    QScrollBar* bar = f.Canvas().RowsScrollBar();
    // WIDE has 12 rows and shows six, so the shared bar for it runs from 0 to 12 - 6 = 6.
    QCOMPARE(wide.VisibleRows(), 6);
    QVERIFY(!bar->isVisible()); // A is selected and has six rows
    f.Click(TCanvasFixture::CaptionPoint(wide));
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 6);
    // Moving the bar scrolls the selected window's rows directly.
    bar->setValue(4);
    QCOMPARE(wide.TopIndex(), 4);
    f.Click(TCanvasFixture::CaptionPoint(a));
    QVERIFY(!bar->isVisible());
}

void TstQBWorkArea::procedureWindowFromSql() {
    TCanvasFixture f;
    // The callback supplies both the result columns and the parameters of GET_ORDERS; other names
    // get no fields.
    f.Sync().OnGetTableFields = [](const std::string& name) -> std::optional<TQBTableFields> {
        if (name != "GET_ORDERS")
            return std::nullopt;
        // CUSTOMER is a result column and a parameter name at once.
        return TQBTableFields{
            {{"ORDER_NO", TQBFieldType::ftInteger},
             {"TOTAL", TQBFieldType::ftFloat},
             {"CUSTOMER", TQBFieldType::ftInteger}},
            TQBProcParams{{"CUSTOMER", TQBFieldType::ftInteger, TQBParamDirection::qpdInput, {}},
                          {"LIMIT", TQBFieldType::ftInteger, TQBParamDirection::qpdInput, {}}}};
    };
    f.Sync().SetSQL("SELECT P.ORDER_NO FROM GET_ORDERS(5, :LIMIT) P");
    auto* proc = dynamic_cast<TQBStoredProc*>(&f.Window("P"));
    QVERIFY(proc);
    // Three columns and two parameters give five rows, with the parameters after the columns at
    // indices 3 and 4.
    QCOMPARE(proc->ItemCount(), 5);
    TQBListItem& customer = proc->Item(3);
    TQBListItem& limit = proc->Item(4);
    QCOMPARE(customer.Kind, qlkParameter);
    QCOMPARE(customer.Name, std::string("CUSTOMER"));
    // A parameter given a literal value, 5, is ticked; one given as a reference, :LIMIT, is not.
    QVERIFY(customer.Checked); // a value was given
    QVERIFY(!limit.Checked);   // a parameter reference
    QVERIFY(f.Row("P", "ORDER_NO").Checked);
    QCOMPARE(proc->ClientColor(), f.Canvas().Palette().ProcClient);

    // A double click on a parameter row asks the application for its value.
    f.Canvas().OnEnterProcParameter = [](TQBTable&, TQBListItem& row) {
        row.Value = std::int64_t(7);
        row.IsNull = false;
        row.Checked = true;
    };
    // The first click focuses the row, and the double click then asks for its value.
    f.Click(TCanvasFixture::RowTextPoint(limit));
    f.DoubleClick(TCanvasFixture::RowTextPoint(limit));
    QVERIFY(limit.Checked);
    QCOMPARE(f.Sql(), std::string("SELECT P.ORDER_NO FROM GET_ORDERS(5, 7) P"));

    // The column's check mark leaves the parameter of the same name alone.
    TQBListItem& column = proc->Item(2);
    // Row 2 is the CUSTOMER column; ticking it adds P.CUSTOMER to the select list and leaves the
    // CUSTOMER parameter's value 5 as it was.
    f.Click(TCanvasFixture::RowCheckPoint(column));
    QCOMPARE(f.Sql(), std::string("SELECT P.ORDER_NO, P.CUSTOMER FROM GET_ORDERS(5, 7) P"));
    f.Click(TCanvasFixture::CaptionPoint(*proc));
    f.Click(TCanvasFixture::RowCheckPoint(column));
    QCOMPARE(f.Sql(), std::string("SELECT P.ORDER_NO FROM GET_ORDERS(5, 7) P"));
}

void TstQBWorkArea::wheelScrollsTheCanvas() {
    TCanvasFixture f;
    f.Add("A");
    QScrollBar* vertical = f.Canvas().verticalScrollBar();
    QScrollBar* horizontal = f.Canvas().horizontalScrollBar();
    // One notch is a delta of 120, and a negative delta scrolls down or right.
    auto wheel = [&f](int notches, Qt::KeyboardModifiers modifiers) {
        const QPoint pos(200, 200);
        QWheelEvent event(QPointF(pos), QPointF(f.Canvas().viewport()->mapToGlobal(pos)), QPoint(),
                          QPoint(0, notches * 120), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(f.Canvas().viewport(), &event);
    };
    wheel(-2, Qt::NoModifier);
    // Each notch moves 20 px per wheel line, so two notches with three lines per notch give 2 * 20
    // * 3 = 120.
    QCOMPARE(vertical->value(), 2 * 20 * QApplication::wheelScrollLines());
    wheel(-1, Qt::ShiftModifier);
    // With Shift the wheel scrolls the horizontal bar instead.
    QCOMPARE(horizontal->value(), 20 * QApplication::wheelScrollLines());
    wheel(-1, Qt::ControlModifier);
    // With Control the vertical position is unchanged.
    QCOMPARE(vertical->value(), 2 * 20 * QApplication::wheelScrollLines());
    // Windows stay where they are on the canvas; only the view moves.
    QCOMPARE(f.Canvas().CanvasToClient(QPoint(50, 20)),
             QPoint(50 - horizontal->value(), 20 - vertical->value()));
}

void TstQBWorkArea::dropsFromOtherWidgetsArePassedOn() {
    TCanvasFixture f;
    QString dropped;
    QPoint where;
    // OnDragOver decides whether a drag from another widget may be dropped; this one accepts any
    // text.
    f.Canvas().OnDragOver = [](const QMimeData& data, QPoint) { return data.hasText(); };
    f.Canvas().OnDragDrop = [&](const QMimeData& data, QPoint point) {
        dropped = data.text();
        where = point;
        // The drop point arrives in client coordinates, so it is turned into canvas coordinates
        // before placing the window.
        f.Canvas().AddTable(dropped.toStdString(), "", f.Canvas().ClientToCanvas(point), false,
                            f.Schema().at(dropped.toStdString()));
    };
    QMimeData table;
    table.setText("B");
    const QPoint pos(300, 200);
    QDragEnterEvent enter(pos, Qt::CopyAction, &table, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Canvas().viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &table, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Canvas().viewport(), &drop);
    QCOMPARE(dropped, QString("B"));
    QCOMPARE(where, pos); // the canvas has no parent here: its own coordinates
    // The view is not scrolled, so canvas and client coordinates agree and the window's top-left
    // is the drop point.
    QCOMPARE(QPoint(f.Window("B").Left(), f.Window("B").Top()), pos);
    QCOMPARE(f.Sql(), std::string("SELECT * FROM B"));
}

void TstQBWorkArea::pointerShapes_data() {
    // Rows and corners here are hit-tested against window A at its automatic place.
    QTest::addColumn<QPoint>("offset"); // from the window's top-left; negative: from its right
    QTest::addColumn<int>("shape");
    QTest::newRow("left edge") << QPoint(1, 60) << int(Qt::SizeHorCursor);
    QTest::newRow("right edge") << QPoint(-1, 60) << int(Qt::SizeHorCursor);
    QTest::newRow("top edge") << QPoint(60, 1) << int(Qt::SizeVerCursor);
    QTest::newRow("top-left corner") << QPoint(1, 1) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right corner") << QPoint(-1, 1) << int(Qt::SizeBDiagCursor);
    QTest::newRow("caption") << QPoint(60, 10) << int(Qt::ArrowCursor);
    QTest::newRow("rows") << QPoint(60, 50) << int(Qt::ArrowCursor);
}

void TstQBWorkArea::pointerShapes() {
    QFETCH(QPoint, offset);
    QFETCH(int, shape);
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    // Starting elsewhere makes the hover into the window a real change of position, so the shape
    // is set by that move.
    f.Hover(QPoint(500, 500)); // start from elsewhere
    // A negative x is counted back from the window's right edge, so -1 is the last pixel column
    // inside it.
    const QPoint point(offset.x() < 0 ? a.Left() + a.Width() + offset.x() : a.Left() + offset.x(),
                       a.Top() + offset.y());
    f.Hover(point);
    QCOMPARE(int(f.Canvas().viewport()->cursor().shape()), shape);
}

void TstQBWorkArea::movingPastTheEdgeScrollsTheCanvas() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    QScrollBar* horizontal = f.Canvas().horizontalScrollBar();
    const QPoint grab = TCanvasFixture::CaptionPoint(a);
    const int width = f.Canvas().viewport()->width();
    f.Press(grab);
    f.MoveHeld(QPoint(width - 50, grab.y()));
    // Moving inside the viewport, 50 px short of its right edge, does not scroll.
    QCOMPARE(horizontal->value(), 0);
    f.MoveHeld(QPoint(width + 40, grab.y()));
    // Going 40 px past the right edge scrolls the view by the same 40 px.
    QCOMPARE(horizontal->value(), 40);
    // Release takes canvas coordinates, so the client point is converted with the new scroll
    // offset.
    f.Release(f.Canvas().ClientToCanvas(QPoint(width + 40, grab.y())));
    QVERIFY(a.Left() > width - 200);
}

void TstQBWorkArea::applicationMayRefuseWindows() {
    TCanvasFixture f;
    std::vector<std::pair<std::string, TQBAction>> asked;
    bool accept = false;
    // OnAddRemoveTable receives the window's key and whether it is being added or removed; setting
    // ok to false refuses the change.
    f.Canvas().OnAddRemoveTable = [&](TQBTable& table, TQBAction action, bool& ok) {
        asked.emplace_back(table.Key(), action);
        ok = accept;
    };
    // A refused add returns nullptr, creates no window and leaves the SQL empty.
    QCOMPARE(f.Canvas().AddTable("A", "", QPoint(0, 0), true, f.Schema().at("A")), nullptr);
    QVERIFY(f.Canvas().TableWindows().empty());
    QCOMPARE(f.Sql(), std::string(""));
    accept = true;
    TQBTable& a = f.Add("A");
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("A", "NAME")));
    accept = false;
    // Closing is refused, so the window stays with its ticked row and the SQL is unchanged.
    f.Click(a.ButtonRect(3).center());
    QCOMPARE(f.Canvas().TableWindows().size(), size_t(1));
    QVERIFY(f.Row("A", "NAME").Checked);
    QCOMPARE(f.Sql(), std::string("SELECT A.NAME FROM A"));
    // The list records the refused add, the accepted add and the refused close, in that order.
    QCOMPARE(asked, (std::vector<std::pair<std::string, TQBAction>>{
                        {"A", qbaAdd}, {"A", qbaAdd}, {"A", qbaRemove}}));
}

QTEST_MAIN(TstQBWorkArea)
#include "tst_QBWorkArea.moc"
