#pragma once
// The one answerer of modal dialogs for the window tests.

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <variant>

namespace orv::test {

// Answers every modal dialog that opens while it lives, in the order they open: each takes the
// next queued answer; without one, a message box gets OK (No where it has no OK), a text
// prompt and any other dialog are cancelled. Keeps each dialog's text (a message box's text, a
// prompt's label, empty for others) and title, from the moment it is shown: it watches dialogs
// being shown instead of polling, so right after an action a test can tell that none opened.
class TModalAnswerer : public QObject {
public:
    // Answers that are not a message box's button.
    enum class TWay {
        EscapeKey, // presses Escape in the dialog
        Close      // closes its window
    };

    TModalAnswerer();
    // Queues the first answer at once.
    explicit TModalAnswerer(QMessageBox::StandardButton button);
    explicit TModalAnswerer(TWay way);
    ~TModalAnswerer() override;

    void Answer(QMessageBox::StandardButton button) { FAnswers.emplace_back(button); }
    void Answer(TWay way) { FAnswers.emplace_back(way); }
    // A text prompt's text; an empty text cancels the prompt.
    void Type(const QString& text) { FAnswers.emplace_back(text); }

    bool Answered() const { return !Texts.isEmpty(); }
    // The last dialog's text and title.
    QString Text() const { return Texts.isEmpty() ? QString() : Texts.back(); }
    QString Title() const { return Titles.isEmpty() ? QString() : Titles.back(); }

    QStringList Texts;  // in the order the dialogs opened
    QStringList Titles; // their window titles

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using TAnswer = std::variant<std::monostate, QMessageBox::StandardButton, TWay, QString>;
    void Respond(QWidget* dialog, const TAnswer& answer);
    std::deque<TAnswer> FAnswers;
};

} // namespace orv::test
