#pragma once

#include "querybuilder/TQBIBSelectParser.h"
#include "querybuilder/ui/TQBModelSync.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QMessageBox>
#include <QPoint>
#include <map>
#include <memory>
#include <string>

namespace orv::qb::ui::test {

// A canvas on a Firebird-flavoured model, shown offscreen, with a small schema its tables
// come from, and the hand of a user: clicks, drags and keys as real events.
//   A (ID integer, NAME string, B_ID integer, AMOUNT float, SINCE date, SMALL smallint)
//   B (ID integer, A_ID integer, TITLE string, WHEN date, AT time, PRICE float)
//   C (ID, B_ID, LABEL) and WIDE with twelve integer fields F1 .. F12.
class TCanvasFixture {
public:
    TCanvasFixture();
    ~TCanvasFixture();

    TQBWorkArea& Canvas() { return *FCanvas; }
    TQBIBSelectParser& Parser() { return FParser; }
    TQBModelSync& Sync() { return *FSync; }
    std::map<std::string, TQBFieldSource>& Schema() { return FSchema; }

    // Adds a window of a schema table as the table list does.
    TQBTable& Add(const std::string& table, const std::string& alias = {});
    TQBTable& Window(const std::string& key);
    TQBListItem& Row(const std::string& key, const std::string& field);
    // The generated SQL on one line, single blanks.
    std::string Sql();

    // Points of a window, in canvas coordinates (the canvas is not scrolled in tests).
    static QPoint CaptionPoint(const TQBTable& table);
    static QPoint RowTextPoint(const TQBListItem& row);
    static QPoint RowCheckPoint(const TQBListItem& row);

    void Click(QPoint point, Qt::MouseButton button = Qt::LeftButton);
    void DoubleClick(QPoint point);
    void Press(QPoint point);
    void MoveHeld(QPoint point);
    void Release(QPoint point);
    // Press, moves in a few steps with the button held, release.
    void Drag(QPoint from, QPoint to);
    void Hover(QPoint point);
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Drags from a row's text onto another row: how a link is drawn.
    void DrawLink(const TQBListItem& from, const TQBListItem& to);

private:
    TQBIBSelectParser FParser;
    std::unique_ptr<TQBWorkArea> FCanvas;
    std::unique_ptr<TQBModelSync> FSync;
    std::map<std::string, TQBFieldSource> FSchema;
};

// Answers the next modal dialog that opens: clicks a button of a message box, or sends a key
// to the dialog, or closes it. Records the box's text.
class TModalAnswer {
public:
    enum class TWay { Button, EscapeKey, Close };
    explicit TModalAnswer(QMessageBox::StandardButton button);
    explicit TModalAnswer(TWay way);
    ~TModalAnswer();
    QString Text() const { return *FText; }
    QString Title() const { return *FTitle; }
    bool Answered() const { return *FAnswered; }

private:
    void Arm(QMessageBox::StandardButton button, TWay way);
    std::shared_ptr<QString> FText = std::make_shared<QString>();
    std::shared_ptr<QString> FTitle = std::make_shared<QString>();
    std::shared_ptr<bool> FAnswered = std::make_shared<bool>(false);
    std::shared_ptr<bool> FStop = std::make_shared<bool>(false);
};

} // namespace orv::qb::ui::test
