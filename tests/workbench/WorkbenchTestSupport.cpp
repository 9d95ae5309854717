/*
 * Builds the sample employee database with the isql-fb tool and holds a polling variant of the
 * modal answerer for workbench tests.
 */
#include "WorkbenchTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QProcess>

namespace orv::workbench::test {

// Returns the database path on success. Returns an empty string with error set when no script is
// found, or when isql-fb fails or takes more than three minutes.
std::string CreateEmployeeDatabase(const std::string& folder, QString& error) {
    const QStringList candidates = {
        "/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz",
        "/usr/share/doc/firebird3.0-examples/examples/empbuild/employee.sql.gz"};
    QString script;
    for (const QString& candidate : candidates)
        if (QFile::exists(candidate)) {
            script = candidate;
            break;
        }
    if (script.isEmpty()) {
        error = "employee.sql.gz not found: install firebird3.0-examples";
        return {};
    }
    QProcess isql;
    isql.setWorkingDirectory(QString::fromStdString(folder));
    // The shell decompresses the script and pipes it into isql-fb in batch mode; the returned path
    // assumes the database is created in the working directory set above.
    isql.start("/bin/sh", {"-c", "zcat '" + script + "' | isql-fb -b -q -user SYSDBA"});
    if (!isql.waitForFinished(180000) || isql.exitCode() != 0) {
        error = "isql-fb failed: " + QString::fromLocal8Bit(isql.readAllStandardError());
        return {};
    }
    return folder + "/employee.fdb";
}

TModalAnswerer::TModalAnswerer() {
    FTimer.setInterval(20);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
}

// On every 20 ms tick it looks only at the active modal widget, and only message boxes and input
// dialogs are handled.
void TModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Texts << box->text();
        Titles << box->windowTitle();
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        if (!FAnswers.empty()) {
            button = FAnswers.front().button;
            FAnswers.pop_front();
        }
        if (button == QMessageBox::NoButton)
            button = box->button(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        box->button(button)->click();
    } else if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
        Texts << prompt->labelText();
        Titles << prompt->windowTitle();
        QString text;
        // Both dialog kinds take the next queued entry in order, so answers must be queued in the
        // same order the dialogs appear.
        if (!FAnswers.empty()) {
            text = FAnswers.front().text;
            FAnswers.pop_front();
        }
        if (text.isEmpty()) {
            prompt->reject();
        } else {
            prompt->setTextValue(text);
            prompt->accept();
        }
    }
}

} // namespace orv::workbench::test
