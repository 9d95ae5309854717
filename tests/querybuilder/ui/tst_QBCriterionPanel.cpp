// The criteria panels under the user's hand: condition trees built with clicks, menus, the
// in-place editor and keys, and what reaches the generated SQL; incomplete conditions, the
// delete question, refused commands, the HAVING variant with aggregates, the field tree,
// fields dropped from the canvas and changes made elsewhere in the model.

#include "CanvasTestFixture.h"
#include "querybuilder/ui/TQBCriterionRow.h"
#include "querybuilder/ui/TQBHavingPanel.h"
#include "querybuilder/ui/TQBMemoEx.h"
#include "querybuilder/ui/TQBTreeViewEx.h"
#include "querybuilder/ui/TQBWherePanel.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace orv::qb;
using namespace orv::qb::ui;
using namespace orv::qb::ui::test;

namespace {

// The canvas with table A, and below it, in a window of their own, a WHERE and a HAVING panel
// on the same model.
class TPanelFixture : public TCanvasFixture {
public:
    // Builds one host window holding both panels and points each of them at the fixture's canvas
    // and parser, so a change made through either panel, the canvas or a SQL sync lands in the
    // same model. The host is shown 40 pixels below the canvas's bottom-left corner. The
    // constructor then waits for it to be exposed, because the helpers below click by coordinates
    // into a panel's viewport. Table A is added only after both panels are attached.
    TPanelFixture() : FHost(std::make_unique<QWidget>()) {
        auto* layout = new QVBoxLayout(FHost.get());
        FWhere = new TQBWherePanel(FHost.get());
        FHaving = new TQBHavingPanel(FHost.get());
        layout->addWidget(FWhere);
        layout->addWidget(FHaving);
        // Both pointers are cast to the common base so the braced list deduces one
        // std::initializer_list element type; with two different pointer types this range-for
        // would not compile.
        for (TQBCriterionPanel* panel :
             {static_cast<TQBCriterionPanel*>(FWhere), static_cast<TQBCriterionPanel*>(FHaving)}) {
            panel->SetWorkArea(&Canvas());
            panel->SetParser(&Parser());
        }
        FHost->resize(900, 400);
        FHost->move(Canvas().geometry().bottomLeft() + QPoint(0, 40));
        FHost->show();
        (void)QTest::qWaitForWindowExposed(FHost.get());
        Add("A");
    }
    // The panels go before the model they observe.
    ~TPanelFixture() { FHost.reset(); }

    TQBWherePanel& Where() { return *FWhere; }
    TQBHavingPanel& Having() { return *FHaving; }

    // The generated SQL from WHERE on, or from HAVING on; empty without that clause.
    std::string Clause(const std::string& keyword) {
        const std::string sql = Sql();
        // Finds the first occurrence of the keyword followed by a blank, and the clause starts
        // there. Example: for "SELECT * FROM A WHERE (A.ID = 1) GROUP BY A.NAME HAVING (COUNT(*) >
        // 1)", "WHERE" yields "WHERE (A.ID = 1)" and "HAVING" yields "HAVING (COUNT(*) > 1)".
        const size_t at = sql.find(keyword + " ");
        if (at == std::string::npos)
            return {};
        // Only a WHERE clause is cut, at the blank before GROUP BY; any other keyword keeps
        // everything up to the end of the statement.
        const size_t end = keyword == "WHERE" ? sql.find(" GROUP BY", at) : std::string::npos;
        return sql.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    // Looks only among visible lines, so a member of a collapsed group is not found. Numbers are
    // compared as the panel shows them, such as " " for the root or "2.1." for the first member of
    // group 2. An unknown number throws std::runtime_error, which fails the calling test.
    static TQBCriterionRow& Line(TQBCriterionPanel& panel, const std::string& number) {
        for (TQBCriterionRow* row : panel.VisibleRows())
            if (row->NumberText() == number)
                return *row;
        throw std::runtime_error("no line " + number);
    }

    // Returns the middle of the control's rectangle as the panel reports it, and the helpers hand
    // that point to the viewport. Controls.at throws std::out_of_range for an index past the row's
    // controls, e.g. qciFirstValue + 1 on a line whose operator takes one value.
    static QPoint Center(TQBCriterionPanel& panel, const TQBCriterionRow& row, int index) {
        return panel.ControlRect(row.Controls.at(static_cast<size_t>(index))).center();
    }

    // Sends a press and release with no modifiers at the control's center on the panel's viewport.
    // AddLine uses the right button on the number control to open the row menu.
    static void Click(TQBCriterionPanel& panel, const TQBCriterionRow& row, int index,
                      Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(panel.viewport(), button, {}, Center(panel, row, index));
    }

    // Waits for the menu to appear, then picks the entry whose text matches exactly and clicks the
    // middle of its geometry, so the action fires as it would for a user. A disabled entry, or no
    // matching entry, records a failure. Because the QTest macros return only from this helper,
    // the caller then goes on. After a successful click it waits until the menu has closed again.
    static void Choose(QMenu* menu, const QString& text) {
        QTRY_VERIFY(menu->isVisible());
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                QVERIFY2(action->isEnabled(), qPrintable(text));
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                QTRY_VERIFY(!menu->isVisible());
                return;
            }
        QFAIL(qPrintable("no menu entry " + text));
    }

