/*
 * Tests how TCubeCompanionTables keeps a cube's companion tables: the layout table filled from a
 * pivot definition, the custom-totals table filtered to the current layout row, the settings
 * table, and the texts stored for summary kinds. A pivot definition is captured into the layout
 * table. That table is written through the CSV stream format and compared byte for byte, so the
 * helpers build the expected text with CRLF line ends. Custom totals are added while a layout row
 * is current, and are then read back through whatever filter the table has in force.
 */
#include "TTempDir.h"
#include "cube/CubeSummaryText.h"
#include "cube/TCubeCompanionTables.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"
#include "pivot/TPivotDefinition.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace orv::cube {
namespace {

using pivot::TPivotArea;
using pivot::TPivotSummaryKind;

// Binary mode keeps the CRLF line ends as written, so the comparison with Lines sees every byte.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every line gets "\r\n", the last one included: {"a", "b"} gives "a\r\nb\r\n".
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (const auto line : lines) {
        out.append(line);
        out += "\r\n";
    }
    return out;
}

// Region in the row area, Year in the column area, Amount in the data area (sum), as a grid
// arranges them.
pivot::TPivotDefinition RegionYearAmount() {
    // Fields are pushed as Region, Year, Amount, and MoveField then places each one. The saved
    // file lists them in FieldName order instead.
    pivot::TPivotDefinition definition;
    for (const char* name : {"Region", "Year", "Amount"}) {
        pivot::TPivotField field;
        field.columnName = name;
        definition.fields.push_back(field);
    }
    definition.MoveField("Region", TPivotArea::pvaRow, 0);
    definition.MoveField("Year", TPivotArea::pvaColumn, 0);
    definition.MoveField("Amount", TPivotArea::pvaData, 0);
    // Only Amount gets a display format. Year gets its own summary kind, width and caption, so the
    // Year row shows non-default values where the other rows keep Sum, width 100 and the column
    // name.
    definition.FindField("Amount")->displayFormat = "#0,0.00";
    definition.FindField("Year")->summaryKind = TPivotSummaryKind::pskCount;
    definition.FindField("Year")->width = 60;
    definition.FindField("Year")->caption = "Fiscal year";
    return definition;
}

// ID is never set here; the autoincrement column numbers the rows in insertion order.
void AddCustomTotal(memtable::TnbmtMemTable& table, const char* field, const char* name) {
    table.Insert();
    table.FieldByName("FieldName").SetAsString(field);
    table.FieldByName("DisplayName").SetAsString(name);
    table.FieldByName("SummaryType").SetAsString("Max");
    table.Post();
}

// First to Eof walks only the rows that pass the table's filter, so the result shows what is
// visible for the current layout row.
std::vector<std::string> VisibleCustomTotals(memtable::TnbmtMemTable& table) {
    std::vector<std::string> names;
    for (table.First(); !table.Eof(); table.Next())
        names.push_back(table.FieldByName("DisplayName").AsString() + "#" +
                        table.FieldByName("ID").AsString());
    return names;
}

