/*
 * Turns record lines of a delimited text file into column rows, one chunk of rows at a time.
 * StartChunk() resets the per-chunk state and marks every row of the chunk null. Run() walks the
 * chunk's lines through ParseLine(), which splits each line and hands each value to StoreValue()
 * to convert it and clear its null mark. Plain texts are queued as views into the chunk's bytes,
 * and FlushTexts() interns them in batches before those bytes go. FinishChunk() then copies the
 * remaining null marks into the columns, and MergeDictionaries() finally rewrites this parser's
 * text codes into the columns' dictionaries.
 */
#include "memtable/TmtbCsvRecordParser.h"

#include "memtable/TmtbConvert.h"
#include "memtable/TmtbCsvText.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbValueText.h"

#include <QString>
#include <cstring>

namespace orv::memtable {

namespace {

using enum TmtbFieldType;
using enum TmtbPhysicalKind;
namespace vt = valuetext;

// Also true for empty text, so numeric fields whose value is empty or only spaces and tabs are
// left null.
bool IsBlank(std::string_view text) {
    for (const char c : text)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// Whether text holds a "%" (an escape) or a byte of 0x80 or above (maybe not UTF-8).
void ScanText(std::string_view text, bool& escaped, bool& high) {
    // Eight bytes are tested per word: AND with kHigh collects top bits, and XOR with eight '%'
    // bytes turns each '%' into a zero byte, which (x - ones) & ~x & kHigh flags. Any real match
    // makes the result nonzero, and the fewer than eight leftover bytes are then checked one by
    // one.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    uint64_t highBits = 0, percentBits = 0;
    const char* p = text.data();
    size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        highBits |= w & kHigh;
        const uint64_t x = w ^ (kOnes * '%');
        percentBits |= (x - kOnes) & ~x & kHigh;
    }
    for (; n > 0; ++p, --n) {
        highBits |= static_cast<unsigned char>(*p) & 0x80;
        percentBits |= *p == '%';
    }
    escaped = percentBits != 0;
    high = highBits != 0;
}

// Characters a text of the type may hold, or -1 when it is not cut.
int CutChars(TmtbFieldType type, int size) {
    // The cut counts characters; StoreValue() compares it with the byte length only for texts with
    // no byte of 0x80 or above, where the two counts agree. A negative size gives 0, which only an
    // empty text fits.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return std::max(size, 0);
    case ftGuid:
        return 38;
    default:
        return -1;
    }
}

} // namespace

TmtbCsvRecordParser::TmtbCsvRecordParser(const TmtbCsvRecordPlan& plan,
                                         std::vector<TmtbColumn>& columns)
    : m_plan(plan), m_columns(columns) {
    // Every per-field vector is sized to the plan's fields; m_anyDefault lets ParseLine() skip the
    // defaults pass when no field has a default.
    const size_t fieldCount = plan.fields.size();
    m_dictionaries.resize(fieldCount);
    m_nulls.resize(fieldCount);
    m_pending.resize(fieldCount);
    m_seen.assign(fieldCount, 0);
    for (size_t f = 0; f < fieldCount; ++f)
        m_anyDefault = m_anyDefault || plan.fields[f].hasDefault;
}

void TmtbCsvRecordParser::StartChunk(size_t firstRow, size_t rows) {
    m_firstRow = firstRow;
    m_rows = rows;
    m_rowsDone = 0;
    m_failed = false;
    m_error.clear();
    for (auto& bits : m_nulls) {
        // All rows start null, and a bit is cleared as each value lands. Bits past the chunk's end
        // are zeroed: rows = 70 gives two words, the second 0x3F for six rows. With rows = 0 there
        // are no words and back() is never reached.
        bits.assign((rows + 63) / 64, ~uint64_t(0));
        if ((rows & 63) != 0)
            bits.back() = (uint64_t(1) << (rows & 63)) - 1;
    }
    // The previous chunk's bytes are gone.
    for (auto& pending : m_pending) {
        pending.last = {};
        // SIZE_MAX is the marker StoreValue() checks before comparing a text with last.
        pending.lastRow = SIZE_MAX;
    }
}

void TmtbCsvRecordParser::Fail(std::string_view text, TmtbFieldType type) {
    // Thrown out of StoreValue() and caught in Run(), which turns it into Failed() and Error().
    throw EMemTableError(vt::NotValidMessage(text, type));
}