    // Types into a text control through the in-place editor and commits with Enter.
    static void Type(TQBCriterionPanel& panel, const TQBCriterionRow& row, int index,
                     const QString& text) {
        // The click focuses the control and opens the in-place editor, and the polling check
        // allows for the editor to show after the click returns. Typed keys replace the text the
        // editor opens with, as editorKeys shows for the value "1". A plain Return commits and
        // hides the editor at once, while Ctrl+Return inserts a line break instead.
        Click(panel, row, index);
        QTRY_VERIFY(panel.Editor()->isVisible());
        QTest::keyClicks(panel.Editor(), text);
        QTest::keyClick(panel.Editor(), Qt::Key_Return);
        QVERIFY(!panel.Editor()->isVisible());
    }

    // Right-click on a line, "Add condition": the new line.
    static TQBCriterionRow& AddLine(TQBCriterionPanel& panel, const TQBCriterionRow& on) {
        // The new line is taken from the panel's focus, so this relies on "Add condition" moving
        // the focus onto the line it creates. The returned reference is the panel's own row and
        // serves for later clicks on that line.
        Click(panel, on, qciNumber, Qt::RightButton);
        Choose(panel.RowMenu(), "Add condition");
        return *panel.FocusedControl()->Row;
    }

    // A whole condition: left text, operator from its menu, one text per value slot.
    static TQBCriterionRow& AddCondition(TQBCriterionPanel& panel, const TQBCriterionRow& on,
                                         const QString& left, const QString& op,
                                         const QStringList& values) {
        TQBCriterionRow& row = AddLine(panel, on);
        Type(panel, row, qciLeftText, left);
        // The operator is chosen before any value is typed, since it decides how many value
        // controls exist, and Type on qciFirstValue + i reaches Controls.at, which throws for a
        // missing slot. Example: BETWEEN with {"1", "5"} fills qciFirstValue and qciFirstValue +
        // 1; IS NULL with {} types nothing.
        Click(panel, row, qciOperator);
        Choose(panel.OperatorMenu(), op);
        for (int i = 0; i < values.size(); ++i)
            Type(panel, row, qciFirstValue + i, values[i]);
        return row;
    }

private:
    // Owns both panels through Qt parenting; FWhere and FHaving only point into it and become
    // invalid once it is reset.
    std::unique_ptr<QWidget> FHost;
    TQBWherePanel* FWhere = nullptr;
    TQBHavingPanel* FHaving = nullptr;
};

// Turns the data column into the answer object that is set up before a modal box shows. A negative
// value answers with the No button, TWay::Button answers with Yes, and any other way, such as
// EscapeKey or Close, is passed on as the way to dismiss the box. Example: -1 gives
// TModalAnswer(QMessageBox::No).
std::unique_ptr<TModalAnswer> Answer(int way) {
    if (way < 0)
        return std::make_unique<TModalAnswer>(QMessageBox::No);
    if (way == int(TModalAnswer::TWay::Button))
        return std::make_unique<TModalAnswer>(QMessageBox::Yes);
    return std::make_unique<TModalAnswer>(static_cast<TModalAnswer::TWay>(way));
}

} // namespace

// Every test slot builds its own TPanelFixture, so no window, panel or model outlives a slot. Each
// _data slot supplies the rows for which its same-named slot runs once per row.
class TstQBCriterionPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newPanelShowsTheRootLineOnly();
    void controlTextsFollowTheDisplayRules_data();
    void controlTextsFollowTheDisplayRules();
    void operatorsShapeTheValueSlots_data();
    void operatorsShapeTheValueSlots();
    void conditionTreeWithGroupsReachesTheSql();
    void incompleteConditionsStayOutOfTheSql();
    void deleteAsksForConfirmation_data();
    void deleteAsksForConfirmation();
    void refusedCommandsShowTheirMessage_data();
    void refusedCommandsShowTheirMessage();
    void keyboardWalksTheControls_data();
    void keyboardWalksTheControls();
    void editorKeys();
    void fieldTreeInsertsAtTheCaret();
    void fieldDroppedFromTheCanvas();
    void havingPanelWrapsAndUnwrapsAggregates();
    void havingPanelReadsAggregatesFromSql();
    void changesElsewhereInTheModelAreShown();
    void operatorTableChangeKeepsOperatorsByName();
};

void TstQBCriterionPanel::newPanelShowsTheRootLineOnly() {
    TPanelFixture f;
    // A fresh panel has just the root line: caption "All", a single blank as its number, and the
    // focus on its group-kind control.
    QCOMPARE(f.Where().VisibleRows().size(), size_t(1));
    const TQBCriterionRow& root = f.Where().Root();
    QCOMPARE(root.GroupCaption, std::string("All"));
    QCOMPARE(root.Controls[qciNumber].Text, std::string(" "));
    QCOMPARE(f.Where().FocusedControl(), &f.Where().Root().Controls[qciGroupKind]);
    // A null parent is refused with std::runtime_error for both panel kinds, and for the HAVING
    // panel the message text is checked as well.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TQBWherePanel(nullptr));
    try {
        TQBHavingPanel orphan(nullptr);
    } catch (const std::runtime_error& error) {
        QCOMPARE(QString(error.what()), QString("Invalid parent for conditions panel"));
    }
}

