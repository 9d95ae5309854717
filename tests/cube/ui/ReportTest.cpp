/*
 * Tests the printed pivot report through a paint device that records only drawn texts. The checks
 * cover which texts each page shows, how pages split rows and columns, and what the design
 * settings switch on and off. Other tests check that figures stay whole in narrow fields, what the
 * filter line says, and the PDF written by WritePivotPdf. A global environment creates an
 * offscreen QGuiApplication before any test, since painting text needs one. Arrange builds table,
 * engine, definition and result in that order; Report and PaintPage then read result_.
 */
#include "ReportTestSupport.h"
#include "TTempDir.h"
#include "cube/export/PivotExport.h"
#include "cube/ui/TPivotReport.h"
#include "pivot/TPivotFlatGrid.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

// The printed report: pages cut both ways with the headers repeated, the parts the design
// dialog switches, and the PDF file read back by poppler's tools when they are installed.
namespace orv::cube::ui {
namespace {

using test::TTextRecorder;

class TGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Must be set before the QGuiApplication is built, so Qt picks the offscreen platform and
        // needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because QGuiApplication keeps referring to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "orv_cube_report_tests";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QGuiApplication>(argc, argv);
        // A fixed English US locale makes number formatting predictable, for example
        // 3,703,371,466.49 with comma groups and a decimal point.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Destroys the application after the last test.
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QGuiApplication> application_;
};
// Registered during static initialisation so it is in place before the tests run; googletest owns
// the environment and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

class ReportTest : public ::testing::Test {
protected:
    // Keeps definition_ so tests can move fields or change widths before recomputing result_
    // themselves.
    void Arrange(int countries) {
        table_ = test::ManySales(countries);
        engine_ =
            std::make_unique<pivot::TPivotEngine>(table_.Source(), pivot::TPivotNumberSymbols{});
        definition_ = test::SalesArrangement(engine_->Source());
        result_ = pivot::TPivotFlatGrid::ExpandedResult(*engine_, definition_);
    }
    // Builds a report over whatever result_ holds now; a test that replaces result_ must call this
    // again.
    TPivotReport Report(const TPivotReportSettings& settings = TPivotReportSettings::Defaults(),
                        const QString& filterText = QString()) const {
        return TPivotReport(result_, filterText, settings);
    }
    // Paints one page onto a new recorder. The painter ends when it goes out of scope at the end
    // of the function, before the caller reads the recorded texts.
    static std::unique_ptr<TTextRecorder> PaintPage(const TPivotReport& report, int page) {
        auto device = std::make_unique<TTextRecorder>();
        QPainter painter(device.get());
        report.PaintPage(painter, page);
        return device;
    }

