#pragma once

#include "firebird/TFbValue.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::fb {

class TFbAttachment;
class TFbTransaction;
class TFbResultSet;

// A prepared statement with named ":param" parameters (found by ScanParamNames). Each
// occurrence of a name is one parameter item, in order of appearance. Values are kept until
// changed, so a statement can run again with new values.
class TFbStatement {
public:
    TFbStatement(TFbTransaction& transaction, std::string_view sql);
    TFbStatement(const TFbStatement&) = delete;
    TFbStatement& operator=(const TFbStatement&) = delete;
    ~TFbStatement();

    int ParamCount() const;
    const std::string& ParamName(int index) const;
    // Index of the first item with that name, letter case ignored; -1 when there is none.
    int FindParam(std::string_view name) const;

    void SetValue(int index, TFbValue value);
    void SetNull(int index) { SetValue(index, std::monostate{}); }
    void SetText(int index, std::string utf8) { SetValue(index, std::move(utf8)); }
    // Sets every item of that name (letter case ignored); throws when there is none.
    void SetValue(std::string_view name, const TFbValue& value);

    // Output columns of a SELECT (empty for other statements).
    const std::vector<TFbColumn>& Columns() const;

    void Execute();
    TFbResultSet Open();

    TFbTransaction& Transaction() const { return transaction_; }

private:
    friend class TFbResultSet;
    struct TState;
    TFbTransaction& transaction_;
    std::unique_ptr<TState> state_;
};

// Rows of an open SELECT, one at a time. Values of the current row are decoded on request.
// Its statement must outlive it; committing the transaction closes it.
class TFbResultSet {
public:
    TFbResultSet(TFbResultSet&&) noexcept;
    TFbResultSet& operator=(TFbResultSet&&) noexcept;
    ~TFbResultSet();

    // Moves to the next row; false at the end.
    bool Next();
    void Close();

    const std::vector<TFbColumn>& Columns() const;
    bool IsNull(int column) const;
    TFbValue Value(int column) const; // text and blobs as UTF-8 (binary raw)
    // As Value, into a value that keeps its text storage from row to row: for loops over many
    // rows.
    void ReadValue(int column, TFbValue& value) const;
    std::string Text(int column) const;   // any value as text; NULL gives ""
    std::int64_t Int64(int column) const; // integers, scaled integers rounded, booleans 0/1
    double Double(int column) const;

private:
    friend class TFbStatement;
    struct TState;
    explicit TFbResultSet(std::unique_ptr<TState> state);
    std::unique_ptr<TState> state_;
};

} // namespace orv::fb
