#include "cube/CubeLayoutFiles.h"

#include "TFileSizeLimit.h"
#include "TTempDir.h"
#include "cube/ECubeError.h"
#include "cube/TCubeDocument.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace orv::cube {
namespace {

using memtable::TmtbFieldType;
using pivot::TPivotArea;
using pivot::TPivotCustomTotal;
using pivot::TPivotDefinition;
using pivot::TPivotSummaryKind;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int RowsIn(const std::string& path) {
    memtable::TnbmtMemTable table;
    memtable::TnbmtMemTableCSVStreamFormat format;
    table.LoadThroughFormat(path, &format);
    return table.RecordCount();
}

// A cube table with the given string columns and Amount, one row per region letter.
void MakeCube(TCubeDocument& document, std::initializer_list<const char*> columns) {
    auto& table = document.mtbMemTableMain();
    for (const char* column : columns)
        table.AddFieldDef(column, TmtbFieldType::ftString, 20);
    table.AddFieldDef("Amount", TmtbFieldType::ftFloat);
    table.Open();
    for (int i = 0; i < 6; ++i) {
        table.Append();
        int c = 0;
        for (const char* column : columns)
            table.FieldByName(column).SetAsString(std::string(1, char('a' + (i + c++) % 3)));
        table.FieldByName("Amount").SetAsFloat(10.0 * i);
        table.Post();
    }
    document.ResetPivotFields();
}

void AddCustomTotal(TCubeDocument& document, const char* field, const char* kind,
                    const char* caption) {
    auto& table = document.mtbMemTableFieldDefCustomize();
    table.Insert();
    table.FieldByName("FieldName").SetAsString(field);
    table.FieldByName("SummaryType").SetAsString(kind);
    table.FieldByName("DisplayName").SetAsString(caption);
    table.FieldByName("DisplayFormat").SetAsString("0.0");
    table.Post();
}

// The names of an area's visible fields in their order.
std::vector<std::string> AreaNames(const TPivotDefinition& definition, TPivotArea area) {
    std::vector<std::string> names;
    for (const auto* field : definition.AreaFields(area))
        names.push_back(field->columnName);
    return names;
}

class CubeLayoutFilesTest : public ::testing::Test {
protected:
    // Rows Product, Region (against field order), columns Year, data the average of Amount.
    void Arrange(TCubeDocument& document) {
        TPivotDefinition definition = document.Definition();
        definition.MoveField("Year", TPivotArea::pvaColumn, 0);
        definition.MoveField("Region", TPivotArea::pvaRow, 0);
        definition.MoveField("Product", TPivotArea::pvaRow, 0);
        definition.MoveField("Amount", TPivotArea::pvaData, 0);
        definition.FindField("Amount")->summaryKind = TPivotSummaryKind::pskAverage;
        definition.FindField("Amount")->displayFormat = "0.0";
        definition.FindField("Region")->width = 150;
        definition.FindField("Region")->displayFormat.clear();
        document.SetDefinition(definition);
    }

    TCubeSettings Settings() {
        TCubeSettings settings;
        settings.sortField = "region"; // captions are matched without regard to case
        settings.sortByField = "AMOUNT";
        settings.showOnlyXXValues = 2;
        settings.showRemainingAsOthers = true;
        settings.totalsLocation = 1;
        settings.view.showColumnTotals = false;
        settings.view.showFilterSeparator = false;
        return settings;
    }