void TmtbCsvRecordParser::Run(const char* begin, const char* end, std::atomic<size_t>* bytesDone,
                              const std::function<void()>& tick) {
    csv::TmtbCsvLineReader reader(begin, end);
    std::string_view line;
    const char* reported = begin;
    try {
        // Stops at the chunk's row count even when bytes remain, or earlier when the lines run
        // out.
        while (m_rowsDone < m_rows && reader.Next(line)) {
            // A row counts only after ParseLine() returns, so after a throw RowsDone() leaves out
            // the row that failed.
            ParseLine(line.data(), line.data() + line.size(), m_rowsDone);
            ++m_rowsDone;
            // Every 256 rows the pending text queues are interned, which keeps them short while
            // still coding texts in groups.
            if ((m_rowsDone & 255) == 0)
                FlushTexts();
            // Every 4096 rows only the bytes read since the last report are added, so several
            // parsers can share one counter.
            if (bytesDone && (m_rowsDone & 4095) == 0) {
                bytesDone->fetch_add(size_t(reader.Position() - reported));
                reported = reader.Position();
                if (tick)
                    tick();
            }
        }
    } catch (const std::exception& e) {
        m_failed = true;
        m_error = e.what();
    }
    // Runs after a failure too: queued views point into [begin, end), so they must be coded before
    // the caller reuses those bytes.
    FlushTexts();
    if (bytesDone)
        bytesDone->fetch_add(size_t(reader.Position() - reported));
}

void TmtbCsvRecordParser::ParseLine(const char* p, const char* end, size_t row) {
    const char quote = m_plan.quote;
    const char delimiter = m_plan.delimiter;
    const size_t columnCount = m_plan.columnField.size();
    size_t column = 0;
    // Values fill file columns in order. Columns past the line's end are not visited, so their
    // fields stay null unless a default applies, and values past columnField's size are ignored.
    while (p < end && column < columnCount) {
        const int field = m_plan.columnField[column++];
        const char c = *p;
        if (quote != '\0' && c == quote) {
            const char* start = ++p;
            // Fast path: the first quote after the opening one is not doubled, so it closes the
            // value, and the value is a view into the line with nothing to copy.
            const char* q = static_cast<const char*>(std::memchr(p, quote, size_t(end - p)));
            if (q && !(q + 1 < end && q[1] == quote)) {
                // Skips the closing quote and the one byte after it, which is taken as the
                // delimiter.
                p = q + 1 < end ? q + 2 : q + 1;
                if (field >= 0)
                    StoreValue(field, row, std::string_view(start, size_t(q - start)), false);
                continue;
            }
            // Doubled quotes inside, or no closing quote (then only the text up to the last
            // doubled quote counts).
            m_scratch.clear();
            const char* segment = start;
            for (;;) {
                q = static_cast<const char*>(std::memchr(p, quote, size_t(end - p)));
                if (!q) {
                    p = end;
                    break;
                }
                if (q + 1 < end && q[1] == quote) {
                    // Appends up to and including the first quote of the pair, so "a""b" yields
                    // a"b, then resumes after the second quote.
                    m_scratch.append(segment, size_t(q + 1 - segment));
                    p = segment = q + 2;
                    continue;
                }
                m_scratch.append(segment, size_t(q - segment));
                p = q + 1 < end ? q + 2 : q + 1;
                break;
            }
            if (field >= 0) {
                // The text is moved out and passed with owned = true: it dies when this branch
                // ends, so it must not be queued as a view.
                const std::string text = std::move(m_scratch);
                m_scratch = std::string();
                StoreValue(field, row, text, true);
            }
        } else if (c == delimiter) {
            ++p;
            if (field >= 0)
                m_seen[field] = 1; // a null value clears the field
        } else {
            // An unquoted value runs to the next delimiter or to the line's end.
            const char* d = static_cast<const char*>(std::memchr(p, delimiter, size_t(end - p)));
            const char* stop = d ? d : end;
            if (field >= 0)
                StoreValue(field, row, std::string_view(p, size_t(stop - p)), false);
            p = d ? d + 1 : end;
        }
    }
    if (m_anyDefault) {
        for (size_t f = 0; f < m_plan.fields.size(); ++f) {
            const auto& plan = m_plan.fields[f];
            // Only fields given no value at all in this line get the default; an empty value
            // between delimiters set m_seen, so that field stays null. A null default also leaves
            // the row null.
            if (plan.hasDefault && !m_seen[f] && !IsNullVariant(plan.defaultValue)) {
                const size_t at = m_firstRow + row;
                TmtbColumn& column = m_columns[f];
                const TmtbVariant& v = plan.defaultValue;
                switch (column.Kind()) {
                case pkText:
                    // Text defaults are interned at once rather than queued, because the default's
                    // storage is not part of the chunk's bytes.
                    column.CodeData()[at] = m_dictionaries[f].Intern(std::get<std::string>(v));
                    break;
                case pkInt32:
                    column.Int32Data()[at] = static_cast<int32_t>(std::get<int64_t>(v));
                    break;
                case pkInt64:
                    column.Int64Data()[at] = std::get<int64_t>(v);
                    break;
                case pkDouble:
                    column.DoubleData()[at] = std::get<double>(v);
                    break;
                case pkBool:
                    column.BoolData()[at] = std::get<bool>(v) ? 1 : 0;
                    break;
                }
                // The bitmap is indexed by the row within the chunk, while the columns use the
                // absolute row at.
                m_nulls[f][row >> 6] &= ~(uint64_t(1) << (row & 63));
            }
        }
        // Cleared only here, since m_seen is read only when some field has a default.
        std::fill(m_seen.begin(), m_seen.end(), 0);
    }
}

