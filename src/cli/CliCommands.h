#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// Entry points of the orvalon-cli command groups. Each receives the arguments after its
// group word ("cube", "pivot", "export", "sql", "samples") and returns the process exit code.
// Errors go to standard error; results to standard output.
namespace orv::cli {

using TArgs = std::vector<std::string>;

// Arguments that do not fit the command; shown with the command's usage text.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

int RunCubeCommand(const TArgs& args);
// "cube build": args begin with "build".
int RunCubeBuild(const TArgs& args);
int RunPivotCommand(const TArgs& args);
int RunExportCommand(const TArgs& args);
int RunSqlCommand(const TArgs& args);
int RunSamplesCommand(const TArgs& args);

} // namespace orv::cli