    orv::test::TTempDir dir{"orvalon-layout"};
};

TEST(CubeLayoutFileNamesTest, ChangeFileExtReplacesWhatFollowsTheLastPointOfTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/c/Sales.ovq", "/c/Sales.ovc"},
        {"/c/Sales", "/c/Sales.ovc"},     // no point: appended
        {"/c.d/Sales", "/c.d/Sales.ovc"}, // a point in a folder is not an extension
        {"/c/Sales.2024.ovq", "/c/Sales.2024.ovc"},
        {"/c/Monthly.ovc", "/c/Monthly.ovc"},
        {"Sales.", "Sales.ovc"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ChangeFileExt(path, kLayoutExt), expected) << path;
}

// Save Cube As writes the four files; opening the data file and applying its layout gives
// back the arrangement, the custom totals of both fields and the settings.
TEST_F(CubeLayoutFilesTest, SavedCubeComesBackWithItsLayout) {
    TCubeDocument saved;
    MakeCube(saved, {"Region", "Product", "Year"});
    Arrange(saved);
    AddCustomTotal(saved, "Region", "Max", "Largest");
    AddCustomTotal(saved, "Year", "Count", "How many");
    AddCustomTotal(saved, "Region", "Min", "Smallest");
    // Whichever layout row is current, every custom total is saved.
    saved.mtbMemTableFieldDef().Last();
    const std::string data = dir.File("Sales.ovq");
    saved.SaveCubeData(data);
    SaveLayout(saved, ChangeFileExt(data, kLayoutExt), Settings());
    for (const char* name : {"Sales.ovq", "Sales.ovc", "Sales.ovd", "Sales.ove"})
        EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
    EXPECT_EQ(RowsIn(dir.File("Sales.ovd")), 3);

    TCubeDocument opened;
    opened.OpenCubeData(data);
    ASSERT_TRUE(ApplyLayoutFields(opened, ChangeFileExt(data, kLayoutExt)));
    const TPivotDefinition& definition = opened.Definition();
    EXPECT_EQ(AreaNames(definition, TPivotArea::pvaRow),
              (std::vector<std::string>{"Product", "Region"}));
    EXPECT_EQ(AreaNames(definition, TPivotArea::pvaColumn), std::vector<std::string>{"Year"});
    EXPECT_EQ(AreaNames(definition, TPivotArea::pvaData), std::vector<std::string>{"Amount"});
    const auto* amount = definition.FindField("Amount");
    EXPECT_EQ(amount->summaryKind, TPivotSummaryKind::pskAverage);
    EXPECT_EQ(amount->displayFormat, "0.0");
    const auto* region = definition.FindField("Region");
    EXPECT_EQ(region->width, 150);
    EXPECT_EQ(region->displayFormat, "");
    EXPECT_EQ(region->customTotals,
              (std::vector<TPivotCustomTotal>{{TPivotSummaryKind::pskMax, "0.0", "Largest"},
                                              {TPivotSummaryKind::pskMin, "0.0", "Smallest"}}));
    EXPECT_EQ(region->totalsDisplay, pivot::TPivotTotalsDisplay::ptdCustomOnly);
    EXPECT_EQ(definition.FindField("Year")->customTotals.size(), 1u);
    EXPECT_EQ(definition.FindField("Product")->totalsDisplay,
              pivot::TPivotTotalsDisplay::ptdAutomatic);

    const auto settings = LoadCubeSettings(opened, ChangeFileExt(data, kLayoutExt));
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, Settings());
    TPivotDefinition withSettings = definition;
    ApplyCubeSettings(withSettings, *settings);
    const auto* sorted = withSettings.FindField("Region");
    EXPECT_EQ(sorted->sortBySummaryField, "Amount");
    EXPECT_EQ(sorted->topValueCount, 2);
    EXPECT_TRUE(sorted->showOthers);
    EXPECT_EQ(withSettings.options.totalsLocation, pivot::TPivotTotalsLocation::ptlNear);
    EXPECT_FALSE(withSettings.options.showColumnTotals);
    EXPECT_FALSE(withSettings.options.showFilterSeparator);
    EXPECT_TRUE(withSettings.options.showRowTotals);
}

// The settings file's one row, as the cube files write it: captions as chosen, NULL for a
// combo without a selection, the eleven switches in their order.
TEST_F(CubeLayoutFilesTest, SettingsFileIsOneRowInTheFixedColumnOrder) {
    TCubeDocument document;
    TCubeSettings settings = Settings();
    settings.sortByField.clear();
    SaveCubeSettings(document, dir.File("Monthly.ovc"), settings);
    const std::string text = ReadFile(dir.File("Monthly.ove"));
    const auto header = text.find("\"CubeName\",\"SortField\"");
    ASSERT_NE(header, std::string::npos) << text;
    EXPECT_EQ(text.substr(header),
              "\"CubeName\",\"SortField\",\"SortByField\",\"ShowOnlyXXValues\","
              "\"ShowRemainingAsOthers\",\"TotalsLocation\",\"ShowColumnTotals\","
              "\"ShowRowTotals\",\"ShowColumnGrandTotals\",\"ShowRowGrandTotals\","
              "\"ShowTotalsForSingleValues\",\"ShowGrandTotalsForSingleValues\","
              "\"ShowColumnFields\",\"ShowDataFields\",\"ShowFilterFields\","
              "\"ShowFilterSeparator\",\"ShowRowFields\",\r\n"
              ",\"region\",,\"2\",\"True\",\"1\",\"False\",\"True\",\"True\",\"True\",\"False\","
              "\"False\",\"True\",\"True\",\"True\",\"False\",\"True\",\r\n");
}

