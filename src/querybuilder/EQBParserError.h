#pragma once

#include <stdexcept>
#include <string>

namespace orv::qb {

// Error of the SQL scanner and the SELECT parser. The message is fixed by ErrorCode:
// 1 invalid token, 2 unexpected end, 3 unterminated string, 4 field not found,
// 5 inadmissible join expression. Position is the column at which Token begins.
class EQBParserError : public std::runtime_error {
public:
    EQBParserError(int errorCode, int line, int position, std::string token);

    int ErrorCode() const { return FErrorCode; }
    int Line() const { return FLine; }
    int Position() const { return FPosition; }
    const std::string& Token() const { return FToken; }

    static std::string MessageFor(int errorCode, int line, int position, const std::string& token);

private:
    int FErrorCode;
    int FLine;
    int FPosition;
    std::string FToken;
};

} // namespace orv::qb