TEST(CubeCompanionTablesTest, CapturedLayoutIsSavedAsTheCubeFilesWriteIt) {
    TCubeCompanionTables tables;
    tables.CaptureLayout(RegionYearAmount());
    orv::test::TTempDir dir{"orvalon-cube"};
    memtable::TnbmtMemTableCSVStreamFormat format;
    const std::string path = dir.File("Sales.ovc");
    // The layout table is saved on its own through the CSV format, definition block first, then
    // the data rows.
    tables.mtbMemTableFieldDef().SaveThroughFormat(path, &format);

    // Rows in FieldName order; a field without a display format stores NULL.
    EXPECT_EQ(
        ReadFile(path),
        Lines({
            R"("@@FILE VERSION@@","251")",
            R"("@@TABLEDEF START@@")",
            R"("FieldName=String,255,""FieldName"","""",255,Data,""""")",
            R"("Visible=Boolean,0,""Visible"","""",5,Data,""""")",
            R"("Area=SmallInt,0,""Area"","""",10,Data,""""")",
            R"("AreaIndex=SmallInt,0,""AreaIndex"","""",10,Data,""""")",
            R"("Width=Integer,0,""Width"","""",10,Data,""""")",
            R"("Caption=String,255,""Caption"","""",255,Data,""""")",
            R"("SummaryType=String,50,""SummaryType"","""",50,Data,""""")",
            R"("DisplayFormat=String,255,""DisplayFormat"","""",255,Data,""""")",
            R"("@@INDEXDEF START@@")",
            R"("mtbMemTableFieldDefIndexPrimary=""FieldName"",""mtbMemTableFieldDefIndexPrimary"",UNIQ")",
            R"("@@INDEXDEF END@@")",
            R"("@@TABLEDEF END@@")",
            R"("FieldName","Visible","Area","AreaIndex","Width","Caption","SummaryType","DisplayFormat",)",
            R"("Amount","True","3","0","100","Amount","Sum","#0,0.00",)",
            R"("Region","True","1","0","100","Region","Sum",,)",
            R"("Year","True","0","0","60","Fiscal year","Count",,)",
        }));
}

// The first capture fills three rows and leaves an edit open on the first one. The second capture
// must replace every row and discard that edit rather than post it.
TEST(CubeCompanionTablesTest, CaptureReplacesTheLayoutAndDropsAnUnpostedEdit) {
    TCubeCompanionTables tables;
    auto& layout = tables.mtbMemTableFieldDef();
    tables.CaptureLayout(RegionYearAmount());
    layout.First();
    layout.Edit();
    layout.FieldByName("Caption").SetAsString("edited, never posted");

    pivot::TPivotDefinition definition = RegionYearAmount();
    // Amount was pushed last, so pop_back removes it.
    definition.fields.pop_back(); // Amount gone
    tables.CaptureLayout(definition);
    // Only Region and Year are left. Region is now first in FieldName order and shows its plain
    // caption.
    EXPECT_EQ(layout.RecordCount(), 2);
    layout.First();
    EXPECT_EQ(layout.FieldByName("FieldName").AsString(), "Region");
    EXPECT_EQ(layout.FieldByName("Caption").AsString(), "Region");
    EXPECT_EQ(layout.FieldByName("Area").AsInteger(), 1);
}

TEST(CubeCompanionTablesTest, CustomTotalsFollowTheCurrentLayoutRow) {
    TCubeCompanionTables tables;
    tables.CaptureLayout(RegionYearAmount());
    auto& layout = tables.mtbMemTableFieldDef();
    auto& totals = tables.mtbMemTableFieldDefCustomize();
    // Rows are added while the field of each is current, as the customization dialog does.
    ASSERT_TRUE(layout.LocateRow("FieldName", std::string("Region")));
    // These two Region rows get IDs 0 and 1, and the Year row below gets ID 2.
    AddCustomTotal(totals, "Region", "first");
    AddCustomTotal(totals, "Region", "second");
    ASSERT_TRUE(layout.LocateRow("FieldName", std::string("Year")));
    AddCustomTotal(totals, "Year", "only");

    // The layout row is still Year, so only Year's row passes the filter.
    EXPECT_EQ(VisibleCustomTotals(totals), (std::vector<std::string>{"only#2"}));
    ASSERT_TRUE(layout.LocateRow("FieldName", std::string("Region")));
    EXPECT_EQ(VisibleCustomTotals(totals), (std::vector<std::string>{"first#0", "second#1"}));
    // In FieldName order Amount comes first, and it has no totals.
    layout.First(); // Amount: none
    EXPECT_TRUE(VisibleCustomTotals(totals).empty());
    // Letter case counts.
    ASSERT_TRUE(layout.LocateRow("FieldName", std::string("Year")));
    // The row is stored with FieldName "year" and ID 3. The filter matches case, so it never shows
    // under Year.
    AddCustomTotal(totals, "year", "other case");
    ASSERT_TRUE(layout.LocateRow("FieldName", std::string("Year")));
    EXPECT_EQ(VisibleCustomTotals(totals), (std::vector<std::string>{"only#2"}));

    // Saving writes the rows of every field and leaves the filter in force.
    orv::test::TTempDir dir{"orvalon-cube"};
    memtable::TnbmtMemTableCSVStreamFormat format;
    // The save covers all four rows regardless of the filter; the reload below counts them.
    totals.SaveThroughFormat(dir.File("Sales.ovd"), &format);
    memtable::TnbmtMemTable loaded;
    loaded.LoadThroughFormat(dir.File("Sales.ovd"), &format);
    EXPECT_EQ(loaded.RecordCount(), 4);
    EXPECT_TRUE(totals.Filtered());
    EXPECT_EQ(VisibleCustomTotals(totals), (std::vector<std::string>{"only#2"}));
}

