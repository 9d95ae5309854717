#include "FirebirdTestProcess.h"

#include "firebird/FbProcess.h"

#include <dlfcn.h>

namespace orv::test {

void BeginFirebirdTestProcess() {
    // The handle is never closed on purpose: with RTLD_NODELETE the library stays mapped even
    // after the engine's own dlclose.
    const std::string engine = orv::fb::PluginDirectory() + "/libEngine12.so";
    dlopen(engine.c_str(), RTLD_NOW | RTLD_NODELETE);
}

void EndFirebirdTestProcess() {
    orv::fb::ShutdownFirebird();
}

} // namespace orv::test
