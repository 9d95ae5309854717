#include "TTempDir.h"
#include "cube/TCubeDocument.h"
#include "pivot/TPivotError.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace orv::cube {
namespace {

using memtable::TmtbFieldType;
using pivot::TPivotArea;

void AddSale(memtable::TnbmtMemTable& table, const std::string& region, double amount) {
    table.Append();
    table.FieldByName("Region").SetAsString(region);
    table.FieldByName("Amount").SetAsFloat(amount);
    table.Post();
}

// A cube of sales by region with Region in the row area and the sum of Amount as data.
class CubeDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& table = document.mtbMemTableMain();
        table.AddFieldDef("Region", TmtbFieldType::ftString, 20);
        table.AddFieldDef("Amount", TmtbFieldType::ftFloat);
        table.Open();
        AddSale(table, "North", 10);
        AddSale(table, "South", 5);
        document.ResetPivotFields();
        pivot::TPivotDefinition definition = document.Definition();
        definition.MoveField("Region", TPivotArea::pvaRow, 0);
        definition.MoveField("Amount", TPivotArea::pvaData, 0);
        definition.FindField("Amount")->displayFormat.clear();
        document.SetDefinition(definition);
    }

    // The grand total through an engine: the last cell of the last row.
    static double GrandTotal(pivot::TPivotEngine& engine, const pivot::TPivotDefinition& d) {
        const auto result = engine.Compute(d);
        return result->Value(result->Rows().ItemCount() - 1, 0, 0).value_or(-1);
    }

    TCubeDocument document;
};

// The engine reads the table's columns in place. Whoever changes the table, the engine must
// never read the old columns again: under AddressSanitizer a read of the freed spans fails.
TEST_F(CubeDocumentTest, EngineNeverReadsATableThatChangedUnderIt) {
    auto& table = document.mtbMemTableMain();
    pivot::TPivotEngine& held = document.Engine();
    EXPECT_DOUBLE_EQ(GrandTotal(held, document.Definition()), 15);

    // Changed directly on the table, bypassing the document: emptied and refilled with many
    // more rows, so that every column buffer is reallocated.
    table.RemoveAllRecords();
    for (int i = 0; i < 5000; ++i)
        AddSale(table, i % 2 ? "East" : "West", 1);
    // Someone still holding the engine gets no rows, never the freed ones; a definition the
    // engine has not aggregated yet makes it read the rows again.
    pivot::TPivotDefinition byColumn = document.Definition();
    byColumn.MoveField("Region", TPivotArea::pvaColumn, 0);
    try {
        const auto stale = held.Compute(byColumn);
        EXPECT_LE(stale->Rows().ItemCount(), 1u); // at most the grand total of nothing
    } catch (const pivot::TPivotError&) {
        // equally safe: the fields' columns are gone from the dropped source
    }
    EXPECT_DOUBLE_EQ(GrandTotal(document.Engine(), document.Definition()), 5000);

    // Deleting and inserting before the current row (as a refresh does) reorders the
    // columns when they are next read.
    table.First();
    for (int i = 0; i < 2500; ++i)
        table.Delete();
    table.First();
    table.Insert();
    table.FieldByName("Region").SetAsString("North");
    table.FieldByName("Amount").SetAsFloat(0.5);
    table.Post();
    EXPECT_DOUBLE_EQ(GrandTotal(document.Engine(), document.Definition()), 2500.5);

    // Closing the table leaves an engine over nothing.
    table.Close();
    EXPECT_EQ(document.Engine().Source().rowCount, 0u);
}

TEST_F(CubeDocumentTest, ObserversHearOfDataDefinitionAndStateChanges) {
    struct TRecorder : ICubeDocumentObserver {
        int data = 0, definition = 0, state = 0;
        void CubeDataChanged() override { ++data; }
        void CubeDefinitionChanged() override { ++definition; }
        void CubeStateChanged() override { ++state; }
    } recorder;
    document.AddObserver(&recorder);
    AddSale(document.mtbMemTableMain(), "East", 1);
    EXPECT_GE(recorder.data, 1);
    document.SetCubeModified(true);
    document.SetCubeModified(true); // no change, no call
    EXPECT_EQ(recorder.state, 1);
    document.ClearCube();
    EXPECT_FALSE(document.CubeModified());
    EXPECT_EQ(recorder.state, 2);
    EXPECT_GE(recorder.definition, 1);
    document.RemoveObserver(&recorder);
}

