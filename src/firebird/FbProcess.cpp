#include "firebird/FbProcess.h"

#include "firebird/FbApi.h"

#include <ibase.h>

namespace orv::fb {

std::string PluginDirectory() {
    const char* directory =
        detail::Master()->getConfigManager()->getDirectory(Firebird::IConfigManager::DIR_PLUGINS);
    return directory != nullptr ? directory : "";
}

void ShutdownFirebird() noexcept {
    // A failure here cannot be acted on: the process is ending either way.
    fb_shutdown(0, fb_shutrsn_app_stopped);
}

} // namespace orv::fb
