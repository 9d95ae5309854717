#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace orv::memtable {

// A point in time as milliseconds since 30 Dec 1899 00:00 (day 0 of the day count that
// cube files and the earlier program use). Dates are whole days of it.
struct TmtbDateTime {
    int64_t ms = 0;
    friend bool operator==(TmtbDateTime, TmtbDateTime) = default;
};

inline constexpr int64_t kMsPerDay = 86'400'000;

// A value handed to or read from a field without naming its type. Text is UTF-8.
using TmtbVariant = std::variant<std::monostate, bool, int64_t, double, std::string, TmtbDateTime>;

inline bool IsNullVariant(const TmtbVariant& v) {
    return std::holds_alternative<std::monostate>(v);
}

} // namespace orv::memtable
