// The in-place editor of the criteria panels and its field tree.

#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBPanelImages.h"
#include "querybuilder/ui/TQBCriterionPanel.h"
#include "querybuilder/ui/TQBMemoEx.h"
#include "querybuilder/ui/TQBTreeViewEx.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QScreen>

namespace orv::qb::ui {

// The editor counts as open exactly while FEditRow is set; FinishEditing clears it before hiding
// anything, so code reached from those hides already sees the editor as closed.
bool TQBCriterionPanel::EditorOpen() const {
    return FEditRow != nullptr;
}

// With no parser bound, the name is returned as it is, unquoted.
std::string TQBCriterionPanel::QuoteName(const std::string& name) const {
    return FParser ? FParser->Scanner().QuoteName(name) : name;
}

void TQBCriterionPanel::OpenEditor(TQBControl& control) {
    TQBCriterionRow& row = *control.Row;
    // Only the left text and the value slots (indices from qciFirstValue up) take typed text;
    // group lines and all other parts are ignored.
    if (row.IsGroup() || (control.Index != qciLeftText && control.Index < qciFirstValue))
        return;
    // The slot is only read when the control is a value slot; for the left text the next line
    // takes LeftText instead.
    const size_t slot = static_cast<size_t>(control.Index - qciFirstValue);
    const std::string& text = control.Index == qciLeftText ? row.LeftText : row.Values.at(slot);
    EnsureFocusedVisible();
    FEditRow = &row;
    FEditIndex = control.Index;
    FEditorExtra = 0;
    // The editor starts one line high and exactly as wide as its control; FitEditor then grows it
    // to the text.
    FEditorHeight = FLineHeight;
    {
        // The blocker keeps the editor's change signals from firing while its text is loaded.
        const QSignalBlocker blocker(FEditor);
        FEditor->setPlainText(QString::fromStdString(text));
    }
    FEditor->selectAll();
    FitEditor();
    FEditor->show();
    FEditor->setFocus(Qt::OtherFocusReason);
    // The tree is refilled on each opening, so it lists the canvas windows as they are now.
    FillFieldTree();
}

void TQBCriterionPanel::FitEditor() {
    if (!EditorOpen())
        return;
    const TQBControl& control = FEditRow->Controls[static_cast<size_t>(FEditIndex)];
    const QSize extent = FEditor->TextExtent();
    // Example: a control 60 px wide holding text 90 px wide gives an extra of 30, and LayoutRows
    // moves the rest of the line right by that much.
    FEditorExtra = std::max(0, extent.width() - control.Width);
    FEditorHeight = std::max(FLineHeight, extent.height());
    LayoutRows();
}

void TQBCriterionPanel::PlaceEditor() {
    if (!EditorOpen())
        return;
    const QRect rect = ControlRect(FEditRow->Controls[static_cast<size_t>(FEditIndex)]);
    // The width comes from the laid-out control and the height from FEditorHeight, so multi-line
    // text gets room below.
    FEditor->setGeometry(rect.left(), rect.top(), rect.width(), FEditorHeight);
}

void TQBCriterionPanel::FinishEditing(bool commit, bool takeFocus) {
    if (!EditorOpen())
        return;
    TQBCriterionRow* row = FEditRow;
    const int index = FEditIndex;
    // The text is read and the edit state cleared first, so EditorOpen is already false during the
    // hides and the write below.
    const std::string text = FEditor->toPlainText().trimmed().toStdString();
    FEditRow = nullptr;
    FEditIndex = -1;
    FEditorExtra = 0;
    if (FFieldTree->isVisible()) {
        // While FTreeClosing is set, CloseFieldTree returns at once, so hiding the tree here
        // cannot insert into the editor.
        FTreeClosing = true;
        FFieldTree->hide();
        FTreeClosing = false;
    }
    // Focus is checked before the hide, because hiding the editor takes its focus away.
    const bool hadFocus = FEditor->hasFocus();
    FEditor->hide();
    // The write goes through RunCommand, so a refused value shows its message instead of escaping
    // this method.
    if (commit)
        RunCommand([this, row, index, &text] { WriteControlText(*row, index, text); });
    // Relayout because FEditorExtra is back to 0 and the line closes up again.
    LayoutRows();
    if (takeFocus || hadFocus)
        setFocus(Qt::OtherFocusReason);
}

void TQBCriterionPanel::FillFieldTree() {
    FFieldTree->clear();
    // The width goes back to 150 even when there is no canvas to list.
    FTreeWidth = 150;
    if (!FWorkArea)
        return;
    const QFontMetrics metrics(FFieldTree->font());
    int longest = 0;
    for (const auto& window : FWorkArea->TableWindows()) {
        auto* node = new QTreeWidgetItem(FFieldTree, {QString::fromStdString(window->Key())});
        node->setIcon(0, TableImage());
        for (int i = 0; i < window->ItemCount(); ++i) {
            const TQBListItem& item = window->Item(i);
            if (!item.IsField())
                continue;
            const QString name = QString::fromStdString(item.Name);
            auto* leaf = new QTreeWidgetItem(node, {name});
            leaf->setIcon(0, FieldImage());
            longest = std::max(longest, metrics.horizontalAdvance(name));
        }
    }
    FFieldTree->expandAll();
    // Example: a longest field name of 120 px gives 205; any name narrower than 65 px keeps the
    // width at 150.
    FTreeWidth = std::max(150, longest + 85);
}

void TQBCriterionPanel::OpenFieldTree() {
    if (!EditorOpen() || FFieldTree->isVisible())
        return;
    const int height = 200;
    QPoint place = FEditor->mapToGlobal(QPoint(0, FEditor->height()));
    if (const QScreen* screen = FEditor->screen()) {
        const QRect available = screen->availableGeometry();
        // If a 200 px tree placed below the editor would pass the bottom of the screen's available
        // area, it opens above the editor instead.
        if (place.y() + height > available.bottom())
            place.setY(FEditor->mapToGlobal(QPoint(0, 0)).y() - height);
    }
    FFieldTree->setGeometry(QRect(place, QSize(FTreeWidth, height)));
    // The first window is made current, so keyboard navigation has a starting point.
    if (!FFieldTree->currentItem() && FFieldTree->topLevelItemCount() > 0)
        FFieldTree->setCurrentItem(FFieldTree->topLevelItem(0));
    FFieldTree->show();
    FFieldTree->setFocus(Qt::PopupFocusReason);
}

void TQBCriterionPanel::CloseFieldTree(bool insert) {
    // The flag stops a second run when hiding the tree leads back here.
    if (FTreeClosing)
        return;
    FTreeClosing = true;
    QString key;
    QString field;
    // The selection is read before the tree is hidden.
    const bool chosen = FFieldTree->SelectedField(key, field);
    FFieldTree->hide();
    FTreeClosing = false;
    // If the editor closed in the meantime, there is nothing to insert into.
    if (!EditorOpen())
        return;
    if (insert && chosen) {
        QTextCursor cursor = FEditor->textCursor();
        // The insertion goes at the caret and replaces any selection; key orders and field id give
        // orders.id, with each part quoted by the parser's scanner.
        cursor.insertText(QString::fromStdString(QuoteName(key.toStdString()) + "." +
                                                 QuoteName(field.toStdString())));
        FEditor->setTextCursor(cursor);
    }
    // Focus goes back to the editor whether or not a field was inserted.
    FEditor->activateWindow();
    FEditor->setFocus(Qt::OtherFocusReason);
}

} // namespace orv::qb::ui
