/*
 * Sets up the QScintilla widget as the SQL editor and gives byte-based access to its text. The
 * constructor sets UTF-8 mode, the SQL lexer, a line-number margin and the editor font.
 * SetEditorFont updates the widget, the lexer and the margins separately, since each keeps its own
 * font. Text and positions travel as UTF-8 bytes, the same units as Scintilla's own positions.
 */
#include "workbench/TSqlEditor.h"

#include <QFontDatabase>

namespace orv::workbench {

TSqlEditor::TSqlEditor(QWidget* parent) : QsciScintilla(parent) {
    setUtf8(true);
    FLexer = new QsciLexerSQL(this);
    setLexer(FLexer);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    // The width is measured for five digits, so line numbers up to 99999 fit. Margin 1 gets zero
    // width and is hidden.
    setMarginWidth(0, QStringLiteral("00000"));
    setMarginWidth(1, 0);
    setBraceMatching(QsciScintilla::SloppyBraceMatch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAutoIndent(true);
    SetEditorFont(EditorFont());
}

QFont TSqlEditor::EditorFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // Where the Courier New found is not fixed-pitch, the platform's fixed font is used instead,
    // still at 10 points.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

void TSqlEditor::SetEditorFont(const QFont& font) {
    setFont(font);
    FLexer->setDefaultFont(font);
    FLexer->setFont(font, -1); // every style, keywords and comments included
    setMarginsFont(font);
    // Measured again after the margin font changes, because the width string is measured in that
    // font.
    setMarginWidth(0, QStringLiteral("00000"));
}

void TSqlEditor::CopySettingsFrom(const TSqlEditor& source) {
    SetEditorFont(source.font());
}

std::string TSqlEditor::Utf8Text() const {
    return text().toStdString();
}

void TSqlEditor::SetUtf8Text(const std::string& text) {
    setText(QString::fromStdString(text));
}

bool TSqlEditor::HasText() const {
    // Counts bytes, not characters: SCI_GETTEXTLENGTH reports the UTF-8 length.
    return ByteLength() > 0;
}

int TSqlEditor::ByteLength() const {
    return static_cast<int>(SendScintilla(SCI_GETTEXTLENGTH));
}

void TSqlEditor::ReleaseKeys(const QList<QKeySequence>& keys) {
    for (const QKeySequence& sequence : keys) {
        if (sequence.isEmpty())
            continue;
        // Only the first key of each sequence is compared. A command holding it as primary or
        // alternate key loses that binding, set to 0.
        const int key = sequence[0].toCombined();
        for (QsciCommand* command : standardCommands()->commands()) {
            if (command->key() == key)
                command->setKey(0);
            if (command->alternateKey() == key)
                command->setAlternateKey(0);
        }
    }
}

void TSqlEditor::SelectBytes(int start, int length) {
    // SCI_SETSEL takes anchor and caret as byte positions, leaving the caret at start + length.
    // SCI_SCROLLCARET then brings it into view.
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(start + length));
    SendScintilla(SCI_SCROLLCARET);
}

} // namespace orv::workbench
