/*
 * Keeps one configuration table in memory as a navigable, editable list of rows. Open builds a
 * SELECT from the table definition, binds the master value for a detail table, reads every row and
 * decrypts the sealed fields. Navigation moves a current index and keeps BOF and EOF flags.
 * Editing works on a separate buffer, which Post writes back with a generated INSERT or UPDATE,
 * reads again and commits on the shared transaction. A pending edit is posted before a move, a
 * search or a new insert. Observers hear resets, row insertions and removals, value changes and
 * moves.
 */
#include "config/TConfigCursor.h"

#include "config/TConfigError.h"
#include "config/TPasswordCipher.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"
#include "text/TextEncoding.h"

#include <QString>
#include <algorithm>
#include <cassert>

namespace orv::config {

namespace {

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? separator : "") + parts[i];
    return out;
}

// Cuts UTF-8 text to a number of characters.
std::string CutToCharacters(const std::string& text, int size) {
    if (size <= 0)
        return text;
    return text.substr(0, text::Utf8PrefixBytes(text, static_cast<std::size_t>(size)));
}

// A stored integer or text passes through unchanged. Any other alternative, NULL included, is
// bound as NULL.
fb::TFbValue ToFb(const TConfigValue& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    return std::monostate{};
}

// Letter case is ignored only when both values are text. Otherwise the variants must match in type
// and in value, so the integer 5 never equals the text 5.
bool SameValue(const TConfigValue& a, const TConfigValue& b, bool caseInsensitive) {
    const auto* sa = std::get_if<std::string>(&a);
    const auto* sb = std::get_if<std::string>(&b);
    if (sa && sb && caseInsensitive)
        return QString::fromStdString(*sa).compare(QString::fromStdString(*sb),
                                                   Qt::CaseInsensitive) == 0;
    return a == b;
}

struct TStatements {
    std::string select, insert, update, remove, refresh;
};

// Worked with the PARAMS definition, select becomes SELECT ID_QUERIES, PARAM_NAME, PARAM_VALUE
// FROM PARAMS WHERE ID_QUERIES = :ID. Update becomes UPDATE PARAMS SET PARAM_VALUE = :PARAM_VALUE
// WHERE ID_QUERIES = :OLD_ID_QUERIES AND PARAM_NAME = :OLD_PARAM_NAME. Keys are bound under OLD_
// names so that the WHERE clause finds the row as it was stored.
TStatements BuildStatements(const TConfigCursorDef& def) {
    std::vector<std::string> all, params, sets, keys, refreshKeys;
    for (const auto& f : def.fields) {
        all.push_back(f.name);
        params.push_back(":" + f.name);
        if (f.updated && !f.key)
            sets.push_back(f.name + " = :" + f.name);
        if (f.key) {
            keys.push_back(f.name + " = :OLD_" + f.name);
            refreshKeys.push_back(def.table + "." + f.name + " = :OLD_" + f.name);
        }
    }
    TStatements s;
    s.select = "SELECT " + Join(all, ", ") + " FROM " + def.table;
    if (!def.masterParam.empty())
        s.select += " WHERE " + def.masterField + " = :" + def.masterParam;
    s.insert = "INSERT INTO " + def.table + " (" + Join(all, ", ") + ") VALUES (" +
               Join(params, ", ") + ")";
    s.update = "UPDATE " + def.table + " SET " + Join(sets, ", ") + " WHERE " + Join(keys, " AND ");
    s.remove = "DELETE FROM " + def.table + " WHERE " + Join(keys, " AND ");
    s.refresh =
        "SELECT " + Join(all, ", ") + " FROM " + def.table + " WHERE " + Join(refreshKeys, " AND ");
    return s;
}

} // namespace

TConfigCursor::TConfigCursor(std::string name, TConfigCursorDef def,
                             fb::TFbTransaction& transaction, const TPasswordCipher* cipher)
    : name_(std::move(name)), def_(std::move(def)), transaction_(transaction), cipher_(cipher) {}

