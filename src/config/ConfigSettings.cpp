/*
 * Reads the configuration database password from the program's user-scoped INI settings. When the
 * key is absent, it falls back to the built-in default.
 */
#include "config/ConfigSettings.h"

#include "config/ProgramIdentity.h"

#include <QSettings>

namespace orv::config {

std::string ConfigDatabasePassword() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, kProgramName,
                             kProgramName);
    return settings
        .value("ConfigDatabase/Password", QString::fromLatin1(kDefaultConfigDatabasePassword))
        .toString()
        .toStdString();
}

} // namespace orv::config
