/*
 * Tests the configuration cursors of TApplicationData on a real database set up by
 * ConfigDbFixture: defaults and generated keys, immediate commits, query parameter rows kept in
 * step with the SQL text, lookup by name, sealed passwords, alias rules and the upgrade of an
 * older file. The helpers work on the current row: AddQuery posts a new query, and ParamRows and
 * SetParam read and change the parameter cursor, which holds the rows of whichever query the query
 * cursor is on. Scalar and Exec read and write the file directly, and Start is called again to
 * open the data afresh.
 */
#include "ConfigDbFixture.h"
#include "config/TConfigError.h"
#include "config/TPasswordCipher.h"

#include <algorithm>

namespace orv::config::test {
namespace {

class ConfigCursorsTest : public ConfigDbFixture {
protected:
    void SetUp() override { Start(); }

    // Returns the generated key, which exists only after Post, since a new row's ID is NULL until
    // then.
    int AddQuery(const std::string& name, const std::string& sql) {
        TConfigCursor& q = data->pFIBQueries();
        q.Insert();
        q.SetString("NAME", name);
        q.SetString("SQL_TEXT", sql);
        q.Post();
        return static_cast<int>(q.AsInteger("ID"));
    }

    // The parameter rows of the current query as "NAME=value" ("NAME" alone for NULL), sorted.
    std::vector<std::string> ParamRows() {
        std::vector<std::string> rows;
        TConfigCursor& p = data->pFIBParams();
        for (p.First(); !p.Eof(); p.Next())
            rows.push_back(p.AsString("PARAM_NAME") +
                           (p.IsNull("PARAM_VALUE") ? "" : "=" + p.AsString("PARAM_VALUE")));
        // Sorted so that comparisons do not depend on cursor order.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // ASSERT_TRUE in a void helper ends only this helper, not the calling test, when the name is
    // missing.
    void SetParam(const std::string& name, const std::string& value) {
        TConfigCursor& p = data->pFIBParams();
        ASSERT_TRUE(p.Locate({"PARAM_NAME"}, {name}));
        p.Edit();
        p.SetString("PARAM_VALUE", value);
        p.Post();
    }
};

// Before posting, a new row already has REFRESH_DATA true and a NULL ID; IDs 1 and 2 are assigned
// when each row is posted.
TEST_F(ConfigCursorsTest, NewRowsGetHandlerDefaultsAndGeneratorKeysWhenPosted) {
    TConfigCursor& db = data->pFIBDatabases();
    db.Insert();
    EXPECT_EQ(db.State(), TCursorState::csInsert);
    EXPECT_TRUE(db.AsBoolean("REFRESH_DATA"));
    EXPECT_TRUE(db.IsNull("ID"));
    db.SetString("ALIAS_NAME", "North");
    db.SetString("LOGIN_NAME", ""); // empty is stored as NULL
    db.SetString("DATABASE_PATH", "server:/data/north.fdb");
    db.Post();
    EXPECT_EQ(db.AsInteger("ID"), 1);
    db.Insert();
    db.SetString("ALIAS_NAME", "A very long alias that is cut to its size");
    db.Post();
    EXPECT_EQ(db.AsInteger("ID"), 2);
    // The alias is cut to its first 25 characters.
    EXPECT_EQ(db.AsString("ALIAS_NAME"), "A very long alias that is");
    // Both rows count: the one whose LOGIN_NAME was set empty and the one where it was never set.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DATABASES WHERE LOGIN_NAME IS NULL"), "2");
    EXPECT_EQ(Scalar("SELECT REFRESH_DATA FROM DATABASES WHERE ID = 1"), "1");

    TConfigCursor& q = data->pFIBQueries();
    q.Insert();
    EXPECT_EQ(q.AsString("NAME"), "<New Query 0>");
    q.Post();
    EXPECT_EQ(q.AsInteger("ID"), 1);
    EXPECT_EQ(Scalar("SELECT NAME FROM QUERIES"), "<New Query 0>");
}

TEST_F(ConfigCursorsTest, EveryPostAndDeleteIsCommittedAtOnce) {
    TConfigCursor& db = data->pFIBDatabases();
    db.Insert();
    db.SetString("ALIAS_NAME", "Kept");
    db.Post();
    db.Edit();
    db.SetString("ALIAS_NAME", "Renamed");
    db.Post();
    EXPECT_EQ(Scalar("SELECT ALIAS_NAME FROM DATABASES"), "Renamed"); // seen by another connection
    db.Delete();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DATABASES"), "0");
    EXPECT_EQ(db.RecordCount(), 0);
}

TEST_F(ConfigCursorsTest, SyncKeepsOneRowPerParameterNameAndDropsUnusedOnes) {
    // Only A and B result: ':Q' sits inside quotes, D::E is a double colon, and the second :A
    // repeats an existing name.
    AddQuery("Sales", "select * from S where A = :A and X = ':Q' and B = :B or C = :A and D::E");
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"A", "B"}));