TConfigCursor::~TConfigCursor() = default;

// Only a closed cursor takes a new cipher, because any rows already loaded were decrypted with the
// old one.
void TConfigCursor::SetCipher(const TPasswordCipher* cipher) {
    assert(!Active());
    cipher_ = cipher;
}

// Names match with letter case ignored, by a linear scan over the definition. An unknown name
// throws.
int TConfigCursor::FieldIndex(const std::string& field) const {
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        if (QString::fromStdString(def_.fields[i].name)
                .compare(QString::fromStdString(field), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throw EConfigError(name_ + ": Field '" + field + "' not found");
}

template <typename F> void TConfigCursor::Notify(F&& f) {
    const auto observers = observers_; // an observer may unsubscribe while notified
    for (TConfigCursorObserver* o : observers)
        f(*o);
}

void TConfigCursor::AddObserver(TConfigCursorObserver* observer) {
    observers_.push_back(observer);
}

void TConfigCursor::RemoveObserver(TConfigCursorObserver* observer) {
    std::erase(observers_, observer);
}

// A sealed text field is replaced by its plain text only when the cipher opens it. A value the
// cipher cannot open stays sealed, and IsUnreadableValue detects it later. Without a cipher every
// value is kept as read.
TConfigCursor::TRow TConfigCursor::Decode(const std::vector<TConfigValue>& raw) const {
    TRow row = raw;
    for (std::size_t i = 0; i < def_.fields.size(); ++i) {
        auto* s = std::get_if<std::string>(&row[i]);
        if (s && def_.fields[i].encrypted && cipher_)
            if (std::optional<std::string> plain = cipher_->TryDecrypt(*s))
                *s = std::move(*plain);
    }
    return row;
}

namespace {

// Columns come in definition order, which matches the generated SELECT. A NULL column keeps the
// empty alternative. Integer and boolean fields are read as 64-bit integers and all others as
// text.
std::vector<TConfigValue> FetchRow(const fb::TFbResultSet& rs, const TConfigCursorDef& def) {
    std::vector<TConfigValue> raw(def.fields.size());
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const int c = static_cast<int>(i);
        if (rs.IsNull(c))
            continue;
        if (def.fields[i].type == TConfigFieldType::cftInteger ||
            def.fields[i].type == TConfigFieldType::cftBoolean)
            raw[i] = rs.Int64(c);
        else
            raw[i] = rs.Text(c);
    }
    return raw;
}

} // namespace

void TConfigCursor::Open() {
    if (Active())
        return;
    fb::TFbStatement select(transaction_, BuildStatements(def_).select);
    // Connected: from here on rows are read and written, and without a cipher sealed fields
    // would be taken as they stand.
    assert(cipher_ || std::none_of(def_.fields.begin(), def_.fields.end(),
                                   [](const TConfigFieldDef& f) { return f.encrypted; }));
    if (!def_.masterParam.empty())
        select.SetValue(def_.masterParam, ToFb(masterValue_));
    // All rows go into a local list first. A failing fetch therefore throws before any state
    // changes, and the cursor stays closed with no reset announced.
    std::vector<TRow> rows;
    fb::TFbResultSet rs = select.Open();
    while (rs.Next())
        rows.push_back(Decode(FetchRow(rs, def_)));
    Notify([](auto& o) { o.CursorBeginReset(); });
    rows_ = std::move(rows);
    state_ = TCursorState::csBrowse;
    current_ = 0;
    bof_ = true;
    // A freshly opened cursor stands on row 0 with BOF set. EOF is set only when there are no
    // rows.
    eof_ = rows_.empty();
    Notify([](auto& o) { o.CursorEndReset(); });
    if (AfterOpen)
        AfterOpen(*this);
}

void TConfigCursor::Close() {
    if (!Active())
        return;
    Notify([](auto& o) { o.CursorBeginReset(); });
    rows_.clear();
    buffer_.clear();
    state_ = TCursorState::csInactive;
    current_ = 0;
    eof_ = bof_ = true;
    Notify([](auto& o) { o.CursorEndReset(); });
}

void TConfigCursor::SetCurrent(int row, bool notify) {
    // The index is kept inside the rows, and at 0 when there are none. Example: with 5 rows, row 7
    // becomes 4 and row -1 becomes 0; with no rows, max(-1, 0) gives 0.
    current_ = std::clamp(row, 0, std::max(RecordCount() - 1, 0));
    if (notify) {
        Notify([&](auto& o) { o.CursorMoved(CurrentRow()); });
        if (AfterScroll)
            AfterScroll(*this);
    }
}

void TConfigCursor::CheckActive() const {
    if (!Active())
        throw EConfigError(name_ + ": Cannot perform this operation on a closed dataset");
}

void TConfigCursor::First() {
    // Like every move, First posts a pending edit or insert before moving. If that post throws,
    // the cursor stays where it was.
    CheckActive();
    if (state_ != TCursorState::csBrowse)
        Post();
    bof_ = true;
    eof_ = rows_.empty();
    SetCurrent(0, true);
}

void TConfigCursor::Last() {
    CheckActive();
    if (state_ != TCursorState::csBrowse)
        Post();
    eof_ = true;
    bof_ = rows_.empty();
    // On an empty cursor this asks for row -1, which SetCurrent clamps to 0.
    SetCurrent(RecordCount() - 1, true);
}

void TConfigCursor::Next() {
    CheckActive();
    if (state_ != TCursorState::csBrowse)
        Post();
    bof_ = false;
    // At the last row Next only sets EOF. The index stays, no move is announced, and AfterScroll
    // does not run.
    if (current_ + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    eof_ = false;
    SetCurrent(current_ + 1, true);
}

void TConfigCursor::Prior() {
    CheckActive();
    if (state_ != TCursorState::csBrowse)
        Post();
    eof_ = false;
    // Prior mirrors Next: at row 0 it sets BOF and stays.
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = false;
    SetCurrent(current_ - 1, true);
}

void TConfigCursor::MoveTo(int row) {
    CheckActive();
    if (state_ != TCursorState::csBrowse)
        Post();
    if (rows_.empty())
        return;
    bof_ = eof_ = false;
    SetCurrent(row, true);
}

const TConfigCursor::TRow& TConfigCursor::ReadRow() const {
    // While editing or inserting, reads see the buffer rather than the stored row. This branch
    // comes before the active check.
    if (state_ == TCursorState::csEdit || state_ == TCursorState::csInsert)
        return buffer_;
    CheckActive();
    if (rows_.empty())
        throw EConfigError(name_ + ": Cannot perform this operation on an empty dataset");
    return rows_[static_cast<std::size_t>(current_)];
}

TConfigCursor::TRow& TConfigCursor::EditRow() {
    if (state_ != TCursorState::csEdit && state_ != TCursorState::csInsert)
        throw EConfigError(name_ + ": Dataset not in edit or insert mode");
    return buffer_;
}

const TConfigValue& TConfigCursor::Value(const std::string& field) const {
    return ReadRow()[static_cast<std::size_t>(FieldIndex(field))];
}

// A cipher is required: without one, no value counts as unreadable.
bool TConfigCursor::IsUnreadableValue(const TConfigFieldDef& def, const TConfigValue& value) const {
    // Values this user's key opens are kept in the clear; one still sealed could not be opened.
    const auto* s = std::get_if<std::string>(&value);
    return def.encrypted && cipher_ && s && TPasswordCipher::IsEncrypted(*s);
}

bool TConfigCursor::IsUnreadableAt(int row, int field) const {
    return IsUnreadableValue(def_.fields.at(static_cast<std::size_t>(field)), ValueAt(row, field));
}

bool TConfigCursor::IsUnreadable(const std::string& field) const {
    // An empty cursor has nothing unreadable. While editing, the current value comes from the
    // buffer through ValueAt.
    return !rows_.empty() && IsUnreadableAt(current_, FieldIndex(field));
}

const TConfigValue& TConfigCursor::ValueAt(int row, int field) const {
    // Only the current row is served from the buffer, so a grid shows unsaved edits on that row
    // and stored values everywhere else. An out-of-range row or field throws from at.
    if (row == current_ && (state_ == TCursorState::csEdit || state_ == TCursorState::csInsert))
        return buffer_.at(static_cast<std::size_t>(field));
    return rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(field));
}

bool TConfigCursor::IsNull(const std::string& field) const {
    return std::holds_alternative<std::monostate>(Value(field));
}

std::string TConfigCursor::AsString(const std::string& field) const {
    const TConfigValue& v = Value(field);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return {};
}

std::int64_t TConfigCursor::AsInteger(const std::string& field) const {
    const TConfigValue& v = Value(field);
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    // Text goes through std::stoll, which takes a leading number and ignores what follows, so
    // '42x' gives 42. Text with no leading number throws EConfigError. NULL reads as 0.
    if (const auto* s = std::get_if<std::string>(&v)) {
        try {
            return std::stoll(*s);
        } catch (const std::exception&) {
            throw EConfigError("'" + *s + "' is not a valid integer value");
        }
    }
    return 0;
}

bool TConfigCursor::AsBoolean(const std::string& field) const {
    return AsInteger(field) != 0;
}

// The value is converted to the field's type before it is stored in the buffer. Examples: empty
// text becomes NULL in any field; '7' in an integer field becomes 7; 5 in a boolean becomes 1; the
// integer 12 in a string or memo field becomes '12'. Text in a string field of size 15 is cut to
// 15 characters, while memo text is kept whole.
void TConfigCursor::Assign(int field, TConfigValue value) {
    const TConfigFieldDef& def = def_.fields[static_cast<std::size_t>(field)];
    if (auto* s = std::get_if<std::string>(&value)) {
        if (def.type == TConfigFieldType::cftInteger || def.type == TConfigFieldType::cftBoolean) {
            if (s->empty()) {
                value = std::monostate{};
            } else {
                try {
                    value = std::int64_t{std::stoll(*s)};
                } catch (const std::exception&) {
                    throw EConfigError("'" + *s + "' is not a valid integer value");
                }
            }
        } else if (s->empty()) {
            value = std::monostate{}; // empty text is stored as NULL
        } else if (def.type == TConfigFieldType::cftString) {
            *s = CutToCharacters(*s, def.size);
        }
    } else if (auto* n = std::get_if<std::int64_t>(&value)) {
        if (def.type == TConfigFieldType::cftString || def.type == TConfigFieldType::cftMemo)
            value = std::to_string(*n);
        else if (def.type == TConfigFieldType::cftBoolean)
            *n = *n != 0 ? 1 : 0;
    }
    // EditRow throws outside edit or insert mode. The check comes after the conversion, so a bad
    // number is reported before a mode error.
    EditRow()[static_cast<std::size_t>(field)] = std::move(value);
    Notify([&](auto& o) { o.CursorRowChanged(CurrentRow()); });
}

void TConfigCursor::SetString(const std::string& field, const std::string& value) {
    Assign(FieldIndex(field), value);
}

void TConfigCursor::SetInteger(const std::string& field, std::int64_t value) {
    Assign(FieldIndex(field), value);
}

void TConfigCursor::SetBoolean(const std::string& field, bool value) {
    Assign(FieldIndex(field), std::int64_t{value ? 1 : 0});
}

void TConfigCursor::Clear(const std::string& field) {
    Assign(FieldIndex(field), std::monostate{});
}

// The search runs over the stored rows after any pending edit is posted, so the buffer is never
// compared. values needs one entry per field, or at throws. The first matching row becomes current
// and is announced; with no match, the position and flags stay unchanged.
bool TConfigCursor::Locate(const std::vector<std::string>& fields,
                           const std::vector<TConfigValue>& values, bool caseInsensitive) {
    CheckActive();
    if (state_ != TCursorState::csBrowse)
        Post();
    std::vector<int> indexes;
    for (const auto& f : fields)
        indexes.push_back(FieldIndex(f));
    for (int r = 0; r < RecordCount(); ++r) {
        bool match = true;
        for (std::size_t k = 0; k < indexes.size() && match; ++k)
            match =
                SameValue(rows_[static_cast<std::size_t>(r)][static_cast<std::size_t>(indexes[k])],
                          values.at(k), caseInsensitive);
        if (match) {
            bof_ = eof_ = false;
            SetCurrent(r, true);
            return true;
        }
    }
    return false;
}

// An empty placeholder row is added to the list at once, so grids show it. The values live in the
// buffer until Post writes them into that slot or Cancel removes it.
void TConfigCursor::Insert() {
    CheckActive();
    if (state_ != TCursorState::csBrowse)
        Post();
    // The new row goes before the current one, as a grid's insert does.
    const int at = rows_.empty() ? 0 : current_;
    Notify([&](auto& o) { o.CursorBeginInsertRow(at); });
    rows_.insert(rows_.begin() + at, TRow(def_.fields.size()));
    buffer_ = TRow(def_.fields.size());
    current_ = at;
    state_ = TCursorState::csInsert;
    eof_ = bof_ = false;
    Notify([](auto& o) { o.CursorEndInsertRow(); });
    // OnNewRecord runs in insert state, so the defaults it sets through the setters go into the
    // buffer.
    if (OnNewRecord)
        OnNewRecord(*this);
    Notify([&](auto& o) { o.CursorMoved(at); });
    if (AfterScroll)
        AfterScroll(*this);
}

void TConfigCursor::Edit() {
    CheckActive();
    // Edit does nothing on a row already being edited or inserted. On an empty cursor it starts an
    // insert instead.
    if (state_ != TCursorState::csBrowse)
        return;
    if (rows_.empty()) {
        Insert();
        return;
    }
    buffer_ = rows_[static_cast<std::size_t>(current_)];
    state_ = TCursorState::csEdit;
}

// The posted row is read again by its key, so that values set by the database show in the list.
// When no row is found, the given row comes back unchanged.
TConfigCursor::TRow TConfigCursor::ReadRowFromDatabase(const TRow& keySource) {
    fb::TFbStatement refresh(transaction_, BuildStatements(def_).refresh);
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        if (def_.fields[i].key)
            refresh.SetValue("OLD_" + def_.fields[i].name, ToFb(keySource[i]));
    fb::TFbResultSet rs = refresh.Open();
    if (!rs.Next())
        return keySource;
    return Decode(FetchRow(rs, def_));
}

void TConfigCursor::Post() {
    if (state_ != TCursorState::csEdit && state_ != TCursorState::csInsert)
        return;
    // BeforePost runs before the buffer is copied, so whatever it sets is written.
    if (BeforePost)
        BeforePost(*this);
    const bool inserting = state_ == TCursorState::csInsert;
    const TStatements statements = BuildStatements(def_);
    TRow row = buffer_;

    // Only the first key field gets a generated value, and only while it is still NULL. Example: a
    // new DATABASES row with no ID takes GEN_ID(GEN_DATABASES_ID, 1).
    if (inserting && !def_.generator.empty()) {
        const auto key = std::find_if(def_.fields.begin(), def_.fields.end(),
                                      [](const auto& f) { return f.key; });
        auto& slot = row[static_cast<std::size_t>(key - def_.fields.begin())];
        if (std::holds_alternative<std::monostate>(slot)) {
            fb::TFbStatement gen(transaction_,
                                 "SELECT GEN_ID(" + def_.generator + ", 1) FROM RDB$DATABASE");
            fb::TFbResultSet rs = gen.Open();
            rs.Next();
            slot = rs.Int64(0);
        }
    }

    fb::TFbStatement write(transaction_, inserting ? statements.insert : statements.update);
    // For an insert this is the empty placeholder. For an update it is the row as stored, whose
    // keys feed the OLD_ parameters.
    const TRow& old = rows_[static_cast<std::size_t>(current_)];
    for (std::size_t i = 0; i < def_.fields.size(); ++i) {
        const TConfigFieldDef& f = def_.fields[i];
        fb::TFbValue value = ToFb(row[i]);
        // An insert always seals the text. An update keeps the stored value only when the cipher
        // could not open it and the user left it unchanged, because that value is still sealed.
        if (f.encrypted && cipher_)
            if (const auto* s = std::get_if<std::string>(&value))
                if (inserting || !IsUnreadableValue(f, old[i]) || row[i] != old[i])
                    value = cipher_->Encrypt(*s); // else: unreadable, unchanged, kept as stored
        // An insert binds every field. An update binds only the non-key fields that are part of
        // the SET list.
        if (inserting || (f.updated && !f.key))
            write.SetValue(f.name, value);
        if (!inserting && f.key)
            write.SetValue("OLD_" + f.name, ToFb(old[i]));
    }
    // If writing, reading back or committing throws, the state, buffer and list are untouched. The
    // user can then correct the row and post again, or cancel.
    write.Execute();
    row = ReadRowFromDatabase(row);
    transaction_.Commit();

    rows_[static_cast<std::size_t>(current_)] = std::move(row);
    buffer_.clear();
    state_ = TCursorState::csBrowse;
    Notify([&](auto& o) { o.CursorRowChanged(current_); });
    if (AfterPost)
        AfterPost(*this);
}

void TConfigCursor::Cancel() {
    // Cancelling an insert removes its placeholder. The index stays at the same position, clamped
    // to the new last row, and the move is announced.
    if (state_ == TCursorState::csInsert) {
        const int at = current_;
        Notify([&](auto& o) { o.CursorBeginRemoveRow(at); });
        rows_.erase(rows_.begin() + at);
        buffer_.clear();
        state_ = TCursorState::csBrowse;
        eof_ = rows_.empty();
        Notify([](auto& o) { o.CursorEndRemoveRow(); });
        SetCurrent(at, true);
    } else if (state_ == TCursorState::csEdit) {
        buffer_.clear();
        state_ = TCursorState::csBrowse;
        Notify([&](auto& o) { o.CursorRowChanged(current_); });
    }
}

void TConfigCursor::Delete() {
    CheckActive();
    // Deleting an unsaved insert only cancels it. A pending edit is discarded before the stored
    // row is deleted.
    if (state_ == TCursorState::csInsert) {
        Cancel();
        return;
    }
    if (state_ == TCursorState::csEdit)
        Cancel();
    if (rows_.empty())
        throw EConfigError(name_ + ": Cannot perform this operation on an empty dataset");
    fb::TFbStatement remove(transaction_, BuildStatements(def_).remove);
    const TRow& old = rows_[static_cast<std::size_t>(current_)];
    for (std::size_t i = 0; i < def_.fields.size(); ++i)
        if (def_.fields[i].key)
            remove.SetValue("OLD_" + def_.fields[i].name, ToFb(old[i]));
    // The row is deleted by its stored keys and the change is committed before the row leaves the
    // list, so a failed delete keeps the row shown.
    remove.Execute();
    transaction_.Commit();

    const int at = current_;
    Notify([&](auto& o) { o.CursorBeginRemoveRow(at); });
    rows_.erase(rows_.begin() + at);
    // EOF is set when the list becomes empty or the last row was removed. The row after the
    // deleted one becomes current, or the new last row when there is none after it.
    eof_ = rows_.empty() || at >= RecordCount();
    Notify([](auto& o) { o.CursorEndRemoveRow(); });
    if (AfterDelete)
        AfterDelete(*this);
    SetCurrent(at, true);
}

} // namespace orv::config
