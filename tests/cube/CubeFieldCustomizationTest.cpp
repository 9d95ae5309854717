/*
 * Tests how layout rows and custom totals, held in the document's companion tables, reach the
 * pivot definition and the computed grid. Each test picks a layout row by caption first, because
 * adding, listing and removing totals all act on that current row's field. Stored totals change
 * nothing in the definition until ApplyCustomTotals runs. ApplyCustomSummary instead copies the
 * current row's summary kind and format onto its data field. Grid lines and a CSV save-and-reload
 * show the visible and persisted effect.
 */
#include "cube/CubeFieldCustomization.h"

#include "CubeSalesFixture.h"
#include "TTempDir.h"
#include "cube/TCubeDocument.h"
#include "pivot/PivotGridText.h"

#include <gtest/gtest.h>

namespace orv::cube {
namespace {

using pivot::TPivotArea;
using pivot::TPivotSummaryKind;
using pivot::TPivotTotalsDisplay;

class CubeFieldCustomizationTest : public ::testing::Test {
protected:
    void SetUp() override { test::FillSales(document); }

    TCubeCompanionTables& Tables() { return document.CompanionTables(); }

    // ASSERT_TRUE inside a void helper only leaves the helper, so a failed choice is reported but
    // the calling test goes on.
    void Choose(const char* caption) { ASSERT_TRUE(LocateFieldDefByCaption(Tables(), caption)); }

    void Add(TPivotSummaryKind kind) {
        // Only for kinds the current field lacks; a repeated kind gives ctaPresent instead.
        EXPECT_EQ(AddCustomTotal(Tables(), document.Definition(), kind), TCustomTotalAdd::ctaAdded);
    }

    // The kinds of the current field's totals only, in the order CurrentCustomTotals returns them.
    std::vector<std::string> ShownTypes() {
        std::vector<std::string> types;
        for (const TCustomTotalRow& row : CurrentCustomTotals(Tables()))
            types.push_back(row.summaryType);
        return types;
    }

    // Totals are applied to the fields that SortFieldCaptions lists for the current definition.
    void ApplyTotals() { ApplyCustomTotals(document, SortFieldCaptions(document.Definition())); }

    // The laid-out grid, one text per line: its row headers and first value joined by "|".
    std::vector<std::string> GridLines() {
        pivot::TPivotEngine& engine = document.Engine();
        // Default number symbols are set before each computation, so every expected text below is
        // formatted with one fixed set of symbols.
        engine.SetNumberSymbols(pivot::TPivotNumberSymbols{});
        const auto text = pivot::MakePivotGridText(*engine.Compute(document.Definition()), false);
        std::vector<std::string> lines;
        // Starting at headerLines skips the column header lines and keeps only the row lines.
        for (std::size_t i = text.headerLines; i < text.lines.size(); ++i) {
            std::string line;
            for (const std::string& cell : text.lines[i])
                line += (line.empty() ? "" : "|") + cell;
            lines.push_back(line);
        }
        return lines;
    }

