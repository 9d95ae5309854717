/*
 * Lays out a saved cube for the pivot and export commands, which share RunPivotLayout. Options are
 * first collected as pairs and applied only once the cube is open, because field names are checked
 * against its definition. The definition starts from the cube, its layout fields and the layout's
 * settings; ApplyOption then edits it in the order the options were given, with TCommand recording
 * which fields the options placed and which areas they cleared. The result is printed as text or
 * CSV, or written to a file by an export writer or as the PDF report.
 */
#include "CliCommands.h"
#include "cube/CubeLayoutFiles.h"
#include "cube/TCubeDocument.h"
#ifdef ORV_CLI_WITH_EXPORT
#include "cube/export/PivotExport.h"
#endif
#ifdef ORV_CLI_WITH_PDF
#include "cube/ui/PivotPdfFile.h"
#endif
#include "pivot/PivotGridText.h"
#include "pivot/PivotSummary.h"
#include "pivot/TPivotEngine.h"
#include "pivot/TPivotError.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>

// orvalon-cli pivot: lays out a saved cube for scripts and scheduled reports.
namespace orv::cli {

namespace {

using namespace orv::pivot;

const char* const PivotUsage =
    "Usage: orvalon-cli pivot CUBE.ovq --rows F1,F2 --columns F3 --data \"[Sum:]Amount,...\"\n"
    "         [--filter \"Field=Value|Value\"]... [--sort-by Field:DataField[:asc|desc]]...\n"
    "         [--top Field:N[:others]]... [--totals far|near]\n"
    "         [--hide row-totals,column-totals,row-grand-totals,column-grand-totals]\n"
    "         [--raw] [--format text|csv] [--layout FILE.ovc | --no-layout] [--timings]\n"
    "Summaries: Count, Sum, Min, Max, Average, Std Deviance, Std Deviance pop., Variance,\n"
    "Variance Pop.; a data field without one takes Sum when its values are numbers, Count\n"
    "otherwise. Field names are column names. --sort-by orders descending unless told\n"
    "otherwise, so that --top keeps the largest groups.\n"
    "The cube's own layout (CUBE.ovc with its .ovd and .ove) is applied first when it exists,\n"
    "as the program does when it opens the cube; --layout applies another one, --no-layout\n"
    "none. --rows, --columns and --data replace the fields the layout put in those areas; the\n"
    "other options change what the layout says. --timings prints the time to load, compute\n"
    "and lay out on standard error.\n";

const char* const ExportUsage =
    "Usage: orvalon-cli export CUBE.ovq --format xlsx|txt|html|xml|pdf --out FILE\n"
    "         --rows F1,F2 --columns F3 --data \"[Sum:]Amount,...\" [pivot options]\n"
    "Writes the pivot, every group expanded, to FILE as given: an Excel workbook, tab-separated\n"
    "text, a web page, XML or the printed report as PDF. The pivot options are those of "
    "orvalon-cli pivot (without --raw).\n";

class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Keeps empty parts, unlike SplitList in the cube build: "a,,b" gives "a", "" and "b", and ""
// gives one empty part, never an empty vector.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

TPivotField& FieldOf(TPivotDefinition& definition, const std::string& name) {
    TPivotField* field = definition.FindField(name);
    if (!field)
        throw TUsageError("Unknown field: " + name);
    return *field;
}

// The whole text must be a decimal count that fits an int: "12" gives 12, while "12x", "-1", "" or
// a number too large for an int are usage errors.
int ParseCount(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        throw TUsageError("Not a count: " + text);
    return value;
}

struct TCommand {
    std::string cubePath;
    TPivotDefinition definition;
    // placed spans all three areas, so a field cannot be named both in --rows and in --data.
    std::set<std::string> placed; // fields the options put into an area
    // Keyed by option name, so a repeated --rows clears the layout's row fields only once and the
    // later list adds to the first, its indexes counted again from 0.
    std::set<std::string> clearedAreas;
    std::optional<std::string> layoutPath; // empty: none; no value: the cube's own
    bool raw = false;
    bool csv = false;
    bool exporting = false;
    // A position in ExportKindOf's table, set only by an export's --format.
    std::optional<int> exportKind; // TPivotExportKind
    std::string outPath;
};

// The position of "pdf" in ExportKindOf's table.
constexpr int PdfKind = 4;

// Returns the position in the table: "xml" gives 3; anything else, such as "XLSX", gives no value.
std::optional<int> ExportKindOf(const std::string& format) {
    // By export kind; PDF is the printed report, not one of the grid exports.
    const char* const formats[] = {"xlsx", "txt", "html", "xml", "pdf"};
    for (int kind = 0; kind < 5; ++kind)
        if (format == formats[kind])
            return kind;
    return std::nullopt;
}

// An area named on the command line holds what the options say, not what the layout said.
void ClearLayoutArea(TCommand& command, const std::string& option, TPivotArea area) {
    // The insert fails when this option has cleared its area before.
    if (!command.clearedAreas.insert(option).second)
        return;
    // Fields an earlier option placed here stay; the layout's other visible fields in this area
    // are hidden.
    for (auto& field : command.definition.fields)
        if (field.visible && field.area == area && !command.placed.contains(field.columnName))
            field.visible = false;
}

void Claim(TCommand& command, const std::string& name) {
    // The name is checked first, so an unknown field is reported as such and not as given twice.
    FieldOf(command.definition, name);
    if (!command.placed.insert(name).second)
        throw TUsageError("Field given twice: " + name);
}

void Place(TCommand& command, const std::string& option, const std::string& list, TPivotArea area) {
    ClearLayoutArea(command, option, area);
    int index = 0;
    // Empty names are skipped, so "--rows A,,B" and a trailing comma are accepted.
    for (const auto& name : Split(list, ',')) {
        if (name.empty())
            continue;
        Claim(command, name);
        command.definition.MoveField(name, area, index++);
    }
}

void ApplyOption(TCommand& command, const TPivotSource& source, const std::string& option,
                 const std::string& value) {
    TPivotDefinition& definition = command.definition;
    if (option == "--rows") {
        Place(command, option, value, TPivotArea::pvaRow);
    } else if (option == "--columns") {
        Place(command, option, value, TPivotArea::pvaColumn);
    } else if (option == "--data") {
        ClearLayoutArea(command, option, TPivotArea::pvaData);
        int index = 0;
        for (const auto& item : Split(value, ',')) {
            // "Sum:Amount" takes Sum and "Amount" alone takes the default below; an empty item is
            // not skipped here and goes to Claim as a field name.
            const auto colon = item.find(':');
            std::optional<TPivotSummaryKind> kind;
            std::string name = item;
            if (colon != std::string::npos) {
                kind = FindSummaryType(item.substr(0, colon));
                if (!kind)
                    throw TUsageError("Unknown summary: " + item.substr(0, colon));
                name = item.substr(colon + 1);
            }
            Claim(command, name);
            if (!kind) { // the program's default for a fresh field, whatever the layout said
                // A name with no source column falls back to Count.
                const int column = source.FindColumn(name);
                kind = column >= 0 ? DefaultSummaryKind(source.columns[column].kind)
                                   : TPivotSummaryKind::pskCount;
            }
            definition.MoveField(name, TPivotArea::pvaData, index++);
            FieldOf(definition, name).summaryKind = *kind;
        }
    } else if (option == "--filter") {
        // Split at the first '=', so the values may contain '='; "Region=North|South" shows North
        // and South, and "Region=" shows one empty value.
        const auto equals = value.find('=');
        if (equals == std::string::npos)
            throw TUsageError("Expected Field=Value|Value in --filter: " + value);
        const std::string name = value.substr(0, equals);
        TPivotField& field = FieldOf(definition, name);
        std::vector<TPivotValue> shown;
        for (const auto& text : Split(value.substr(equals + 1), '|'))
            shown.emplace_back(text); // matched in the column's terms (numbers parsed)
        // Replaces whatever values the layout showed for the field.
        field.shownValues = std::move(shown);
    } else if (option == "--sort-by") {
        const auto parts = Split(value, ':');
        if (parts.size() < 2 || parts.size() > 3)
            throw TUsageError("Expected Field:DataField[:asc|desc] in --sort-by: " + value);
        TPivotField& field = FieldOf(definition, parts[0]);
        // The data field is only checked to exist as a field, whatever area it stands in.
        FieldOf(definition, parts[1]);
        field.sortBySummaryField = parts[1];
        // Descending unless "asc" is given: "Region:Amount" orders Region's groups by Amount,
        // largest first.
        field.sortOrder = TPivotSortOrder::psoDescending;
        if (parts.size() == 3 && parts[2] == "asc")
            field.sortOrder = TPivotSortOrder::psoAscending;
        else if (parts.size() == 3 && parts[2] != "desc")
            throw TUsageError("Expected asc or desc in --sort-by: " + value);
    } else if (option == "--top") {
        const auto parts = Split(value, ':');
        // "Region:5:others" keeps the top 5 groups and shows the rest as others; "Region:0" passes
        // ParseCount.
        if (parts.size() < 2 || parts.size() > 3 || (parts.size() == 3 && parts[2] != "others"))
            throw TUsageError("Expected Field:N[:others] in --top: " + value);
        TPivotField& field = FieldOf(definition, parts[0]);
        field.topValueCount = ParseCount(parts[1]);
        field.showOthers = parts.size() == 3;
    } else if (option == "--totals") {
        if (value != "far" && value != "near")
            throw TUsageError("Expected far or near in --totals: " + value);
        definition.options.totalsLocation =
            value == "far" ? TPivotTotalsLocation::ptlFar : TPivotTotalsLocation::ptlNear;
    } else if (option == "--hide") {
        // Each item switches one kind of total off; nothing here switches one on, so totals the
        // layout hid stay hidden.
        for (const auto& item : Split(value, ',')) {
            auto& o = definition.options;
            if (item == "row-totals")
                o.showRowTotals = false;
            else if (item == "column-totals")
                o.showColumnTotals = false;
            else if (item == "row-grand-totals")
                o.showRowGrandTotals = false;
            else if (item == "column-grand-totals")
                o.showColumnGrandTotals = false;
            else
                throw TUsageError("Unknown item in --hide: " + item);
        }
    } else if (option == "--format" && command.exporting) {
        // Under export, --format and --out are the export's; under pivot, --format means text or
        // csv and --out is an unknown option.
        command.exportKind = ExportKindOf(value);
        if (!command.exportKind)
            throw TUsageError("Expected xlsx, txt, html, xml or pdf in --format: " + value);
    } else if (option == "--out" && command.exporting) {
        command.outPath = value;
    } else if (option == "--format") {
        if (value != "text" && value != "csv")
            throw TUsageError("Expected text or csv in --format: " + value);
        command.csv = value == "csv";
    } else {
        throw TUsageError("Unknown option: " + option);
    }
}

// Filters on fields that stand in no area go to the filter area, where they filter the cube.
void PlaceFilterFields(TPivotDefinition& definition) {
    // Called after every option is applied, so fields filtered by --filter are included; the moved
    // fields keep the definition's order, indexed from 0.
    int index = 0;
    for (auto& field : definition.fields)
        if (field.shownValues && !field.visible)
            definition.MoveField(field.columnName, TPivotArea::pvaFilter, index++);
}

int RunPivotLayout(const TArgs& args, bool exporting) {
    const char* const usage = exporting ? ExportUsage : PivotUsage;
    // With no arguments the usage goes to standard error with exit 2; "--help" prints it to
    // standard output with exit 0.
    if (args.empty() || args[0] == "--help") {
        (args.empty() ? std::cerr : std::cout) << usage;
        return args.empty() ? 2 : 0;
    }
    TCommand command;
    command.exporting = exporting;
    command.cubePath = args[0];
    bool timings = false;
    std::vector<std::pair<std::string, std::string>> options;
    try {
        // Flags take no value; any other option in last place without a value fails here, before
        // --layout and the rest are told apart.
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& option = args[i];
            // For export "--raw" is not a flag: it is taken as an option with a value and fails as
            // unknown or as missing its value.
            if (option == "--raw" && !exporting) {
                command.raw = true;
            } else if (option == "--timings") {
                timings = true;
            } else if (option == "--no-layout") {
                // An empty path means no layout; no value means the cube's own.
                command.layoutPath = std::string();
            } else if (i + 1 >= args.size()) {
                throw TUsageError("Missing value after " + option);
            } else if (option == "--layout") {
                command.layoutPath = args[++i];
            } else {
                // Kept in order and left unchecked until the cube is open.
                options.emplace_back(option, args[i + 1]);
                ++i;
            }
        }
    } catch (const TUsageError& e) {
        std::cerr << e.what() << '\n' << usage;
        return 2;
    }

