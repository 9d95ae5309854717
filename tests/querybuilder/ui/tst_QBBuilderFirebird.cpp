// SQL that went through the builder component must run where the original ran: each
// statement of the round-trip set is loaded into the builder, with the columns its tables
// really have, and the builder's SQL must return the same rows in an embedded Firebird
// database as the original.
#include "FirebirdTestProcess.h"
#include "QBRoundTripCases.h"
#include "TTempDir.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "querybuilder/QBStringUtils.h"
#include "querybuilder/ui/TInterBaseQueryBuilder.h"
#include "querybuilder/ui/TQBOrderPanel.h"
#include "querybuilder/ui/TQBSelectGrid.h"
#include "querybuilder/ui/TQBSelectPanel.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

using namespace orv;
using namespace orv::qb;
using namespace orv::qb::ui;

namespace {

// The last clause of a statement, on one line.
std::string OneLineTail(const std::string& sql) {
    std::string line;
    for (const char c : sql)
        line += (c == '\r' || c == '\n') ? ' ' : c;
    // rfind takes the last ORDER BY, so one inside a subquery is skipped; without any ORDER BY the
    // whole statement is returned, folded the same way.
    const size_t start = line.rfind("ORDER BY");
    std::string tail = start == std::string::npos ? line : line.substr(start);
    // Runs of spaces collapse to one, and leading spaces are dropped because nothing is added
    // while folded is empty; e.g. "SELECT a\nFROM t\nORDER BY  a DESC\n" gives "ORDER BY a DESC"
    // once the trailing space is popped below.
    std::string folded;
    for (const char c : tail)
        if (c != ' ' || (!folded.empty() && folded.back() != ' '))
            folded += c;
    while (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    return folded;
}

} // namespace

// All tests share one embedded database made in initTestCase; each test builds its own query
// builder, whose callbacks read that database's system tables.
class tst_QBBuilderFirebird : public QObject {
    Q_OBJECT

private:
    // Owns the directory holding the database file; it must outlive FAttachment, which is why
    // cleanupTestCase resets the attachment first.
    std::unique_ptr<orv::test::TTempDir> FDir;
    std::unique_ptr<fb::TFbAttachment> FAttachment;

    // Runs a statement in its own transaction and renders each row as its column texts, each
    // followed by "|", with NULL shown as "<null>".
    std::vector<std::string> Rows(const std::string& sql) {
        fb::TFbTransaction transaction(*FAttachment);
        fb::TFbStatement statement(transaction, sql);
        // Any statement with parameters gets min_amount bound to 50, so round-trip statements that
        // use a parameter must name it min_amount.
        if (statement.ParamCount() > 0)
            statement.SetValue("min_amount", std::int64_t{50});
        const size_t columns = statement.Columns().size();
        fb::TFbResultSet rows = statement.Open();
        std::vector<std::string> result;
        while (rows.Next()) {
            std::string row;
            for (size_t i = 0; i < columns; ++i)
                row += (rows.IsNull(int(i)) ? "<null>" : rows.Text(int(i))) + "|";
            result.push_back(row);
        }
        // Sorting makes comparisons ignore row order, so an ORDER BY in either statement cannot
        // make two results differ.
        std::sort(result.begin(), result.end());
        return result;
    }

    // The rows of a statement; one that the server refuses gives its message and the
    // statement instead, so that a comparison shows why.
    QStringList RowTexts(const std::string& sql) {
        QStringList texts;
        try {
            for (const std::string& row : Rows(sql))
                texts << QString::fromStdString(row);
        } catch (const std::exception& error) {
            texts << QString::fromStdString(std::string(error.what()) + "\n" + sql);
        }
        return texts;
    }

    // Runs a lookup whose only parameter is :name and returns the first column of each row,
    // trimmed because the system tables keep names in blank-padded CHAR columns.
    std::vector<std::string> Strings(const std::string& sql, const std::string& name) {
        fb::TFbTransaction transaction(*FAttachment);
        fb::TFbStatement statement(transaction, sql);
        statement.SetValue("name", name);
        fb::TFbResultSet rows = statement.Open();
        std::vector<std::string> result;
        while (rows.Next())
            result.push_back(Trim(rows.Text(0)));
        return result;
    }

    // A name as the system tables hold it: unquoted names are stored in capitals.
    static std::string StoredName(const std::string& name) {
        // customer becomes CUSTOMER, while a quoted "Mixed" is matched as Mixed, keeping its case.
        return name.starts_with('"') ? Unquote(name, '"', '"') : UpperCase(name);
    }

