/*
 * Handles the "cube" commands: "build" goes to RunCubeBuild, "info" loads a cube file through the
 * CSV stream format and prints its fields, indexes and row count, and "copy" loads one file and
 * saves it to another through the same format. Errors from loading or saving are printed and give
 * exit 1; arguments that fit no command print the usage and give 2.
 */
#include "CliCommands.h"
#include "memtable/TnbmtMemTable.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <iostream>

namespace orv::cli {

namespace {

using namespace orv::memtable;

// Names each set flag in a fixed order, comma-separated: primary and unique set give
// "primary,unique"; no flag gives an empty string, and the caller then prints nothing after the
// fields.
std::string IndexOptionsText(TmtbIndexOptions options) {
    std::string text;
    const auto add = [&](TmtbIndexOptions flag, const char* name) {
        if (options & flag)
            text += text.empty() ? name : std::string(",") + name;
    };
    add(ixPrimary, "primary");
    add(ixUnique, "unique");
    add(ixDescending, "descending");
    add(ixCaseInsensitive, "case-insensitive");
    add(ixNonMaintained, "not maintained");
    return text;
}

int CubeInfo(const std::string& fileName) {
    TnbmtMemTable table;
    TnbmtMemTableCSVStreamFormat format;
    table.LoadThroughFormat(fileName, &format);
    std::cout << "Fields: " << table.FieldCount() << '\n';
    for (int i = 0; i < table.FieldCount(); ++i) {
        const TmtbField& field = table.Field(i);
        std::cout << "  " << field.FieldName() << "  " << FieldTypeName(field.DataType()) << "  "
                  << field.Size();
        // The label is printed only when it differs from the field name.
        if (field.DisplayName() != field.FieldName())
            std::cout << "  label \"" << field.DisplayName() << '"';
        std::cout << '\n';
    }
    std::cout << "Indexes: " << table.IndexDefs().size() << '\n';
    for (const TmtbIndexDef& def : table.IndexDefs()) {
        std::cout << "  " << def.name << "  " << def.fields;
        const std::string options = IndexOptionsText(def.options);
        if (!options.empty())
            std::cout << "  " << options;
        std::cout << '\n';
    }
    std::cout << "Rows: " << table.RecordCount() << '\n';
    return 0;
}

int CubeCopy(const std::string& in, const std::string& out) {
    TnbmtMemTable table;
    TnbmtMemTableCSVStreamFormat format;
    table.LoadThroughFormat(in, &format);
    table.SaveThroughFormat(out, &format);
    return 0;
}

} // namespace

int RunCubeCommand(const TArgs& args) {
    // Handed over before the try, as RunCubeBuild prints its own errors and chooses its own exit
    // codes.
    if (!args.empty() && args[0] == "build")
        return RunCubeBuild(args);
    try {
        // A wrong argument count for info or copy falls through to the usage text.
        if (args.size() == 2 && args[0] == "info")
            return CubeInfo(args[1]);
        if (args.size() == 3 && args[0] == "copy")
            return CubeCopy(args[1], args[2]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::cerr << "Usage:\n  orvalon-cli cube info FILE\n  orvalon-cli cube copy IN OUT\n"
                 "  orvalon-cli cube build --query NAME --out CUBE.ovq [--config FILE.dat] "
                 "[--databases ALIAS,...]\n";
    return 2;
}

} // namespace orv::cli
