/*
 * Builds the SQL text that creates and upgrades the configuration database: the CREATE DATABASE
 * statement, the fixed creation statements and the numbered upgrade blocks. LastStep reads the
 * highest step number from those blocks. Statements that span several lines are joined with CR LF
 * by Lines. TriggerScript wraps each ID-filling BEFORE INSERT trigger in SET TERM, so the
 * semicolons inside the trigger body do not end the statement early. Both statement lists are
 * function-local statics, built on the first call and returned by reference to every caller.
 */
#include "config/ConfigSchema.h"

#include "config/ConfigVersion.h"
#include "firebird/TFbAttachment.h"

namespace orv::config::schema {

namespace {

// Puts CR LF between the given lines but not after the last one: {"a", "b"} gives "a\r\nb". One
// line comes back unchanged, and an empty list gives an empty string.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string out;
    // The separator is written before every line except the first, so no CR LF trails the result.
    bool first = true;
    for (const char* line : lines) {
        if (!first)
            out += "\r\n";
        out += line;
        first = false;
    }
    return out;
}

// createLine is the CREATE TRIGGER header and assignLine is the one statement in the body. The
// trigger fills ID from a generator only when the insert left it null, so an explicit ID is kept.
// The terminator is switched to ^ for the body and set back to ; at the end.
std::string TriggerScript(const char* createLine, const char* assignLine) {
    return Lines({"SET TERM ^ ;", "", createLine, "ACTIVE BEFORE INSERT POSITION 0", "AS", "BEGIN",
                  "  IF (NEW.ID IS NULL) THEN", assignLine, "END", "", "^", "", "SET TERM ; ^"});
}

} // namespace

// Both the path and the password go through fb::QuoteSqlString before they are pasted into the
// statement. The user is always SYSDBA.
std::string CreateDatabaseStatement(const std::string& path, const std::string& password) {
    // The three parameter lines of a new file, joined by CR LF after the quoted path.
    return "CREATE DATABASE " + fb::QuoteSqlString(path) + " " +
           Lines({("USER 'SYSDBA' PASSWORD " + fb::QuoteSqlString(password)).c_str(),
                  "PAGE_SIZE = 2048", "DEFAULT CHARACTER SET ISO8859_1"});
}

const std::vector<std::string>& CreationStatements() {
    static const std::vector<std::string> statements = {
        "CREATE DOMAIN DM_MEMO AS BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_8192 AS VARCHAR(8192) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_4096 AS VARCHAR(4096) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_2048 AS VARCHAR(2048) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_1024 AS VARCHAR(1024) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_255 AS VARCHAR(255) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_050 AS VARCHAR(50) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_025 AS VARCHAR(25) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_015 AS VARCHAR(15) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_006 AS VARCHAR(6) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_STRING_003 AS VARCHAR(3) CHARACTER SET ISO8859_1;",
        "CREATE DOMAIN DM_SMALLINT AS SMALLINT;",
        "CREATE DOMAIN DM_INTEGER AS INTEGER;",
        "CREATE DOMAIN DM_BOOLEAN AS SMALLINT;",
        "CREATE TABLE AA_CONFIGURATION(VERSION DM_STRING_050 NOT NULL ,SUBVERSION DM_INTEGER "
        "NOT NULL);",
        "INSERT INTO AA_CONFIGURATION (VERSION, SUBVERSION) VALUES ('" +
            NormalizeVersion(kInitialVersion) + "', 0);",
    };
    return statements;
}

// Step numbers continue across blocks instead of restarting in each one: 1–4, then 5–11, then
// 12–13. A recorded step number therefore names one step in the whole list. Each block's version
// is written only after all of its steps have run.
const std::vector<TSchemaBlock>& UpgradeBlocks() {
    using enum TStepKind;
    static const std::vector<TSchemaBlock> blocks = {
        {{
             {1, sskStatement,
              Lines({"CREATE TABLE DATABASES(", "  ID DM_INTEGER NOT NULL,",
                     "  DATABASE_PATH DM_STRING_255,", "  LOGIN_NAME DM_STRING_015,",
                     "  LOGIN_PASSWORD DM_STRING_015,", "  ALIAS_NAME DM_STRING_025,",
                     "  REFRESH_DATA DM_BOOLEAN NOT NULL);"})},
             {2, sskStatement, "CREATE GENERATOR GEN_DATABASES_ID;"},
             {3, sskStatement,
              TriggerScript("CREATE TRIGGER DATABASES_BI FOR DATABASES",
                            "    NEW.ID = GEN_ID(GEN_DATABASES_ID,1);")},
             {4, sskStatement,
              "alter table DATABASES add constraint PK_DATABASES primary key (ID);"},
         },
         "1.0.0.1"},
        {{
             {5, sskStatement,
              Lines({"CREATE TABLE QUERIES(", "  ID DM_INTEGER NOT NULL,", "  NAME DM_STRING_050,",
                     "  SQL_TEXT DM_MEMO);"})},
             {6, sskStatement, "CREATE GENERATOR GEN_QUERIES_ID;"},
             {7, sskStatement,
              TriggerScript("CREATE TRIGGER QUERIES_BI FOR QUERIES",
                            "    NEW.ID = GEN_ID(GEN_QUERIES_ID,1);")},
             {8, sskStatement, "alter table QUERIES add constraint PK_QUERIES primary key (ID);"},
             {9, sskStatement,
              Lines({"CREATE TABLE PARAMS(", "  ID_QUERIES DM_INTEGER NOT NULL,",
                     "  PARAM_NAME DM_STRING_025 NOT NULL,", "  PARAM_VALUE DM_STRING_1024);"})},
             {10, sskStatement,
              "alter table PARAMS add constraint PK_PARAMS primary key (ID_QUERIES,PARAM_NAME);"},
             {11, sskStatement,
              "alter table PARAMS add constraint FK_PARAMS_01 foreign key (ID_QUERIES) "
              "references QUERIES(ID) on delete CASCADE on update CASCADE;"},
         },
         "1.0.0.2"},
        // Passwords are sealed at rest: the column grows to hold the sealed form, then every
        // value stored in the clear is sealed.
        {{
             {12, sskStatement, "ALTER TABLE DATABASES ALTER LOGIN_PASSWORD TYPE DM_STRING_255;"},
             {13, sskEncryptPasswords, {}},
         },
         "1.0.0.3"},
    };
    return blocks;
}

// Reads the number of the last step of the last block, which is 13 with the blocks shown. The last
// block must hold at least one step.
int LastStep() {
    return UpgradeBlocks().back().steps.back().number;
}

} // namespace orv::config::schema
