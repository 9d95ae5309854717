#pragma once

#include <stdexcept>
#include <string>

namespace orv::config {

// A failure of the configuration store that the program cannot start without: creating the
// file, making its first tables or a schema step. The caller shows the text and ends.
class EConfigFatal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any other failure of the configuration store, shown by the general error handler.
class EConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orv::config
