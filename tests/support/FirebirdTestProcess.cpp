#include "FirebirdTestProcess.h"

#include "firebird/FbProcess.h"

#include <dlfcn.h>

namespace orv::test {

void BeginFirebirdTestProcess() {
    // The handles are never closed on purpose: with RTLD_NODELETE the libraries stay mapped
    // even after the engine's own dlclose, so LeakSanitizer's exit check never meets thread
    // data of an unloaded library. The character set library comes in with the first
    // message the engine formats.
    const std::string plugins = orv::fb::PluginDirectory();
    for (const std::string& library :
         {plugins + "/libEngine12.so", plugins + "/../intl/libfbintl.so"})
        dlopen(library.c_str(), RTLD_NOW | RTLD_NODELETE);
}

void EndFirebirdTestProcess() {
    orv::fb::ShutdownFirebird();
}

} // namespace orv::test