void TmtbCsvRecordParser::FlushTexts() {
    for (size_t f = 0; f < m_pending.size(); ++f) {
        auto& pending = m_pending[f];
        if (pending.texts.empty() && pending.repeats.empty())
            continue;
        // The codes from InternMany line up with pending.texts, and pending.rows gives each code's
        // absolute row.
        m_codes.resize(pending.texts.size());
        m_dictionaries[f].InternMany(pending.texts.data(), m_codes.data(), m_codes.size());
        uint32_t* codes = m_columns[f].CodeData();
        for (size_t k = 0; k < m_codes.size(); ++k)
            codes[pending.rows[k]] = m_codes[k];
        // Repeats are applied after the batch, so a source row queued in this same flush already
        // has its code; a source from an earlier flush already holds its code in the column.
        for (const auto& [row, source] : pending.repeats)
            codes[row] = codes[source];
        pending.texts.clear();
        pending.rows.clear();
        pending.repeats.clear();
    }
}

void TmtbCsvRecordParser::StoreValue(int field, size_t row, std::string_view text, bool owned) {
    const auto& plan = m_plan.fields[static_cast<size_t>(field)];
    TmtbColumn& column = m_columns[static_cast<size_t>(field)];
    const size_t at = m_firstRow + row;
    // Set before conversion, so a blank numeric value also counts as given and keeps the default
    // from applying.
    m_seen[field] = 1;
    switch (column.Kind()) {
    case pkText: {
        TmtbDictionary& dict = m_dictionaries[static_cast<size_t>(field)];
        uint32_t code;
        // Binary values are decoded from six-bit text to raw bytes. Only ftBytes and ftVarBytes
        // are then cut to the field size, and a negative size cuts them to nothing.
        if (IsBinaryType(plan.type)) {
            std::string bytes = csv::DecodeSixBit(text);
            if ((plan.type == ftBytes || plan.type == ftVarBytes) &&
                bytes.size() > size_t(std::max(plan.size, 0)))
                bytes.resize(size_t(std::max(plan.size, 0)));
            code = dict.Intern(bytes);
        } else {
            bool escaped, high;
            ScanText(text, escaped, high);
            const int cut = CutChars(plan.type, plan.size);
            // Texts that need no unescape and no cut, and that still point into the chunk, are
            // queued. Here the byte length can stand for the character count because every byte is
            // below 0x80.
            if (!escaped && !high && (cut < 0 || text.size() <= size_t(cut)) && !owned) {
                auto& pending = m_pending[static_cast<size_t>(field)];
                // A repeat of the field's last queued text records only which row to copy the code
                // from; three rows with the same text queue one text and two repeats.
                if (pending.lastRow != SIZE_MAX && text == pending.last) {
                    pending.repeats.emplace_back(at, pending.lastRow);
                } else {
                    pending.texts.push_back(text);
                    pending.rows.push_back(at);
                    pending.last = text;
                    pending.lastRow = at;
                }
                // Leaves the switch, so the null bit below is still cleared, although FlushTexts()
                // writes the code later.
                break;
            }
            // Owned texts with nothing to change are interned at once.
            if (!escaped && !high && (cut < 0 || text.size() <= size_t(cut))) {
                code = dict.Intern(text);
            } else {
                std::string value = escaped ? csv::Unescape(text) : std::string(text);
                // Bytes of 0x80 and above are kept as read: whether the file is UTF-8 or
                // ISO 8859-1 is known only once all of it was read, and cutting to the field
                // size counts characters of that encoding (see the load's last step).
                code = dict.Intern(high ? value : convert::CutText(plan.type, plan.size, value));
            }
        }
        column.CodeData()[at] = code;
        break;
    }
    case pkBool:
        // Any text other than trueText, including an empty one, stores 0, so no text fails here.
        column.BoolData()[at] = text == m_plan.trueText ? 1 : 0;
        break;
    case pkDouble: {
        // Returns before the null bit is cleared, so the row stays null.
        if (IsBlank(text))
            return;
        double v;
        if (!vt::ParseFloat(text, v))
            Fail(text, plan.type);
        column.DoubleData()[at] = v;
        break;
    }
    case pkInt32:
    case pkInt64: {
        if (IsBlank(text))
            return;
        int64_t v = 0;
        switch (plan.type) {
        case ftDate: {
            int32_t days;
            if (!vt::ParseDate(text, days))
                Fail(text, plan.type);
            v = days;
            break;
        }
        case ftTime: {
            int32_t ms;
            if (!vt::ParseTime(text, ms))
                Fail(text, plan.type);
            v = ms;
            break;
        }
        case ftDateTime:
        case ftTimeStamp:
            if (!vt::ParseDateTime(text, v))
                Fail(text, plan.type);
            break;
        case ftBCD:
        case ftFMTBcd:
            // ParseDecimal receives the scale that DecimalScaleOf() derives from the type and
            // size, and yields a 64-bit value.
            if (!vt::ParseDecimal(text, DecimalScaleOf(plan.type, plan.size), v))
                Fail(text, plan.type);
            break;
        default: {
            if (!vt::ParseInt(text, v))
                Fail(text, plan.type);
            int64_t low, high;
            // Only plain integers get a range check; a value outside the type's bounds fails with
            // the field's name.
            vt::IntegerRange(plan.type, low, high);
            if (v < low || v > high)
                throw EMemTableError(vt::OutOfRangeMessage(v, plan.name, low, high));
            break;
        }
        }
        // Date, time and decimal results also pass through v, and are narrowed here when the
        // column holds 32-bit values.
        if (column.Kind() == pkInt32)
            column.Int32Data()[at] = static_cast<int32_t>(v);
        else
            column.Int64Data()[at] = v;
        break;
    }
    }
    // Reached by every stored value, queued texts included; blank numbers and failures leave
    // before it.
    m_nulls[static_cast<size_t>(field)][row >> 6] &= ~(uint64_t(1) << (row & 63));
}

