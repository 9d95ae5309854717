/*
 * Opens the program's configuration store and keeps it for the run. DataModuleCreate takes the
 * path, password, target version and cipher from the options or their defaults, creates the
 * database file when it is missing, attaches, and raises the schema one numbered step at a time
 * before it opens the three cursors. All cursors share one read-committed transaction on one
 * attachment. PARAMS is a detail of QUERIES and is reloaded by handlers whenever the current query
 * moves or is posted. A failure that leaves the store unusable is turned into EConfigFatal.
 */
#include "config/TApplicationData.h"

#include "config/ConfigLocation.h"
#include "config/ConfigSchema.h"
#include "config/ConfigSettings.h"
#include "config/ConfigVersion.h"
#include "config/TConfigError.h"
#include "config/TPasswordCipher.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <filesystem>

namespace orv::config {

namespace {

// Every attachment, whether it creates the file or opens it, logs in as SYSDBA with the
// configuration password, SQL dialect 3 and the ISO8859_1 character set.
fb::TFbConnectParams ConnectParams(const std::string& path, const std::string& password) {
    fb::TFbConnectParams params;
    params.database = path;
    params.user = "SYSDBA";
    params.password = password;
    params.charset = "ISO8859_1";
    params.dialect = 3;
    return params;
}

using enum TConfigFieldType;

// LOGIN_PASSWORD is the sealed column: the cursor decrypts it when reading and encrypts it when
// posting. A new row with no ID takes the next value of GEN_DATABASES_ID.
TConfigCursorDef DatabasesDef() {
    return {.table = "DATABASES",
            .fields = {{.name = "ID", .type = cftInteger, .key = true},
                       {.name = "DATABASE_PATH", .size = 255},
                       {.name = "LOGIN_NAME", .size = 15},
                       {.name = "LOGIN_PASSWORD", .size = 15, .encrypted = true},
                       {.name = "ALIAS_NAME", .size = 25},
                       {.name = "REFRESH_DATA", .type = cftBoolean}},
            .generator = "GEN_DATABASES_ID"};
}

TConfigCursorDef QueriesDef() {
    return {.table = "QUERIES",
            .fields = {{.name = "ID", .type = cftInteger, .key = true},
                       {.name = "NAME", .size = 50},
                       {.name = "SQL_TEXT", .type = cftMemo}},
            .generator = "GEN_QUERIES_ID"};
}

// The cursor selects only the rows whose ID_QUERIES equals the bound ID of the current query. Both
// key columns are left out of the update's SET list, so posting a row can change only PARAM_VALUE.
TConfigCursorDef ParamsDef() {
    return {.table = "PARAMS",
            .fields = {{.name = "ID_QUERIES", .type = cftInteger, .key = true, .updated = false},
                       {.name = "PARAM_NAME", .size = 25, .key = true, .updated = false},
                       {.name = "PARAM_VALUE", .size = 1024}},
            .masterParam = "ID",
            .masterField = "ID_QUERIES"};
}

} // namespace

// Members are built in declaration order, so the transaction binds to the attachment before it is
// connected, and the cursors bind to that transaction. None of them touches the database before
// DataModuleCreate.
TApplicationData::TApplicationData(TApplicationDataOptions options)
    : options_(std::move(options)),
      transaction_(attachment_, fb::TFbTransactionOptions::ReadCommittedNoWait()),
      databases_("pFIBDatabases", DatabasesDef(), transaction_),
      queries_("pFIBQueries", QueriesDef(), transaction_),
      params_("pFIBParams", ParamsDef(), transaction_) {
    ConnectCursorHandlers();
}

TApplicationData::~TApplicationData() = default;

bool TApplicationData::IsOpen() const {
    return databases_.Active() && queries_.Active() && params_.Active();
}

void TApplicationData::DataModuleCreate() {
    // A second call starts over from closed cursors.
    params_.Close();
    queries_.Close();
    databases_.Close();
    upgradeNeeded_ = false;
    targetVersion_ =
        NormalizeVersion(options_.programVersion.empty() ? "0.0.0.0" : options_.programVersion);
    path_ = options_.databasePath.empty() ? ConfigDatabaseFileName() : options_.databasePath;
    password_ = options_.password.empty() ? ConfigDatabasePassword() : options_.password;
    cipher_ = std::make_unique<TPasswordCipher>(options_.keyFile.empty() ? DefaultKeyFile()
                                                                         : options_.keyFile);
    for (TConfigCursor* cursor : {&databases_, &queries_, &params_})
        cursor->SetCipher(cipher_.get());

    // Only a missing file is created. Creation detaches when it finishes, so the attach below runs
    // the same way for a new file and for an old one.
    if (!std::filesystem::exists(path_))
        CreateConfigDatabase();
    if (!attachment_.IsConnected())
        attachment_ = fb::TFbAttachment::Attach(ConnectParams(path_, password_));
    transaction_.Start();

    // The upgrade runs before any cursor opens, so the cursors read their rows in the new schema.
    upgradeNeeded_ = ReadVersion() < targetVersion_;
    if (upgradeNeeded_)
        UpgradeConfigSchema();

    databases_.Open();
    queries_.Open();
    ReloadParams();
}

void TApplicationData::CreateConfigDatabase() {
    // The file is made under a temporary name and only gets its real name once its first
    // table and row are in: a start that is killed half-way must not leave behind a file
    // that every later start takes for a configuration database.
    const std::string creating = path_ + ".creating";
    // A file left by an earlier killed attempt is removed first. The error code is ignored because
    // a missing file is the usual case.
    std::error_code ignored;
    std::filesystem::remove(creating, ignored);
    try {
        attachment_ =
            fb::TFbAttachment::CreateBySql(schema::CreateDatabaseStatement(creating, password_), 3);
    } catch (const std::exception& e) {
        // Failing to create the file at all is fatal, because the program cannot run without its
        // configuration store.
        throw EConfigFatal(e.what());
    }
    try {
        for (const std::string& statement : schema::CreationStatements())
            ExecSchemaStatement(statement);
        transaction_.Rollback(); // every statement has been committed
        attachment_.Detach();
        std::filesystem::rename(creating, path_);
    } catch (const std::exception& e) {
        // Errors from the rollback and the drop are swallowed so that the original message is the
        // one reported. The half-built file is dropped and also removed by name, in case the drop
        // failed.
        try {
            transaction_.Rollback();
        } catch (...) {
        }
        try {
            attachment_.Drop();
        } catch (...) {
        }
        attachment_ = fb::TFbAttachment();
        std::filesystem::remove(creating, ignored);
        throw EConfigFatal(e.what());
    }
}

void TApplicationData::ExecSchemaStatement(const std::string& statement) {
    // Each statement is committed on its own, so a failing step keeps the statements that came
    // before it.
    fb::ExecuteScript(transaction_, statement);
    if (transaction_.IsActive())
        transaction_.Commit();
}

// A missing AA_CONFIGURATION row gives empty text. Like ReadSubVersion, it reads in a short
// transaction of its own that is committed at once; ReadSubVersion gives 0 for a missing row.
std::string TApplicationData::ReadVersion() {
    fb::TFbTransaction tr(attachment_, fb::TFbTransactionOptions::ReadCommittedNoWait());
    fb::TFbStatement select(tr, "SELECT VERSION FROM AA_CONFIGURATION");
    fb::TFbResultSet rs = select.Open();
    const std::string version = rs.Next() ? rs.Text(0) : std::string();
    rs.Close();
    tr.Commit();
    return version;
}

std::int64_t TApplicationData::ReadSubVersion() {
    fb::TFbTransaction tr(attachment_, fb::TFbTransactionOptions::ReadCommittedNoWait());
    fb::TFbStatement select(tr, "SELECT SUBVERSION FROM AA_CONFIGURATION");
    fb::TFbResultSet rs = select.Open();
    const std::int64_t sub = rs.Next() ? rs.Int64(0) : 0;
    rs.Close();
    tr.Commit();
    return sub;
}

void TApplicationData::WriteConfiguration(const std::string& statement) {
    // The step counter and version are bookkeeping: a failure to write them must not stop the
    // program, the next start simply repeats the check.
    try {
        fb::TFbTransaction tr(attachment_, fb::TFbTransactionOptions::ReadCommittedNoWait());
        fb::TFbStatement(tr, statement).Execute();
        tr.Commit();
    } catch (const std::exception&) {
    }
}

// A step runs only when it is the one after the last recorded step. Example: with SUBVERSION 4,
// step 5 runs and records 5, steps up to 4 return at once, and step 6 waits until 5 is recorded.
// If the step throws, nothing is recorded, so the step is tried again at the next start.
void TApplicationData::RunSchemaStep(int number, const std::function<void()>& action) {
    if (number != ReadSubVersion() + 1)
        return;
    try {
        action();
    } catch (const std::exception& e) {
        throw EConfigFatal(e.what());
    }
    WriteConfiguration("UPDATE AA_CONFIGURATION SET SUBVERSION = " + std::to_string(number));
    if (options_.afterSchemaStep)
        options_.afterSchemaStep(number);
}

void TApplicationData::UpgradeConfigSchema() {
    // Every block tests the program's version against the version stored at the start; the
    // step counter is what keeps a step from running twice.
    const std::string storedVersion = ReadVersion();
    // Every block records its own version after its steps, so VERSION ends as the last block's
    // normalized version unless one of the writes fails.
    for (const schema::TSchemaBlock& block : schema::UpgradeBlocks()) {
        if (!(storedVersion < targetVersion_))
            continue;
        for (const schema::TSchemaStep& step : block.steps) {
            RunSchemaStep(step.number, [&] {
                if (step.kind == schema::TStepKind::sskStatement)
                    ExecSchemaStatement(step.statement);
                else
                    EncryptStoredPasswords();
            });
        }
        WriteConfiguration("UPDATE AA_CONFIGURATION SET VERSION = '" +
                           NormalizeVersion(block.version) + "'");
    }
}

// The rows are collected and the reader is closed before any update runs on the same transaction.
// Only values the cipher does not already see as encrypted are sealed, so a repeated run leaves
// encrypted rows alone. The single commit keeps the batch together.
void TApplicationData::EncryptStoredPasswords() {
    struct TPlain {
        std::int64_t id;
        std::string password;
    };
    std::vector<TPlain> plain;
    {
        fb::TFbStatement select(
            transaction_,
            "SELECT ID, LOGIN_PASSWORD FROM DATABASES WHERE LOGIN_PASSWORD IS NOT NULL");
        fb::TFbResultSet rs = select.Open();
        while (rs.Next())
            if (!TPasswordCipher::IsEncrypted(rs.Text(1)))
                plain.push_back({rs.Int64(0), rs.Text(1)});
    }
    fb::TFbStatement update(transaction_,
                            "UPDATE DATABASES SET LOGIN_PASSWORD = :PASSWORD WHERE ID = :ID");
    for (const TPlain& row : plain) {
        update.SetValue("PASSWORD", cipher_->Encrypt(row.password));
        update.SetValue("ID", row.id);
        update.Execute();
    }
    transaction_.Commit();
}

void TApplicationData::ConnectCursorHandlers() {
    databases_.OnNewRecord = [this](TConfigCursor& c) { pFIBDatabasesNewRecord(c); };
    queries_.OnNewRecord = [this](TConfigCursor& c) { pFIBQueriesNewRecord(c); };
    databases_.BeforePost = [this](TConfigCursor& c) { pFIBDatabasesBeforePost(c); };
    params_.OnNewRecord = [this](TConfigCursor& c) { pFIBParamsNewRecord(c); };
    // Master/detail: the parameter rows always belong to the current query.
    queries_.AfterScroll = [this](TConfigCursor&) { ReloadParams(); };
    // The detail is reloaded only when it is bound to a different ID, as happens for a new query
    // whose ID came from the generator during the post. The parameter rows are then matched to the
    // SQL text, which may have changed.
    queries_.AfterPost = [this](TConfigCursor&) {
        if (params_.MasterValue() != queries_.Value("ID"))
            ReloadParams();
        SyncQueryParams();
    };
    params_.AfterOpen = [this](TConfigCursor&) { SyncQueryParams(); };
}

// When QUERIES is closed or empty, id keeps its default value and the detail opens bound to that
// value.
void TApplicationData::ReloadParams() {
    TConfigValue id;
    if (queries_.Active() && queries_.RecordCount() > 0)
        id = queries_.Value("ID");
    params_.Close();
    params_.SetMasterValue(id);
    params_.Open();
}

} // namespace orv::config
