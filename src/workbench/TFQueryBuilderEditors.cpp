// The workbench's editor tabs: files, the repository of saved queries, the builder's text
// and the questions asked before a tab or the window closes.

#include "config/TApplicationData.h"
#include "config/ui/TConfigGrid.h"
#include "workbench/SqlTextFile.h"
#include "workbench/TFQueryBuilder.h"
#include "workbench/TQueryResultModel.h"
#include "workbench/TSqlEditor.h"
#include "workbench/TWorkbenchBuilderPage.h"
#include "workbench/WorkbenchSql.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTabWidget>
#include <stdexcept>

namespace orv::workbench {

namespace {

const QString kSqlFileFilter =
    QStringLiteral("SQL Files (*.sql);;Text Files (*.txt);;All Files (*)");

// Only a to z are changed, so every other byte, including the bytes of UTF-8 sequences, compares
// exactly and the result does not depend on the locale.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Saved texts compare without regard to the letter case of A to Z only.
bool SameSqlText(const std::string& a, const std::string& b) {
    // Lengths must match, so "select 1" and "SELECT 1 " differ by the trailing space.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    return true;
}

// An empty string is blank too, since find_first_not_of returns npos for it.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

} // namespace

// A cancelled dialog, or one with no file, does nothing. Loading needs an existing file; when
// saving, a name typed as "report" becomes "report.sql" through the default suffix.
void TFQueryBuilder::RunFileCommand(bool load) {
    QFileDialog dialog(this, load ? tr("Load SQL File") : tr("Save SQL File"), {}, kSqlFileFilter);
    dialog.setObjectName(load ? QStringLiteral("OpenSQLDialog") : QStringLiteral("SaveSQLDialog"));
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setAcceptMode(load ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(load ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (load)
        LoadQueryFromFile(dialog.selectedFiles().front());
    else
        SaveQueryToFile(dialog.selectedFiles().front());
}

void TFQueryBuilder::LoadQueryFromFile(const QString& fileName) {
    // Read first: a file that cannot be loaded leaves the editor as it was.
    const std::string text = ReadSqlTextFile(fileName);
    FCurrentEditor->SetUtf8Text(text);
    // The builder parses the editor's text as it now stands, so the builder and the editor start
    // from the same query.
    QueryBuilder->SetSQL(FCurrentEditor->Utf8Text());
    ShowPage(cxTabSQL);
}

// On the builder page, the built SQL is put into the editor first, so the file and the editor hold
// the same text.
void TFQueryBuilder::SaveQueryToFile(const QString& fileName) {
    if (PageActive(cxTabBuilder))
        FCurrentEditor->SetUtf8Text(QueryBuilder->GetSQL());
    WriteSqlTextFile(fileName, FCurrentEditor->Utf8Text());
}

// The builder page is shown only when the text parsed; otherwise the SQL page stays in view.
void TFQueryBuilder::ImportToBuilder() {
    QueryBuilder->SetSQL(FCurrentEditor->Utf8Text());
    if (QueryBuilder->Valid())
        ShowPage(cxTabBuilder);
}

void TFQueryBuilder::ExportFromBuilder() {
    FCurrentEditor->SetUtf8Text(QueryBuilder->GetSQL());
    ShowPage(cxTabSQL);
}

// Only the builder and the current editor are cleared; the other tabs keep their text.
void TFQueryBuilder::ClearCurrent() {
    QueryBuilder->Clear();
    FCurrentEditor->clear();
    SetResultPageVisible(false);
}

// The token is located in bytes because the editor's text is handled as UTF-8; TokenSelection is
// given the editor's byte length as well as the position and token size.
void TFQueryBuilder::QueryBuilderParserError(const std::string& message, const std::string& token,
                                             int scannerPosition) {
    const TTokenSelection selection = TokenSelection(
        scannerPosition, static_cast<int>(token.size()), FCurrentEditor->ByteLength());
    FCurrentEditor->SelectBytes(selection.start, selection.length);
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(message), QMessageBox::Ok);
}

// A negative ID finds nothing without touching the cursor. On success the queries cursor stays on
// that row, which QueryRowText and the later reads of NAME and ID rely on.
bool TFQueryBuilder::LocateQuery(std::int64_t id) {
    config::TConfigCursor& queries = FData.pFIBQueries();
    return id >= 0 && queries.Active() && queries.Locate({"ID"}, {id});
}

std::string TFQueryBuilder::QueryRowText() const {
    return FData.pFIBQueries().AsString("SQL_TEXT");
}

// The query taken is the queries cursor's current row; a tab already showing that ID is brought
// forward instead of opening a second one.
void TFQueryBuilder::OpenRepositoryQuery() {
    config::TConfigCursor& queries = FData.pFIBQueries();
    if (!queries.Active() || queries.RecordCount() == 0)
        return;
    const std::int64_t id = queries.AsInteger("ID");
    int target = -1;
    for (int tab = 0; tab < EditorCount(); ++tab)
        if (Editor(tab)->QueryId() == id) {
            target = tab;
            break;
        }
    if (target < 0) {
        TSqlEditor* editor = NewEditor(cxPageEditors);
        editor->SetQueryId(id);
        editor->SetUtf8Text(queries.AsString("SQL_TEXT"));
        target = cxPageEditors->addTab(editor, QString::fromStdString(queries.AsString("NAME")));
    }
    cxPageEditors->setCurrentIndex(target);
    ShowPage(cxTabSQL);
    Editor(target)->setFocus();
}

void TFQueryBuilder::SaveRepositoryQuery() {
    config::TConfigCursor& queries = FData.pFIBQueries();
    TSqlEditor* editor = FCurrentEditor;
    // From the Builder page the query built there is stored, but never out of sight: it goes
    // into the editor first, and the SQL page shows it. An empty builder replaces nothing.
    if (PageActive(cxTabBuilder)) {
        const std::string built = QueryBuilder->GetSQL();
        if (!IsBlank(built) && built != editor->Utf8Text()) {
            editor->SetUtf8Text(built);
            ShowPage(cxTabSQL);
        }
    }
    if (IsBlank(editor->Utf8Text()))
        throw std::runtime_error(tr("An empty query is not saved.").toStdString());
    if (LocateQuery(editor->QueryId())) {
        queries.Edit();
    } else {
        // With 7 rows stored, the proposed name is "<New Query 7>"; cancelling the name dialog
        // keeps that name, and the row is still stored.
        const QString proposed = tr("<New Query %1>").arg(queries.RecordCount());
        bool ok = false;
        QString name =
            QInputDialog::getText(this, windowTitle(), tr("Insert a name for the new query:"),
                                  QLineEdit::Normal, proposed, &ok);
        if (!ok)
            name = proposed;
        queries.Insert();
        queries.SetString("NAME", name.toStdString());
    }
    try {
        queries.SetString("SQL_TEXT", editor->Utf8Text());
        queries.Post();
    } catch (...) {
        // A failed post cancels the edit or insert, so the cursor is not left in that state, and
        // the error goes on to the caller.
        queries.Cancel();
        throw;
    }
    // The scratch editor is emptied once its text is stored as a row, and it is given no query ID.
    if (editor == cxMemoNewQuery) {
        editor->clear();
    } else if (editor->QueryId() != queries.AsInteger("ID")) {
        // The tab's query was deleted meanwhile: it now shows the row just stored.
        editor->SetQueryId(queries.AsInteger("ID"));
        cxPageEditors->setTabText(cxPageEditors->indexOf(editor),
                                  QString::fromStdString(queries.AsString("NAME")));
        UpdateCaption();
    }
}

void TFQueryBuilder::cxPageEditorsChange(int index) {
    TSqlEditor* editor = Editor(index);
    if (!editor)
        return;
    // The queries cursor is moved to this tab's row, so later reads of the cursor refer to this
    // tab's query.
    FCurrentEditor = editor;
    LocateQuery(editor->QueryId());
    UpdateCaption();
    ScheduleUpdate();
}

bool TFQueryBuilder::cxPageEditorsCanClose(int index) {
    TSqlEditor* editor = Editor(index);
    // The scratch editor's tab can never be closed.
    if (!editor || editor == cxMemoNewQuery)
        return false;
    cxPageEditors->setCurrentIndex(index);
    const bool rowFound = LocateQuery(editor->QueryId());
    // A tab counts as changed if its row is gone or its text differs beyond A to Z letter case:
    // "select 1" against a stored "SELECT 1" asks nothing.
    if (!rowFound || !SameSqlText(QueryRowText(), editor->Utf8Text())) {
        const QString name = rowFound ? QString::fromStdString(FData.pFIBQueries().AsString("NAME"))
                                      : cxPageEditors->tabText(index);
        const auto answer = QMessageBox::question(
            this, windowTitle(), tr("Save changes to query %1?").arg(name),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape)
            return false;
        // If saving throws, the tab stays open, because the removal below is not reached.
        if (answer == QMessageBox::Yes)
            SaveRepositoryQuery();
    }
    cxPageEditors->removeTab(cxPageEditors->indexOf(editor));
    editor->deleteLater();
    return true;
}

// Each tab is checked in turn, and a warning is shown for each one with unsaved text; the first
// answer other than Yes keeps the window open. The scratch tab counts as unsaved when it holds
// anything but blanks.
bool TFQueryBuilder::FormCloseQuery() {
    for (int tab = 0; tab < EditorCount(); ++tab) {
        cxPageEditors->setCurrentIndex(tab);
        TSqlEditor* editor = Editor(tab);
        const std::string text = editor->Utf8Text();
        bool unsaved;
        if (editor == cxMemoNewQuery)
            unsaved = !IsBlank(text);
        else
            unsaved = !LocateQuery(editor->QueryId()) || !SameSqlText(QueryRowText(), text);
        if (!unsaved)
            continue;
        const auto answer = QMessageBox::warning(
            this, windowTitle(),
            tr("Query %1 are not saved. Exit anyway?").arg(cxPageEditors->tabText(tab)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
    }
    return true;
}

// A pending edit in the queries grid is posted; a posting error is shown but does not stop the
// close, and the connection is closed either way.
void TFQueryBuilder::FormClose() {
    config::TConfigCursor& queries = FData.pFIBQueries();
    if (queries.State() == config::TCursorState::csEdit ||
        queries.State() == config::TCursorState::csInsert) {
        try {
            cxGridQueriesList->PostRow();
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()));
        }
    }
    CloseConnection();
}

} // namespace orv::workbench