    using TClock = std::chrono::steady_clock;
    // The load time covers opening the cube and applying the layout.
    const auto loadStart = TClock::now();
    cube::TCubeDocument document;
    document.OpenCubeData(command.cubePath);
    // Without --layout or --no-layout this is the cube's path with kLayoutExt as its extension.
    const std::string layoutPath =
        command.layoutPath.value_or(cube::ChangeFileExt(command.cubePath, cube::kLayoutExt));
    if (!layoutPath.empty()) {
        // Only a layout given with --layout must exist; the cube's own path reaches
        // ApplyLayoutFields without that check.
        if (command.layoutPath && !std::filesystem::is_regular_file(layoutPath))
            throw std::runtime_error("Layout file not found: " + layoutPath);
        cube::ApplyLayoutFields(document, layoutPath);
    }
    // The definition is copied from the document once the layout fields are in, and the layout's
    // settings are applied to that copy.
    command.definition = document.Definition();
    if (!layoutPath.empty())
        if (const auto settings = cube::LoadCubeSettings(document, layoutPath))
            cube::ApplyCubeSettings(command.definition, *settings);
    TPivotEngine& engine = document.Engine();
    const auto loadEnd = TClock::now();
    // A usage error found after the cube is loaded still exits with 2.
    try {
        for (const auto& [option, value] : options)
            ApplyOption(command, engine.Source(), option, value);
        // Checked after all options, so the data fields may come from the layout alone.
        if (command.definition.AreaFields(TPivotArea::pvaData).empty())
            throw TUsageError("No data fields: give --data");
        if (exporting && !command.exportKind)
            throw TUsageError("No export format: give --format");
        if (exporting && command.outPath.empty())
            throw TUsageError("No output file: give --out");
    } catch (const TUsageError& e) {
        std::cerr << e.what() << '\n' << usage;
        return 2;
    }
    PlaceFilterFields(command.definition);
    if (exporting) {
        // PDF is tested first because it has its own writer rather than one of the grid exports;
        // both take the result with every group expanded.
        if (*command.exportKind == PdfKind) {
#ifdef ORV_CLI_WITH_PDF
            cube::ui::WritePivotPdfFile(TPivotFlatGrid::ExpandedResult(engine, command.definition),
                                        command.definition, command.outPath);
            return 0;
#else
            std::cerr << "not available: built without the printed report\n";
            return 2;
#endif
        }
#ifdef ORV_CLI_WITH_EXPORT
        const auto result = TPivotFlatGrid::ExpandedResult(engine, command.definition);
        cube::WritePivotExport(TPivotFlatGrid(*result),
                               static_cast<cube::TPivotExportKind>(*command.exportKind),
                               command.outPath);
        return 0;
#else
        std::cerr << "not available: built without the export writers\n";
        return 2;
#endif
    }
    if (command.raw) // for machines: numbers with "." whatever the locale
        engine.SetNumberSymbols(TPivotNumberSymbols{});
    const auto computeStart = TClock::now();
    // Compute and layout are timed apart: compute from computeStart to layoutStart, layout until
    // the grid text is made.
    const auto result = engine.Compute(command.definition);
    const auto layoutStart = TClock::now();
    const TPivotGridText grid = MakePivotGridText(*result, command.raw);
    const auto layoutEnd = TClock::now();
    if (command.csv)
        WritePivotCsv(std::cout, grid);
    else
        WritePivotText(std::cout, grid);
    // Timings go to standard error, so standard output holds the grid alone.
    if (timings) {
        const auto ms = [](TClock::duration d) {
            return std::chrono::duration<double, std::milli>(d).count();
        };
        std::cerr << std::fixed << std::setprecision(1) << "load: " << ms(loadEnd - loadStart)
                  << " ms\ncompute: " << ms(layoutStart - computeStart)
                  << " ms\nlayout: " << ms(layoutEnd - layoutStart) << " ms\n";
    }
    return 0;
}

} // namespace

// Same path as export, but the grid is printed instead of written to a file.
int RunPivotCommand(const TArgs& args) {
    return RunPivotLayout(args, false);
}

int RunExportCommand(const TArgs& args) {
    return RunPivotLayout(args, true);
}

} // namespace orv::cli
