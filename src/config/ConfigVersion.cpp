/*
 * Parses each dotted part with std::from_chars and zero-pads it to six digits; 65535 has five
 * digits, so six always fit.
 */
#include "config/ConfigVersion.h"

#include "config/TConfigError.h"

#include <charconv>
#include <cstdio>

namespace orv::config {

std::string NormalizeVersion(std::string_view version) {
    std::string out;
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = part < 3 ? version.find('.', pos) : version.size();
        const std::string_view text =
            version.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The first three parts must end at a dot and the fourth runs to the end of the text. So
        // "1.2.3" fails because no third dot is found, and "1.2.3.4.5" fails because the last part
        // "4.5" is not all digits.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
            value > 0xFFFF || dot == std::string_view::npos)
            throw EConfigError("'" + std::string(version) + "' is not a valid version");
        char group[8];
        std::snprintf(group, sizeof group, "%06u", value);
        if (part > 0)
            out.push_back('.');
        out += group;
        pos = dot + 1;
    }
    return out;
}

} // namespace orv::config