void TstQBCriterionPanel::controlTextsFollowTheDisplayRules_data() {
    // The rows trace the rules. An empty text shows as nine blanks so the control keeps a
    // clickable width. Each of \r and \n becomes one blank, giving two between "A.ID" and "+ 1".
    // Up to 50 characters show whole, and a longer text keeps its first 50 and adds "...". The cut
    // counts characters, not bytes: the last row is 52 characters (54 bytes in UTF-8) and shows 49
    // x's, one é and "...".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("blank stays clickable") << ""
                                           << "         ";
    QTest::newRow("line breaks as blanks") << "A.ID\r\n+ 1"
                                           << "A.ID  + 1";
    QTest::newRow("50 characters whole") << QString(50, 'x') << QString(50, 'x');
    QTest::newRow("longer cut at 50")
        << QString(49, 'x') + "\u00e9\u00e9z" << QString(49, 'x') + "\u00e9...";
}

void TstQBCriterionPanel::controlTextsFollowTheDisplayRules() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // ControlDisplayText receives the UTF-8 bytes from toStdString, so the é row checks that a
    // multi-byte character survives the cut whole.
    QCOMPARE(ControlDisplayText(text.toStdString()), shown);
}

void TstQBCriterionPanel::operatorsShapeTheValueSlots_data() {
    // Each row pairs an operator with the number of value controls it creates and the expected
    // WHERE clause. IN keeps its whole list in one slot and gets parentheses in the SQL, NOT
    // BETWEEN takes two slots joined by AND, and IS NOT NULL takes none.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("slots");
    QTest::addColumn<QString>("where");
    QTest::newRow("one value") << "<>" << QStringList{"7"} << 1 << "WHERE (A.ID <> 7)";
    QTest::newRow("string") << "LIKE" << QStringList{"'Sm%'"} << 1 << "WHERE (A.ID LIKE 'Sm%')";
    QTest::newRow("parameter") << ">=" << QStringList{":since"} << 1 << "WHERE (A.ID >= :since)";
    QTest::newRow("list in one slot")
        << "IN" << QStringList{"1,2,3"} << 1 << "WHERE (A.ID IN (1,2,3))";
    QTest::newRow("two slots") << "NOT BETWEEN" << QStringList{"1", "A.B_ID"} << 2
                               << "WHERE (A.ID NOT BETWEEN 1 AND A.B_ID)";
    QTest::newRow("no slot") << "IS NOT NULL" << QStringList{} << 0 << "WHERE (A.ID IS NOT NULL)";
}

void TstQBCriterionPanel::operatorsShapeTheValueSlots() {
    QFETCH(QString, op);
    QFETCH(QStringList, values);
    QFETCH(int, slots);
    QFETCH(QString, where);
    TPanelFixture f;
    TQBCriterionRow& row = f.AddCondition(f.Where(), f.Where().Root(), "A.ID", op, values);
    QCOMPARE(row.SlotCount(), slots);
    // In the WHERE panel the aggregate control has no width. The value controls come last in
    // Controls, so the count is qciFirstValue plus the slot count, e.g. qciFirstValue + 2 for NOT
    // BETWEEN.
    QCOMPARE(row.Controls[qciLeftAggregate].Width, 0);
    QCOMPARE(int(row.Controls.size()), qciFirstValue + slots);
    QCOMPARE(QString::fromStdString(f.Clause("WHERE")), where);
    // Switching to one value keeps the first and drops the rest from the model too.
    f.Click(f.Where(), row, qciOperator);
    f.Choose(f.Where().OperatorMenu(), "=");
    QCOMPARE(int(row.Controls.size()), qciFirstValue + 1);
    QCOMPARE(f.Parser().Where()[0].Operands().Count(), 1);
    QCOMPARE(row.Incomplete(), slots == 0);
}

