#include "config/ProgramIdentity.h"

#include <QCoreApplication>

namespace orv::config {

void SetProgramIdentity() {
    // No organization: it would put the folders one level deeper, away from the keys and
    // databases that users already have.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QLatin1String(kProgramName));
}

} // namespace orv::config
