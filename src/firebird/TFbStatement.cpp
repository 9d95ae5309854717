/*
 * Prepares one SQL statement, runs it with values kept per parameter, and reads the rows of a
 * SELECT through a result set. The constructor rewrites named parameters as positional ones,
 * prepares the Latin-1 text, and keeps the metadata, column list and output field layout in
 * TState. Execute and Open both call BuildInput, which types the input message after each current
 * value rather than after the column. Open gives a TFbResultSet a TState that points back at the
 * statement's TState and records it as openResult, so the statement can close that cursor before
 * reopening or when it is destroyed.
 */
#include "firebird/TFbStatement.h"

#include "firebird/FbMessage.h"
#include "firebird/ParamScanner.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbTransaction.h"
#include "text/TextEncoding.h"

#include <cmath>
#include <cstring>

namespace orv::fb {

using detail::Call;
using detail::TRef;

namespace {

constexpr unsigned kIso8859_1 = 21;
constexpr unsigned kOctets = 1;

// memcpy writes the bytes of v at any offset in the message buffer, whatever its alignment.
template <typename T> void Store(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace

struct TFbStatement::TState {
    TRef<Firebird::IStatement> statement;
    TRef<Firebird::IMessageMetadata> inputMeta;
    TRef<Firebird::IMessageMetadata> outputMeta;
    // paramNames and values each hold one entry per input item of the prepared statement. columns
    // and outputLayout are computed once, after prepare.
    std::vector<std::string> paramNames;
    std::vector<TFbValue> values;
    std::vector<TFbColumn> columns;
    std::vector<detail::TFieldLayout> outputLayout;
    // Firebird allows one open cursor per statement; opening again closes the previous one.
    TFbResultSet::TState* openResult = nullptr;

    // Builds the input message from the current values; blobs are written in `tra`.
    void BuildInput(Firebird::ThrowStatusWrapper* st, Firebird::IAttachment* att,
                    Firebird::ITransaction* tra, TRef<Firebird::IMessageMetadata>& meta,
                    std::vector<unsigned char>& buffer);
};

struct TFbResultSet::TState {
    TRef<Firebird::IResultSet> cursor;
    // statement is the owning statement's TState. attachment and transaction are the handles taken
    // at Open, and they are passed to value decoding along with the row.
    TFbStatement::TState* statement = nullptr;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
    std::vector<unsigned char> row;
    // True only while the last fetch returned a row; Value and ReadValue refuse to decode
    // otherwise.
    bool onRow = false;

    const detail::TFieldLayout& Field(int column) const {
        return statement->outputLayout.at(static_cast<std::size_t>(column));
    }
};

void TFbStatement::TState::BuildInput(Firebird::ThrowStatusWrapper* st, Firebird::IAttachment* att,
                                      Firebird::ITransaction* tra,
                                      TRef<Firebird::IMessageMetadata>& meta,
                                      std::vector<unsigned char>& buffer) {
    const unsigned count = inputMeta->getCount(st);
    // With no parameters, meta and buffer stay empty and callers pass a null buffer.
    if (count == 0)
        return;
    TRef<Firebird::IMetadataBuilder> builder(inputMeta->getBuilder(st));
    std::vector<std::string> bytes(count);
    std::vector<ISC_QUAD> blobIds(count);
    for (unsigned i = 0; i < count; ++i) {
        // The low bit of a Firebird SQL type is the nullable flag. It is cleared here and set on
        // every type given to the builder, so any item may be sent as NULL.
        const unsigned serverType = inputMeta->getType(st, i) & ~1u;
        const unsigned serverCharset = inputMeta->getCharSet(st, i);
        const TFbValue& v = values[i];
        // A NULL keeps the server's type, since only its null indicator will be read.
        if (std::holds_alternative<std::monostate>(v)) {
            builder->setType(st, i, serverType | 1u);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            // Bytes are sent unchanged for an OCTETS column or for a blob whose subtype is not 1
            // (text). All other text is converted from UTF-8 to Latin-1.
            const bool binary = (serverCharset & 0xFF) == kOctets ||
                                (serverType == SQL_BLOB && inputMeta->getSubType(st, i) != 1);
            bytes[i] = binary ? *s : text::Utf8ToLatin1(*s);
            if (serverType == SQL_BLOB) {
                blobIds[i] = detail::WriteBlob(att, tra, bytes[i]);
                builder->setType(st, i, SQL_BLOB | 1u);
            } else {
                builder->setType(st, i, SQL_VARYING | 1u);
                builder->setLength(st, i, std::max<unsigned>(1, bytes[i].size()));
                builder->setCharSet(st, i, binary ? kOctets : kIso8859_1);
            }
        } else if (std::holds_alternative<std::int64_t>(v)) {
            builder->setType(st, i, SQL_INT64 | 1u);
            builder->setLength(st, i, sizeof(std::int64_t));
            builder->setScale(st, i, 0);
        } else if (const auto* sc = std::get_if<TFbScaled>(&v)) {
            builder->setType(st, i, SQL_INT64 | 1u);
            builder->setLength(st, i, sizeof(std::int64_t));
            builder->setScale(st, i, sc->scale);
        } else if (std::holds_alternative<double>(v)) {
            builder->setType(st, i, SQL_DOUBLE | 1u);
            builder->setLength(st, i, sizeof(double));
            builder->setScale(st, i, 0);
        } else if (std::holds_alternative<bool>(v)) {
            builder->setType(st, i, SQL_BOOLEAN | 1u);
            builder->setLength(st, i, 1);
        } else if (std::holds_alternative<TFbTimestamp>(v)) {
            builder->setType(st, i, SQL_TIMESTAMP | 1u);
            builder->setLength(st, i, sizeof(ISC_TIMESTAMP));
        }
    }
    // The built metadata replaces the statement's input metadata for this run. The offsets below
    // are read from it, so its layout decides where each value goes.
    meta.reset(builder->getMetadata(st));
    buffer.assign(meta->getMessageLength(st), 0);
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* p = buffer.data() + meta->getOffset(st, i);
        const TFbValue& v = values[i];
        // The null indicator is -1 for NULL and 0 otherwise; the data bytes of a NULL stay zero.
        Store<short>(buffer.data() + meta->getNullOffset(st, i),
                     std::holds_alternative<std::monostate>(v) ? -1 : 0);
        if (std::holds_alternative<std::string>(v)) {
            // bytes and blobIds were filled in the first loop and are kept for this one. A blob
            // item stores only the id returned by WriteBlob.
            if ((meta->getType(st, i) & ~1u) == SQL_BLOB) {
                Store(p, blobIds[i]);
            } else {
                Store<unsigned short>(p, static_cast<unsigned short>(bytes[i].size()));
                std::memcpy(p + 2, bytes[i].data(), bytes[i].size());
            }
        } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
            Store(p, *n);
        } else if (const auto* sc = std::get_if<TFbScaled>(&v)) {
            Store(p, sc->value);
        } else if (const auto* d = std::get_if<double>(&v)) {
            Store(p, *d);
        } else if (const auto* b = std::get_if<bool>(&v)) {
            Store<unsigned char>(p, *b ? 1 : 0);
        } else if (const auto* ts = std::get_if<TFbTimestamp>(&v)) {
            ISC_TIMESTAMP raw;
            raw.timestamp_date = detail::Util()->encodeDate(ts->year, ts->month, ts->day);
            raw.timestamp_time =
                detail::Util()->encodeTime(ts->hour, ts->minute, ts->second, ts->fraction);
            Store(p, raw);
        }
    }
}

TFbStatement::TFbStatement(TFbTransaction& transaction, std::string_view sql)
    : transaction_(transaction), state_(std::make_unique<TState>()) {
    // Named parameters become positional here. For WHERE a = :x OR b = :x, both occurrences become
    // items named x, and SetValue by name sets them both.
    const TPositionalSql positional = ToPositionalSql(sql);
    const std::string latin1 = text::Utf8ToLatin1(positional.text);
    TFbAttachment& att = transaction.Attachment();
    // First: it raises when the attachment is not connected, before its handle is used.
    Firebird::ITransaction* transactionHandle = transaction.Handle();
    Call([&](Firebird::ThrowStatusWrapper* st) {
        state_->statement.reset(att.Handle()->prepare(
            st, transactionHandle, static_cast<unsigned>(latin1.size()), latin1.c_str(),
            static_cast<unsigned>(att.Dialect()), Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        state_->inputMeta.reset(state_->statement->getInputMetadata(st));
        state_->outputMeta.reset(state_->statement->getOutputMetadata(st));
        const unsigned inCount = state_->inputMeta->getCount(st);
        state_->paramNames = positional.paramNames;
        state_->paramNames.resize(inCount); // a bare '?' has no name
        // Every item starts as NULL until a value is set.
        state_->values.assign(inCount, std::monostate{});
    });
    // The column list and field layout depend only on the output metadata, so every result set of
    // this statement shares them.
    state_->columns = detail::DescribeColumns(state_->outputMeta.get());
    state_->outputLayout = detail::LayoutOf(state_->outputMeta.get());
}

TFbStatement::~TFbStatement() {
    // A result set that outlives its statement is left closed rather than dangling.
    if (state_->openResult && state_->openResult->cursor) {
        try {
            Call([&](Firebird::ThrowStatusWrapper* st) {
                state_->openResult->cursor->close(st);
                state_->openResult->cursor.forget();
            });
        } catch (...) {
        }
        // Clearing onRow makes Value on that result set raise No current row., and its forgotten
        // cursor makes Next return false.
        state_->openResult->onRow = false;
    }
}

int TFbStatement::ParamCount() const {
    return static_cast<int>(state_->paramNames.size());
}

const std::string& TFbStatement::ParamName(int index) const {
    return state_->paramNames.at(static_cast<std::size_t>(index));
}

int TFbStatement::FindParam(std::string_view name) const {
    for (std::size_t i = 0; i < state_->paramNames.size(); ++i)
        if (SameParamName(state_->paramNames[i], name))
            return static_cast<int>(i);
    return -1;
}

void TFbStatement::SetValue(int index, TFbValue value) {
    state_->values.at(static_cast<std::size_t>(index)) = std::move(value);
}

void TFbStatement::SetValue(std::string_view name, const TFbValue& value) {
    bool found = false;
    for (std::size_t i = 0; i < state_->paramNames.size(); ++i) {
        if (SameParamName(state_->paramNames[i], name)) {
            state_->values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw EFbError("Parameter " + std::string(name) + " not found");
}

const std::vector<TFbColumn>& TFbStatement::Columns() const {
    return state_->columns;
}

void TFbStatement::Execute() {
    // Attachment().Handle() gives null when not connected. transaction_.Handle() then starts the
    // transaction or raises, before either handle is used.
    Firebird::IAttachment* att = transaction_.Attachment().Handle();
    Firebird::ITransaction* tra = transaction_.Handle();
    Call([&](Firebird::ThrowStatusWrapper* st) {
        TRef<Firebird::IMessageMetadata> inMeta;
        std::vector<unsigned char> inBuffer;
        state_->BuildInput(st, att, tra, inMeta, inBuffer);
        // Any output row, such as one from EXECUTE PROCEDURE, is written into this local buffer
        // and discarded.
        std::vector<unsigned char> outBuffer(state_->outputMeta->getMessageLength(st));
        state_->statement->execute(st, tra, inMeta.get(),
                                   inBuffer.empty() ? nullptr : inBuffer.data(),
                                   state_->outputMeta.get(), outBuffer.data());
    });
}

// ---------------------------------------------------------------------------------------------

TFbResultSet TFbStatement::Open() {
    // Only one cursor per statement is kept open, so the previous result set is closed and
    // unlinked first. If that close raises, Open stops and the link stays.
    if (state_->openResult && state_->openResult->cursor) {
        Call([&](Firebird::ThrowStatusWrapper* st) {
            state_->openResult->cursor->close(st);
            state_->openResult->cursor.forget();
        });
        state_->openResult->onRow = false;
        state_->openResult = nullptr;
    }
    auto rs = std::make_unique<TFbResultSet::TState>();
    rs->statement = state_.get();
    rs->attachment = transaction_.Attachment().Handle();
    rs->transaction = transaction_.Handle();
    // If building the input or opening the cursor raises, rs is destroyed and openResult stays
    // null, because openResult is set only after this call.
    Call([&](Firebird::ThrowStatusWrapper* st) {
        TRef<Firebird::IMessageMetadata> inMeta;
        std::vector<unsigned char> inBuffer;
        state_->BuildInput(st, rs->attachment, rs->transaction, inMeta, inBuffer);
        rs->cursor.reset(state_->statement->openCursor(st, rs->transaction, inMeta.get(),
                                                       inBuffer.empty() ? nullptr : inBuffer.data(),
                                                       state_->outputMeta.get(), 0));
        // The row buffer is sized once to the output message and refilled by each fetchNext.
        rs->row.assign(state_->outputMeta->getMessageLength(st), 0);
    });
    state_->openResult = rs.get();
    // Moving the unique_ptr into the result set keeps the TState at the same address, so
    // openResult stays valid when the TFbResultSet itself is moved.
    return TFbResultSet(std::move(rs));
}

TFbResultSet::TFbResultSet(std::unique_ptr<TState> state) : state_(std::move(state)) {}
TFbResultSet::TFbResultSet(TFbResultSet&&) noexcept = default;
TFbResultSet& TFbResultSet::operator=(TFbResultSet&&) noexcept = default;

TFbResultSet::~TFbResultSet() {
    try {
        Close();
    } catch (...) {
    }
}

bool TFbResultSet::Next() {
    if (!state_ || !state_->cursor)
        return false;
    state_->onRow = Call([&](Firebird::ThrowStatusWrapper* st) {
        // fetchNext reports RESULT_OK for a row and another code at the end. The cursor stays open
        // after the end until Close.
        return state_->cursor->fetchNext(st, state_->row.data()) == Firebird::IStatus::RESULT_OK;
    });
    return state_->onRow;
}

void TFbResultSet::Close() {
    if (!state_ || !state_->cursor)
        return;
    if (state_->statement->openResult == state_.get())
        state_->statement->openResult = nullptr;
    // onRow is cleared before the close call, so even if close raises, no value is decoded from
    // the stale row.
    state_->onRow = false;
    Call([&](Firebird::ThrowStatusWrapper* st) {
        state_->cursor->close(st);
        state_->cursor.forget();
    });
}

const std::vector<TFbColumn>& TFbResultSet::Columns() const {
    return state_->statement->columns;
}

bool TFbResultSet::IsNull(int column) const {
    const auto& f = state_->Field(column);
    short flag;
    // Reads the 2-byte null indicator straight from the row without checking onRow, so before the
    // first fetch the zeroed row reads as not null.
    std::memcpy(&flag, state_->row.data() + f.nullOffset, sizeof flag);
    return flag != 0;
}

TFbValue TFbResultSet::Value(int column) const {
    if (!state_->onRow)
        throw EFbError("No current row.");
    return detail::DecodeValue(state_->Field(column), state_->row.data(), state_->attachment,
                               state_->transaction);
}

void TFbResultSet::ReadValue(int column, TFbValue& value) const {
    if (!state_->onRow)
        throw EFbError("No current row.");
    detail::DecodeValueInto(state_->Field(column), state_->row.data(), state_->attachment,
                            state_->transaction, value);
}

std::string TFbResultSet::Text(int column) const {
    const TFbValue v = Value(column);
    struct TToText {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int64_t n) const { return std::to_string(n); }
        std::string operator()(double d) const {
            char buf[32];
            // %.15g gives up to 15 significant digits, so 0.1 prints as 0.1 and 1e20 as 1e+20.
            std::snprintf(buf, sizeof buf, "%.15g", d);
            return buf;
        }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(const TFbScaled& s) const { return s.ToString(); }
        std::string operator()(const TFbTimestamp& t) const {
            char buf[40];
            // The fraction is printed as four digits, the ten-thousandths of a second that
            // Firebird keeps.
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%04d", t.year, t.month,
                          t.day, t.hour, t.minute, t.second, t.fraction);
            return buf;
        }
    };
    return std::visit(TToText{}, v);
}

std::int64_t TFbResultSet::Int64(int column) const {
    const TFbValue v = Value(column);
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (const auto* s = std::get_if<TFbScaled>(&v))
        return static_cast<std::int64_t>(std::llround(s->ToDouble()));
    if (const auto* d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(std::llround(*d));
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    if (const auto* t = std::get_if<std::string>(&v))
        return std::stoll(*t);
    return 0;
}

double TFbResultSet::Double(int column) const {
    const TFbValue v = Value(column);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* s = std::get_if<TFbScaled>(&v))
        return s->ToDouble();
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*n);
    // Text is parsed by std::stod; booleans, timestamps and NULL give 0.
    if (const auto* t = std::get_if<std::string>(&v))
        return std::stod(*t);
    return 0;
}

} // namespace orv::fb