void TstQBCriterionPanel::conditionTreeWithGroupsReachesTheSql() {
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    f.AddCondition(panel, panel.Root(), "A.ID", "BETWEEN", {"1", "5"});
    TQBCriterionRow& second = f.AddCondition(panel, panel.Root(), "A.B_ID", "IN", {"1,2,3"});
    f.AddCondition(panel, panel.Root(), "A.SINCE", "IS NULL", {});
    // The relating word stands between the two BETWEEN slots.
    QCOMPARE(f.Line(panel, "1.").Operator->Relate, std::string("AND"));

    // Ctrl+Insert on a condition makes it the first member of an All group.
    f.Click(panel, second, qciLeftText);
    QTest::keyClick(panel.Editor(), Qt::Key_Escape);
    QTest::keyClick(&panel, Qt::Key_Insert, Qt::ControlModifier);
    // The same row object now stands for the group, and its condition moves down to 2.1. The model
    // keeps three top-level items, the second being a group of one.
    QCOMPARE(second.GroupCaption, std::string("All"));
    QCOMPARE(f.Line(panel, "2.1.").LeftText, std::string("A.B_ID"));
    QCOMPARE(f.Parser().Where().Count(), 3);
    QCOMPARE(f.Parser().Where()[1].Group().Count(), 1);

    // Adding on the group line puts the new condition inside the group as 2.2.; once the group is
    // set to Any, its members are joined by OR.
    f.AddCondition(panel, second, "A.NAME", "LIKE", {"'x%'"});
    f.Click(panel, second, qciGroupKind);
    f.Choose(panel.GroupKindMenu(), "Any");
    QCOMPARE(second.GroupCaption, std::string("Any"));

    QStringList numbers;
    for (const TQBCriterionRow* row : panel.VisibleRows())
        numbers << QString::fromStdString(row->NumberText());
    QCOMPARE(numbers, (QStringList{" ", "1.", "2.", "2.1.", "2.2.", "3."}));
    // Every condition sits in its own parentheses, a group adds one more pair around its members,
    // and the top level is joined by the root's kind, still All here, hence AND.
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID BETWEEN 1 AND 5) AND ((A.B_ID IN "
                                            "(1,2,3)) OR (A.NAME LIKE 'x%')) AND (A.SINCE IS "
                                            "NULL)"));

    // The root's kind joins the top level with OR.
    f.Click(panel, panel.Root(), qciGroupKind);
    f.Choose(panel.GroupKindMenu(), "Any");
    QCOMPARE(f.Parser().Where().GroupKind(), qgkAny);
    QVERIFY(f.Clause("WHERE").find(") OR ((A.B_ID") != std::string::npos);

    // Collapsing hides the members; the SQL keeps them.
    f.Click(panel, second, qciNumber);
    f.Choose(panel.RowMenu(), "Collapse condition");
    // Four lines are left: root, 1., 2. and 3.; the two members of group 2 are hidden.
    QCOMPARE(panel.VisibleRows().size(), size_t(4));
    QVERIFY(f.Clause("WHERE").find("A.NAME LIKE") != std::string::npos);
    // A click on the group-kind control of the collapsed group shows its two members again, back
    // to six lines.
    f.Click(panel, second, qciGroupKind);
    QCOMPARE(panel.VisibleRows().size(), size_t(6));
}

void TstQBCriterionPanel::incompleteConditionsStayOutOfTheSql() {
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    f.AddCondition(panel, panel.Root(), "A.ID", "=", {"1"});
    TQBCriterionRow& row = f.AddLine(panel, panel.Root());
    QVERIFY(row.Incomplete());
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 1)"));
    // A left side alone is not a condition: no "(A.NAME)" in the SQL.
    f.Type(panel, row, qciLeftText, "A.NAME");
    QVERIFY(row.Incomplete());
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 1)"));
    // BETWEEN opens two value slots. With only the first one typed the line is still incomplete,
    // so the clause stays unchanged until the second value arrives and the line joins with the
    // root's AND.
    f.Click(panel, row, qciOperator);
    f.Choose(panel.OperatorMenu(), "BETWEEN");
    f.Type(panel, row, qciFirstValue, "'a'");
    QVERIFY(row.Incomplete());
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 1)"));
    f.Type(panel, row, qciFirstValue + 1, "'m'");
    QVERIFY(!row.Incomplete());
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 1) AND (A.NAME BETWEEN 'a' AND 'm')"));
    // Emptying a value again takes the condition out again.
    f.Type(panel, row, qciFirstValue, "   ");
    // A value of three blanks counts as empty.
    QVERIFY(row.Incomplete());
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 1)"));
}

void TstQBCriterionPanel::deleteAsksForConfirmation_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("way"); // TModalAnswer::TWay, or -1 for the No button
    QTest::addColumn<bool>("deleted");
    QTest::newRow("menu, yes") << true << int(TModalAnswer::TWay::Button) << true;
    QTest::newRow("menu, no") << true << -1 << false;
    QTest::newRow("menu, escape") << true << int(TModalAnswer::TWay::EscapeKey) << false;
    QTest::newRow("keys, yes") << false << int(TModalAnswer::TWay::Button) << true;
    QTest::newRow("keys, closing the box") << false << int(TModalAnswer::TWay::Close) << false;
}

