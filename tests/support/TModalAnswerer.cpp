/*
 * Answers modal dialogs by watching the application's events. The filter notices each modal window
 * as it is shown, records its text and title, takes the next queued answer, and posts a call that
 * responds once the dialog's own event loop is running. Respond chooses the action from the kind
 * of answer and the class of the dialog.
 */
#include "TModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QPointer>
#include <QTest>

namespace orv::test {

TModalAnswerer::TModalAnswerer() {
    qApp->installEventFilter(this);
}

TModalAnswerer::TModalAnswerer(QMessageBox::StandardButton button) : TModalAnswerer() {
    Answer(button);
}

TModalAnswerer::TModalAnswerer(TWay way) : TModalAnswerer() {
    Answer(way);
}

TModalAnswerer::~TModalAnswerer() {
    qApp->removeEventFilter(this);
}

bool TModalAnswerer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* dialog = static_cast<QWidget*>(watched);
    if (!dialog->isWindow() || !dialog->isModal())
        return false;
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        Texts << box->text();
    else if (auto* prompt = qobject_cast<QInputDialog*>(dialog))
        Texts << prompt->labelText();
    else
        Texts << QString();
    Titles << dialog->windowTitle();
    // With no queued answer this stays monostate, which Respond turns into the default: OK, or No
    // where there is no OK, for a message box, and cancel for anything else.
    TAnswer answer;
    if (!FAnswers.empty()) {
        answer = FAnswers.front();
        FAnswers.pop_front();
    }
    // Answered from the dialog's own event loop, which starts once it is shown.
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<QWidget>(dialog), answer] {
            if (target)
                Respond(target, answer);
        },
        Qt::QueuedConnection);
    // Returning false lets the show go ahead normally; the filter only observes it.
    return false;
}

void TModalAnswerer::Respond(QWidget* dialog, const TAnswer& answer) {
    if (const auto* way = std::get_if<TWay>(&answer)) {
        if (*way == TWay::EscapeKey)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        if (const auto* chosen = std::get_if<QMessageBox::StandardButton>(&answer))
            button = *chosen;
        // Reached for a monostate answer and also for a text answer given to a message box.
        if (button == QMessageBox::NoButton)
            button = box->button(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        QTest::mouseClick(box->button(button), Qt::LeftButton);
        return;
    }
    if (auto* prompt = qobject_cast<QInputDialog*>(dialog)) {
        const auto* text = std::get_if<QString>(&answer);
        if (text && !text->isEmpty()) {
            prompt->setTextValue(*text);
            prompt->accept();
            return;
        }
    }
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->reject();
    else
        dialog->close();
}

} // namespace orv::test
