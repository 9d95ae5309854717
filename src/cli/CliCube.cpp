#include "CliCommands.h"

#include <iostream>

namespace orv::cli {

int RunCubeCommand(const TArgs&) {
    std::cerr << "not available yet\n";
    return 2;
}

} // namespace orv::cli
