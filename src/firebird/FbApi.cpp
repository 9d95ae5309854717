/*
 * Gives the Firebird layer its client entry points and turns client exceptions into EFbError.
 * Master and Provider are fetched once into function-local statics; Util is asked of the master on
 * every call.
 */
#include "firebird/FbApi.h"

#include <ibase.h>
#include <vector>

namespace orv::fb::detail {

Firebird::IMaster* Master() {
    static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util() {
    return Master()->getUtilInterface();
}

Firebird::IProvider* Provider() {
    // The dispatcher lives for the whole process; releasing it at exit would race the engine's
    // own shutdown.
    static Firebird::IProvider* const provider = Master()->getDispatcher();
    return provider;
}

void Rethrow(const Firebird::FbException& e) {
    Firebird::IStatus* status = e.getStatus();
    std::vector<char> buffer(4096);
    const unsigned length = Util()->formatStatus(buffer.data(), buffer.size(), status);
    // The length is clamped to the buffer, so the copy never reads past it.
    std::string message(buffer.data(), std::min<std::size_t>(length, buffer.size()));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();

    // Five SQLSTATE characters and a terminating zero.
    char sqlState[6] = {};
    fb_sqlstate(sqlState, status->getErrors());
    const int sqlCode = static_cast<int>(isc_sqlcode(status->getErrors()));
    throw EFbError(message, sqlState, sqlCode);
}

} // namespace orv::fb::detail
