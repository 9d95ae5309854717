/*
 * Lets the user choose the parser's dialect and server, feeds it all of standard input, and prints
 * the text the parser builds back. Usage errors print a message plus the usage line and return 2.
 * Parse errors print the parser's message and return 1, with nothing written to standard output.
 */
#include "CliCommands.h"
#include "querybuilder/EQBParserError.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace orv::cli {

namespace {

constexpr const char* kUsage =
    "Usage: orvalon-cli sql format [--dialect 1|3] [--server interbase|firebird]\n";

int UsageError(const std::string& message) {
    std::cerr << message << '\n' << kUsage;
    return 2;
}

} // namespace

// sql format: one SELECT from standard input, written back by the InterBase/Firebird
// flavour of the query builder.
int RunSqlCommand(const TArgs& args) {
    if (args.empty() || args[0] != "format")
        return UsageError(args.empty() ? "Missing sql command."
                                       : "Unknown sql command: " + args[0]);
    qb::TQBIBSelectParser parser;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Every option takes a value, and this check comes before the name is checked, so "format
        // --foo" reports "Missing value for --foo." rather than an unknown option.
        if (i + 1 >= args.size())
            return UsageError("Missing value for " + option + ".");
        const std::string& value = args[++i];
        // A repeated option overrides the earlier one: "--dialect 1 --dialect 3" leaves dialect 3.
        if (option == "--dialect") {
            if (value == "1")
                parser.SetDialect(qb::qibDialect1);
            else if (value == "3")
                parser.SetDialect(qb::qibDialect3);
            else
                return UsageError("Invalid dialect: " + value);
        } else if (option == "--server") {
            if (value == "interbase")
                parser.SetServer(qb::qssInterBase);
            else if (value == "firebird")
                parser.SetServer(qb::qssFireBird);
            else
                return UsageError("Invalid server: " + value);
        } else {
            return UsageError("Unknown option: " + option);
        }
    }
    // Reads up to end of input, so the statement may span many lines; empty input reaches the
    // parser as an empty string.
    const std::string text{std::istreambuf_iterator<char>(std::cin),
                           std::istreambuf_iterator<char>()};
    try {
        parser.ParseSQL(text);
    } catch (const qb::EQBParserError& error) {
        // No newline yet, so the position suffix can follow on the same line.
        std::cerr << error.what();
        // The invalid-token message names its line and position already.
        if (error.ErrorCode() != 1)
            std::cerr << " (line " << error.Line() << ", position " << error.Position() << ")";
        std::cerr << '\n';
        return 1;
    }
    // Written exactly as GetSQL returns it, with no newline added.
    std::cout << parser.GetSQL();
    return 0;
}

} // namespace orv::cli
