/*
 * Checks that TmtbTableModel, a Qt item model over a TnbmtMemTable, follows the table's changes.
 * The fixture opens a three-field table, makes Hidden invisible and appends three rows. The model
 * should show only visible fields as columns and emit rowsInserted, dataChanged, rowsRemoved or
 * modelReset as the table changes. QAbstractItemModelTester checks the model's consistency
 * throughout and fails fatally.
 */
#include "TestTables.h"
#include "memtable/TmtbTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orv::memtable::test {
namespace {

using enum TmtbFieldType;

class TableModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.AddFieldDef("Name", ftString, 20);
        table.AddFieldDef("Amount", ftFloat);
        table.AddFieldDef("Hidden", ftInteger);
        table.Open();
        // Only Name and Amount stay visible, which is why the model has two columns.
        table.Field(2).Visible = false;
        for (const char* name : {"a", "b", "c"})
            Add(name, 1.5);
    }
    void Add(const char* name, double amount) {
        table.Append();
        table.Field(0).SetAsString(name);
        table.Field(1).SetAsFloat(amount);
        table.Post();
    }
    // Reads a cell in the display role as text.
    QString Cell(const QAbstractItemModel& m, int row, int column) {
        return m.data(m.index(row, column)).toString();
    }

    TnbmtMemTable table;
};

TEST_F(TableModelTest, FollowsInsertsEditsDeletesAndFilters) {
    TmtbTableModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Amount");
    EXPECT_EQ(model.rowCount(), 3);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    table.First();
    table.Next();
    // The cursor is on "b", so "x" becomes model row 1.
    table.Insert(); // before "b"
    table.Field(0).SetAsString("x");
    table.Post();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(Cell(model, 1, 0), "x");
    EXPECT_EQ(model.rowCount(), 4);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Edits "x", which is still current after its Post.
    table.Edit();
    table.Field(1).SetAsFloat(2.25);
    table.Post();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Cell(model, 1, 1), "2.25");
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toDouble(), 2.25);

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Deletes "x", the current record, so "b" moves back up to row 1.
    table.Delete();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Cell(model, 1, 0), "b");

    table.OnFilterRecord = [](TnbmtMemTable& t, bool& accept) {
        accept = t.Field(0).AsString() != "b";
    };
    // Hiding "b" leaves rows a and c.
    table.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Cell(model, 1, 0), "c");
    Add("d", 0);
    EXPECT_EQ(model.rowCount(), 3);

    // While controls are disabled the model hears nothing; enabling resets it once.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    table.DisableControls();
    Add("e", 0);
    // "b" fails the filter, so after the reset only a, c, d and e are counted.
    Add("b", 0);
    EXPECT_EQ(reset.count(), 0);
    table.EnableControls();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);

    // A closed table leaves the model with no rows and no columns.
    table.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
} // namespace orv::memtable::test