// Save Layout with no cube: a layout without rows, custom totals without rows, one settings row.
TEST_F(CubeLayoutFilesTest, LayoutOfNoCubeHasNoRowsAndOneSettingsRow) {
    TCubeDocument document;
    SaveLayout(document, dir.File("Empty.ovc"), TCubeSettings{});
    EXPECT_EQ(RowsIn(dir.File("Empty.ovc")), 0);
    EXPECT_EQ(RowsIn(dir.File("Empty.ovd")), 0);
    EXPECT_EQ(RowsIn(dir.File("Empty.ove")), 1);
}

// A layout of a cube with A, B, C applied to one with B, C, D: B and C take their places, D
// stays hidden in the filter area, A is ignored.
TEST_F(CubeLayoutFilesTest, LayoutFromACubeWithOtherColumns) {
    TCubeDocument abc;
    MakeCube(abc, {"A", "B", "C"});
    TPivotDefinition definition = abc.Definition();
    definition.MoveField("A", TPivotArea::pvaRow, 0);
    definition.MoveField("C", TPivotArea::pvaRow, 1);
    definition.MoveField("B", TPivotArea::pvaColumn, 0);
    abc.SetDefinition(definition);
    SaveLayout(abc, dir.File("abc.ovc"), TCubeSettings{});

    TCubeDocument bcd;
    MakeCube(bcd, {"B", "C", "D"});
    ASSERT_TRUE(ApplyLayoutFields(bcd, dir.File("abc.ovc")));
    EXPECT_EQ(AreaNames(bcd.Definition(), TPivotArea::pvaRow), std::vector<std::string>{"C"});
    EXPECT_EQ(AreaNames(bcd.Definition(), TPivotArea::pvaColumn), std::vector<std::string>{"B"});
    const auto* d = bcd.Definition().FindField("D");
    EXPECT_FALSE(d->visible);
    EXPECT_EQ(d->area, TPivotArea::pvaFilter);
    EXPECT_FALSE(ApplyLayoutFields(bcd, dir.File("missing.ovc")));
}

// The stored positions give the order within an area, whatever the order of the columns:
// here the reverse of it.
TEST_F(CubeLayoutFilesTest, AreaOrderComesFromTheStoredPositions) {
    TCubeDocument document;
    MakeCube(document, {"A", "B", "C", "D"});
    TPivotDefinition definition = document.Definition();
    for (const char* name : {"A", "B", "C", "D"})
        definition.MoveField(name, TPivotArea::pvaRow, 0);
    definition.MoveField("Amount", TPivotArea::pvaData, 0);
    document.SetDefinition(definition);
    ASSERT_EQ(AreaNames(document.Definition(), TPivotArea::pvaRow),
              (std::vector<std::string>{"D", "C", "B", "A"}));
    SaveLayout(document, dir.File("reversed.ovc"), TCubeSettings{});

    TCubeDocument reopened;
    MakeCube(reopened, {"A", "B", "C", "D"});
    ASSERT_TRUE(ApplyLayoutFields(reopened, dir.File("reversed.ovc")));
    EXPECT_EQ(AreaNames(reopened.Definition(), TPivotArea::pvaRow),
              (std::vector<std::string>{"D", "C", "B", "A"}));
}