void TstQBCriterionPanel::deleteAsksForConfirmation() {
    QFETCH(bool, fromMenu);
    QFETCH(int, way);
    QFETCH(bool, deleted);
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    // The statement gives the lines root, 1. (A.ID = 1), 2. (an OR group) and its members 2.1. and
    // 2.2.: five visible lines and two top-level model items.
    f.Sync().SetSQL("SELECT * FROM A WHERE A.ID = 1 AND (A.NAME = 'x' OR A.B_ID = 2)");
    TQBCriterionRow& group = f.Line(panel, "2.");
    QCOMPARE(group.Rows.size(), size_t(2));
    std::unique_ptr<TModalAnswer> answer = Answer(way);
    // There are two ways to the same command: the row menu's "Delete condition", or Ctrl+Delete
    // with the focus on the group line. In the second, the click on the group-kind control opens
    // its menu, which Escape closes before the key goes to the panel.
    if (fromMenu) {
        f.Click(panel, group, qciNumber);
        f.Choose(panel.RowMenu(), "Delete condition");
    } else {
        f.Click(panel, group, qciGroupKind);
        QTest::keyClick(panel.GroupKindMenu(), Qt::Key_Escape);
        QTest::keyClick(&panel, Qt::Key_Delete, Qt::ControlModifier);
    }
    // The polling check covers the modal box being shown and then answered by the TModalAnswer
    // made beforehand; title and text are the same for both ways.
    QTRY_VERIFY(answer->Answered());
    QCOMPARE(answer->Title(), QString("Confirmation"));
    QCOMPARE(answer->Text(), QString("Are you sure you want to delete current condition(s)?"));
    // A deleted group takes its members with it, in the model as well.
    QCOMPARE(panel.VisibleRows().size(), size_t(deleted ? 2 : 5));
    QCOMPARE(f.Parser().Where().Count(), deleted ? 1 : 2);
    QCOMPARE(f.Clause("WHERE"), deleted ? std::string("WHERE (A.ID = 1)")
                                        : std::string("WHERE (A.ID = 1) AND ((A.NAME = 'x') OR "
                                                      "(A.B_ID = 2))"));
    if (deleted)
        QCOMPARE(panel.FocusedControl(), &panel.Root().Controls[qciGroupKind]);
}

void TstQBCriterionPanel::refusedCommandsShowTheirMessage_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleting the root") << " " << int(Qt::Key_Delete) << "Can't delete first row";
    QTest::newRow("collapsing the root")
        << " " << int(Qt::Key_Left) << "Can't collapse first condition";
}

void TstQBCriterionPanel::refusedCommandsShowTheirMessage() {
    QFETCH(QString, line);
    QFETCH(int, key);
    QFETCH(QString, message);
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    f.Sync().SetSQL("SELECT * FROM A WHERE A.ID = 1");
    panel.setFocus();
    panel.SetFocusedControl(&f.Line(panel, line.toStdString()), qciGroupKind);
    TModalAnswer answer(QMessageBox::Ok);
    // The key goes with Ctrl held, and the refusal comes as a message box answered with Ok. The
    // model and the lines stay as they were: one condition, two lines.
    QTest::keyClick(&panel, static_cast<Qt::Key>(key), Qt::ControlModifier);
    QTRY_VERIFY(answer.Answered());
    QCOMPARE(answer.Text(), message);
    QCOMPARE(f.Parser().Where().Count(), 1);
    QCOMPARE(panel.VisibleRows().size(), size_t(2));

    // The commands themselves refuse the same way, whatever called them.
    auto refusal = [&panel](auto command) {
        try {
            command();
        } catch (const std::runtime_error& error) {
            return QString(error.what());
        }
        return QString();
    };
    // The focus is still on the root's group-kind control, and the root is already a group, so
    // composing it is refused.
    QCOMPARE(refusal([&] { panel.MakeComposeCondition(); }),
             QString("Selected condition is already composed"));
    panel.SetFocusedControl(&f.Line(panel, "1."), qciLeftText);
    QCOMPARE(refusal([&] { panel.ExpandCollapse(); }),
             QString("Can't expand/collapse simple condition"));
    panel.SetFocusedControl(nullptr, 0);
    // With no focused control, AddCondition has no line to act on and refuses.
    QCOMPARE(refusal([&] { panel.AddCondition(); }), QString("There is no active button"));
}

void TstQBCriterionPanel::keyboardWalksTheControls_data() {
    // Lines: root, 1. A.ID = 1, 2. Any group, 2.1. A.NAME = 'x', 2.2. A.B_ID BETWEEN 1 AND 2.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::newRow("down from the root lands on the left side")
        << QList<int>{Qt::Key_Down} << "1." << int(qciLeftText);
    QTest::newRow("right walks the parts, then the next line")
        << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << "2."
        << int(qciGroupKind);
    QTest::newRow("left from the left side goes to the line above")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left} << "2."
        << int(qciGroupKind);
    // Three Downs and two Rights put the focus on the value of 2.1.; Down moves to the same part
    // of 2.2., its first BETWEEN value.
    QTest::newRow("down keeps the part") << QList<int>{Qt::Key_Down,  Qt::Key_Down,  Qt::Key_Down,
                                                       Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}
                                         << "2.2." << int(qciFirstValue);
    QTest::newRow("down onto a group line is its caption")
        << QList<int>{Qt::Key_Down, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << "2."
        << int(qciGroupKind);
    QTest::newRow("up on a group line is its caption")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up} << "2."
        << int(qciGroupKind);
    // Up on the root stays there. Of the six Downs, the fourth reaches 2.2. and the last two stay.
    // Of the five Rights, three reach the operator, the first BETWEEN value and the second, and
    // the last two stay on qciFirstValue + 1.
    QTest::newRow("stops at the last part")
        << QList<int>{Qt::Key_Up,    Qt::Key_Down,  Qt::Key_Down,  Qt::Key_Down,
                      Qt::Key_Down,  Qt::Key_Down,  Qt::Key_Down,  Qt::Key_Right,
                      Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}
        << "2.2." << int(qciFirstValue + 1);
}

