#include "CliCommands.h"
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
#include <iostream>
#include <optional>
#include <stdexcept>

// orvalon-cli pivot: lays out a saved cube for scripts and scheduled reports.
namespace orv::cli {

namespace {

using namespace orv::pivot;

const char* const PivotUsage =
    "Usage: orvalon-cli pivot CUBE.ovq --rows F1,F2 --columns F3 --data \"Sum:Amount,...\"\n"
    "         [--filter \"Field=Value|Value\"]... [--sort-by Field:DataField[:asc|desc]]...\n"
    "         [--top Field:N[:others]]... [--totals far|near]\n"
    "         [--hide row-totals,column-totals,row-grand-totals,column-grand-totals]\n"
    "         [--raw] [--format text|csv]\n"
    "Summaries: Count, Sum, Min, Max, Average, Std Deviance, Std Deviance pop., Variance,\n"
    "Variance Pop. Field names are column names. --sort-by orders descending unless told\n"
    "otherwise, so that --top keeps the largest groups.\n";

const char* const ExportUsage =
    "Usage: orvalon-cli export CUBE.ovq --format xlsx|txt|html|xml|pdf --out FILE\n"
    "         --rows F1,F2 --columns F3 --data \"Sum:Amount,...\" [pivot options]\n"
    "Writes the pivot, every group expanded, to FILE as given: an Excel workbook, tab-separated\n"
    "text, a web page, XML or the printed report as PDF. The pivot options are those of "
    "orvalon-cli pivot (without --raw).\n";

class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    bool raw = false;
    bool csv = false;
    bool exporting = false;
    std::optional<int> exportKind; // TPivotExportKind
    std::string outPath;
};

constexpr int PdfKind = 4;

std::optional<int> ExportKindOf(const std::string& format) {
    // By export kind; PDF is the printed report, not one of the grid exports.
    const char* const formats[] = {"xlsx", "txt", "html", "xml", "pdf"};
    for (int kind = 0; kind < 5; ++kind)
        if (format == formats[kind])
            return kind;
    return std::nullopt;
}

void Place(TPivotDefinition& definition, const std::string& list, TPivotArea area) {
    int index = 0;
    for (const auto& name : Split(list, ',')) {
        if (name.empty())
            continue;
        TPivotField& field = FieldOf(definition, name);
        if (field.visible)
            throw TUsageError("Field given twice: " + name);
        definition.MoveField(name, area, index++);
    }
}

void ApplyOption(TCommand& command, const std::string& option, const std::string& value) {
    TPivotDefinition& definition = command.definition;
    if (option == "--rows") {
        Place(definition, value, TPivotArea::pvaRow);
    } else if (option == "--columns") {
        Place(definition, value, TPivotArea::pvaColumn);
    } else if (option == "--data") {
        int index = 0;
        for (const auto& item : Split(value, ',')) {
            const auto colon = item.find(':');
            if (colon == std::string::npos)
                throw TUsageError("Expected Summary:Field in --data: " + item);
            const auto kind = FindSummaryType(item.substr(0, colon));
            if (!kind)
                throw TUsageError("Unknown summary: " + item.substr(0, colon));
            const std::string name = item.substr(colon + 1);
            TPivotField& field = FieldOf(definition, name);
            if (field.visible)
                throw TUsageError("Field given twice: " + name);
            definition.MoveField(name, TPivotArea::pvaData, index++);
            FieldOf(definition, name).summaryKind = *kind;
        }
    } else if (option == "--filter") {
        const auto equals = value.find('=');
        if (equals == std::string::npos)
            throw TUsageError("Expected Field=Value|Value in --filter: " + value);
        const std::string name = value.substr(0, equals);
        TPivotField& field = FieldOf(definition, name);
        std::vector<TPivotValue> shown;
        for (const auto& text : Split(value.substr(equals + 1), '|'))
            shown.emplace_back(text); // matched in the column's terms (numbers parsed)
        field.shownValues = std::move(shown);
    } else if (option == "--sort-by") {
        const auto parts = Split(value, ':');
        if (parts.size() < 2 || parts.size() > 3)
            throw TUsageError("Expected Field:DataField[:asc|desc] in --sort-by: " + value);
        TPivotField& field = FieldOf(definition, parts[0]);
        FieldOf(definition, parts[1]);
        field.sortBySummaryField = parts[1];
        field.sortOrder = TPivotSortOrder::psoDescending;
        if (parts.size() == 3 && parts[2] == "asc")
            field.sortOrder = TPivotSortOrder::psoAscending;
        else if (parts.size() == 3 && parts[2] != "desc")
            throw TUsageError("Expected asc or desc in --sort-by: " + value);
    } else if (option == "--top") {
        const auto parts = Split(value, ':');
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
    int index = 0;
    for (auto& field : definition.fields)
        if (field.shownValues && !field.visible)
            definition.MoveField(field.columnName, TPivotArea::pvaFilter, index++);
}

int RunPivotLayout(const TArgs& args, bool exporting) {
    const char* const usage = exporting ? ExportUsage : PivotUsage;
    if (args.empty() || args[0] == "--help") {
        (args.empty() ? std::cerr : std::cout) << usage;
        return args.empty() ? 2 : 0;
    }
    TCommand command;
    command.exporting = exporting;
    command.cubePath = args[0];
    cube::TCubeDocument document;
    document.OpenCubeData(command.cubePath);
    TPivotEngine& engine = document.Engine();
    command.definition = document.Definition();
    try {
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& option = args[i];
            if (option == "--raw" && !exporting) {
                command.raw = true;
                continue;
            }
            if (i + 1 >= args.size())
                throw TUsageError("Missing value after " + option);
            ApplyOption(command, option, args[++i]);
        }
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
    if (command.raw) {
        // Raw output is for machines: group values too are written without formats, and
        // numbers with "." whatever the locale.
        for (auto& field : command.definition.fields)
            field.displayFormat.clear();
        engine.SetNumberSymbols(TPivotNumberSymbols{});
    }
    const auto result = engine.Compute(command.definition);
    const TPivotGridText grid = MakePivotGridText(*result, command.raw);
    if (command.csv)
        WritePivotCsv(std::cout, grid);
    else
        WritePivotText(std::cout, grid);
    return 0;
}

} // namespace

int RunPivotCommand(const TArgs& args) {
    return RunPivotLayout(args, false);
}

int RunExportCommand(const TArgs& args) {
    return RunPivotLayout(args, true);
}

} // namespace orv::cli
