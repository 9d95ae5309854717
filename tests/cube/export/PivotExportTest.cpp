/*
 * Tests the pivot exports: how export file names are derived, when a replacement must be
 * confirmed, and the text, HTML, XML and workbook writers. Every writer is fed a flat grid
 * expanded from one fixed sales arrangement. SetUp computes the expanded result for each test, and
 * Write puts the files into the test's own temporary folder. Outputs are then compared with golden
 * files or read back through popen by a Python reader or xmllint. The error tests check the
 * TPivotExportError message and that nothing is left in the folder.
 */
#include "cube/export/PivotExport.h"

#include "PivotTestTable.h"
#include "TTempDir.h"
#include "cube/export/ExcelNumberFormat.h"
#include "pivot/TPivotEngine.h"

#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

// Each export written from a pivot with a collapsed group, custom totals, "Others", two data
// fields and texts that need escaping, then read back by tools that know nothing of ours.
namespace orv::cube {
namespace {

using pivot::TPivotArea;
using pivot::TPivotFlatCell;
using pivot::TPivotFlatGrid;
using TKind = pivot::TPivotSummaryKind;

// There are eight rows. One region holds &, < and quotes so the HTML and XML escaping runs.
// Amounts include a negative value and 0.125, and North/Sweden appears twice (2023 and 2024).
pivot::test::TTestTable SalesTable() {
    pivot::test::TTestTable table;
    table.AddText("Region", {"North", "North", "North", "South", "South", "South", "R&D <\"East\">",
                             "North"});
    table.AddText("Country",
                  {"Sweden", "Norway", "Finland", "Spain", "Italy", "Spain", "Lab", "Sweden"});
    table.AddInt("Year", {2023, 2024, 2024, 2023, 2024, 2024, 2023, 2024});
    table.AddReal("Amount", {100.5, 50, 75.25, 300, 80, 125, -1234.5, 0.125});
    table.AddInt("Quantity", {3, 1, 4, 6, 2, 1, 7, 1});
    return table;
}

// Region totals show only the two custom totals: a Sum with a EUR format and caption, and a Max
// with "0.0" and no caption. Country keeps its top 2 by Amount, descending, plus Others. In North,
// Sweden (100.5 + 0.125) and Finland (75.25) stay, and Norway (50) goes into Others.
pivot::TPivotDefinition Arrangement(const pivot::TPivotSource& source) {
    auto d = pivot::TPivotDefinition::FromSource(source);
    d.MoveField("Region", TPivotArea::pvaRow, 0);
    d.MoveField("Country", TPivotArea::pvaRow, 1);
    d.MoveField("Year", TPivotArea::pvaColumn, 0);
    d.MoveField("Amount", TPivotArea::pvaData, 0);
    d.MoveField("Quantity", TPivotArea::pvaData, 1);
    d.FindField("Quantity")->summaryKind = TKind::pskCount;
    auto& region = *d.FindField("Region");
    region.totalsDisplay = pivot::TPivotTotalsDisplay::ptdCustomOnly;
    region.customTotals = {{TKind::pskSum, "#,##0.00 \"EUR\"", "Sum"}, {TKind::pskMax, "0.0", ""}};
    auto& country = *d.FindField("Country");
    country.sortBySummaryField = "Amount";
    country.sortOrder = pivot::TPivotSortOrder::psoDescending;
    country.topValueCount = 2;
    country.showOthers = true;
    // North starts collapsed, so the export has to expand a group that the shown pivot hides.
    d.SetGroupExpanded("Region", {std::string("North")}, false);
    return d;
}

// The file is read in binary so that golden comparisons see the exact bytes. A file that cannot be
// opened yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command and returns what it wrote; fails the test when it fails.
std::string RunTool(const std::string& command) {
    std::string output;
    // The command goes through the shell, and its standard output is read until fread returns 0.
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // A nonzero exit status fails the test and prints the command together with what it wrote.
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << output;
    return output;
}

// Single quotes make the shell pass the path as one argument.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// getline drops each '\n', so a trailing newline adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Starting with one empty part means "" gives {""} and "a\t" gives {"a", ""}: there is always one
// more part than there are tabs.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts(1);
    for (char c : line) {
        if (c == '\t')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::string CellName(std::size_t line, std::size_t column) {
    std::string letters;
    for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(line + 1);
}

// Every cell of every line, kept for comparison.
std::vector<std::vector<TPivotFlatCell>> AllLines(const TPivotFlatGrid& grid) {
    // Line fills the vector given to it with every cell of that line, including cells covered by a
    // merged area.
    std::vector<std::vector<TPivotFlatCell>> lines(grid.LineCount());
    for (std::size_t line = 0; line < grid.LineCount(); ++line)
        grid.Line(line, lines[line]);
    return lines;
}

class PivotExportTest : public ::testing::Test {
protected:
    // A fixed English (US) default locale keeps decimal points and grouping commas the same on
    // every machine, so the golden files match.
    static void SetUpTestSuite() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void SetUp() override {
        // The result is built again for each test with every group expanded, including the
        // collapsed North.
        result_ = TPivotFlatGrid::ExpandedResult(engine_, Arrangement(engine_.Source()));
    }
    // Every kind writes to the base name "pivot" in the test's folder; ExportFileName appends the
    // kind's extension.
    std::string Write(TPivotExportKind kind, const TPivotFlatGrid& grid) {
        const std::string path = ExportFileName(dir_.File("pivot"), kind);
        WritePivotExport(grid, kind, path);
        return path;
    }

    pivot::test::TTestTable table_ = SalesTable();
    // engine_ is declared after table_ because members are built in declaration order and the
    // engine reads table_.Source().
    pivot::TPivotEngine engine_{table_.Source(), pivot::TPivotNumberSymbols{}};
    std::shared_ptr<const pivot::TPivotResult> result_;
    test::TTempDir dir_;
};

struct TNameCase {
    const char* chosen;
    TPivotExportKind kind;
    const char* written;
};

// Only a dot in the last path part counts as an extension. A leading dot is part of the name, an
// extension matching in another case is kept, and .xls becomes .xlsx.
TEST(PivotExportNames, ExtensionIsReplacedOrAppended) {
    const TNameCase cases[] = {
        {"Report.txt", TPivotExportKind::pekExcel, "Report.xlsx"},
        {"Report", TPivotExportKind::pekText, "Report.txt"},
        {"Report.", TPivotExportKind::pekHtml, "Report.html"},
        {"out.v2/Report", TPivotExportKind::pekHtml, "out.v2/Report.html"},
        {"a.tar.gz", TPivotExportKind::pekXml, "a.tar.xml"},
        {".profile", TPivotExportKind::pekText, ".profile.txt"},
        {"Report.XML", TPivotExportKind::pekXml, "Report.XML"},
        {"Report.xls", TPivotExportKind::pekExcel, "Report.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFileName(c.chosen, c.kind), c.written) << c.chosen;
}

// True only when the name the export will really write differs from the chosen one and a file of
// that name exists.
TEST(PivotExportNames, AsksBeforeReplacingAFileTheUserDidNotChoose) {
    test::TTempDir dir;
    std::ofstream(dir.File("Report.xlsx")) << "kept";
    std::ofstream(dir.File("Other.txt")) << "chosen";
    EXPECT_TRUE(ExportReplacesAnotherFile(dir.File("Report.txt"), TPivotExportKind::pekExcel));
    EXPECT_TRUE(ExportReplacesAnotherFile(dir.File("Report"), TPivotExportKind::pekExcel));
    // The chosen file itself: the save dialog asked already.
    EXPECT_FALSE(ExportReplacesAnotherFile(dir.File("Report.xlsx"), TPivotExportKind::pekExcel));
    EXPECT_FALSE(ExportReplacesAnotherFile(dir.File("Other.txt"), TPivotExportKind::pekText));
    // No file of the new name.
    EXPECT_FALSE(ExportReplacesAnotherFile(dir.File("Report.txt"), TPivotExportKind::pekHtml));
}

// Text outputs against hand-checked files; ORV_UPDATE_GOLDEN=1 rewrites them.
TEST_F(PivotExportTest, TextOutputsMatchGoldenFiles) {
    const TPivotFlatGrid grid(*result_);
    for (const auto kind :
         {TPivotExportKind::pekText, TPivotExportKind::pekHtml, TPivotExportKind::pekXml}) {
        const std::string actual = ReadFile(Write(kind, grid));
        // The golden file is named after the kind's extension inside ORV_EXPORT_GOLDEN_DIR.
        const std::string golden =
            std::string(ORV_EXPORT_GOLDEN_DIR) + "/pivot." + ExportExtension(kind);
        // When the variable is set, the golden file is overwritten with the output and the
        // comparison is skipped.
        if (std::getenv("ORV_UPDATE_GOLDEN")) {
            std::ofstream(golden, std::ios::binary) << actual;
            continue;
        }
        EXPECT_EQ(actual, ReadFile(golden)) << golden;
    }
}

TEST_F(PivotExportTest, CollapsedGroupsAreExportedExpanded) {
    // Sweden under North appears only because the flat grid expanded the collapsed North.
    const auto lines = AllLines(TPivotFlatGrid(*result_));
    bool sweden = false;
    for (const auto& line : lines)
        sweden = sweden || (line[0].text == "North" && line[1].text == "Sweden");
    EXPECT_TRUE(sweden);
    // The arrangement the user sees keeps its collapsed group.
    const auto shown = engine_.Compute(Arrangement(engine_.Source()));
    bool collapsedNorth = false;
    for (std::size_t r = 0; r < shown->Rows().ItemCount(); ++r)
        collapsedNorth = collapsedNorth ||
                         (shown->Rows().Item(r).expandable && shown->Rows().Caption(r) == "North");
    EXPECT_TRUE(collapsedNorth);
}

// The page as a browser reads it: every merged cell where the grid has it.
TEST_F(PivotExportTest, HtmlTableReadsBackAsTheGrid) {
    // The reader prints one tab-separated line per table row, with a merged cell's text repeated
    // over the whole area it covers.
    const TPivotFlatGrid grid(*result_);
    const auto lines = AllLines(grid);
    const auto read =
        SplitLines(RunTool(std::string(ORV_PYTHON) + " " ORV_EXPORT_READ_BACK " html " +
                           Quoted(Write(TPivotExportKind::pekHtml, grid))));
    ASSERT_EQ(read.size(), lines.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto cells = SplitTabs(read[l]);
        ASSERT_EQ(cells.size(), lines[l].size()) << read[l];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const TPivotFlatCell& cell = lines[l][c];
            // A covered cell's offsets lead back to the start of its area; a cell that starts an
            // area has offsets 0 and points at itself.
            const TPivotFlatCell& start = lines[l - cell.lineOffset][c - cell.columnOffset];
            EXPECT_EQ(cells[c], start.text) << "line " << l << " column " << c;
        }
    }
}

TEST_F(PivotExportTest, XmlMatchesItsSchema) {
    const TPivotFlatGrid grid(*result_);
    // Both a filled grid and the empty grid must pass the schema. The 2>&1 puts xmllint's errors
    // into the failure message.
    for (const TPivotFlatGrid& g : {grid, TPivotFlatGrid()}) {
        const std::string path = Write(TPivotExportKind::pekXml, g);
        RunTool(std::string(ORV_XMLLINT) + " --noout --schema " ORV_EXPORT_SCHEMA " " +
                Quoted(path) + " 2>&1");
    }
}

// The workbook through its XML parts: numbers as numbers with the equivalent formats, header
// texts, merged areas, bold totals, frozen headers.
TEST_F(PivotExportTest, WorkbookReadsBackWithNumbersFormatsAndMerges) {
    const TPivotFlatGrid grid(*result_);
    const auto lines = AllLines(grid);
    const auto read =
        SplitLines(RunTool(std::string(ORV_PYTHON) + " " ORV_EXPORT_READ_BACK " xlsx " +
                           Quoted(Write(TPivotExportKind::pekExcel, grid))));
    std::vector<std::string> merges;
    std::map<std::string, std::vector<std::string>> cells;
    ASSERT_FALSE(read.empty());
    // The first output line gives the frozen pane: the header line count and the header column
    // count.
    EXPECT_EQ(read[0], "pane " + std::to_string(grid.HeaderLineCount()) + " " +
                           std::to_string(grid.HeaderColumnCount()));
    // Lines starting with "merge " hold an area such as A1:B2, and "col " lines are skipped. Every
    // other line is a cell: name, kind (n, s or b), value, "bold" or "-", and the format.
    for (std::size_t i = 1; i < read.size(); ++i) {
        if (read[i].rfind("merge ", 0) == 0)
            merges.push_back(read[i].substr(6));
        else if (read[i].rfind("col ", 0) != 0)
            cells[SplitTabs(read[i])[0]] = SplitTabs(read[i]);
    }
    std::vector<std::string> expectedMerges;
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t c = 0; c < lines[l].size(); ++c) {
            const TPivotFlatCell& cell = lines[l][c];
            const std::string name = CellName(l, c);
            // Only the start cell of an area spanning more than one cell gives a merge, from its
            // own name to the name of its last line and column.
            if (cell.IsAreaStart() && (cell.lineSpan > 1 || cell.columnSpan > 1))
                expectedMerges.push_back(name + ":" +
                                         CellName(l + cell.lineSpan - 1, c + cell.columnSpan - 1));
            if (cell.kind == pivot::TPivotFlatCellKind::pfcValue) {
                // A value cell without a value must be missing from the sheet or be blank.
                if (!cell.value) {
                    EXPECT_TRUE(!cells.count(name) || cells[name][1] == "b") << name;
                    continue;
                }
                ASSERT_TRUE(cells.count(name)) << name;
                const auto& got = cells[name];
                EXPECT_EQ(got[1], "n") << name;
                // The tolerance is relative, so a value of 0 must come back exactly 0.
                EXPECT_NEAR(std::stod(got[2]), *cell.value, 1e-12 * std::fabs(*cell.value)) << name;
                EXPECT_EQ(got[3], cell.isTotal ? "bold" : "-") << name;
                EXPECT_EQ(got[4], ExcelNumberFormat(cell.format->Pattern())) << name;
            } else if (cell.IsAreaStart() && !cell.text.empty()) {
                ASSERT_TRUE(cells.count(name)) << name;
                EXPECT_EQ(cells[name][1], "s") << name;
                EXPECT_EQ(cells[name][2], cell.text) << name;
                EXPECT_EQ(cells[name][3], cell.isTotal ? "bold" : "-") << name;
            } else if (cells.count(name)) {
                EXPECT_EQ(cells[name][1], "b") << name << " is covered";
            }
        }
    // Both lists are sorted so that the order the reader prints merges in does not matter.
    std::sort(merges.begin(), merges.end());
    std::sort(expectedMerges.begin(), expectedMerges.end());
    EXPECT_EQ(merges, expectedMerges);
    // This keeps the merge comparison from passing on two empty lists.
    EXPECT_FALSE(expectedMerges.empty());
}

// A workbook column holds its widest figure (the spreadsheet shows "###" for a number wider
// than its column), bold totals included, however narrow the data field.
TEST_F(PivotExportTest, WorkbookColumnsHoldTheirWidestFigures) {
    pivot::test::TTestTable table;
    table.AddText("Region", {"North", "North", "South", "South"});
    table.AddInt("Year", {2023, 2024, 2023, 2024});
    table.AddReal("Amount", {987654321.99, 876543210.5, 7.25, 1073741824.75});
    pivot::TPivotEngine engine(table.Source(), pivot::TPivotNumberSymbols{});
    auto d = pivot::TPivotDefinition::FromSource(engine.Source());
    d.MoveField("Region", TPivotArea::pvaRow, 0);
    d.MoveField("Year", TPivotArea::pvaColumn, 0);
    d.MoveField("Amount", TPivotArea::pvaData, 0);
    // The data field is given a small width so that the column width has to come from the figures
    // rather than the field.
    d.FindField("Amount")->width = 40;
    const auto result = TPivotFlatGrid::ExpandedResult(engine, d);
    const TPivotFlatGrid grid(*result);
    std::map<std::size_t, double> widths; // by column, from 0
    for (const auto& line :
         SplitLines(RunTool(std::string(ORV_PYTHON) + " " ORV_EXPORT_READ_BACK " xlsx " +
                            Quoted(Write(TPivotExportKind::pekExcel, grid))))) {
        std::istringstream in(line);
        std::string word;
        std::size_t first = 0, last = 0;
        double width = 0;
        // A "col" line is "col first last width" with 1-based columns, stored here under 0-based
        // indexes.
        if (in >> word && word == "col" && in >> first >> last >> width)
            for (std::size_t c = first; c <= last; ++c)
                widths[c - 1] = width;
    }
    int figures = 0;
    const auto lines = AllLines(grid);
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (std::size_t c = 0; c < lines[l].size(); ++c) {
            const TPivotFlatCell& cell = lines[l][c];
            if (cell.kind != pivot::TPivotFlatCellKind::pfcValue || !cell.value)
                continue;
            ++figures;
            // A column must be at least one character wider than the text of each figure in it.
            EXPECT_GE(widths[c], static_cast<double>(cell.text.size() + 1))
                << CellName(l, c) << " " << cell.text;
        }
    // Nine cells: North, South and the grand total, times 2023, 2024 and the grand total.
    EXPECT_EQ(figures, 9);
}

// A cell the library refuses (here a header longer than a worksheet cell holds) fails the
// export with the library's reason; no file is left, the temporary one neither.
TEST_F(PivotExportTest, RefusedCellFailsTheWorkbookAndLeavesNoFile) {
    pivot::test::TTestTable table;
    // 40000 characters is more than the 32,767 that the error message gives as a cell's limit.
    const std::string longText(40000, 'x');
    table.AddText("Note", {"short", longText});
    table.AddReal("Amount", {1, 2});
    pivot::TPivotEngine engine(table.Source(), pivot::TPivotNumberSymbols{});
    auto d = pivot::TPivotDefinition::FromSource(engine.Source());
    d.MoveField("Note", TPivotArea::pvaRow, 0);
    d.MoveField("Amount", TPivotArea::pvaData, 0);
    const auto result = TPivotFlatGrid::ExpandedResult(engine, d);
    const std::string path = dir_.File("notes.xlsx");
    try {
        WritePivotExport(TPivotFlatGrid(*result), TPivotExportKind::pekExcel, path);
        FAIL() << "no error";
    } catch (const TPivotExportError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write the file " + path +
                                             ": cell A3: String exceeds Excel's limit of "
                                             "32,767 characters.");
    }
    // An empty folder shows that neither the target nor the temporary file was left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

// The workbook's parts are deflated at the fastest level (a large sheet compresses three times
// faster): every local header of the zip says so in its flags (bits 1 and 2 both set).
TEST_F(PivotExportTest, WorkbookPartsAreDeflatedAtTheFastestLevel) {
    const std::string zip = ReadFile(Write(TPivotExportKind::pekExcel, TPivotFlatGrid(*result_)));
    int headers = 0;
    // Scans for each local file header signature. at + 10 <= size keeps the flag bytes (6 and 7)
    // and the method byte (8) inside the file. The next search starts past this signature.
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos && at + 10 <= zip.size();
         at = zip.find("PK\x03\x04", at + 4)) {
        // The flags are a little-endian 16-bit value; a method of 8 means deflate.
        const unsigned flags = static_cast<unsigned char>(zip[at + 6]) |
                               static_cast<unsigned>(static_cast<unsigned char>(zip[at + 7])) << 8;
        const unsigned method = static_cast<unsigned char>(zip[at + 8]);
        EXPECT_EQ(method, 8u) << "entry " << headers << " is not deflated";
        EXPECT_EQ(flags & 6u, 6u) << "entry " << headers << " flags " << flags;
        ++headers;
    }
    // At least five headers, so the check cannot pass on a zip with almost no parts.
    EXPECT_GE(headers, 5);
}

// No cube loaded: every kind writes the empty grid, still a valid file.
TEST_F(PivotExportTest, EmptyGridGivesValidFiles) {
    // The workbook and the page must pass the read-back tool, and the text export of an empty grid
    // is an empty file.
    const TPivotFlatGrid empty;
    RunTool(std::string(ORV_PYTHON) + " " ORV_EXPORT_READ_BACK " xlsx " +
            Quoted(Write(TPivotExportKind::pekExcel, empty)));
    RunTool(std::string(ORV_PYTHON) + " " ORV_EXPORT_READ_BACK " html " +
            Quoted(Write(TPivotExportKind::pekHtml, empty)));
    EXPECT_EQ(ReadFile(Write(TPivotExportKind::pekText, empty)), "");
}

// A failed write reports the file and leaves nothing behind, also not the temporary file.
TEST_F(PivotExportTest, FailedWriteLeavesNoFile) {
    const TPivotFlatGrid grid(*result_);
    // The folder "missing" does not exist, so opening the file fails with the system's reason.
    const std::string missing = dir_.File("missing/pivot.txt");
    try {
        WritePivotExport(grid, TPivotExportKind::pekText, missing);
        FAIL() << "no error";
    } catch (const TPivotExportError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write the file " + missing + ": No such file or directory");
    }
    // The target is a folder: the rename fails after the whole file was written.
    std::filesystem::create_directory(dir_.File("pivot.xlsx"));
    // A folder now stands where pivot.xlsx would go, so both the workbook and the text export must
    // throw.
    for (const auto kind : {TPivotExportKind::pekExcel, TPivotExportKind::pekText})
        EXPECT_THROW(WritePivotExport(grid, kind, dir_.File("pivot.xlsx")), TPivotExportError);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        ++entries;
    // The single entry left is that folder: no temporary file remains after either failure.
    EXPECT_EQ(entries, 1u);
}

} // namespace
} // namespace orv::cube
