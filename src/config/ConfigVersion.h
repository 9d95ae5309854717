#pragma once

#include <string>
#include <string_view>

namespace orv::config {

// "1.0.0.1" -> "000001.000000.000000.000001": four unsigned 16-bit parts, zero-filled to six
// digits, so that versions compare as plain byte strings. A missing or non-numeric part
// raises EConfigError.
std::string NormalizeVersion(std::string_view version);

} // namespace orv::config