    pivot::test::TTestTable table_;
    std::unique_ptr<pivot::TPivotEngine> engine_;
    pivot::TPivotDefinition definition_;
    std::shared_ptr<const pivot::TPivotResult> result_;
};

TEST_F(ReportTest, EveryPageRepeatsTheHeadersOfItsRowsAndColumns) {
    Arrange(20); // 64 rows, 10 value columns: more than a Letter page holds either way
    const TPivotReport report = Report();
    const int pages = report.PageCount();
    ASSERT_GE(pages, 4);
    // Matches country names such as North 12, and not region totals such as North Total.
    const QRegularExpression country(QStringLiteral("^(North|South|West) \\d+$"));
    const QStringList columnHeaders = {"2020", "2021", "2022", "2023", "Grand Total"};
    // Per page: the countries and column headers it shows.
    std::vector<std::set<QString>> countriesOn(static_cast<std::size_t>(pages));
    std::vector<std::set<QString>> columnsOn(static_cast<std::size_t>(pages));
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        const auto painted = PaintPage(report, page);
        // Each page carries the default title and its own page label, such as Page 2 of 6.
        EXPECT_TRUE(painted->Contains(QStringLiteral("Orvalon")));
        EXPECT_TRUE(painted->Contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages)));
        for (const char* caption : {"Region", "Country", "Amount", "Quantity"})
            EXPECT_TRUE(painted->Contains(QString::fromLatin1(caption))) << caption;
        // The region of the first row stands beside it, also when its group began on an
        // earlier page.
        double firstCountryY = 1e9;
        QString firstCountry;
        // The country with the smallest y is the topmost row of the page; recorded points are
        // mapped through the painter's transform, so they compare in one frame.
        for (const test::TPaintedText& text : painted->Texts()) {
            if (country.match(text.text).hasMatch()) {
                countriesOn[static_cast<std::size_t>(page)].insert(text.text);
                if (text.at.y() < firstCountryY) {
                    firstCountryY = text.at.y();
                    firstCountry = text.text;
                }
            }
            if (columnHeaders.contains(text.text))
                columnsOn[static_cast<std::size_t>(page)].insert(text.text);
        }
        // Every page shows at least one column header, so the column headers are repeated beside
        // each row band.
        EXPECT_FALSE(columnsOn[static_cast<std::size_t>(page)].empty());
        // A year's two data fields stay on one page.
        const auto count = [&](const char* caption) {
            return std::count_if(painted->Texts().begin(), painted->Texts().end(),
                                 [&](const test::TPaintedText& text) {
                                     return text.text == QLatin1String(caption);
                                 });
        };
        // Amount and Quantity appear equally often, which fails if a page break fell between a
        // year's two data columns.
        EXPECT_EQ(count("Amount"), count("Quantity"));
        // section takes the word before the first space: North 7 gives North, which must be
        // printed on the page as its region.
        if (!firstCountry.isEmpty()) {
            EXPECT_TRUE(painted->Contains(firstCountry.section(QLatin1Char(' '), 0, 0)))
                << firstCountry.toStdString();
        }
    }
    // Pages go down first: the pages of one column band hold every country once, and every
    // band shows the same rows again beside its columns.
    std::size_t rowBands = 1;
    // rowBands becomes the index of the first page showing the same countries as page 0, which is
    // the start of the second column band. Example: with 2 row bands and 3 column bands, pages 0
    // and 1 cover all countries, page 2 repeats page 0, and there are 6 pages.
    while (rowBands < countriesOn.size() && countriesOn[rowBands] != countriesOn[0])
        ++rowBands;
    ASSERT_GT(rowBands, 1u);
    // Every column band has the same number of row pages, so the page count divides evenly.
    ASSERT_EQ(static_cast<std::size_t>(pages) % rowBands, 0u);
    std::map<QString, int> seen;
    for (std::size_t page = 0; page < rowBands; ++page)
        for (const QString& name : countriesOn[page])
            ++seen[name];
    // 3 regions times 20 countries gives 60 names, each on exactly one page of the first band.
    EXPECT_EQ(seen.size(), 60u);
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name.toStdString();
    std::set<QString> allColumns;
    for (std::size_t page = 0; page < countriesOn.size(); ++page) {
        // Page p shows the same countries as the page at the same place in the first band.
        EXPECT_EQ(countriesOn[page], countriesOn[page % rowBands]) << page;
        allColumns.insert(columnsOn[page].begin(), columnsOn[page].end());
    }
    // Across all pages, each of the five column headers appears somewhere.
    EXPECT_EQ(allColumns.size(), static_cast<std::size_t>(columnHeaders.size()));
}

// One case of the parameterised test: name becomes the test suffix, change edits the default
// settings, and present and absent list texts that must and must not be painted on any page.
struct TPartsCase {
    const char* name;
    std::function<void(TPivotReportSettings&)> change;
    std::vector<QString> present;
    std::vector<QString> absent;
};

class ReportPartsTest : public ReportTest, public ::testing::WithParamInterface<TPartsCase> {};

TEST_P(ReportPartsTest, DesignSettingsChooseWhatIsPrinted) {
    Arrange(3);
    TPivotReportSettings settings = TPivotReportSettings::Defaults();
    // Applies the case's change to the defaults; the Defaults case changes nothing.
    GetParam().change(settings);
    const TPivotReport report = Report(settings, QStringLiteral("Filter: Channel"));
    // Everything the report shows, over all its pages.
    TTextRecorder all;
    {
        // One painter and one recorder for every page, so texts from all pages land in one list;
        // the scope ends the painter before the checks.
        QPainter painter(&all);
        for (int page = 0; page < report.PageCount(); ++page)
            report.PaintPage(painter, page);
    }
    // Joined with | for the failure message, to show what was painted instead.
    QStringList texts;
    for (const test::TPaintedText& painted : all.Texts())
        texts << painted.text;
    for (const QString& text : GetParam().present)
        EXPECT_TRUE(all.Contains(text))
            << text.toStdString() << " not in " << texts.join(QStringLiteral("|")).toStdString();
    for (const QString& text : GetParam().absent)
        EXPECT_FALSE(all.Contains(text)) << text.toStdString();
}

