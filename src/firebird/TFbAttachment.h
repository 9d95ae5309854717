#pragma once

#include <memory>
#include <optional>
#include <string>

namespace Firebird {
class IAttachment;
}

namespace orv::fb {

// How to reach a database. A plain file path attaches in embedded mode (the engine runs inside
// this process); "host:/path" goes through a server as a client.
struct TFbConnectParams {
    std::string database;
    std::string user = "SYSDBA";
    std::string password;
    std::string charset = "ISO8859_1";
    int dialect = 3;
    // When set, the attachment switches the database's forced (synchronous) writes on or off
    // for good, as its owner may: off while a new database is filled in bulk, on again after.
    std::optional<bool> forcedWrites;
};

// One attachment to one database. Detaches (or, after Drop, forgets) on destruction.
class TFbAttachment {
public:
    static TFbAttachment Attach(const TFbConnectParams& params);

    // Runs a "CREATE DATABASE ..." statement; the new database stays attached.
    static TFbAttachment CreateBySql(const std::string& createStatement, int dialect = 3);

    // Creates a database from parameters; the password and path are quoted safely.
    static TFbAttachment Create(const TFbConnectParams& params, int pageSize,
                                const std::string& defaultCharset);

    // Attached to nothing: IsConnected() is false and a transaction on it raises "The database
    // is not connected."; an attachment made by the functions above can be moved in later.
    TFbAttachment() noexcept;
    TFbAttachment(TFbAttachment&&) noexcept;
    TFbAttachment& operator=(TFbAttachment&&) noexcept;
    ~TFbAttachment();

    bool IsConnected() const;
    void Detach();
    // Asks the engine to stop what this attachment is doing on another thread; that call then
    // fails with Firebird's "operation was cancelled". Safe from any thread while the
    // attachment is in use; false when nothing was running to cancel.
    bool CancelOperation() const noexcept;
    // Deletes the database file through the engine; the attachment ends.
    void Drop();

    int Dialect() const { return dialect_; }
    Firebird::IAttachment* Handle() const;

private:
    TFbAttachment(Firebird::IAttachment* handle, int dialect);

    struct TState;
    std::unique_ptr<TState> state_;
    int dialect_ = 3;
};

// SQL text literal: the text wrapped in single quotes with inner quotes doubled.
std::string QuoteSqlString(const std::string& text);

} // namespace orv::fb
