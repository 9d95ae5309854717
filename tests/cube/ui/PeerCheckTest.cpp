/*
 * Checks the pivot exports against outside programs. LibreOffice converts the Excel workbook to
 * CSV and its numbers are compared with the flat grid's. Chromium screenshots the HTML page, which
 * is then checked for ink, and pdftoppm turns the PDF report into images whose size and ink are
 * checked page by page. Each test runs its program through the shell inside the fixture's
 * temporary directory and asserts a zero exit status. Arrange must run before any export, since it
 * builds the table, engine and result that the exports read.
 */
#include "ReportTestSupport.h"
#include "TTempDir.h"
#include "cube/export/PivotExport.h"
#include "cube/ui/TPivotReport.h"
#include "pivot/TPivotFlatGrid.h"

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

// The files read by the programs users open them with: the workbook by LibreOffice Calc, the
// web page by Chromium, the PDF by poppler. Each runs when its program is installed and is
// skipped, saying which package is missing, when it is not.
namespace orv::cube::ui {
namespace {

// Asks the shell's command -v for the program and treats exit status 0 as installed; its output is
// discarded so nothing reaches the test log.
bool Have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command with stdout and stderr discarded and returns std::system's status
// unchanged, so callers compare it with 0 for success.
int RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Fields of one CSV line as LibreOffice writes them (quotes around fields with commas).
std::vector<std::string> CsvFields(const std::string& line) {
    // Starts with one empty field, so an empty line gives a single empty field and a trailing
    // comma gives a final empty one.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Inside quotes, two quotes in a row stand for one literal quote; the index skips the
            // second so it does not close the field. Example: "a""b" gives a"b.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else
                quoted = !quoted;
        } else if (c == ',' && !quoted) {
            // Only an unquoted comma starts a new field, so "1,234.50" stays one field.
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Parses a CSV field as a number after dropping grouping commas: "1,234.50" gives 1234.5. Empty
// text, or text strtod does not wholly consume such as North 1, gives nullopt, which marks a cell
// without a value.
std::optional<double> Number(std::string text) {
    std::erase(text, ',');
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // end points just past the last character strtod used; anything left over means the field is
    // not wholly a number.
    if (*end != '\0')
        return std::nullopt;
    return value;
}

// Share of pixels that are not near white.
double Ink(const QImage& image) {
    // A null image has no pixels, so it counts as blank instead of dividing by zero.
    if (image.isNull())
        return 0;
    qsizetype ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 200;
    // Divides the ink count by the pixel count, giving a share between 0 and 1.
    return static_cast<double>(ink) / (static_cast<double>(image.width()) * image.height());
}

class PeerCheckTest : public ::testing::Test {
protected:
    // Rebuilds the test data for the given number of countries per region: the sales table, an
    // engine over its source, and the result for the sales arrangement. Called once per test, or
    // repeatedly when searching for a page count.
    void Arrange(int countries) {
        table_ = test::ManySales(countries);
        engine_ =
            std::make_unique<pivot::TPivotEngine>(table_.Source(), pivot::TPivotNumberSymbols{});
        result_ = pivot::TPivotFlatGrid::ExpandedResult(*engine_,
                                                        test::SalesArrangement(engine_->Source()));
    }

    pivot::test::TTestTable table_;
    std::unique_ptr<pivot::TPivotEngine> engine_;
    std::shared_ptr<const pivot::TPivotResult> result_;
    // Temporary directory that holds every exported file, every converted output and the programs'
    // profiles.
    orv::test::TTempDir dir_;
};

TEST_F(PeerCheckTest, CalcReadsTheWorkbookWithTheGridsNumbers) {
    if (!Have("soffice"))
        GTEST_SKIP() << "LibreOffice Calc (libreoffice-calc-nogui) not installed";
    Arrange(5);
    const pivot::TPivotFlatGrid grid(*result_);
    const std::string xlsx = dir_.File("pivot.xlsx");
    WritePivotExport(grid, TPivotExportKind::pekExcel, xlsx);
    // A fresh LibreOffice profile inside the temporary directory, passed as a file URL, so the
    // conversion neither uses nor changes the user's own profile.
    const std::string profile = "file://" + dir_.File("profile");
    ASSERT_EQ(RunQuietly("soffice -env:UserInstallation=" + profile +
                         " --headless --convert-to csv --outdir '" + dir_.Path().string() + "' '" +
                         xlsx + "'"),
              0);
    // soffice --convert-to names its output after the input, so pivot.xlsx becomes pivot.csv in
    // the same directory.
    std::ifstream csv(dir_.File("pivot.csv"));
    ASSERT_TRUE(csv.good()) << "no CSV written";
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);)
        lines.push_back(line);
    // One CSV line per grid line, header lines included, so line indices match between the two.
    ASSERT_EQ(lines.size(), grid.LineCount());
    std::vector<pivot::TPivotFlatCell> cells;
    std::size_t compared = 0;
    for (std::size_t line = grid.HeaderLineCount(); line < grid.LineCount(); ++line) {
        grid.Line(line, cells);
        const auto fields = CsvFields(lines[line]);
        // Fields are indexed by grid column below, so there must be at least one field per cell.
        ASSERT_GE(fields.size(), cells.size()) << lines[line];
        // A merged header shows its text on its first cell only.
        for (std::size_t c = 0; c < grid.HeaderColumnCount(); ++c)
            EXPECT_EQ(fields[c], cells[c].IsAreaStart() ? cells[c].text : std::string())
                << "line " << line << " column " << c;
        // In value columns a number in Calc's output must exist exactly where the grid cell has a
        // value, and empty cells must stay empty.
        for (std::size_t c = grid.HeaderColumnCount(); c < cells.size(); ++c) {
            const auto calc = Number(fields[c]);
            ASSERT_EQ(calc.has_value(), cells[c].value.has_value())
                << "line " << line << " column " << c << ": " << fields[c];
            if (calc) {
                // Calc writes the cell as its number format shows it: two decimals at most.
                EXPECT_NEAR(*calc, *cells[c].value, 0.005) << "line " << line << " column " << c;
                ++compared;
            }
        }
    }
    // Guards against the loop passing while comparing only a few numbers, for example if every
    // value column came out empty on both sides.
    EXPECT_GT(compared, 100u);
}

TEST_F(PeerCheckTest, ChromiumRendersTheWebPage) {
    // Tries the chromium command first, then chromium-browser.
    const char* browser = Have("chromium")           ? "chromium"
                          : Have("chromium-browser") ? "chromium-browser"
                                                     : nullptr;
    if (!browser)
        GTEST_SKIP() << "Chromium (chromium) not installed";
    Arrange(5);
    const std::string html = dir_.File("pivot.html");
    WritePivotExport(pivot::TPivotFlatGrid(*result_), TPivotExportKind::pekHtml, html);
    const std::string png = dir_.File("pivot.png");
    // Headless Chromium loads the page from a file URL and saves a 1024 by 768 screenshot, with
    // its user data directory inside the temporary directory.
    ASSERT_EQ(RunQuietly(std::string(browser) +
                         " --headless --no-sandbox --disable-gpu --hide-scrollbars"
                         " --user-data-dir='" +
                         dir_.File("chromium") +
                         "' --window-size=1024,768"
                         " --screenshot='" +
                         png + "' 'file://" + html + "'"),
              0);
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull()) << "no screenshot";
    EXPECT_GT(Ink(shot), 0.01) << "the page rendered blank";
    // When ORV_KEEP_PEER_OUTPUT names a directory, the screenshot is copied there for a person to
    // look at, replacing any earlier copy.
    if (const char* keep = std::getenv("ORV_KEEP_PEER_OUTPUT"))
        std::filesystem::copy_file(png, std::string(keep) + "/pivot-html.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

TEST_F(PeerCheckTest, PopplerRendersAThreePageReport) {
    if (!Have("pdftoppm"))
        GTEST_SKIP() << "poppler (poppler-utils) not installed";
    // Enough countries for three pages when every column fits across.
    TPivotReportSettings settings = TPivotReportSettings::Defaults();
    settings.fitToPageWidth = true;
    int countries = 10;
    // Starts at 10 countries and adds one until the fitted report has exactly three pages; each
    // count is checked, so a jump from two pages to four stops the test instead of looping on.
    for (;; ++countries) {
        Arrange(countries);
        const int pages = TPivotReport(result_, QString(), settings).PageCount();
        ASSERT_LE(pages, 3) << "no country count gives three pages";
        if (pages == 3)
            break;
    }
    const std::string pdf = dir_.File("report.pdf");
    WritePivotPdf(TPivotReport(result_, QStringLiteral("Filter: Channel"), settings), pdf);
    // pdftoppm at 60 dpi writes one PNG per page, named from the prefix and the page number, such
    // as page-1.png.
    ASSERT_EQ(RunQuietly("pdftoppm -r 60 -png '" + pdf + "' '" + dir_.File("page") + "'"), 0);
    for (int page = 1; page <= 3; ++page) {
        const std::string png = dir_.File("page-" + std::to_string(page) + ".png");
        const QImage image(QString::fromStdString(png));
        ASSERT_FALSE(image.isNull()) << png;
        // A Letter page at 60 dpi.
        EXPECT_EQ(image.size(), QSize(510, 660));
        EXPECT_GT(Ink(image), 0.005) << "page " << page << " blank";
        if (const char* keep = std::getenv("ORV_KEEP_PEER_OUTPUT"))
            std::filesystem::copy_file(
                png, std::string(keep) + "/report-" + std::to_string(page) + ".png",
                std::filesystem::copy_options::overwrite_existing);
    }
    // No fourth page image, so the PDF holds exactly three pages.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("page-4.png")));
}

} // namespace
} // namespace orv::cube::ui