TEST_F(CubeDocumentTest, ClearCubeKeepsColumnsAndNameAndDropsRowsFieldsAndLayout) {
    document.SetCurrentCubeName("Sales.ovq");
    document.SetCubeModified(true);
    ASSERT_EQ(document.mtbMemTableFieldDef().RecordCount(), 2);
    document.ClearCube();
    EXPECT_EQ(document.mtbMemTableMain().RecordCount(), 0);
    EXPECT_EQ(document.mtbMemTableMain().FieldCount(), 2);
    EXPECT_TRUE(document.Definition().fields.empty());
    EXPECT_EQ(document.mtbMemTableFieldDef().RecordCount(), 0);
    EXPECT_EQ(document.CurrentCubeName(), "Sales.ovq");
    EXPECT_FALSE(document.CubeModified());
}

TEST(CubeDocumentFieldsTest, ResetPivotFieldsGivesHiddenFilterFieldsWithDefaultFormats) {
    TCubeDocument document;
    EXPECT_EQ(document.CurrentCubeName(), "New untitled cube");
    auto& table = document.mtbMemTableMain();
    const std::vector<std::pair<TmtbFieldType, std::string>> cases = {
        {TmtbFieldType::ftSmallint, "#0,0;-#0,0; "},
        {TmtbFieldType::ftInteger, "#0,0;-#0,0; "},
        {TmtbFieldType::ftAutoInc, "#0,0;-#0,0; "},
        {TmtbFieldType::ftFloat, "#0,0.00##;-#0,0.00##; "},
        {TmtbFieldType::ftCurrency, "#0,0.00##;-#0,0.00##; "},
        {TmtbFieldType::ftBCD, "#0,0.00##;-#0,0.00##; "},
        {TmtbFieldType::ftFMTBcd, "#0,0.00##;-#0,0.00##; "},
        {TmtbFieldType::ftLargeint, ""},
        {TmtbFieldType::ftString, ""},
        {TmtbFieldType::ftDate, ""},
        {TmtbFieldType::ftDateTime, ""},
        {TmtbFieldType::ftBoolean, ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        table.AddFieldDef("F" + std::to_string(i), cases[i].first,
                          cases[i].first == TmtbFieldType::ftString   ? 10
                          : cases[i].first == TmtbFieldType::ftFMTBcd ? 2
                                                                      : 0);
    table.Open();
    table.Field(0).DisplayLabel = "Quantity";
    document.ResetPivotFields();

    const auto& fields = document.Definition().fields;
    ASSERT_EQ(fields.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(fields[i].columnName, "F" + std::to_string(i));
        EXPECT_EQ(fields[i].displayFormat, cases[i].second) << i;
        EXPECT_FALSE(fields[i].visible);
        EXPECT_EQ(fields[i].area, TPivotArea::pvaFilter);
    }
    EXPECT_EQ(fields[0].caption, "Quantity");
    EXPECT_EQ(document.mtbMemTableFieldDef().RecordCount(), static_cast<int>(cases.size()));
    ASSERT_TRUE(document.mtbMemTableFieldDef().LocateRow("FieldName", std::string("F0")));
    EXPECT_EQ(document.mtbMemTableFieldDef().FieldByName("Caption").AsString(), "Quantity");
}

TEST_F(CubeDocumentTest, SavedDataFileReplacesTheOldOneWholeAndReopens) {
    orv::test::TTempDir dir{"orvalon-cube"};
    const std::string path = dir.File("Sales.ovq");
    document.SaveCubeData(path);
    AddSale(document.mtbMemTableMain(), "East", 7);
    document.SaveCubeData(path); // over the old file
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u); // no temporary file left behind

    TCubeDocument reopened;
    reopened.OpenCubeData(path);
    EXPECT_EQ(reopened.mtbMemTableMain().RecordCount(), 3);
    EXPECT_EQ(reopened.Definition().fields.size(), 2u);
    EXPECT_EQ(reopened.mtbMemTableFieldDef().RecordCount(), 2);

    // A save that cannot be written leaves the file as it was.
    EXPECT_ANY_THROW(document.SaveCubeData(dir.File("missing/Sales.ovq")));
}

} // namespace
} // namespace orv::cube
