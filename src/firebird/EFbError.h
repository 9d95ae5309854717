#pragma once

#include <stdexcept>
#include <string>

namespace orv::fb {

// Every failure reported by the Firebird client becomes this exception; what() is Firebird's
// own message text (several lines joined by "\n"), so windows can show it unchanged.
class EFbError : public std::runtime_error {
public:
    EFbError(const std::string& message, std::string sqlState = {}, int sqlCode = 0)
        : std::runtime_error(message), sqlState_(std::move(sqlState)), sqlCode_(sqlCode) {}

    const std::string& SqlState() const { return sqlState_; }
    int SqlCode() const { return sqlCode_; }

private:
    std::string sqlState_;
    int sqlCode_;
};

} // namespace orv::fb