void TstQBCriterionPanel::keyboardWalksTheControls() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, line);
    QFETCH(int, index);
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    f.Sync().SetSQL("SELECT * FROM A WHERE A.ID = 1 AND (A.NAME = 'x' OR A.B_ID BETWEEN 1 AND 2)");
    panel.setFocus();
    for (const int key : keys)
        QTest::keyClick(&panel, static_cast<Qt::Key>(key));
    const TQBControl* focused = panel.FocusedControl();
    QVERIFY(focused);
    QCOMPARE(QString::fromStdString(focused->Row->NumberText()), line);
    QCOMPARE(focused->Index, index);
}

void TstQBCriterionPanel::editorKeys() {
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    f.Sync().SetSQL("SELECT * FROM A WHERE A.ID = 1");
    TQBCriterionRow& row = f.Line(panel, "1.");
    panel.setFocus();
    panel.SetFocusedControl(&row, qciFirstValue);
    // Enter opens the editor with the text selected; Escape keeps the old text.
    QTest::keyClick(&panel, Qt::Key_Return);
    TQBMemoEx* editor = panel.Editor();
    QVERIFY(editor->isVisible());
    // The whole old value "1" is selected, so typing replaces it. After Escape the model still
    // holds "1" and the focus is back on the panel.
    QCOMPARE(editor->textCursor().selectedText(), QString("1"));
    QTest::keyClicks(editor, "42");
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->isVisible());
    QCOMPARE(row.Values[0], std::string("1"));
    QVERIFY(panel.hasFocus());

    // The editor grows with its text and moves nothing but its own line's later parts.
    QTest::keyClick(&panel, Qt::Key_Return);
    // The width is taken before typing, and the 27 typed characters must widen the editor.
    const int width = editor->width();
    QTest::keyClicks(editor, "1000000 + 2000000 + 3000000");
    QVERIFY(editor->width() > width);
    // Ctrl+Enter breaks the line; the break shows as a blank, and is kept in the model.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(editor, "+ 4");
    QCOMPARE(editor->toPlainText(), QString("1000000 + 2000000 + 3000000\n+ 4"));
    // Two text lines need at least two line spacings of height.
    QVERIFY(editor->height() >= 2 * editor->fontMetrics().lineSpacing());
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(row.Values[0], std::string("1000000 + 2000000 + 3000000\n+ 4"));
    QCOMPARE(ControlDisplayText(row.Values[0]), QString("1000000 + 2000000 + 3000000 + 4"));
    // The break reaches the generated SQL as a single blank between "3000000" and "+ 4".
    QVERIFY(f.Clause("WHERE").find("A.ID = 1000000 + 2000000 + 3000000 + 4") != std::string::npos);

    // Leaving the editor for another widget commits too.
    f.Click(panel, row, qciFirstValue);
    // The click opens the editor with the long value selected, so "9" replaces all of it. Moving
    // the focus to the HAVING panel commits, and the polling check waits for the editor to hide.
    QTest::keyClicks(editor, "9");
    f.Having().setFocus();
    QTRY_VERIFY(!editor->isVisible());
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 9)"));

    // The keyboard reaches the row menu too; the panel goes with its editor still open.
    panel.setFocus();
    // Shift+F10 opens the row menu for the focused line. "Add condition" makes a second top-level
    // item, and Return then opens the editor on the focused control of the new line.
    QTest::keyClick(&panel, Qt::Key_F10, Qt::ShiftModifier);
    f.Choose(panel.RowMenu(), "Add condition");
    QCOMPARE(f.Parser().Where().Count(), 2);
    QTest::keyClick(&panel, Qt::Key_Return);
    QVERIFY(editor->isVisible());
}

void TstQBCriterionPanel::fieldTreeInsertsAtTheCaret() {
    TPanelFixture f;
    f.Add("B", "X");
    TQBWherePanel& panel = f.Where();
    TQBCriterionRow& row = f.AddLine(panel, panel.Root());
    f.Type(panel, row, qciLeftText, "UPPER()");
    f.Click(panel, row, qciLeftText);
    TQBMemoEx* editor = panel.Editor();
    QTextCursor cursor = editor->textCursor();
    // In "UPPER()" position 6 lies between the two parentheses. Shift+Return opens the field tree
    // there instead of committing.
    cursor.setPosition(6);
    editor->setTextCursor(cursor);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    TQBTreeViewEx* tree = panel.FieldTree();
    QTRY_VERIFY(tree->isVisible());
    // One node per window, by key, sorted; its field rows below.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), QString("A"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QString("X"));
    // X, the key given to table B's window, lists six field rows.
    QCOMPARE(tree->topLevelItem(1)->childCount(), 6);
    QTreeWidgetItem* title = tree->findItems("TITLE", Qt::MatchExactly | Qt::MatchRecursive)[0];
    tree->setCurrentItem(title);
    // Return inserts the window key, a dot and the field name at the caret. The seven characters
    // of "X.TITLE" go in at 6, leaving the caret at 13, and the tree closes with the editor still
    // open.
    QTest::keyClick(tree, Qt::Key_Return);
    QVERIFY(!tree->isVisible());
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->toPlainText(), QString("UPPER(X.TITLE)"));
    QCOMPARE(editor->textCursor().position(), 13);

    // Escape closes the tree without inserting.
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_VERIFY(tree->isVisible());
    QTest::keyClick(tree, Qt::Key_Escape);
    QVERIFY(!tree->isVisible());
    QCOMPARE(editor->toPlainText(), QString("UPPER(X.TITLE)"));
    // Only this plain Return commits, storing the whole text as the left side.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(row.LeftText, std::string("UPPER(X.TITLE)"));
}