    SetParam("A", "10");
    SetParam("B", "  \t ");
    TConfigCursor& q = data->pFIBQueries();
    q.Edit();
    q.SetString("SQL_TEXT", "select * from S where A = :A and Code = :Code");
    q.Post(); // posting the query synchronises its rows
    // A keeps its value 10, B is dropped together with its blank value, and Code is new and NULL.
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"A=10", "Code"}));

    SetParam("A", " ");
    data->SyncQueryParams(); // a value of blanks becomes NULL
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"A", "Code"}));
    // Both remaining rows, A and Code, are now NULL.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMS WHERE PARAM_VALUE IS NULL"), "2");
}

// Parameter names ignore letter case, as in the statement that binds them: a text that
// changes :CODE to :Code keeps the one row and its value, and binding uses it.
TEST_F(ConfigCursorsTest, ParameterNamesIgnoreLetterCaseInRowsAndBinding) {
    AddQuery("Q", "select cast(:CODE as varchar(10)) from RDB$DATABASE");
    SetParam("CODE", "upper");
    TConfigCursor& q = data->pFIBQueries();
    q.Edit();
    q.SetString("SQL_TEXT", "select cast(:Code as varchar(10)), cast(:Other as varchar(10)), "
                            "cast(:other as varchar(10)) from RDB$DATABASE");
    q.Post();
    // CODE keeps its row, its spelling and its value though the text now says :Code, and :Other
    // and :other share one row.
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"CODE=upper", "Other"}));

    fb::TFbStatement statement(data->pFIBTransaction(), q.AsString("SQL_TEXT"));
    statement.SetText(1, "stale"); // binding must replace it with NULL
    data->ApplySavedParamValues(statement);
    fb::TFbResultSet rs = statement.Open();
    ASSERT_TRUE(rs.Next());
    // Both are NULL, because :Other has no saved value and :other shares its row.
    EXPECT_EQ(rs.Text(0), "upper");
    EXPECT_TRUE(rs.IsNull(1));
    EXPECT_TRUE(rs.IsNull(2));
}

// Rows that differ only in letter case, left by versions that told them apart, become one
// row at the next synchronisation; the one holding a value stays.
TEST_F(ConfigCursorsTest, RowsOfOneParameterInDifferentCaseBecomeOne) {
    const int id = AddQuery("Q", "where A = :Code and B = :Other and C = :Third");
    SetParam("Code", "kept");
    const std::string query = std::to_string(id);
    // Raw inserts bypass the cursor to create rows that differ from the posted ones only in letter
    // case.
    Exec("INSERT INTO PARAMS VALUES (" + query + ", 'CODE', NULL)");
    Exec("INSERT INTO PARAMS VALUES (" + query + ", 'OTHER', 'typed later')");
    Exec("INSERT INTO PARAMS VALUES (" + query + ", 'third', NULL)");
    Start();
    // A row with a value wins over its NULL twin, as Code and OTHER show; where neither has a
    // value, the spelling from the text, Third, remains.
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"Code=kept", "OTHER=typed later", "Third"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMS"), "3");
}

TEST_F(ConfigCursorsTest, ParamRowsFollowTheCurrentQueryAndDeleteCascades) {
    AddQuery("First", "where A = :A");
    AddQuery("Second", "where B = :B and C = :C");
    TConfigCursor& q = data->pFIBQueries();
    // The query cursor is on the last query added, Second.
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"B", "C"}));
    ASSERT_TRUE(q.Locate({"NAME"}, {std::string("First")}));
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"A"}));
    ASSERT_TRUE(q.Locate({"NAME"}, {std::string("Second")}));
    // Deleting Second removes its two parameter rows, leaving only First's row, and First becomes
    // current.
    q.Delete();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PARAMS"), "1");
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"A"}));
}

