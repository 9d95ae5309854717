#include "WorkbenchTestSupport.h"

#include <QFile>
#include <QProcess>

namespace orv::workbench::test {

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
    isql.start("/bin/sh", {"-c", "zcat '" + script + "' | isql-fb -b -q -user SYSDBA"});
    if (!isql.waitForFinished(180000) || isql.exitCode() != 0) {
        error = "isql-fb failed: " + QString::fromLocal8Bit(isql.readAllStandardError());
        return {};
    }
    return folder + "/employee.fdb";
}

} // namespace orv::workbench::test