// Each case's name is used as the parameter suffix, giving names such as
// Parts/ReportPartsTest.DesignSettingsChooseWhatIsPrinted/NoTotals.
INSTANTIATE_TEST_SUITE_P(
    Parts, ReportPartsTest,
    ::testing::Values(TPartsCase{"Defaults",
                                 [](TPivotReportSettings&) {},
                                 {"Orvalon", "Filter: Channel", "Country", "North Total",
                                  "Grand Total", "2023"},
                                 {}},
                      TPartsCase{"NoTotals",
                                 [](TPivotReportSettings& s) { s.totals = false; },
                                 {"North 1", "2023"},
                                 {"North Total", "Grand Total"}},
                      TPartsCase{"NoFieldHeaders",
                                 [](TPivotReportSettings& s) { s.fieldHeaders = false; },
                                 {"2020", "North 1"},
                                 {"Region", "Country", "Amount"}},
                      TPartsCase{"NoFilterArea",
                                 [](TPivotReportSettings& s) { s.filterArea = false; },
                                 {"Country"},
                                 {"Filter: Channel"}},
                      TPartsCase{"OwnTitle",
                                 [](TPivotReportSettings& s) { s.title = "Sales by region"; },
                                 {"Sales by region"},
                                 {"Orvalon"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportTest, FittingToThePageWidthKeepsEveryColumnOnOnePage) {
    Arrange(3);
    TPivotReportSettings settings = TPivotReportSettings::Defaults();
    EXPECT_GT(Report(settings).PageCount(), 1); // the value columns need more than a page
    // With fitting on, the same columns must fit on one page.
    settings.fitToPageWidth = true;
    const TPivotReport fitted = Report(settings);
    ASSERT_EQ(fitted.PageCount(), 1);
    const auto painted = PaintPage(fitted, 0);
    for (const char* header : {"2020", "2023", "Grand Total"})
        EXPECT_TRUE(painted->Contains(QString::fromLatin1(header))) << header;
}

// Every figure is printed whole, the bold totals too: a column is as wide as its widest figure
// in the font the figure is printed in, however narrow its field.
TEST_F(ReportTest, FiguresAreNeverCut) {
    // Builds its own small table instead of calling Arrange: two regions by two years with large
    // amounts, so the figures are long.
    table_ = pivot::test::TTestTable();
    table_.AddText("Region", {"North", "North", "South", "South"});
    table_.AddInt("Year", {2023, 2024, 2023, 2024});
    table_.AddReal("Amount", {987654321.99, 876543210.5, 765432109.25, 1073741824.75});
    engine_ = std::make_unique<pivot::TPivotEngine>(table_.Source(), pivot::TPivotNumberSymbols{});
    definition_ = pivot::TPivotDefinition::FromSource(engine_->Source());
    definition_.MoveField("Region", pivot::TPivotArea::pvaRow, 0);
    definition_.MoveField("Year", pivot::TPivotArea::pvaColumn, 0);
    definition_.MoveField("Amount", pivot::TPivotArea::pvaData, 0);
    // Both values are set as the Amount field's width; the narrower one must still print every
    // figure whole.
    for (const int width : {100, 40}) {
        SCOPED_TRACE(width);
        definition_.FindField("Amount")->width = width;
        // The result is recomputed after each width change, since the width is part of the
        // definition.
        result_ = pivot::TPivotFlatGrid::ExpandedResult(*engine_, definition_);
        const TPivotReport report = Report();
        TTextRecorder all;
        {
            QPainter painter(&all);
            for (int page = 0; page < report.PageCount(); ++page)
                report.PaintPage(painter, page);
        }
        const pivot::TPivotFlatGrid grid(*result_);
        std::vector<pivot::TPivotFlatCell> cells;
        int figures = 0;
        for (std::size_t line = grid.HeaderLineCount(); line < grid.LineCount(); ++line) {
            grid.Line(line, cells);
            for (const auto& cell : cells)
                if (cell.kind == pivot::TPivotFlatCellKind::pfcValue && !cell.text.empty()) {
                    ++figures;
                    EXPECT_TRUE(all.Contains(QString::fromStdString(cell.text))) << cell.text;
                }
        }
        // 4 region-year figures, 2 region totals, and a total row with 2 year totals and the grand
        // total: 4 + 2 + 3 = 9.
        EXPECT_EQ(figures, 9);
        // The grand total: 987654321.99 + 876543210.5 + 765432109.25 + 1073741824.75 =
        // 3703371466.49, formatted with the English grouping set in the environment.
        EXPECT_TRUE(all.Contains(QStringLiteral("3,703,371,466.49")));
    }
}

TEST_F(ReportTest, WithoutACubeThereIsOnePageWithTheTitle) {
    // A null result still gives one page that carries the title and page label.
    const TPivotReport report(nullptr, QString(), TPivotReportSettings::Defaults());
    ASSERT_EQ(report.PageCount(), 1);
    const auto painted = PaintPage(report, 0);
    EXPECT_TRUE(painted->Contains(QStringLiteral("Orvalon")));
    EXPECT_TRUE(painted->Contains(QStringLiteral("Page 1 of 1")));
}

TEST_F(ReportTest, FilterLineNamesTheFilterFields) {
    Arrange(1);
    // The sales arrangement puts no field in the filter area, so there is no filter line.
    EXPECT_EQ(PivotFilterText(definition_), QString());
    definition_.MoveField("Channel", pivot::TPivotArea::pvaFilter, 0);
    EXPECT_EQ(PivotFilterText(definition_), QStringLiteral("Filter: Channel"));
    // An empty list of shown values is reported as 0 shown.
    definition_.FindField("Channel")->shownValues = std::vector<pivot::TPivotValue>{};
    EXPECT_EQ(PivotFilterText(definition_), QStringLiteral("Filter: Channel (0 shown)"));
}

// poppler's tools, when installed.
std::string RunTool(const std::string& command) {
    // Collects the command's whole standard output in 4096-byte reads; if popen fails the result
    // is empty, and the checks below then fail with that output shown.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        // pclose waits for the tool to exit.
        pclose(pipe);
    }
    return output;
}

bool HavePoppler() {
    // Both tools are needed; the && chain fails when either is missing.
    return std::system("command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null "
                       "2>&1") == 0;
}

TEST_F(ReportTest, PdfFileHasThePagesAndTheirRepeatedHeaders) {
    Arrange(20);
    const TPivotReport report = Report();
    orv::test::TTempDir dir;
    const std::string path = dir.File("report.pdf");
    // The PDF is written and checked to exist before the skip, so this part runs even without
    // poppler.
    WritePivotPdf(report, path);
    ASSERT_TRUE(std::filesystem::exists(path));
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext) not installed: the file is not read "
                        "back";
    const std::string info = RunTool("pdfinfo '" + path + "'");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    // \b keeps the count exact: with 6 pages, Pages: 60 would not match.
    EXPECT_TRUE(QString::fromStdString(info).contains(
        QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(report.PageCount()))))
        << info;
    for (int page = 1; page <= report.PageCount(); ++page) {
        // -f and -l both set to the page extract only that page; the trailing - sends the text to
        // standard output.
        const std::string text = RunTool("pdftotext -f " + std::to_string(page) + " -l " +
                                         std::to_string(page) + " '" + path + "' -");
        for (const char* expected : {"Orvalon", "Region", "Country", "Amount"})
            EXPECT_NE(text.find(expected), std::string::npos)
                << "page " << page << ": " << expected;
    }
}

TEST_F(ReportTest, PdfWriteFailureLeavesNoFile) {
    Arrange(1);
    orv::test::TTempDir dir;
    // The file lies in a subdirectory the test never creates, so writing must fail.
    const std::string path = dir.File("missing/report.pdf");
    EXPECT_THROW(WritePivotPdf(Report(), path), TPivotExportError);
    // After the throw, no partial file may be left at the path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace orv::cube::ui