    // gtest makes a new fixture for each test, so each test starts from a freshly filled document.
    TCubeDocument document;
};

// Branch is moved to the column area and hidden, yet it is still listed; the renamed Region is
// listed by its caption.
TEST_F(CubeFieldCustomizationTest, ListsFollowTheAreasNotTheVisibility) {
    // A copy: the document's own definition stays as filled.
    pivot::TPivotDefinition definition = document.Definition();
    definition.MoveField("Branch", TPivotArea::pvaColumn, 0);
    definition.HideField("Branch");
    definition.FindField("Region")->caption = "Sales region";
    EXPECT_EQ(SortFieldCaptions(definition),
              (std::vector<std::string>{"Customer", "Sales region", "Branch"}));
    EXPECT_EQ(SummaryFieldCaptions(definition), (std::vector<std::string>{"Amount"}));
}

TEST_F(CubeFieldCustomizationTest, OneTotalPerKindInTheOrderAdded) {
    Choose("Customer");
    Add(TPivotSummaryKind::pskSum);
    // The second Sum adds no row, which is why three rows are left after Average and Max.
    EXPECT_EQ(AddCustomTotal(Tables(), document.Definition(), TPivotSummaryKind::pskSum),
              TCustomTotalAdd::ctaPresent);
    Add(TPivotSummaryKind::pskAverage);
    Add(TPivotSummaryKind::pskMax);

    const std::vector<TCustomTotalRow> rows = CurrentCustomTotals(Tables());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(ShownTypes(), (std::vector<std::string>{"Sum", "Average", "Max"}));
    for (const TCustomTotalRow& row : rows) {
        EXPECT_EQ(row.displayName, "Customer");
        // A new row takes the field's caption and the format "0.0#" whatever its kind.
        EXPECT_EQ(row.displayFormat, "0.0#");
    }
    // Asking for a kind the field has makes that row the current one.
    EXPECT_EQ(AddCustomTotal(Tables(), document.Definition(), TPivotSummaryKind::pskSum),
              TCustomTotalAdd::ctaPresent);
    EXPECT_EQ(Tables().mtbMemTableFieldDefCustomize().FieldByName("SummaryType").AsString(), "Sum");

    // Another field has totals of its own.
    Choose("Region");
    // The list follows the chosen field: Customer's three totals do not show under Region.
    EXPECT_TRUE(ShownTypes().empty());
    Add(TPivotSummaryKind::pskSum);
    EXPECT_EQ(ShownTypes(), (std::vector<std::string>{"Sum"}));
    Choose("Customer");
    EXPECT_EQ(ShownTypes().size(), 3u);
}

TEST_F(CubeFieldCustomizationTest, ACaptionWithoutFieldFindsNothingAndAddsNothing) {
    Choose("Region");
    // Exact comparison: another letter case is another caption, and the row stays.
    EXPECT_FALSE(LocateFieldDefByCaption(Tables(), "customer"));
    EXPECT_EQ(Tables().mtbMemTableFieldDef().FieldByName("FieldName").AsString(), "Region");

    // A layout row whose caption no pivot field carries (the caption changed since).
    pivot::TPivotDefinition definition = document.Definition();
    definition.FindField("Region")->caption = "Area";
    // The layout row still says Region but the changed definition calls it Area, so no pivot field
    // matches.
    EXPECT_EQ(AddCustomTotal(Tables(), definition, TPivotSummaryKind::pskSum),
              TCustomTotalAdd::ctaNoField);
    // A failed add leaves no row behind.
    EXPECT_TRUE(ShownTypes().empty());
    // The pivot field itself is found with letter case ignored.
    definition.FindField("Region")->caption = "REGION";
    EXPECT_EQ(AddCustomTotal(Tables(), definition, TPivotSummaryKind::pskSum),
              TCustomTotalAdd::ctaAdded);
}

TEST_F(CubeFieldCustomizationTest, AppliedTotalsReplaceTheOrdinaryTotalInTheGrid) {
    const std::vector<std::string> before = GridLines();
    Choose("Customer");
    Add(TPivotSummaryKind::pskSum);
    Add(TPivotSummaryKind::pskAverage);
    Add(TPivotSummaryKind::pskMax);
    // The user's own caption and format for the average.
    auto& totals = Tables().mtbMemTableFieldDefCustomize();
    // Average is located so that only its row is edited; Sum and Max keep their defaults.
    ASSERT_TRUE(totals.LocateRow("SummaryType", std::string("Average")));
    totals.Edit();
    totals.FieldByName("DisplayName").SetAsString("mean");
    totals.FieldByName("DisplayFormat").SetAsString("0.000");
    totals.Post();

    // Stored at once, but the grid changes only when they are applied.
    EXPECT_EQ(GridLines(), before);
    // Storing totals does not mark the cube modified; only applying them does.
    EXPECT_FALSE(document.CubeModified());
    ApplyTotals();
    EXPECT_TRUE(document.CubeModified());

    const pivot::TPivotField& customer = *document.Definition().FindField("Customer");
    EXPECT_EQ(customer.totalsDisplay, TPivotTotalsDisplay::ptdCustomOnly);
    // Merged headers stand on their first cell only across levels.
    EXPECT_EQ(GridLines(), (std::vector<std::string>{
                               "Alice|North|10.00",
                               "Alice|South|30.00",
                               "Alice Customer||40.0",
                               "Alice mean||20.000",
                               "Alice Customer||30.0",
                               "Bob|North|5.00",
                               "Bob|South|16.00",
                               "Bob Customer||21.0",
                               "Bob mean||7.000",
                               "Bob Customer||9.0",
                               "Grand Total||61.00",
                           }));
}

TEST_F(CubeFieldCustomizationTest, RemovedTotalsLeaveTheGridOnApply) {
    Choose("Customer");
    Add(TPivotSummaryKind::pskSum);
    Add(TPivotSummaryKind::pskAverage);
    Add(TPivotSummaryKind::pskMax);
    ApplyTotals();

    // "<" removes the current total only.
    Choose("Customer");
    ASSERT_TRUE(
        Tables().mtbMemTableFieldDefCustomize().LocateRow("SummaryType", std::string("Average")));
    // Average was made current by LocateRow above, so it alone goes.
    EXPECT_TRUE(RemoveCustomTotal(Tables()));
    EXPECT_EQ(ShownTypes(), (std::vector<std::string>{"Sum", "Max"}));
    ApplyTotals();
    // Applying again rebuilds the field's totals from the rows left; Max keeps its place after
    // Sum.
    ASSERT_EQ(document.Definition().FindField("Customer")->customTotals.size(), 2u);
    EXPECT_EQ(document.Definition().FindField("Customer")->customTotals[1].kind,
              TPivotSummaryKind::pskMax);

    // "<<" removes all of the field's totals, and none of another field's.
    Choose("Region");
    Add(TPivotSummaryKind::pskMin);
    Choose("Customer");
    EXPECT_TRUE(RemoveAllCustomTotals(Tables()));
    // With nothing left, both removals report false.
    EXPECT_FALSE(RemoveAllCustomTotals(Tables()));
    EXPECT_FALSE(RemoveCustomTotal(Tables()));
    EXPECT_TRUE(ShownTypes().empty());
    Choose("Region");
    EXPECT_EQ(ShownTypes(), (std::vector<std::string>{"Min"}));

    // Left with none, the field has its automatic totals back.
    ApplyTotals();
    const pivot::TPivotField& customer = *document.Definition().FindField("Customer");
    EXPECT_EQ(customer.totalsDisplay, TPivotTotalsDisplay::ptdAutomatic);
    EXPECT_TRUE(customer.customTotals.empty());
    // Index 2 is Alice's total row, after her North and South rows; with automatic totals it
    // carries "Total" and the data field's own format.
    EXPECT_EQ(GridLines()[2], "Alice Total||40.00");
}

// A field with ptdNone and no custom totals is left as it is: applying neither changes the
// definition nor marks the cube modified.
TEST_F(CubeFieldCustomizationTest, AFieldThatNeverHadTotalsKeepsItsTotalsDisplay) {
    pivot::TPivotDefinition definition = document.Definition();
    definition.FindField("Customer")->totalsDisplay = TPivotTotalsDisplay::ptdNone;
    document.SetDefinition(definition);
    document.SetCubeModified(false);
    ApplyTotals();
    EXPECT_EQ(document.Definition(), definition);
    EXPECT_FALSE(document.CubeModified());
}

// The summary kind and format of the chosen layout row, as Custom Summary applies them; the
// data cells are the population variance etc. of Amount (10, 30, 5, 7, 9).
struct TSummaryCase {
    const char* summaryType;
    const char* displayFormat;
    TPivotSummaryKind kind;
    // The expected text of the grid's last line, after "Grand Total||".
    const char* grandTotal;
};

class CustomSummaryTest : public CubeFieldCustomizationTest,
                          public ::testing::WithParamInterface<TSummaryCase> {};

TEST_P(CustomSummaryTest, KindAndFormatReachTheDataCells) {
    const TSummaryCase& c = GetParam();
    Choose("Amount");
    auto& layout = Tables().mtbMemTableFieldDef();
    layout.Edit();
    // The kind is written as text into the layout row itself, not into the custom-totals table.
    layout.FieldByName("SummaryType").SetAsString(c.summaryType);
    layout.FieldByName("DisplayFormat").SetAsString(c.displayFormat);
    // Left unposted, as the dialog's edits may be.
    EXPECT_TRUE(ApplyCustomSummary(document));
    EXPECT_TRUE(document.CubeModified());
    const pivot::TPivotField& amount = *document.Definition().FindField("Amount");
    EXPECT_EQ(amount.summaryKind, c.kind);
    EXPECT_EQ(amount.displayFormat, c.displayFormat);
    // The grand total is the last grid line, so it shows both the kind and the format.
    EXPECT_EQ(GridLines().back(), std::string("Grand Total||") + c.grandTotal);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CustomSummaryTest,
    ::testing::Values(TSummaryCase{"Variance Pop.", "#0,0.00##;-#0,0.00##; ",
                                   TPivotSummaryKind::pskVariancePop, "82.16"},
                      TSummaryCase{"Max", "0.0", TPivotSummaryKind::pskMax, "30.0"},
                      // Any text that is none of the nine counts.
                      TSummaryCase{"sum", "", TPivotSummaryKind::pskCount, "5"}));

TEST_F(CubeFieldCustomizationTest, CustomSummaryWithoutAMatchingFieldChangesNothing) {
    Choose("Amount");
    pivot::TPivotDefinition definition = document.Definition();
    // The layout row still says Amount, but no pivot field carries that caption now.
    definition.FindField("Amount")->caption = "Revenue";
    document.SetDefinition(definition);
    document.SetCubeModified(false);
    // Nothing is applied, and the cleared modified flag stays cleared.
    EXPECT_FALSE(ApplyCustomSummary(document));
    EXPECT_EQ(document.Definition(), definition);
    EXPECT_FALSE(document.CubeModified());
}

TEST_F(CubeFieldCustomizationTest, TotalsComeBackFromTheLayoutFiles) {
    Choose("Customer");
    Add(TPivotSummaryKind::pskMax);
    Add(TPivotSummaryKind::pskSum);
    Choose("Region");
    Add(TPivotSummaryKind::pskCount);
    // Cancelled, never applied: the rows are saved all the same.
    orv::test::TTempDir dir{"orvalon-customize"};
    memtable::TnbmtMemTableCSVStreamFormat format;
    // The layout rows and the custom-totals rows go to two files through the same CSV format.
    document.mtbMemTableFieldDef().SaveThroughFormat(dir.File("Sales.ovc"), &format);
    document.mtbMemTableFieldDefCustomize().SaveThroughFormat(dir.File("Sales.ovd"), &format);

    TCubeDocument reopened;
    // The reopened document is filled with the same sales first, so the loaded rows find their
    // fields.
    test::FillSales(reopened);
    reopened.mtbMemTableFieldDef().LoadThroughFormat(dir.File("Sales.ovc"), &format);
    reopened.mtbMemTableFieldDefCustomize().LoadThroughFormat(dir.File("Sales.ovd"), &format);
    // Loading alone leaves the definition untouched; totals reach it only when applied.
    ApplyCustomTotals(reopened, SortFieldCaptions(reopened.Definition()));

    const auto& customer = reopened.Definition().FindField("Customer")->customTotals;
    ASSERT_EQ(customer.size(), 2u);
    // The stored order, Max before Sum, comes back as it was added.
    EXPECT_EQ(customer[0].kind, TPivotSummaryKind::pskMax);
    EXPECT_EQ(customer[1].kind, TPivotSummaryKind::pskSum);
    EXPECT_EQ(customer[1].caption, "Customer");
    // The caption and format stored with the row come back unchanged.
    EXPECT_EQ(customer[1].displayFormat, "0.0#");
    EXPECT_EQ(reopened.Definition().FindField("Region")->customTotals.size(), 1u);

    // A total added after reopening comes after the stored ones.
    ASSERT_TRUE(LocateFieldDefByCaption(reopened.CompanionTables(), "Customer"));
    EXPECT_EQ(AddCustomTotal(reopened.CompanionTables(), reopened.Definition(),
                             TPivotSummaryKind::pskMin),
              TCustomTotalAdd::ctaAdded);
    std::vector<std::string> types;
    for (const TCustomTotalRow& row : CurrentCustomTotals(reopened.CompanionTables()))
        types.push_back(row.summaryType);
    // The new Min row follows the two loaded rows.
    EXPECT_EQ(types, (std::vector<std::string>{"Max", "Sum", "Min"}));
}

} // namespace
} // namespace orv::cube
