#pragma once

#include "config/TConfigCursor.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbTransaction.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::fb {
class TFbStatement;
}

namespace orv::config {

class TPasswordCipher;

struct TApplicationDataOptions {
    std::string databasePath;   // empty: ConfigDatabaseFileName()
    std::string programVersion; // ProgramFileVersion, "a.b.c.d"
    std::string password;       // empty: ConfigDatabasePassword()
    std::string keyFile;        // empty: DefaultKeyFile()
    // Called after each schema step is recorded; lets tests stop an upgrade half-way.
    std::function<void(int step)> afterSchemaStep;
};

// The configuration data module: owns the connection to the configuration database for the
// whole run and the three cursors over it, and offers the parameter operations the cube loader
// and the dialogs use.
//
// The connection, the transaction and the cursors exist from construction on, whether or not
// the database could be opened: until DataModuleCreate succeeds the cursors are closed, and
// using one raises the cursor's "Cannot perform this operation on a closed dataset" (opening
// one, "The database is not connected."), so a window that reaches the store after a failed
// start reports an error instead of crashing.
class TApplicationData {
public:
    explicit TApplicationData(TApplicationDataOptions options);
    ~TApplicationData();

    // Locates, creates, upgrades and opens the configuration database. EConfigFatal: the program
    // must end (the message is to be shown first); any other exception: the store stays closed.
    void DataModuleCreate();
    bool IsOpen() const;

    const std::string& DatabasePath() const { return path_; }
    const std::string& TargetVersion() const { return targetVersion_; }
    bool UpgradeNeeded() const { return upgradeNeeded_; }

    TConfigCursor& pFIBDatabases() { return databases_; }
    TConfigCursor& pFIBQueries() { return queries_; }
    TConfigCursor& pFIBParams() { return params_; }

    // Binds the saved values of the current query to every parameter item of `statement`.
    void ApplySavedParamValues(fb::TFbStatement& statement);
    // Makes the first query with that name (letter case ignored) current; otherwise raises
    // "Query %s not found!".
    void LocateQueryByName(const std::string& name);
    // Brings the parameter rows of the current query in line with its SQL text.
    void SyncQueryParams();

    // The shared transaction, for callers that read the configuration tables directly.
    fb::TFbTransaction& pFIBTransaction() { return transaction_; }

private:
    void CreateConfigDatabase();
    void ExecSchemaStatement(const std::string& statement);
    void RunSchemaStep(int number, const std::function<void()>& action);
    void UpgradeConfigSchema();
    void EncryptStoredPasswords();
    std::string ReadVersion();
    std::int64_t ReadSubVersion();
    void WriteConfiguration(const std::string& statement);
    void ConnectCursorHandlers();
    void ReloadParams();

    void pFIBDatabasesNewRecord(TConfigCursor& cursor);
    void pFIBDatabasesBeforePost(TConfigCursor& cursor);
    void pFIBQueriesNewRecord(TConfigCursor& cursor);
    void pFIBParamsNewRecord(TConfigCursor& cursor);

    TApplicationDataOptions options_;
    std::string path_;
    std::string password_;
    std::string targetVersion_;
    bool upgradeNeeded_ = false;
    std::unique_ptr<TPasswordCipher> cipher_; // made with the connection: it reads the key file
    // In this order: each is used by the ones after it.
    fb::TFbAttachment attachment_;
    fb::TFbTransaction transaction_;
    TConfigCursor databases_, queries_, params_;
};

} // namespace orv::config
