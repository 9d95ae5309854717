#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::fb {

class TFbTransaction;

// Splits a script into statements. The terminator is ";" at the start; a line
// "SET TERM <new> <old>" changes it (the trigger scripts use "SET TERM ^ ;" and
// "SET TERM ; ^"). Terminators inside quoted literals and comments do not count.
std::vector<std::string> SplitScript(std::string_view script);

// Runs every statement of a script in the given transaction, in order. It does not commit:
// the caller decides when DDL becomes visible.
void ExecuteScript(TFbTransaction& transaction, std::string_view script);

} // namespace orv::fb