TEST_F(ConfigCursorsTest, LocateQueryByNameIgnoresCaseAndTakesTheFirst) {
    const int first = AddQuery("Monthly Sales", "where A = :A");
    AddQuery("MONTHLY SALES", "where B = :B");
    AddQuery("Stock", "");
    Start(); // cursor order is the table's order again
    // The name matches both rows regardless of letter case; the first in table order wins.
    data->LocateQueryByName("monthly sales");
    EXPECT_EQ(data->pFIBQueries().AsInteger("ID"), first);
    EXPECT_EQ(ParamRows(), (std::vector<std::string>{"A"}));

    data->LocateQueryByName("Stock");
    // A missing name throws, and the cursor stays on the row found before, Stock.
    try {
        data->LocateQueryByName("Nothing");
        FAIL();
    } catch (const EConfigError& e) {
        EXPECT_STREQ(e.what(), "Query Nothing not found!");
    }
    EXPECT_EQ(data->pFIBQueries().AsString("NAME"), "Stock");
}

TEST_F(ConfigCursorsTest, PasswordsAreSealedAtRestAndPlainInTheCursor) {
    TConfigCursor& db = data->pFIBDatabases();
    db.Insert();
    db.SetString("ALIAS_NAME", "North");
    db.SetString("LOGIN_PASSWORD", "masterkey");
    db.Post();
    // The cursor keeps the plain text after posting, while the stored column holds the sealed
    // form; reopening decrypts it again.
    EXPECT_EQ(db.AsString("LOGIN_PASSWORD"), "masterkey");
    const std::string stored = Scalar("SELECT LOGIN_PASSWORD FROM DATABASES");
    EXPECT_TRUE(TPasswordCipher::IsEncrypted(stored));
    EXPECT_EQ(stored.find("masterkey"), std::string::npos);

    Start();
    EXPECT_EQ(data->pFIBDatabases().AsString("LOGIN_PASSWORD"), "masterkey");
}

TEST_F(ConfigCursorsTest, AnAliasNamesExactlyOneDatabase) {
    TConfigCursor& db = data->pFIBDatabases();
    db.Insert();
    db.SetString("ALIAS_NAME", "North");
    db.Post();

    struct TCase {
        const char* alias;
        const char* messagePart; // nullptr: accepted
    };
    // Blank and all-space aliases are refused, and so is North in any letter case or with trailing
    // spaces, with the trimmed alias quoted in the message.
    const TCase cases[] = {
        {"", "Please enter an alias"},
        {"   ", "Please enter an alias"},
        {"North", "\"North\" is already used"},
        {"north ", "\"north\" is already used"},
        {"South", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.alias);
        db.Insert();
        db.SetString("ALIAS_NAME", c.alias);
        if (!c.messagePart) {
            db.Post();
            continue;
        }
        try {
            db.Post();
            ADD_FAILURE() << "posted";
        } catch (const EConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        }
        // Refused: still being inserted, nothing stored.
        EXPECT_EQ(db.State(), TCursorState::csInsert);
        // A refused post leaves the insert open, so it is cancelled before the next case.
        db.Cancel();
    }
    // Only North and the accepted South were stored.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DATABASES"), "2");

    // A row keeps its own alias when other fields change.
    ASSERT_TRUE(db.Locate({"ALIAS_NAME"}, {std::string("North")}));
    db.Edit();
    db.SetString("DATABASE_PATH", "/data/north.fdb");
    // Editing another field must not count the row's own alias as a duplicate.
    EXPECT_NO_THROW(db.Post());
}

TEST_F(ConfigCursorsTest, UpgradeSealsPasswordsStoredInTheClear) {
    data.reset();
    // A file as the program left it before passwords were sealed.
    Exec("UPDATE AA_CONFIGURATION SET SUBVERSION = 11, VERSION = '000001.000000.000000.000002'");
    Exec("INSERT INTO DATABASES (LOGIN_PASSWORD, REFRESH_DATA) VALUES ('plain', 1)");
    Exec("INSERT INTO DATABASES (LOGIN_PASSWORD, REFRESH_DATA) VALUES (NULL, 0)");
    Start();
    EXPECT_TRUE(TPasswordCipher::IsEncrypted(Scalar("SELECT LOGIN_PASSWORD FROM DATABASES "
                                                    "WHERE REFRESH_DATA = 1")));
    // A NULL password stays NULL; Scalar reports it as <null>.
    EXPECT_EQ(Scalar("SELECT LOGIN_PASSWORD FROM DATABASES WHERE REFRESH_DATA = 0"), "<null>");
    TConfigCursor& db = data->pFIBDatabases();
    // REFRESH_DATA tells the two inserted rows apart, 1 marking the one with a password.
    ASSERT_TRUE(db.Locate({"REFRESH_DATA"}, {std::int64_t{1}}));
    EXPECT_EQ(db.AsString("LOGIN_PASSWORD"), "plain");
}

} // namespace
} // namespace orv::config::test
