#pragma once

#include "memtable/TmtbTypes.h"
#include "memtable/TmtbValue.h"

#include <cstdint>
#include <string>

namespace orv::memtable {

class TnbmtMemTable;
class TmtbCustomStreamFormat;

// One field of an open table: its display properties and typed access to the value of the
// current record (the edit buffer while editing or inserting). Owned by its table; a
// pointer stays valid until the table drops its field objects (close of a table whose
// fields came from its definitions, a structure copy, a load that reads definitions).
class TmtbField {
public:
    TmtbField(TnbmtMemTable& table, std::string name, TmtbFieldType type, int size);

    const std::string& FieldName() const { return m_name; }
    TmtbFieldType DataType() const { return m_type; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }
    TnbmtMemTable& DataSet() const { return *m_table; }

    // Display name: the label, or the field name when the label is empty.
    std::string DisplayName() const { return DisplayLabel.empty() ? m_name : DisplayLabel; }
    // ExplicitWidth when set (non-zero), otherwise the type's default width.
    int DisplayWidth() const;

    std::string DisplayLabel;
    std::string EditMask;
    std::string DefaultExpression;
    std::string DisplayFormat; // numeric and date fields
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    TmtbFieldKind FieldKind = TmtbFieldKind::fkData;
    int Precision = 0;
    int ExplicitWidth = 0;

    // Value of the current record. Reading a null gives the empty text, 0 or false.
    bool IsNull() const;
    TmtbVariant AsVariant() const;
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TmtbDateTime AsDateTime() const;

    // Writing needs the table in edit or insert mode and a field that is not read-only.
    // Text is cut to the field size and at its first NUL; a text that does not convert to
    // the field's type raises the type's conversion error.
    void Clear();
    void SetAsVariant(const TmtbVariant& value);
    void SetAsString(std::string_view value);
    void SetAsInteger(int64_t value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TmtbDateTime value);

private:
    friend class TnbmtMemTable;
    friend class TmtbCustomStreamFormat; // renames fields when a load recodes their names

    TnbmtMemTable* m_table;
    std::string m_name;
    TmtbFieldType m_type;
    int m_size;
    int m_index = -1;
};

} // namespace orv::memtable
