#pragma once

#include <stdexcept>
#include <string>

namespace orv::pivot {

// A failure of the pivot engine; what() is the text the user sees.
class TPivotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when a progress object asks to stop; the engine's state stays as before the call.
class TPivotCancelled : public TPivotError {
public:
    TPivotCancelled() : TPivotError("Cancelled") {}
};

} // namespace orv::pivot