void TstQBCriterionPanel::fieldDroppedFromTheCanvas() {
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    f.Sync().SetSQL("SELECT * FROM A WHERE A.ID = 1");
    TQBCriterionRow& row = f.Line(panel, "1.");
    QWidget* canvas = f.Canvas().viewport();
    // Builds a mouse event with both local and global positions and sends it straight to the
    // canvas viewport, even when the point lies over the panel. This matches Qt's delivery of
    // moves to the widget where a held button was pressed.
    auto send = [canvas](QEvent::Type type, QPoint global, Qt::MouseButton button,
                         Qt::MouseButtons buttons) {
        const QPoint local = canvas->mapFromGlobal(global);
        QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    };
    // A press on the row of A.NAME and a 10-pixel move while held start a link drag. Two further
    // moves, 20 pixels off the start and then over the chosen control, and the release there end
    // the drag on the panel.
    auto drag = [&](int index) {
        const QPoint from = f.Canvas().CanvasToClient(f.RowTextPoint(f.Row("A", "NAME")));
        f.Press(f.RowTextPoint(f.Row("A", "NAME")));
        f.MoveHeld(f.RowTextPoint(f.Row("A", "NAME")) + QPoint(10, 10));
        QVERIFY(f.Canvas().IsDraggingLink());
        const QPoint over = panel.viewport()->mapToGlobal(f.Center(panel, row, index));
        send(QEvent::MouseMove, canvas->mapToGlobal(from) + QPoint(20, 20), Qt::NoButton,
             Qt::LeftButton);
        send(QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!f.Canvas().IsDraggingLink());
    };
    // The operator takes no field; the value does, as if typed.
    drag(qciOperator);
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 1)"));
    drag(qciFirstValue);
    QCOMPARE(row.Values[0], std::string("A.NAME"));
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = A.NAME)"));
    // Dropping on the panel creates no link on the canvas.
    QVERIFY(f.Canvas().LinkList().empty());
}

void TstQBCriterionPanel::havingPanelWrapsAndUnwrapsAggregates() {
    TPanelFixture f;
    TQBHavingPanel& panel = f.Having();
    f.Sync().SetSQL("SELECT A.NAME, SUM(A.AMOUNT) FROM A GROUP BY A.NAME");
    TQBCriterionRow& row = f.AddCondition(panel, panel.Root(), "A.AMOUNT", ">", {"A.SMALL"});
    // The HAVING panel gives each line an aggregate control with width, and before any aggregate
    // is picked the clause has the bare sides.
    QVERIFY(row.Controls[qciLeftAggregate].Width > 0);
    QCOMPARE(f.Clause("HAVING"), std::string("HAVING (A.AMOUNT > A.SMALL)"));

    f.Click(panel, row, qciLeftAggregate);
    f.Choose(panel.AggregateMenu(), "SUM");
    // Picking SUM wraps the left side in the model as a function named SUM whose first argument is
    // the old text. The line still shows only the argument, with the aggregate in its own control.
    const TQBFunctionDef& left = f.Parser().Having()[0].LeftExpression();
    QCOMPARE(left.Text(), std::string("SUM"));
    QCOMPARE(left.Args()[0].Text(), std::string("A.AMOUNT"));
    QCOMPARE(row.LeftText, std::string("A.AMOUNT"));
    // The right aggregate wraps the value the same way, giving MAX(A.SMALL).
    f.Click(panel, row, qciRightAggregate);
    f.Choose(panel.AggregateMenu(), "MAX");
    QCOMPARE(f.Clause("HAVING"), std::string("HAVING (SUM(A.AMOUNT) > MAX(A.SMALL))"));

    // Typing into an aggregated side changes the argument only; renaming keeps the argument.
    f.Type(panel, row, qciLeftText, "A.AMOUNT * 2");
    f.Click(panel, row, qciLeftAggregate);
    f.Choose(panel.AggregateMenu(), "AVG");
    QCOMPARE(f.Clause("HAVING"), std::string("HAVING (AVG(A.AMOUNT * 2) > MAX(A.SMALL))"));

    // The empty entry takes the aggregate away again.
    f.Click(panel, row, qciLeftAggregate);
    f.Choose(panel.AggregateMenu(), "");
    f.Click(panel, row, qciRightAggregate);
    f.Choose(panel.AggregateMenu(), "");
    QCOMPARE(f.Clause("HAVING"), std::string("HAVING (A.AMOUNT * 2 > A.SMALL)"));
    // The line keeps the argument text "A.AMOUNT * 2" while LeftAggregate is emptied.
    QVERIFY(row.LeftAggregate.empty());
}

