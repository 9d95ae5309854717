#pragma once
// The workbench's SQL editor: highlighting, line numbers and matching brackets.

#include "workbench/QsciHeaders.h"

#include <QKeySequence>
#include <cstdint>
#include <string>

class QsciLexerSQL;

namespace orv::workbench {

class TSqlEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TSqlEditor(QWidget* parent = nullptr);

    // "Courier New", 10 points (a fixed-pitch face where the system has no Courier New).
    static QFont EditorFont();
    // A new editor takes over this one's font, so that all of them look the same.
    void CopySettingsFrom(const TSqlEditor& source);
    void SetEditorFont(const QFont& font);

    // The whole text, UTF-8, line breaks as they stand; positions in it are the editor's.
    std::string Utf8Text() const;
    void SetUtf8Text(const std::string& text);
    bool HasText() const;
    // Selects `length` bytes from the 0-based byte offset `start` and shows them.
    void SelectBytes(int start, int length);
    int ByteLength() const;

    // The saved query this editor shows (QUERIES.ID); -1 for the scratch editor.
    std::int64_t QueryId() const { return FQueryId; }
    void SetQueryId(std::int64_t id) { FQueryId = id; }
    // Frees keys the editor binds itself (Ctrl+L, Ctrl+D, ...) for the window's commands.
    void ReleaseKeys(const QList<QKeySequence>& keys);

private:
    QsciLexerSQL* FLexer; // owned by this editor
    std::int64_t FQueryId = -1;
};

} // namespace orv::workbench
