#pragma once

#include "querybuilder/TQBCollection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace orv::qb {

// What an expression node holds.
enum TQBExpressionKind : std::uint8_t {
    qekOther = 0,      // anything else, including "*"
    qekFunction = 1,   // a call: Text is the function name, Args its argument
    qekField = 2,      // a field reference
    qekInteger = 3,    // starts with an integer literal
    qekDecimal = 4,    // starts with a decimal literal
    qekString = 5,     // a string literal: Text is its content, without quotes
    qekExpression = 6, // any other expression, as normalised text
    qekParameter = 7,  // a parameter: Text is the name without the colon
};

// Direction of a procedure argument or output field.
enum TQBParamType : std::uint8_t {
    qptUnknown = 0,
    qptInput = 1,
    qptOutput = 2,
    qptInputOutput = 3,
};

// Field data-type codes used by procedure arguments.
enum : std::uint8_t {
    qdtUnknown = 0,
    qdtString = 1,
    qdtInteger = 3,
    qdtBoolean = 5,
    qdtDate = 9,
    qdtTime = 10,
    qdtDateTime = 11,
};

struct TQBDateTime {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    bool operator==(const TQBDateTime&) const = default;
};

// Value of a procedure argument. monostate means unassigned: the argument is a parameter
// reference (":Text"); nullptr_t is SQL NULL.
using TQBValue = std::variant<std::monostate, std::nullptr_t, bool, std::int64_t, double,
                              std::string, TQBDateTime>;

class TQBFunctionDefs;
class TQBTableDef;

// Expression node: a field reference, function call, literal, parameter or free expression.
class TQBFunctionDef : public TQBCollectionItem {
public:
    TQBFunctionDef();
    ~TQBFunctionDef() override;

    const std::string& Text() const { return FText; }
    virtual void SetText(std::string text);
    TQBExpressionKind Kind() const { return FKind; }
    virtual void SetKind(TQBExpressionKind kind);
    // Created on first use: most nodes never have arguments.
    TQBFunctionDefs& Args() const;
    int ArgCount() const;

    virtual std::string GetSQL() const;
    // Empties Text, sets qekOther and removes the arguments.
    virtual void Clear();
    // Copies Text, Kind and a deep copy of the arguments.
    virtual void Assign(const TQBFunctionDef& source);
    void SetParser(TQBSelectParser* parser) override;

    // The item this node belongs to when it sits in no collection (a criterion's left side).
    TQBCollectionItem* OwnerItem() const { return FOwnerItem; }
    TQBCollectionItem* OwnerOutsideCollection() const override { return FOwnerItem; }
    void SetOwnerItem(TQBCollectionItem* owner) { FOwnerItem = owner; }

    // The table whose field list holds this node, directly or as an argument.
    TQBTableDef* OwningTable() const;

protected:
    virtual std::unique_ptr<TQBFunctionDefs> CreateArgs();

    std::string FText;
    TQBExpressionKind FKind = qekOther;

private:
    mutable std::unique_ptr<TQBFunctionDefs> FArgs;
    TQBCollectionItem* FOwnerItem = nullptr;
};

// The nodes of a call's arguments, of a criterion's operands or of a table's fields.
class TQBFunctionDefs : public TQBCollection<TQBFunctionDef> {
public:
    using TQBCollection<TQBFunctionDef>::TQBCollection;

    TQBFunctionDef* FindByText(std::string_view text) const;
    // The nodes' SQL joined by ", ".
    virtual std::string GetSQL() const;
    void Assign(const TQBFunctionDefs& source);

protected:
    // A change among a call's arguments is a change of the output field that holds the call.
    void ItemChanged(TQBCollectionItem& item) override;
    void Inserted(TQBFunctionDef& item) override;
    void Deleting(TQBFunctionDef& item) override;
    void Dropping(TQBFunctionDef& item) override;

private:
    void ReportOwnerFieldChanged();
};

// One output column of the query, or one argument of a stored procedure.
class TQBFieldDef : public TQBFunctionDef {
public:
    const std::string& Alias() const { return FAlias; }
    void SetAlias(std::string alias);
    // 0-based position in the output list across all tables.
    int Order() const { return FOrder; }
    // Moves the field to a new output position; the fields in between shift by one.
    void SetOrder(int order);
    TQBParamType ParamType() const { return FParamType; }
    void SetParamType(TQBParamType type);
    std::uint8_t DataType() const { return FDataType; }
    void SetDataType(std::uint8_t type);
    const TQBValue& Value() const { return FValue; }
    void SetValue(TQBValue value);
    bool IsProcedureArgument() const {
        return FParamType == qptInput || FParamType == qptInputOutput;
    }

    void SetKind(TQBExpressionKind kind) override;
    void Clear() override;
    std::string GetSQL() const override;
    // Copies everything but Order, which belongs to the field's place in the query.
    void Assign(const TQBFunctionDef& source) override;

private:
    friend class TQBFieldDefs;
    friend class TQBTableDefs;
    friend class TQBSelectParser;

    std::string FAlias;
    int FOrder = 0;
    TQBParamType FParamType = qptOutput;
    std::uint8_t FDataType = qdtUnknown;
    TQBValue FValue;
};

// The fields of one table. New fields go to the end of the output list; deleting a field
// closes the gap in the output positions and drops the sort entry named by its alias.
class TQBFieldDefs : public TQBFunctionDefs {
public:
    using TQBFunctionDefs::TQBFunctionDefs;

    TQBFieldDef& operator[](int index) const { return static_cast<TQBFieldDef&>(ItemAt(index)); }
    TQBFieldDef& Add() { return static_cast<TQBFieldDef&>(TQBFunctionDefs::Add()); }
    TQBFieldDef& Insert(int index) {
        return static_cast<TQBFieldDef&>(TQBFunctionDefs::Insert(index));
    }
    TQBFieldDef* FindByAlias(std::string_view alias) const;
    // The table list this collection's table belongs to, if any.
    class TQBTableDefs* OwningTables() const;
    // Output fields of this collection, two spaces before each, "," CR LF between them.
    std::string GetSQL() const override;

    // The model's notifier when this is the field list of a table of the model, else nullptr.
    class TQBModelNotifier* ModelNotifier() const;
    // Records a change of field for the model's observers.
    void ReportField(TQBFieldDef& field, std::uint8_t kind);

protected:
    std::unique_ptr<TQBFunctionDef> CreateItem() override;
    void ItemChanged(TQBCollectionItem& item) override;
    void Inserted(TQBFunctionDef& item) override;
    void Deleting(TQBFunctionDef& item) override;
    void Extracted(TQBFunctionDef& item) override;
    void Dropping(TQBFunctionDef& item) override;

private:
    friend class TQBTableDefs;
    friend class TQBSelectParser;
    // Set while fields move between tables without changing output positions.
    bool FKeepOrders = false;
};

} // namespace orv::qb
