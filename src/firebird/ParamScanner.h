#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Named parameters (":NAME") in SQL text. The saved-parameter rows of the configuration store
// and the statements sent to source databases find parameters with this one scanner, so the
// names a user sees are exactly the ones bound.
namespace orv::fb {

struct TParamOccurrence {
    std::string name;  // without the colon and without enclosing quotes
    std::size_t begin; // offset of the colon
    std::size_t end;   // offset one past the last character of the name
};

// Every parameter occurrence in order of appearance; a name may occur more than once.
std::vector<TParamOccurrence> ScanParamNames(std::string_view sql);

// The text Firebird understands: each parameter replaced by '?', "::" by one ':'.
struct TPositionalSql {
    std::string text;
    std::vector<std::string> paramNames; // one entry per '?', in order
};
TPositionalSql ToPositionalSql(std::string_view sql);

// Name comparison of parameter lists ignores letter case (ASCII and ISO 8859-1 letters).
bool SameParamName(std::string_view a, std::string_view b);

} // namespace orv::fb
