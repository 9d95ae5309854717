#pragma once
// The lock keys' states as the windowing system reports them.

#include <optional>

namespace orv::app {

struct TKeyboardLocks {
    // Unset where the platform does not tell (offscreen, Wayland): the indicators then say
    // they do not know rather than guess.
    std::optional<bool> caps;
    std::optional<bool> num;
    std::optional<bool> scroll;
};

TKeyboardLocks ReadKeyboardLocks();

} // namespace orv::app
