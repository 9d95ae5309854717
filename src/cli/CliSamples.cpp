/*
 * Runs the samples create command: reads the optional --config and --folder values, opens the
 * configuration store, and has CreateSampleDatabases build the samples while echoing each status
 * message. It then lists each alias with its file, the query name and the store's database path.
 * Bad arguments print the usage text and return 2; a std::exception returns 1 with its message.
 */
#include "CliCommands.h"
#include "CliConfig.h"
#include "config/SampleDatabases.h"
#include "config/TApplicationData.h"
#include "firebird/FbProcess.h"

#include <iostream>

namespace orv::cli {

namespace {

constexpr const char* kUsage =
    "Usage:\n  orvalon-cli samples create [--config FILE.dat] [--folder DIR]\n";

int CreateSamples(const std::string& configFile, const std::string& folder) {
    const auto store = OpenConfigStore(configFile);
    const config::TSampleDatabases samples =
        config::CreateSampleDatabases(*store, folder, [](const std::string& status, int, int) {
            std::cout << status << '\n' << std::flush;
        });
    // The i-th alias is printed beside the i-th file.
    for (std::size_t i = 0; i < samples.files.size(); ++i)
        std::cout << "  " << samples.aliases[i] << "  " << samples.files[i] << '\n';
    std::cout << "Query: " << samples.queryName << '\n'
              << "Configuration: " << store->DatabasePath() << '\n';
    return 0;
}

} // namespace

int RunSamplesCommand(const TArgs& args) {
    if (args.empty() || args[0] != "create") {
        std::cerr << kUsage;
        return 2;
    }
    // An absent option stays an empty string and is passed on as it stands.
    std::string configFile, folder;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option given last without its value falls to the else branch, so "--folder" alone
        // prints the usage text.
        if (args[i] == "--config" && i + 1 < args.size())
            configFile = args[++i];
        else if (args[i] == "--folder" && i + 1 < args.size())
            folder = args[++i];
        else {
            std::cerr << kUsage;
            return 2;
        }
    }
    // Stays 1 when CreateSamples throws, so the shutdown below still runs before the failure
    // status is returned.
    int status = 1;
    try {
        status = CreateSamples(configFile, folder);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    // The embedded engine's threads end before the process does.
    fb::ShutdownFirebird();
    return status;
}

} // namespace orv::cli
