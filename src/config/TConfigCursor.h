#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv::fb {
class TFbTransaction;
}

namespace orv::config {

class TPasswordCipher;

enum class TConfigFieldType { cftInteger, cftBoolean, cftString, cftMemo };

struct TConfigFieldDef {
    std::string name{};
    TConfigFieldType type = TConfigFieldType::cftString;
    int size = 0;           // characters, for strings
    bool key = false;       // part of the row's key (the OLD_ values of update and delete)
    bool updated = true;    // written by the update statement
    bool encrypted = false; // sealed at rest, plain in the cursor
};

// What a cursor reads and writes: one table, its fields in table order, and where new keys
// come from. The statements follow from it.
struct TConfigCursorDef {
    std::string table{};
    std::vector<TConfigFieldDef> fields{};
    std::string generator{};   // drawn into the first key field before a new row is posted
    std::string masterParam{}; // detail cursors: the select is restricted by this parameter
    std::string masterField{}; // ... compared with this field
};

using TConfigValue = std::variant<std::monostate, std::int64_t, std::string>;

enum class TCursorState { csInactive, csBrowse, csEdit, csInsert };

// Watches a cursor: item models and the master/detail link use it.
class TConfigCursorObserver {
public:
    virtual ~TConfigCursorObserver() = default;
    // Structural changes come in pairs around the change itself, as item models need them.
    virtual void CursorBeginReset() {} // opened, closed, reloaded
    virtual void CursorEndReset() {}
    virtual void CursorBeginInsertRow(int /*row*/) {}
    virtual void CursorEndInsertRow() {}
    virtual void CursorBeginRemoveRow(int /*row*/) {}
    virtual void CursorEndRemoveRow() {}
    virtual void CursorRowChanged(int /*row*/) {}
    virtual void CursorMoved(int /*row*/) {} // the current row changed
};

// A data set over one configuration table: every row is fetched on open and kept in memory;
// every posted insert, update and delete is written and committed at once. Text fields store
// an empty value as NULL and are cut to their size.
class TConfigCursor {
public:
    TConfigCursor(std::string name, TConfigCursorDef def, fb::TFbTransaction& transaction,
                  const TPasswordCipher* cipher = nullptr);
    ~TConfigCursor();

    // Seals and opens the encrypted fields; set it before the cursor is opened.
    void SetCipher(const TPasswordCipher* cipher);

    const std::string& Name() const { return name_; }
    const TConfigCursorDef& Def() const { return def_; }
    int FieldIndex(const std::string& field) const; // throws when unknown

    // Opening a detail cursor restricts it to rows whose master field equals this value.
    void SetMasterValue(TConfigValue value) { masterValue_ = std::move(value); }
    const TConfigValue& MasterValue() const { return masterValue_; }

    void Open();
    void Close();
    bool Active() const { return state_ != TCursorState::csInactive; }
    TCursorState State() const { return state_; }

    // Navigation. RecNo is 1-based, 0 when empty.
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveTo(int row);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    int RecNo() const { return rows_.empty() ? 0 : current_ + 1; }
    int CurrentRow() const { return rows_.empty() ? -1 : current_; }

    // Field access on the current row (the edit buffer while editing or inserting).
    bool IsNull(const std::string& field) const;
    std::string AsString(const std::string& field) const;   // NULL reads ""
    std::int64_t AsInteger(const std::string& field) const; // NULL reads 0
    bool AsBoolean(const std::string& field) const;         // any non-zero value is true
    const TConfigValue& Value(const std::string& field) const;
    void SetString(const std::string& field, const std::string& value);
    void SetInteger(const std::string& field, std::int64_t value);
    void SetBoolean(const std::string& field, bool value);
    void Clear(const std::string& field);

    // Any row, without moving: for grids.
    const TConfigValue& ValueAt(int row, int field) const;
    // An encrypted field whose stored value this user's key cannot open (a configuration
    // copied from another account or machine). Such a value stays in the row as it is stored,
    // sealed, and posting the row writes it back unchanged, so it is never replaced by an
    // empty one; only a new value typed by the user replaces it.
    bool IsUnreadableAt(int row, int field) const;
    bool IsUnreadable(const std::string& field) const;

    // Finds the first row whose fields equal the values (text optionally without regard to
    // letter case) and makes it current; false and no move when there is none.
    bool Locate(const std::vector<std::string>& fields, const std::vector<TConfigValue>& values,
                bool caseInsensitive = false);

    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Handlers, named after the data-set events they stand for.
    std::function<void(TConfigCursor&)> OnNewRecord;
    std::function<void(TConfigCursor&)> AfterOpen;
    // May refuse the row by throwing; the row then stays in edit or insert mode.
    std::function<void(TConfigCursor&)> BeforePost;
    std::function<void(TConfigCursor&)> AfterPost;
    std::function<void(TConfigCursor&)> AfterScroll;
    std::function<void(TConfigCursor&)> AfterDelete;

    void AddObserver(TConfigCursorObserver* observer);
    void RemoveObserver(TConfigCursorObserver* observer);

private:
    using TRow = std::vector<TConfigValue>;

    TRow& EditRow();
    const TRow& ReadRow() const;
    void Assign(int field, TConfigValue value);
    TRow ReadRowFromDatabase(const TRow& keySource);
    TRow Decode(const std::vector<TConfigValue>& raw) const;
    bool IsUnreadableValue(const TConfigFieldDef& def, const TConfigValue& value) const;
    void SetCurrent(int row, bool notify);
    void CheckActive() const;
    template <typename F> void Notify(F&& f);

    std::string name_;
    TConfigCursorDef def_;
    fb::TFbTransaction& transaction_;
    const TPasswordCipher* cipher_;
    std::vector<TRow> rows_;
    TRow buffer_;
    TConfigValue masterValue_;
    int current_ = 0;
    bool eof_ = true, bof_ = true;
    TCursorState state_ = TCursorState::csInactive;
    std::vector<TConfigCursorObserver*> observers_;
};

} // namespace orv::config