void TstQBCriterionPanel::havingPanelReadsAggregatesFromSql() {
    TPanelFixture f;
    TQBHavingPanel& panel = f.Having();
    f.Sync().SetSQL("SELECT A.NAME, COUNT(*) FROM A GROUP BY A.NAME "
                    "HAVING SUM(A.AMOUNT) > 100 AND COUNT(*) BETWEEN MIN(A.SMALL) AND 10");
    const TQBCriterionRow& first = f.Line(panel, "1.");
    // Reading splits each aggregate call from its argument: SUM(A.AMOUNT) gives SUM and A.AMOUNT,
    // and COUNT(*) gives COUNT. In the BETWEEN, MIN(A.SMALL) sets RightAggregate and leaves
    // A.SMALL as the first value, while 10 stays plain.
    QCOMPARE(first.LeftAggregate, std::string("SUM"));
    QCOMPARE(first.LeftText, std::string("A.AMOUNT"));
    const TQBCriterionRow& second = f.Line(panel, "2.");
    QCOMPARE(second.LeftAggregate, std::string("COUNT"));
    QCOMPARE(second.RightAggregate, std::string("MIN"));
    QCOMPARE(second.Values, (std::vector<std::string>{"A.SMALL", "10"}));
    // Editing one part leaves the others as they were read.
    f.Type(panel, f.Line(panel, "2."), qciFirstValue + 1, "20");
    QCOMPARE(f.Clause("HAVING"), std::string("HAVING (SUM(A.AMOUNT) > 100) AND (COUNT(*) BETWEEN "
                                             "MIN(A.SMALL) AND 20)"));
}

void TstQBCriterionPanel::changesElsewhereInTheModelAreShown() {
    TPanelFixture f;
    TQBWherePanel& panel = f.Where();
    f.Add("B");
    f.AddCondition(panel, panel.Root(), "A.ID", "=", {"B.A_ID"});
    f.AddCondition(panel, panel.Root(), "A.NAME", "=", {"'x'"});
    // A new alias reaches the conditions through the model.
    f.Canvas().ApplyAlias(f.Window("A"), "Z");
    QCOMPARE(f.Line(panel, "1.").LeftText, std::string("Z.ID"));
    QCOMPARE(f.Line(panel, "2.").LeftText, std::string("Z.NAME"));
    // Renaming by hand replaces whole qualifiers only: XZ.NAME is not Z's.
    f.Type(panel, f.Line(panel, "2."), qciFirstValue, "XZ.NAME || Z.NAME");
    panel.RenameTableReference("Z", "Q");
    QCOMPARE(f.Line(panel, "2.").LeftText, std::string("Q.NAME"));
    QCOMPARE(f.Line(panel, "2.").Values[0], std::string("XZ.NAME || Q.NAME"));
    f.Type(panel, f.Line(panel, "2."), qciFirstValue, "'x'");
    // Closing a window removes the conditions on its table: the panel follows, and clicking
    // what is left works on live conditions.
    f.Canvas().RemoveTable(f.Window("B"));
    QCOMPARE(panel.VisibleRows().size(), size_t(2));
    f.Type(panel, f.Line(panel, "1."), qciFirstValue, "'y'");
    // The clause now holds only the condition that was typed into, with its new value.
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (Z.NAME = 'y')"));
    // A new statement replaces the lines.
    f.Sync().SetSQL("SELECT * FROM A WHERE A.SMALL < 3");
    // Root and one line, read from the new statement's WHERE.
    QCOMPARE(panel.VisibleRows().size(), size_t(2));
    QCOMPARE(f.Line(panel, "1.").LeftText, std::string("A.SMALL"));
}

void TstQBCriterionPanel::operatorTableChangeKeepsOperatorsByName() {
    TPanelFixture f;
    f.Sync().SetSQL("SELECT A.NAME, COUNT(*) FROM A WHERE A.ID = 1 AND A.NAME LIKE 'x%' "
                    "GROUP BY A.NAME HAVING COUNT(*) > 1");
    // The new table lists <>, = and > at indexes 0, 1 and 2; LIKE is not in it.
    TQBOperators table;
    table.Add("<>");
    table.Add("=");
    table.Add(">");
    // The WHERE panel is told before and after the table is replaced; the HAVING panel is told
    // neither time.
    f.Where().OperatorsChanging();
    f.Parser().Operators().Assign(table);
    f.Where().OperatorsChanged();
    // A line whose operator is gone takes the first one, in the model too.
    QCOMPARE(f.Line(f.Where(), "1.").Operator->Caption, std::string("="));
    QCOMPARE(f.Line(f.Where(), "2.").Operator->Caption, std::string("<>"));
    // A.NAME LIKE 'x%' becomes A.NAME <> 'x%' in the generated clause.
    QCOMPARE(f.Clause("WHERE"), std::string("WHERE (A.ID = 1) AND (A.NAME <> 'x%')"));
    // A panel not told beforehand reads its lines again from the new table.
    QCOMPARE(f.Line(f.Having(), "1.").Operator, &f.Parser().Operators()[2]);
}

QTEST_MAIN(TstQBCriterionPanel)
#include "tst_QBCriterionPanel.moc"