void TmtbCsvRecordParser::FinishChunk(size_t rows) {
    // Rows coded by this parser's dictionaries are recorded so MergeDictionaries() can remap them.
    if (rows > 0)
        m_keptRanges.emplace_back(m_firstRow, m_firstRow + rows);
    for (size_t f = 0; f < m_columns.size(); ++f) {
        TmtbColumn& column = m_columns[f];
        const auto& bits = m_nulls[f];
        // Only the first rows bits are used, so rows past them, such as those after a failed line,
        // leave the columns untouched. For rows = 70 the second word is masked to its low six
        // bits.
        for (size_t w = 0; w < bits.size() && w * 64 < rows; ++w) {
            uint64_t word = bits[w];
            if (w * 64 + 64 > rows)
                word &= (uint64_t(1) << (rows - w * 64)) - 1;
            while (word != 0) {
                // ctz finds the lowest set bit and word &= word - 1 clears it, so the loop visits
                // only null rows.
                const int bit = __builtin_ctzll(word);
                word &= word - 1;
                column.SetNull(m_firstRow + w * 64 + size_t(bit));
            }
        }
    }
}

void TmtbCsvRecordParser::MergeDictionaries() {
    for (size_t f = 0; f < m_columns.size(); ++f) {
        TmtbColumn& column = m_columns[f];
        if (column.Kind() != pkText || m_dictionaries[f].Size() == 0)
            continue;
        // When the column has no texts yet, this parser's codes are already valid, and its
        // dictionary is handed over whole.
        if (column.Dictionary().Size() == 0) {
            column.MutableDictionary() = std::move(m_dictionaries[f]);
        } else {
            // Otherwise each local code c maps to the column's code for the same text, and every
            // kept row is rewritten through that map.
            std::vector<uint32_t> remap(m_dictionaries[f].Size());
            for (uint32_t c = 0; c < remap.size(); ++c)
                remap[c] = column.MutableDictionary().Intern(m_dictionaries[f].Text(c));
            uint32_t* codes = column.CodeData();
            // Ranges are clamped to the column's current row count.
            for (const auto& [from, to] : m_keptRanges)
                for (size_t r = std::min(from, column.Rows()); r < std::min(to, column.Rows()); ++r)
                    codes[r] = remap[codes[r]];
        }
        // Reset so that a later merge by this parser starts from an empty dictionary.
        m_dictionaries[f] = TmtbDictionary();
    }
    m_keptRanges.clear();
}

} // namespace orv::memtable
