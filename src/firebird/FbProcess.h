#pragma once

#include <string>

// The Firebird client as a whole, for the life of the process.
namespace orv::fb {

// The folder the client loads its plugins from (the embedded engine among them).
std::string PluginDirectory();

// Ends the Firebird client and, in embedded use, the engine inside this process: closes what
// is still attached and waits for the engine's own threads. Call once, as the last thing the
// process does with Firebird; the client cannot be used afterwards.
void ShutdownFirebird() noexcept;

} // namespace orv::fb
