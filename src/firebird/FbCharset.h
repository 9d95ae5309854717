#pragma once

#include <string>
#include <string_view>

// Every connection speaks ISO 8859-1; the program speaks UTF-8. These two functions are the
// only place where text crosses between them.
namespace orv::fb {

// Characters outside ISO 8859-1 become '?', and malformed UTF-8 bytes are taken as ISO 8859-1.
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

} // namespace orv::fb
