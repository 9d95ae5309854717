/*
 * Wraps one Firebird attachment handle in a private TState, so a default or moved-from object has
 * no state and counts as not connected. Attach builds a DPB and attaches through the provider.
 * Create turns parameters into a CREATE DATABASE statement for CreateBySql to run, and the new
 * database stays attached. Detach and Drop end the attachment through the engine and then forget
 * the handle. The destructor and move assignment detach whatever is still connected and swallow
 * errors.
 */
#include "firebird/TFbAttachment.h"

#include "firebird/FbApi.h"
#include "text/TextEncoding.h"

#include <ibase.h>

namespace orv::fb {

using detail::Call;
using detail::TRef;

struct TFbAttachment::TState {
    TRef<Firebird::IAttachment> handle;
};

TFbAttachment::TFbAttachment(Firebird::IAttachment* handle, int dialect)
    : state_(std::make_unique<TState>()), dialect_(dialect) {
    state_->handle.reset(handle);
}

TFbAttachment::TFbAttachment() noexcept = default;
TFbAttachment::TFbAttachment(TFbAttachment&&) noexcept = default;
// Detaches this object's current database before taking over other's state. The unique_ptr move
// leaves other's state empty, so other is no longer connected and its destructor does nothing.
TFbAttachment& TFbAttachment::operator=(TFbAttachment&& other) noexcept {
    if (this != &other) {
        if (IsConnected()) {
            try {
                Detach();
            } catch (...) {
            }
        }
        state_ = std::move(other.state_);
        dialect_ = other.dialect_;
    }
    return *this;
}

TFbAttachment::~TFbAttachment() {
    if (IsConnected()) {
        try {
            Detach();
        } catch (...) {
            // Leaving scope must not throw; the reference is released below regardless.
        }
    }
}

TFbAttachment TFbAttachment::Attach(const TFbConnectParams& params) {
    return Call([&](Firebird::ThrowStatusWrapper* st) {
        TRef<Firebird::IXpbBuilder> dpb(
            detail::Util()->getXpbBuilder(st, Firebird::IXpbBuilder::DPB, nullptr, 0));
        // User and password go to the engine as Latin-1, while the charset name is passed as
        // written. The dialect is always inserted; forced writes are inserted only when the
        // optional is set.
        if (!params.user.empty())
            dpb->insertString(st, isc_dpb_user_name, text::Utf8ToLatin1(params.user).c_str());
        if (!params.password.empty())
            dpb->insertString(st, isc_dpb_password, text::Utf8ToLatin1(params.password).c_str());
        if (!params.charset.empty())
            dpb->insertString(st, isc_dpb_lc_ctype, params.charset.c_str());
        dpb->insertInt(st, isc_dpb_sql_dialect, params.dialect);
        if (params.forcedWrites)
            dpb->insertInt(st, isc_dpb_force_write, *params.forcedWrites ? 1 : 0);
        Firebird::IAttachment* att = detail::Provider()->attachDatabase(
            st, params.database.c_str(), dpb->getBufferLength(st), dpb->getBuffer(st));
        return TFbAttachment(att, params.dialect);
    });
}

TFbAttachment TFbAttachment::CreateBySql(const std::string& createStatement, int dialect) {
    return Call([&](Firebird::ThrowStatusWrapper* st) {
        FB_BOOLEAN isCreate = 0;
        Firebird::IAttachment* att = detail::Util()->executeCreateDatabase(
            st, createStatement.size(), createStatement.c_str(), dialect, &isCreate);
        return TFbAttachment(att, dialect);
    });
}

TFbAttachment TFbAttachment::Create(const TFbConnectParams& params, int pageSize,
                                    const std::string& defaultCharset) {
    // For database C:\db's.fdb and user SYSDBA this gives CREATE DATABASE 'C:\db''s.fdb' USER
    // 'SYSDBA'. A pageSize of 0 or less adds no PAGE_SIZE clause, and the charset name is appended
    // without quotes.
    std::string sql = "CREATE DATABASE " + QuoteSqlString(params.database);
    if (!params.user.empty())
        sql += " USER " + QuoteSqlString(params.user);
    if (!params.password.empty())
        sql += " PASSWORD " + QuoteSqlString(params.password);
    if (pageSize > 0)
        sql += " PAGE_SIZE = " + std::to_string(pageSize);
    if (!defaultCharset.empty())
        sql += " DEFAULT CHARACTER SET " + defaultCharset;
    return CreateBySql(sql, params.dialect);
}

bool TFbAttachment::IsConnected() const {
    return state_ && state_->handle;
}

Firebird::IAttachment* TFbAttachment::Handle() const {
    return state_ ? state_->handle.get() : nullptr;
}

// Returns false only when there is no handle or when the cancel request itself raises.
bool TFbAttachment::CancelOperation() const noexcept {
    Firebird::IAttachment* handle = Handle();
    if (!handle)
        return false;
    try {
        Call([&](Firebird::ThrowStatusWrapper* st) {
            handle->cancelOperation(st, fb_cancel_raise);
        });
        return true;
    } catch (...) {
        return false;
    }
}

// If detach raises, forget is not reached, so the handle stays and IsConnected remains true; Drop
// behaves the same way.
void TFbAttachment::Detach() {
    if (!IsConnected())
        return;
    Call([&](Firebird::ThrowStatusWrapper* st) {
        state_->handle->detach(st);
        state_->handle.forget(); // detach released the interface
    });
}

void TFbAttachment::Drop() {
    if (!IsConnected())
        return;
    Call([&](Firebird::ThrowStatusWrapper* st) {
        state_->handle->dropDatabase(st);
        state_->handle.forget();
    });
}

// O'Brien becomes 'O''Brien', and an empty string becomes ''.
std::string QuoteSqlString(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

} // namespace orv::fb