// Stored values the program never writes: an area code out of range leaves the area, a
// summary text that is none of the nine gives count, an empty format removes the default.
TEST_F(CubeLayoutFilesTest, OddStoredValuesFollowTheirRules) {
    TCubeDocument document;
    MakeCube(document, {"Region"});
    document.CaptureLayout();
    auto& layout = document.mtbMemTableFieldDef();
    ASSERT_TRUE(layout.LocateRow("FieldName", memtable::TmtbVariant(std::string("Amount"))));
    layout.Edit();
    layout.FieldByName("Visible").SetAsBoolean(true);
    layout.FieldByName("Area").SetAsInteger(7);
    layout.FieldByName("SummaryType").SetAsString("Summe");
    layout.FieldByName("DisplayFormat").Clear();
    layout.Post();
    layout.SaveThroughFormat(dir.File("odd.ovc"), &document.StreamFormat());

    ASSERT_TRUE(ApplyLayoutFields(document, dir.File("odd.ovc")));
    const auto* amount = document.Definition().FindField("Amount");
    EXPECT_TRUE(amount->visible);
    EXPECT_EQ(amount->area, TPivotArea::pvaFilter);
    EXPECT_EQ(amount->summaryKind, TPivotSummaryKind::pskCount);
    EXPECT_EQ(amount->displayFormat, "");
}

// Opening a layout without a custom-totals file leaves no custom totals, not those of the
// cube open before on fields that happen to share a name.
TEST_F(CubeLayoutFilesTest, LayoutWithoutCustomTotalsFileClearsThem) {
    TCubeDocument document;
    MakeCube(document, {"Region"});
    AddCustomTotal(document, "Region", "Max", "Largest");
    SaveLayout(document, dir.File("with.ovc"), TCubeSettings{});
    ASSERT_TRUE(ApplyLayoutFields(document, dir.File("with.ovc")));
    ASSERT_EQ(document.Definition().FindField("Region")->customTotals.size(), 1u);

    std::filesystem::copy_file(dir.File("with.ovc"), dir.File("without.ovc"));
    ASSERT_TRUE(ApplyLayoutFields(document, dir.File("without.ovc")));
    EXPECT_TRUE(document.Definition().FindField("Region")->customTotals.empty());
    document.mtbMemTableFieldDefCustomize().SetFiltered(false);
    EXPECT_EQ(document.mtbMemTableFieldDefCustomize().RecordCount(), 0);
}

