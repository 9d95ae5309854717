#pragma once

#include <memory>

namespace Firebird {
class ITransaction;
}

namespace orv::fb {

class TFbAttachment;

struct TFbTransactionOptions {
    enum class TIsolation { Concurrency, ReadCommittedRecVersion, ReadCommittedNoRecVersion };
    bool write = true;
    bool wait = true;
    TIsolation isolation = TIsolation::Concurrency;

    // The client's defaults: write, wait, concurrency.
    static TFbTransactionOptions Default() { return {}; }
    // "write", "nowait", "rec_version", "read_committed": short auto-committed changes that
    // see each other's work at once.
    static TFbTransactionOptions ReadCommittedNoWait() {
        return {true, false, TIsolation::ReadCommittedRecVersion};
    }
};

// A transaction that starts on first use and rolls back on destruction unless committed.
// It can be started again after Commit or Rollback, like a data-access component's default
// transaction. The attachment must outlive it.
class TFbTransaction {
public:
    explicit TFbTransaction(TFbAttachment& attachment,
                            TFbTransactionOptions options = TFbTransactionOptions::Default());
    TFbTransaction(const TFbTransaction&) = delete;
    TFbTransaction& operator=(const TFbTransaction&) = delete;
    ~TFbTransaction();

    void Start();
    bool IsActive() const;
    void Commit();
    void CommitRetaining();
    void Rollback();

    TFbAttachment& Attachment() const { return attachment_; }
    // Starts the transaction if needed.
    Firebird::ITransaction* Handle();

private:
    TFbAttachment& attachment_;
    TFbTransactionOptions options_;
    struct TState;
    std::unique_ptr<TState> state_;
};

} // namespace orv::fb
