#pragma once

#include <string>

namespace orv::config {

// Password of the configuration database's SYSDBA connection. It is a setting of the user
// ("ConfigDatabase/Password" in the program's settings file) rather than a constant in the
// code; the embedded engine does not check it, but a file copied to a server would.
std::string ConfigDatabasePassword();

constexpr const char* kDefaultConfigDatabasePassword = "quillfern";

} // namespace orv::config