// A file that is not part of a layout is refused before anything changes.
TEST_F(CubeLayoutFilesTest, FileThatIsNotALayoutChangesNothing) {
    TCubeDocument document;
    MakeCube(document, {"Region"});
    AddCustomTotal(document, "Region", "Max", "Largest");
    SaveLayout(document, dir.File("good.ovc"), Settings());
    document.SaveCubeData(dir.File("data.ovq"));
    ASSERT_TRUE(ApplyLayoutFields(document, dir.File("good.ovc")));
    TPivotDefinition arranged = document.Definition();
    arranged.MoveField("Region", TPivotArea::pvaRow, 0);
    document.SetDefinition(arranged);

    struct TCase {
        const char* name;
        const char* replaced; // the companion replaced by the data file
    };
    for (const TCase c : {TCase{"layout", "bad.ovc"}, TCase{"custom totals", "bad.ovd"},
                          TCase{"settings", "bad.ove"}}) {
        SCOPED_TRACE(c.name);
        for (const char* ext : {".ovc", ".ovd", ".ove"})
            std::filesystem::copy_file(dir.File(std::string("good") + ext),
                                       dir.File(std::string("bad") + ext),
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(dir.File("data.ovq"), dir.File(c.replaced),
                                   std::filesystem::copy_options::overwrite_existing);
        try {
            if (std::string(c.replaced) == "bad.ove")
                LoadCubeSettings(document, dir.File("bad.ovc"));
            else
                ApplyLayoutFields(document, dir.File("bad.ovc"));
            ADD_FAILURE() << "no error";
        } catch (const ECubeError& error) {
            EXPECT_NE(std::string(error.what()).find(dir.File(c.replaced)), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(document.Definition(), arranged);
        EXPECT_EQ(document.mtbMemTableFieldDef().RecordCount(), 2);
        document.mtbMemTableFieldDefCustomize().SetFiltered(false);
        EXPECT_EQ(document.mtbMemTableFieldDefCustomize().RecordCount(), 1);
        document.mtbMemTableFieldDefCustomize().SetFiltered(true);
    }
}

TEST_F(CubeLayoutFilesTest, SettingsThatAreMissingEmptyOrNameOtherFields) {
    TCubeDocument document;
    MakeCube(document, {"Region", "Product"});
    EXPECT_FALSE(LoadCubeSettings(document, dir.File("none.ovc")));
    WriteFile(dir.File("empty.ove"), "");
    EXPECT_FALSE(LoadCubeSettings(document, dir.File("empty.ovc")));

    // Product stands in the filter area: it is in neither list, so it is not chosen.
    TPivotDefinition definition = document.Definition();
    definition.MoveField("Region", TPivotArea::pvaRow, 0);
    definition.MoveField("Product", TPivotArea::pvaFilter, 0);
    definition.MoveField("Amount", TPivotArea::pvaData, 0);
    const TPivotDefinition before = definition;
    TCubeSettings settings;
    settings.sortField = "Product";
    settings.sortByField = "Amount";
    settings.showOnlyXXValues = 3;
    settings.totalsLocation = 5; // neither far nor near: unchanged
    ApplyCubeSettings(definition, settings);
    EXPECT_EQ(definition.fields, before.fields);
    EXPECT_EQ(definition.options.totalsLocation, before.options.totalsLocation);
}

// A save that fails half way (the disk full) leaves every file that was there as it was.
TEST_F(CubeLayoutFilesTest, FailedSaveKeepsTheEarlierFiles) {
    TCubeDocument document;
    MakeCube(document, {"Region", "Product", "Year"});
    const std::string data = dir.File("Sales.ovq");
    document.SaveCubeData(data);
    SaveLayout(document, dir.File("Sales.ovc"), TCubeSettings{});
    std::map<std::string, std::string> before;
    for (const char* name : {"Sales.ovq", "Sales.ovc", "Sales.ovd", "Sales.ove"})
        before[name] = ReadFile(dir.File(name));

    Arrange(document);
    AddCustomTotal(document, "Region", "Max", "Largest");
    {
        orv::test::TFileSizeLimit limit(100);
        EXPECT_ANY_THROW(document.SaveCubeData(data));
        EXPECT_ANY_THROW(SaveLayout(document, dir.File("Sales.ovc"), Settings()));
        EXPECT_ANY_THROW(SaveCubeSettings(document, dir.File("Sales.ovc"), Settings()));
    }
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(ReadFile(dir.File(name)), bytes) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              4)
        << "temporary files left behind";
}

// Cube files kept elsewhere and reached through links (a shared folder, a versioned store):
// saving through the links, as the window and "cube build" do, replaces the files they lead
// to and keeps the links and the files' permissions.
TEST_F(CubeLayoutFilesTest, SaveThroughLinksReplacesTheFilesTheyLeadTo) {
    namespace fs = std::filesystem;
    TCubeDocument document;
    MakeCube(document, {"Region", "Product", "Year"});
    const fs::path store = dir.Path() / "store";
    fs::create_directory(store);
    document.SaveCubeData((store / "Sales.ovq").string());
    SaveLayout(document, (store / "Sales.ovc").string(), TCubeSettings{});
    const char* const names[] = {"Sales.ovq", "Sales.ovc", "Sales.ovd", "Sales.ove"};
    // Not what a new file gets, so that a file made anew shows.
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    std::map<std::string, std::string> before;
    for (const char* name : names) {
        fs::permissions(store / name, shared);
        fs::create_symlink(store / name, dir.File(name));
        before[name] = ReadFile(dir.File(name));
    }

    Arrange(document);
    AddCustomTotal(document, "Region", "Max", "Largest");
    document.mtbMemTableMain().Last();
    document.mtbMemTableMain().Delete();
    document.SaveCubeData(dir.File("Sales.ovq"));
    SaveLayout(document, dir.File("Sales.ovc"), Settings());

    for (const char* name : names) {
        EXPECT_TRUE(fs::is_symlink(dir.File(name))) << name;
        EXPECT_NE(ReadFile((store / name).string()), before[name]) << name;
        EXPECT_EQ(fs::status(store / name).permissions(), shared) << name;
    }
    EXPECT_EQ(RowsIn((store / "Sales.ovq").string()), 5);
    EXPECT_EQ(std::distance(fs::directory_iterator(store), fs::directory_iterator()), 4)
        << "temporary files left behind";
}

// A data file that fails half way leaves no cube, never part of the file under the name of
// the cube open before (a later Save Cube would write it over that cube's file).
TEST_F(CubeLayoutFilesTest, UnreadableDataFileLeavesNoCube) {
    TCubeDocument document;
    MakeCube(document, {"Region"});
    const std::string good = dir.File("Good.ovq");
    document.SaveCubeData(good);
    std::string bytes = ReadFile(good);
    const auto last = bytes.rfind("\"50\"");
    ASSERT_NE(last, std::string::npos) << bytes;
    bytes.replace(last, 4, "\"abc\"");
    WriteFile(dir.File("Bad.ovq"), bytes);

    document.SetCubeModified(true);
    EXPECT_ANY_THROW(document.OpenCubeData(dir.File("Bad.ovq")));
    EXPECT_FALSE(document.mtbMemTableMain().Active());
    EXPECT_TRUE(document.Definition().fields.empty());
    EXPECT_EQ(document.mtbMemTableFieldDef().RecordCount(), 0);
    EXPECT_FALSE(document.CubeModified());
    document.OpenCubeData(good); // and the next file opens as usual
    EXPECT_EQ(document.mtbMemTableMain().RecordCount(), 6);
}

// --- orvalon-cli pivot --------------------------------------------------------------------------

struct TCliRun {
    int status = -1;
    std::string out;
    std::string errors;
};

TCliRun RunCli(const orv::test::TTempDir& dir, const std::string& arguments) {
    const std::string outFile = dir.File("stdout.txt");
    const std::string errorsFile = dir.File("stderr.txt");
    const std::string command = "LC_ALL=C '" + std::string(ORV_CLI_PATH) + "' pivot " + arguments +
                                " >'" + outFile + "' 2>'" + errorsFile + "'";
    TCliRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(outFile);
    run.errors = ReadFile(errorsFile);
    return run;
}

// The command line applies a cube's layout as opening it does; options override it.
TEST_F(CubeLayoutFilesTest, CliPivotAppliesTheLayoutAndOptionsOverrideIt) {
    TCubeDocument document;
    MakeCube(document, {"Region", "Product", "Year"});
    Arrange(document);
    const std::string cube = dir.File("Sales.ovq");
    document.SaveCubeData(cube);
    TCubeSettings settings;
    settings.totalsLocation = 1;
    settings.view.showRowGrandTotals = false;
    SaveLayout(document, dir.File("Sales.ovc"), settings);
    std::filesystem::copy_file(cube, dir.File("Bare.ovq"));
    const std::string bare = "'" + dir.File("Bare.ovq") + "'";
    const std::string same = " --rows Product,Region --columns Year --data \"Average:Amount\"";

    // The same pivot from the layout and from the options alone.
    const TCliRun fromLayout = RunCli(dir, "'" + cube + "' --raw");
    const TCliRun fromOptions =
        RunCli(dir, bare + same + " --totals near --hide row-grand-totals --raw");
    ASSERT_EQ(fromLayout.status, 0) << fromLayout.errors;
    ASSERT_EQ(fromOptions.status, 0) << fromOptions.errors;
    EXPECT_EQ(fromLayout.out, fromOptions.out);

    // --rows replaces the layout's row fields; the rest of the layout stays.
    const TCliRun overridden = RunCli(dir, "'" + cube + "' --rows Region --raw");
    const TCliRun expected =
        RunCli(dir, bare + " --rows Region --columns Year --data \"Average:Amount\" --totals near "
                           "--hide row-grand-totals --raw");
    EXPECT_EQ(overridden.out, expected.out);

    // Another layout, no layout, a layout that does not exist.
    EXPECT_EQ(RunCli(dir, bare + " --layout '" + dir.File("Sales.ovc") + "' --raw").out,
              fromLayout.out);
    EXPECT_EQ(RunCli(dir, "'" + cube + "' --no-layout").status, 2); // no data fields then
    EXPECT_EQ(RunCli(dir, bare + " --layout '" + dir.File("none.ovc") + "'").status, 1);

    const TCliRun timed = RunCli(dir, "'" + cube + "' --timings");
    EXPECT_EQ(timed.status, 0);
    for (const char* line : {"load: ", "compute: ", "layout: "})
        EXPECT_NE(timed.errors.find(line), std::string::npos) << timed.errors;
}

} // namespace
} // namespace orv::cube
