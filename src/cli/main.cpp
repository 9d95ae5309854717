/*
 * Program entry point: sets the program identity, then hands the arguments after the group name to
 * that group's Run*Command. Exit codes follow one scheme: 0 for success, 1 for a failure reported
 * on standard error, 2 for a usage error.
 */
#include "CliCommands.h"
#include "config/ProgramIdentity.h"
#include "version/ProgramVersion.h"

#include <cstring>
#include <exception>
#include <iostream>

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage:\n"
           "  orvalon-cli cube info FILE\n"
           "  orvalon-cli cube copy IN OUT\n"
           "  orvalon-cli cube build --query NAME --out CUBE.ovq [--config FILE.dat] "
           "[--databases ALIAS,...]\n"
           "  orvalon-cli pivot CUBE.ovq --rows F1,F2 --columns F3 --data \"Sum:Amount\" "
           "[options]\n"
           "  orvalon-cli export CUBE.ovq --format xlsx|txt|html|xml|pdf --out FILE --rows ... "
           "[options]\n"
           "  orvalon-cli sql format [--dialect 1|3] [--server interbase|firebird]\n"
           "  orvalon-cli samples create [--config FILE.dat] [--folder DIR]\n"
           "  orvalon-cli --version\n";
}

} // namespace

int main(int argc, char** argv) {
    // Every command finds the program's key, settings and data folders.
    orv::config::SetProgramIdentity();
    // --help is recognised only as the first argument; "cube --help" is passed to the cube
    // command.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(argc < 2 ? std::cerr : std::cout);
        // With no arguments the usage text is an error (status 2); when asked for with --help it
        // is normal output (status 0).
        return argc < 2 ? 2 : 0;
    }
    // Any arguments after --version are ignored.
    if (std::strcmp(argv[1], "--version") == 0) {
        std::cout << "orvalon-cli " << orv::version::ProgramFileVersion() << '\n';
        return 0;
    }
    const std::string group = argv[1];
    // Leaves out the program name and the group, so each command sees its subcommand at index 0.
    const orv::cli::TArgs args(argv + 2, argv + argc);
    // Catches exceptions that a command lets escape and turns them into status 1.
    try {
        if (group == "cube")
            return orv::cli::RunCubeCommand(args);
        if (group == "pivot")
            return orv::cli::RunPivotCommand(args);
        if (group == "export")
            return orv::cli::RunExportCommand(args);
        if (group == "sql")
            return orv::cli::RunSqlCommand(args);
        if (group == "samples")
            return orv::cli::RunSamplesCommand(args);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    // Reached only when no group matched, such as "foo".
    std::cerr << "Unknown command: " << group << '\n';
    PrintUsage(std::cerr);
    return 2;
}