// The settings table has 17 columns, with ShowRowFields at index 16 as the last one.
TEST(CubeCompanionTablesTest, SettingsTableHasItsColumnsAndEveryTableEmpties) {
    TCubeCompanionTables tables;
    auto& settings = tables.mtbMemTableCubeData();
    ASSERT_EQ(settings.FieldCount(), 17);
    EXPECT_EQ(settings.FieldByName("ShowOnlyXXValues").DataType(),
              memtable::TmtbFieldType::ftInteger);
    EXPECT_EQ(settings.FieldByName("TotalsLocation").DataType(),
              memtable::TmtbFieldType::ftSmallint);
    EXPECT_EQ(settings.Field(16).FieldName(), "ShowRowFields");
    settings.Insert();
    settings.FieldByName("ShowRowFields").SetAsBoolean(true);
    settings.Post();
    tables.CaptureLayout(RegionYearAmount());
    // RemoveAllRecords empties the settings and layout tables but leaves them open.
    tables.RemoveAllRecords();
    EXPECT_EQ(settings.RecordCount(), 0);
    EXPECT_EQ(tables.mtbMemTableFieldDef().RecordCount(), 0);
    EXPECT_TRUE(settings.Active());
    // The ID values checked earlier rely on this column being an autoincrement.
    EXPECT_EQ(tables.mtbMemTableFieldDefCustomize().FieldByName("ID").DataType(),
              memtable::TmtbFieldType::ftAutoInc);
}

// Each summary kind must write its exact text and read it back from the current layout row. Texts
// that differ in letter case, punctuation or a trailing space fall back to Count.
TEST(CubeSummaryTextTest, StoredTextsReadBackExactlyAndAnythingElseIsCount) {
    const std::vector<std::pair<TPivotSummaryKind, std::string>> kinds = {
        {TPivotSummaryKind::pskCount, "Count"},
        {TPivotSummaryKind::pskSum, "Sum"},
        {TPivotSummaryKind::pskMin, "Min"},
        {TPivotSummaryKind::pskMax, "Max"},
        {TPivotSummaryKind::pskAverage, "Average"},
        {TPivotSummaryKind::pskStdDev, "Std Deviance"},
        {TPivotSummaryKind::pskStdDevPop, "Std Deviance pop."},
        {TPivotSummaryKind::pskVariance, "Variance"},
        {TPivotSummaryKind::pskVariancePop, "Variance Pop."},
    };
    TCubeCompanionTables tables;
    auto& layout = tables.mtbMemTableFieldDef();
    for (const auto& [kind, text] : kinds) {
        EXPECT_EQ(SummaryTypeToText(kind), text);
        // The table is emptied before each insert, so the one row is current and the unique
        // FieldName index never sees "F" twice.
        layout.RemoveAllRecords();
        layout.Insert();
        layout.FieldByName("FieldName").SetAsString("F");
        layout.FieldByName("SummaryType").SetAsString(text);
        layout.Post();
        EXPECT_EQ(SummaryTypeFromText(layout), kind) << text;
    }
    // The empty string and near misses in case or spacing all give Count.
    for (const char* other : {"", "sum", "Std deviance", "Variance pop.", "Sum "})
        EXPECT_EQ(SummaryKindFromText(other), TPivotSummaryKind::pskCount) << other;
}

} // namespace
} // namespace orv::cube
