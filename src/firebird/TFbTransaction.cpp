/*
 * Holds one Firebird transaction handle for an attachment and starts it lazily. Start, also
 * reached through Handle, builds a TPB from the options and begins a transaction only when none is
 * active. Commit and Rollback end it and forget the handle, so a later Start begins a fresh one,
 * while CommitRetaining keeps the same handle active. The destructor rolls back whatever is still
 * active and swallows errors.
 */
#include "firebird/TFbTransaction.h"

#include "firebird/FbApi.h"
#include "firebird/TFbAttachment.h"

#include <ibase.h>

namespace orv::fb {

using detail::Call;

struct TFbTransaction::TState {
    detail::TRef<Firebird::ITransaction> handle;
};

TFbTransaction::TFbTransaction(TFbAttachment& attachment, TFbTransactionOptions options)
    : attachment_(attachment), options_(options), state_(std::make_unique<TState>()) {}

TFbTransaction::~TFbTransaction() {
    if (IsActive()) {
        try {
            Rollback();
        } catch (...) {
        }
    }
}

bool TFbTransaction::IsActive() const {
    return static_cast<bool>(state_->handle);
}

void TFbTransaction::Start() {
    if (IsActive())
        return;
    // Checked before any engine call, so an attachment that is not connected gives this message
    // and its handle is never used.
    if (!attachment_.IsConnected())
        throw EFbError("The database is not connected.");
    Call([&](Firebird::ThrowStatusWrapper* st) {
        detail::TRef<Firebird::IXpbBuilder> tpb(
            detail::Util()->getXpbBuilder(st, Firebird::IXpbBuilder::TPB, nullptr, 0));
        // The access-mode and wait-mode tags are always written, followed by the isolation tags.
        // Read committed also adds the record-version choice.
        tpb->insertTag(st, options_.write ? isc_tpb_write : isc_tpb_read);
        tpb->insertTag(st, options_.wait ? isc_tpb_wait : isc_tpb_nowait);
        switch (options_.isolation) {
        case TFbTransactionOptions::TIsolation::Concurrency:
            tpb->insertTag(st, isc_tpb_concurrency);
            break;
        case TFbTransactionOptions::TIsolation::ReadCommittedRecVersion:
            tpb->insertTag(st, isc_tpb_read_committed);
            tpb->insertTag(st, isc_tpb_rec_version);
            break;
        case TFbTransactionOptions::TIsolation::ReadCommittedNoRecVersion:
            tpb->insertTag(st, isc_tpb_read_committed);
            tpb->insertTag(st, isc_tpb_no_rec_version);
            break;
        }
        state_->handle.reset(attachment_.Handle()->startTransaction(st, tpb->getBufferLength(st),
                                                                    tpb->getBuffer(st)));
    });
}

Firebird::ITransaction* TFbTransaction::Handle() {
    Start();
    return state_->handle.get();
}

void TFbTransaction::Commit() {
    if (!IsActive())
        return;
    // If commit raises, forget is not reached, so the transaction stays active and the destructor
    // will roll it back.
    Call([&](Firebird::ThrowStatusWrapper* st) {
        state_->handle->commit(st);
        state_->handle.forget();
    });
}

void TFbTransaction::CommitRetaining() {
    if (!IsActive())
        return;
    Call([&](Firebird::ThrowStatusWrapper* st) { state_->handle->commitRetaining(st); });
}

void TFbTransaction::Rollback() {
    if (!IsActive())
        return;
    Call([&](Firebird::ThrowStatusWrapper* st) {
        state_->handle->rollback(st);
        state_->handle.forget();
    });
}

} // namespace orv::fb
