#include "CliCommands.h"

#include <iostream>

namespace orv::cli {

int RunPivotCommand(const TArgs&) {
    std::cerr << "not available yet\n";
    return 2;
}

} // namespace orv::cli
