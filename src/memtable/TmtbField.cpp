/*
 * Gives a field typed reads and writes of the current record's value by going through its owning
 * table. Reads fetch the value at m_index from the table, and the As* readers convert whichever
 * variant alternative comes back into the asked type. Every setter hands a variant to the table's
 * SetFieldValue. m_index starts at -1 and is set only by the table, which is a friend.
 */
#include "memtable/TmtbField.h"

#include "memtable/TmtbConvert.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbValueText.h"
#include "memtable/TnbmtMemTable.h"

#include <cmath>

namespace orv::memtable {

TmtbField::TmtbField(TnbmtMemTable& table, std::string name, TmtbFieldType type, int size)
    : m_table(&table), m_name(std::move(name)), m_type(type),
      m_size(type == TmtbFieldType::ftGuid ? 38 : size) {}

int TmtbField::DisplayWidth() const {
    return ExplicitWidth > 0 ? ExplicitWidth : DefaultDisplayWidth(m_type, m_size, Precision);
}

bool TmtbField::IsNull() const {
    return IsNullVariant(m_table->GetFieldValue(m_index));
}

TmtbVariant TmtbField::AsVariant() const {
    return m_table->GetFieldValue(m_index);
}

std::string TmtbField::AsString() const {
    // From the stored form: decimals keep every digit (a double would round past fifteen),
    // dates print in their own form.
    const TmtbVariant physical = m_table->GetPhysicalFieldValue(m_index);
    // A null physical value reads as the empty text. A stored string comes back as it is; anything
    // else goes through the field type's text conversion.
    if (IsNullVariant(physical))
        return {};
    if (const auto* s = std::get_if<std::string>(&physical))
        return *s;
    return convert::TextFromPhysical(m_type, m_size, physical);
}

int64_t TmtbField::AsLargeInt() const {
    const TmtbVariant v = AsVariant();
    if (const auto* i = std::get_if<int64_t>(&v))
        return *i;
    // Doubles round to the nearest integer, with halves away from zero: 2.5 gives 3 and -2.5 gives
    // -3.
    if (const auto* d = std::get_if<double>(&v))
        return std::llround(*d);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    // Milliseconds become whole days by integer division, which truncates toward zero, so 1.5 days
    // gives 1.
    if (const auto* t = std::get_if<TmtbDateTime>(&v))
        return t->ms / kMsPerDay;
    // Text must parse as an integer or the integer conversion error is thrown; any other
    // alternative gives 0.
    if (const auto* s = std::get_if<std::string>(&v)) {
        int64_t r;
        if (!valuetext::ParseInt(*s, r))
            throw EMemTableError(valuetext::NotValidMessage(*s, TmtbFieldType::ftInteger));
        return r;
    }
    return 0;
}

int32_t TmtbField::AsInteger() const {
    // A plain cast narrows the 64-bit value, with no range check.
    return static_cast<int32_t>(AsLargeInt());
}

double TmtbField::AsFloat() const {
    const TmtbVariant v = AsVariant();
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<int64_t>(&v))
        return double(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    // Days as a fraction: half a day of milliseconds gives 0.5.
    if (const auto* t = std::get_if<TmtbDateTime>(&v))
        return double(t->ms) / double(kMsPerDay);
    if (const auto* s = std::get_if<std::string>(&v)) {
        double r;
        if (!valuetext::ParseFloat(*s, r))
            throw EMemTableError(valuetext::NotValidMessage(*s, TmtbFieldType::ftFloat));
        return r;
    }
    return 0;
}

bool TmtbField::AsBoolean() const {
    const TmtbVariant v = AsVariant();
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (const auto* i = std::get_if<int64_t>(&v))
        return *i != 0;
    if (const auto* d = std::get_if<double>(&v))
        return *d != 0;
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Text goes through the same conversion used to store booleans; a text that converts to
        // null reads as false.
        const TmtbVariant b = convert::PhysicalFromText(TmtbFieldType::ftBoolean, 0, *s, m_name);
        return !IsNullVariant(b) && std::get<bool>(b);
    }
    return false;
}

TmtbDateTime TmtbField::AsDateTime() const {
    const TmtbVariant v = AsVariant();
    if (const auto* t = std::get_if<TmtbDateTime>(&v))
        return *t;
    // A null value gives a zero date-time. Other values are converted as for storing into a
    // date-time field, and a null result also gives 0.
    if (IsNullVariant(v))
        return {};
    const TmtbVariant ms = convert::PhysicalFromVariant(TmtbFieldType::ftDateTime, 0, v, m_name);
    return TmtbDateTime{IsNullVariant(ms) ? 0 : std::get<int64_t>(ms)};
}

void TmtbField::Clear() {
    m_table->SetFieldValue(m_index, TmtbVariant{});
}

void TmtbField::SetAsVariant(const TmtbVariant& value) {
    m_table->SetFieldValue(m_index, value);
}

void TmtbField::SetAsString(std::string_view value) {
    m_table->SetFieldValue(m_index, TmtbVariant{std::string(value)});
}

void TmtbField::SetAsInteger(int64_t value) {
    m_table->SetFieldValue(m_index, value);
}
void TmtbField::SetAsFloat(double value) {
    m_table->SetFieldValue(m_index, value);
}
void TmtbField::SetAsBoolean(bool value) {
    m_table->SetFieldValue(m_index, value);
}
void TmtbField::SetAsDateTime(TmtbDateTime value) {
    m_table->SetFieldValue(m_index, value);
}

} // namespace orv::memtable
