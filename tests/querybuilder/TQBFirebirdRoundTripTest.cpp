// Generated SQL must run where the original ran: every statement of the round-trip set and
// its regenerated text are prepared in an embedded Firebird database; they must describe the
// same result columns and return the same rows.
#include "QBRoundTripCases.h"
#include "TTempDir.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace orv::qb {
namespace {

class FirebirdRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Dir = std::make_unique<orv::test::TTempDir>("orvalon-qb");
        fb::TFbConnectParams params;
        params.database = Dir->File("roundtrip.fdb");
        params.password = "any";
        Attachment = std::make_unique<fb::TFbAttachment>(
            fb::TFbAttachment::Create(params, 4096, "ISO8859_1"));
        fb::TFbTransaction transaction(*Attachment);
        fb::ExecuteScript(transaction, test::RoundTripSchema());
        transaction.Commit();
        fb::ExecuteScript(transaction, test::RoundTripRows());
        transaction.Commit();
    }
    static void TearDownTestSuite() {
        Attachment.reset();
        Dir.reset();
    }

    struct TResult {
        std::vector<fb::TFbColumn> Columns;
        std::vector<std::string> Rows; // sorted, one text per row
    };

    static TResult Run(const std::string& sql) {
        TResult result = RunInOrder(sql);
        std::sort(result.Rows.begin(), result.Rows.end());
        return result;
    }

    // Rows in the order the server returns them.
    static TResult RunInOrder(const std::string& sql) {
        fb::TFbTransaction transaction(*Attachment);
        fb::TFbStatement statement(transaction, sql);
        if (statement.ParamCount() > 0)
            statement.SetValue("min_amount", std::int64_t{50});
        TResult result{statement.Columns(), {}};
        fb::TFbResultSet rows = statement.Open();
        while (rows.Next()) {
            std::string row;
            for (size_t i = 0; i < result.Columns.size(); ++i)
                row +=
                    (rows.IsNull(static_cast<int>(i)) ? "<null>" : rows.Text(static_cast<int>(i))) +
                    "|";
            result.Rows.push_back(row);
        }
        return result;
    }

    static std::unique_ptr<orv::test::TTempDir> Dir;
    static std::unique_ptr<fb::TFbAttachment> Attachment;
};

std::unique_ptr<orv::test::TTempDir> FirebirdRoundTrip::Dir;
std::unique_ptr<fb::TFbAttachment> FirebirdRoundTrip::Attachment;

TEST_F(FirebirdRoundTrip, GeneratedStatementsReturnTheOriginalColumnsAndRows) {
    for (const std::string& original : test::RoundTripStatements()) {
        SCOPED_TRACE(original);
        TQBIBSelectParser parser;
        parser.ParseSQL(original);
        const std::string generated = parser.GetSQL();
        TResult before;
        TResult after;
        ASSERT_NO_THROW(before = Run(original));
        ASSERT_NO_THROW(after = Run(generated)) << generated;
        EXPECT_FALSE(before.Rows.empty()) << "a statement that returns nothing proves little";
        EXPECT_EQ(after.Rows, before.Rows) << generated;
        const std::vector<fb::TFbColumn>& expected = before.Columns;
        const std::vector<fb::TFbColumn>& actual = after.Columns;
        ASSERT_EQ(actual.size(), expected.size()) << generated;
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("column " + std::to_string(i + 1));
            EXPECT_EQ(actual[i].type, expected[i].type);
            EXPECT_EQ(actual[i].scale, expected[i].scale);
            EXPECT_EQ(actual[i].field, expected[i].field);
            EXPECT_EQ(actual[i].relation, expected[i].relation);
            // A computed column without a name of its own is given one (FIELD_n).
            const bool namedByBuilder =
                expected[i].relation.empty() && actual[i].name.rfind("FIELD_", 0) == 0;
            if (!namedByBuilder) {
                EXPECT_EQ(actual[i].name, expected[i].name);
            }
        }
    }
}

// Names that differ only in case are different columns in dialect 3: sorting by both keeps
// both, and the rows come back in the same order.
TEST_F(FirebirdRoundTrip, SortByColumnsThatDifferInCaseKeepsTheOrder) {
    const std::string original = "SELECT T.ID FROM CASED T ORDER BY T.\"a\", T.A";
    TQBIBSelectParser parser;
    parser.ParseSQL(original);
    const std::string generated = parser.GetSQL();
    const std::vector<std::string> expected = {"4|", "2|", "3|", "1|"};
    EXPECT_EQ(RunInOrder(original).Rows, expected);
    EXPECT_EQ(RunInOrder(generated).Rows, expected) << generated;
}

// Renaming every alias of a statement, to names that need quotes, gives a statement that
// returns the same rows: every place that named the old alias follows.
TEST_F(FirebirdRoundTrip, RenamedAliasesReturnTheSameRows) {
    for (const std::string& original : test::RoundTripStatements()) {
        SCOPED_TRACE(original);
        TQBIBSelectParser parser;
        parser.ParseSQL(original);
        int renamed = 0;
        for (const auto& table : parser.Tables())
            if (!table->IsPseudoTable() && table->Alias() != table->TableName())
                table->SetAlias("renamed " + std::to_string(++renamed));
        if (renamed == 0)
            continue;
        const std::string generated = parser.GetSQL();
        EXPECT_NE(generated.find("\"renamed 1\""), std::string::npos) << generated;
        TResult before;
        TResult after;
        ASSERT_NO_THROW(before = Run(original));
        ASSERT_NO_THROW(after = Run(generated)) << generated;
        EXPECT_EQ(after.Rows, before.Rows) << generated;
        EXPECT_EQ(after.Columns.size(), before.Columns.size()) << generated;
    }
}

} // namespace
} // namespace orv::qb