    // True when RDB$PROCEDURES has a row under the stored form of the name.
    bool IsProcedure(const std::string& name) {
        return !Strings("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE "
                        "RDB$PROCEDURE_NAME = :name",
                        StoredName(name))
                    .empty();
    }

    // What the workbench tells the builder about a table or procedure of the database.
    std::optional<TQBTableFields> TableFields(const std::string& name) {
        // Every column and parameter is reported as an integer; only names and their order come
        // from the database.
        TQBTableFields answer;
        const std::string stored = StoredName(name);
        if (IsProcedure(name)) {
            const char* parameters = "SELECT RDB$PARAMETER_NAME FROM RDB$PROCEDURE_PARAMETERS "
                                     "WHERE RDB$PROCEDURE_NAME = :name AND RDB$PARAMETER_TYPE = "
                                     "%1 ORDER BY RDB$PARAMETER_NUMBER";
            // Parameter type 1 (outputs) fills the procedure's result fields, in parameter order;
            // type 0 below fills the input parameters.
            for (const std::string& column :
                 Strings(QString(parameters).arg(1).toStdString(), stored))
                answer.Fields.push_back({column, memtable::TmtbFieldType::ftInteger});
            // Params is made non-empty-optional even when the procedure has no inputs.
            answer.Params = TQBProcParams{};
            for (const std::string& input :
                 Strings(QString(parameters).arg(0).toStdString(), stored))
                answer.Params->push_back(
                    {input, memtable::TmtbFieldType::ftInteger, TQBParamDirection::qpdInput, {}});
            return answer;
        }
        const std::vector<std::string> columns =
            Strings("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                    ":name ORDER BY RDB$FIELD_POSITION",
                    stored);
        // A name with no columns in RDB$RELATION_FIELDS is reported as unknown to the builder.
        if (columns.empty())
            return std::nullopt;
        for (const std::string& column : columns)
            answer.Fields.push_back({column, memtable::TmtbFieldType::ftInteger});
        return answer;
    }

    std::unique_ptr<TInterBaseQueryBuilder> NewBuilder() {
        auto builder = std::make_unique<TInterBaseQueryBuilder>();
        builder->resize(900, 700);
        // Both callbacks capture this, so a builder must not outlive the test object; each test
        // keeps its builder local.
        builder->OnGetTableFields() = [this](const std::string& name) { return TableFields(name); };
        builder->OnCheckProcedureName() = [this](const std::string& name, bool& isProcedure) {
            isProcedure = IsProcedure(name);
        };
        builder->show();
        return builder;
    }

private Q_SLOTS:
    void initTestCase() {
        // Creates a fresh database with 4096-byte pages and ISO8859_1 as its character set, then
        // runs the schema script and commits it before the script that inserts the rows.
        FDir = std::make_unique<orv::test::TTempDir>("orvalon-qb-builder");
        fb::TFbConnectParams params;
        params.database = FDir->File("builder.fdb");
        params.password = "any";
        FAttachment = std::make_unique<fb::TFbAttachment>(
            fb::TFbAttachment::Create(params, 4096, "ISO8859_1"));
        fb::TFbTransaction transaction(*FAttachment);
        fb::ExecuteScript(transaction, qb::test::RoundTripSchema());
        transaction.Commit();
        fb::ExecuteScript(transaction, qb::test::RoundTripRows());
        transaction.Commit();
    }
    void cleanupTestCase() {
        // The attachment is closed before the directory holding its file is removed.
        FAttachment.reset();
        FDir.reset();
    }

    void builderSqlReturnsTheOriginalRows_data() {
        QTest::addColumn<QString>("sql");
        // Each round-trip statement becomes one data row, named by its first 60 characters.
        for (const std::string& statement : qb::test::RoundTripStatements())
            QTest::newRow(statement.substr(0, 60).c_str()) << QString::fromStdString(statement);
    }
    void builderSqlReturnsTheOriginalRows() {
        QFETCH(QString, sql);
        const std::string original = sql.toStdString();
        auto builder = NewBuilder();
        builder->SetSQL(original);
        // The statement must parse and place at least one table on the canvas, otherwise the
        // generated SQL would not test the builder's model.
        QVERIFY(builder->Parser().Valid());
        QVERIFY(!builder->Canvas().TableWindows().empty());
        const std::string generated = builder->GetSQL();
        const std::vector<std::string> expected = Rows(original);
        // An empty original result would let an empty generated result pass, so it is refused.
        QVERIFY(!expected.empty());
        std::vector<std::string> actual;
        try {
            // A statement the server refuses fails the test with the message and the generated
            // SQL.
            actual = Rows(generated);
        } catch (const std::exception& error) {
            QFAIL(qPrintable(QString::fromStdString(std::string(error.what()) + "\n" + generated)));
        }
        QVERIFY2(actual == expected, generated.c_str());
        // Loading the builder's own text changes nothing.
        builder->SetSQL(generated);
        QCOMPARE(QString::fromStdString(builder->GetSQL()), QString::fromStdString(generated));
    }

