#pragma once
// What the workbench tests share: the EMPLOYEE example database and an answerer for the
// modal boxes the window opens.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <string>

namespace orv::workbench::test {

// Builds the EMPLOYEE database from the example script of firebird3.0-examples into folder
// and returns its path; empty (and the reason in `error`) when the script is not installed.
std::string CreateEmployeeDatabase(const std::string& folder, QString& error);

// Answers every message box and text prompt that opens, in order: a message box with the
// next button, a prompt with the next text (an empty text cancels it). Without a queued
// answer, message boxes get OK or No and prompts are cancelled. Keeps what each one said.
class TModalAnswerer {
public:
    TModalAnswerer();
    void Answer(QMessageBox::StandardButton button) { FAnswers.push_back({button, {}}); }
    void Type(const QString& text) { FAnswers.push_back({QMessageBox::NoButton, text}); }

    QStringList Texts;  // message texts and prompt labels, in order
    QStringList Titles; // their window titles

private:
    struct TAnswer {
        QMessageBox::StandardButton button;
        QString text;
    };
    void Poll();
    std::deque<TAnswer> FAnswers;
    QTimer FTimer;
};

} // namespace orv::workbench::test