    // Changes made in the panels give SQL the server runs, with the rows they mean.
    void panelEditsRunOnTheServer() {
        auto builder = NewBuilder();
        builder->SetSQL("SELECT c.city, o.amount FROM customer c JOIN orders o ON c.id = "
                        "o.customer_id");
        // Page 1 holds the select grid; rows 0 and 1 are c.city and o.amount, and the new row adds
        // O.ID as row 2.
        builder->PageCtrl().setCurrentIndex(1);
        TQBSelectGrid& grid = builder->SelectGrid();
        grid.CommitCell(1, TQBSelectGrid::sgcAggregate, "SUM");
        grid.CommitCell(grid.NewRow(), TQBSelectGrid::sgcSource, "O.ID");
        grid.CommitCell(2, TQBSelectGrid::sgcAggregate, "COUNT");
        // Page 3 is the ordering panel: C.CITY moves to the sorted list and is toggled to
        // descending.
        builder->PageCtrl().setCurrentIndex(3);
        QListWidget& available = builder->OrderPanel().AvailableList();
        const QList<QListWidgetItem*> city = available.findItems("C.CITY", Qt::MatchExactly);
        QCOMPARE(city.size(), 1);
        available.setCurrentItem(city[0]);
        builder->OrderPanel().Add();
        QTreeWidget& sorted = builder->OrderPanel().SortedList();
        sorted.setCurrentItem(sorted.topLevelItem(0));
        builder->OrderPanel().ToggleOrder();
        const std::string generated = builder->GetSQL();
        QCOMPARE(RowTexts(generated),
                 RowTexts("SELECT c.city, SUM(o.amount), COUNT(o.id) FROM customer c JOIN orders "
                          "o ON c.id = o.customer_id GROUP BY c.city"));
        // Rows sorts its result, so the descending order can only be checked in the text of the
        // last clause.
        QVERIFY2(OneLineTail(generated) == "ORDER BY C.CITY DESC", generated.c_str());
        // Without aggregates again, the grouping made for them goes too.
        grid.CommitCell(1, TQBSelectGrid::sgcAggregate, "");
        grid.CommitCell(2, TQBSelectGrid::sgcAggregate, "");
        QCOMPARE(RowTexts(builder->GetSQL()),
                 RowTexts("SELECT c.city, o.amount, o.id FROM customer c JOIN orders o ON "
                          "c.id = o.customer_id"));
    }

    // Deleting the last aggregate keeps the grouping its grouping criteria need: the cities
    // with more than one order, not a row per order.
    void groupingCriteriaOutliveTheLastAggregate() {
        auto builder = NewBuilder();
        const std::string join = " FROM customer c JOIN orders o ON c.id = o.customer_id ";
        builder->SetSQL("SELECT c.city, COUNT(o.id)" + join +
                        "GROUP BY c.city HAVING COUNT(o.id) > 1");
        builder->PageCtrl().setCurrentIndex(1);
        // Row 1 is the COUNT(o.id) column, the only aggregate in the select list.
        builder->SelectGrid().DeleteRow(1);
        const QStringList expected =
            RowTexts("SELECT c.city" + join + "GROUP BY c.city HAVING COUNT(o.id) > 1");
        // Fixing the expected rows keeps the test from passing on two equally empty or failing
        // results: only Paris has more than one order in the test data.
        QCOMPARE(expected, QStringList{"Paris|"});
        QCOMPARE(RowTexts(builder->GetSQL()), expected);
    }
};

int main(int argc, char** argv) {
    // Set before QApplication exists, so the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The test run is bracketed by these calls, and its result is returned only after the Firebird
    // process setup has ended.
    orv::test::BeginFirebirdTestProcess();
    tst_QBBuilderFirebird tests;
    const int result = QTest::qExec(&tests, argc, argv);
    orv::test::EndFirebirdTestProcess();
    return result;
}

#include "tst_QBBuilderFirebird.moc"
