// Saving through the CSV stream format.
#include "memtable/TmtbAtomicFile.h"
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbCsvText.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbValueText.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>

namespace orv::memtable {

namespace {

using enum TmtbFieldType;
using enum TmtbPhysicalKind;
namespace vt = valuetext;

// Rows that each thread formats per turn. With four threads, one turn covers 4 × 32768 = 131072
// rows, and each buffer only holds one batch.
constexpr size_t kRowsPerBatch = 1 << 15;

// One written field: its column and, for text and bytes, every dictionary entry already in
// its final (escaped or encoded, quoted) form, so that rows only copy bytes.
struct TFieldWriter {
    TmtbColumnView view;
    // False only under sfQuoteOnlyStrings for a field that is neither text nor binary, whose
    // values then go out without the quote character.
    bool quote = true;
    // Holds all entries' final forms back to back. Entry code occupies forms[formOffsets[code],
    // formOffsets[code + 1]), so formOffsets has one element more than the dictionary.
    std::string forms;
    std::vector<size_t> formOffsets;
    // Length of the longest single form, used to bound the record size.
    size_t longestForm = 0;
};

// Turns rows into record text. Nothing in it changes after construction, and WriteRecords calls
// Format from several threads at once, each thread with its own out buffer.
class TRecordWriter {
public:
    TRecordWriter(std::vector<TFieldWriter> fields, char quote, char delimiter,
                  char recordDelimiter, std::string_view trueText, std::string_view falseText)
        : m_fields(std::move(fields)), m_quote(quote), m_delimiter(delimiter),
          m_recordDelimiter(recordDelimiter), m_true(trueText), m_false(falseText) {
        csv::AppendQuoted(m_quotedTrue, trueText, quote);
        csv::AppendQuoted(m_quotedFalse, falseText, quote);
        // A bound on one record. One byte per field covers the delimiters between fields, three
        // more cover the record delimiter and CR LF, and each field adds its widest possible
        // value. Example: two fields with widest forms 10 and 40, kMaxValueText 30 and shorter
        // booleans give 5 + 32 + 40 = 77.
        m_longestRecord = m_fields.size() + 3;
        for (const TFieldWriter& field : m_fields) {
            m_longestRecord += std::max({field.longestForm, vt::kMaxValueText + 2,
                                         m_quotedTrue.size(), m_quotedFalse.size()});
        }
    }

    // Rows are storage ids ids[begin..end), or begin..end themselves when ids is null. Returns
    // the formatted text, which lives in out until its next use.
    std::string_view Format(const uint32_t* ids, size_t begin, size_t end, std::string& out) const {
        // Written through a pointer into a buffer kept large enough for the longest possible
        // record: a check per record instead of one per value. The buffer keeps its size from
        // batch to batch, so it is grown (and zero-filled) only while the first batches run.
        size_t used = 0;
        for (size_t i = begin; i < end; ++i) {
            // The buffer grows when the room left might not hold one more record, at least
            // doubling. Example: with a bound of 77, size 100 and used 40, the 60 bytes left are
            // fewer than 77, so the size becomes max(200, 117) = 200.
            if (out.size() - used < m_longestRecord)
                out.resize(std::max(out.size() * 2, used + m_longestRecord));
            const size_t row = ids ? ids[i] : i;
            // Taken afresh for each record because the resize above may move the buffer.
            char* p = out.data() + used;
            for (size_t f = 0; f < m_fields.size(); ++f) {
                if (f > 0)
                    *p++ = m_delimiter;
                // WriteValue returns the position after what it wrote. A null writes nothing,
                // which leaves two delimiters side by side.
                p = WriteValue(m_fields[f], row, p);
            }
            // The optional record delimiter comes before the CR LF that ends every record, as it
            // does on the header line in Prologue.
            if (m_recordDelimiter != '\0')
                *p++ = m_recordDelimiter;
            *p++ = '\r';
            *p++ = '\n';
            used = size_t(p - out.data());
        }
        // Only the used part is returned; the zero-filled rest stays for later batches.
        return std::string_view(out.data(), used);
    }

private:
    char* WriteValue(const TFieldWriter& field, size_t row, char* out) const {
        const TmtbColumnView& v = field.view;
        // A null writes nothing, giving an empty unquoted value, which SplitValues reads back as
        // nullopt.
        if (v.IsNull(row))
            return out;
        // Text and binary values are copied by dictionary code from the forms BuildForms made,
        // already escaped or encoded and quoted as the field needs.
        if (v.kind == pkText) {
            const uint32_t code = v.codes[row];
            const size_t from = field.formOffsets[code];
            return vt::WriteText(
                out,
                std::string_view(field.forms).substr(from, field.formOffsets[code + 1] - from));
        }
        if (v.kind == pkBool) {
            if (field.quote)
                return vt::WriteText(out, v.bools[row] ? m_quotedTrue : m_quotedFalse);
            return vt::WriteText(out, v.bools[row] ? m_true : m_false);
        }
        // Other values are quoted only when the field quotes and a quote character is set; a zero
        // CSVQuote writes them bare.
        const bool quoted = field.quote && m_quote != '\0';
        if (quoted)
            *out++ = m_quote;
        switch (v.type) {
        case ftFloat:
        case ftCurrency:
            out = vt::WriteFloat(out, v.doubles[row]);
            break;
        case ftBCD:
        case ftFMTBcd:
            out = vt::WriteDecimal(out, v.int64s[row], v.decimalScale);
            break;
        case ftDate:
            out = vt::WriteDate(out, v.int32s[row]);
            break;
        case ftTime:
            out = vt::WriteTime(out, v.int32s[row]);
            break;
        case ftDateTime:
        case ftTimeStamp:
            out = vt::WriteDateTime(out, v.int64s[row]);
            break;
        default:
            // Any other type is written as an integer, read from int32s for the 32-bit kind and
            // from int64s otherwise.
            out = vt::WriteInt(out, v.kind == pkInt32 ? v.int32s[row] : v.int64s[row]);
            break;
        }
        if (quoted)
            *out++ = m_quote;
        return out;
    }

    std::vector<TFieldWriter> m_fields;
    char m_quote;
    char m_delimiter;
    char m_recordDelimiter;
    std::string m_true;
    std::string m_false;
    std::string m_quotedTrue;
    std::string m_quotedFalse;
    size_t m_longestRecord = 0;
};

// Builds the forms of every dictionary entry in code order. Binary types become six-bit text, text
// that needs it is escaped, and the result is then quoted, or left bare when quote is zero.
// Example with the quote character ": entries a and b"c give "a" and "b""c", offsets 0, 3, 9 and
// longestForm 6.
void BuildForms(TFieldWriter& writer, char quote) {
    const TmtbDictionary& dict = *writer.view.dictionary;
    const bool binary = IsBinaryType(writer.view.type);
    writer.formOffsets.reserve(dict.Size() + 1);
    writer.formOffsets.push_back(0);
    // Kept outside the loop so that its storage is reused between entries.
    std::string plain;
    for (uint32_t code = 0; code < dict.Size(); ++code) {
        const std::string_view text = dict.Text(code);
        plain.clear();
        if (binary)
            csv::AppendSixBit(plain, text);
        else if (csv::NeedsEscape(text))
            csv::AppendEscaped(plain, text);
        else
            plain.assign(text);
        if (quote != '\0')
            csv::AppendQuoted(writer.forms, plain, quote);
        else
            writer.forms += plain;
        // The form just appended starts at the last offset, so this difference is its length.
        writer.longestForm =
            std::max(writer.longestForm, writer.forms.size() - writer.formOffsets.back());
        writer.formOffsets.push_back(writer.forms.size());
    }
}

// Gives the size item of a definition line: the field size for text kinds and for BCD and FMTBcd,
// and zero for every other type.
int SizeWritten(const TmtbField& field) {
    switch (PhysicalKindOf(field.DataType())) {
    case pkText:
        return field.Size();
    default:
        return field.DataType() == ftBCD || field.DataType() == ftFMTBcd ? field.Size() : 0;
    }
}

} // namespace

// A single pass: with no callback, SaveInBatches writes the records once.
void TnbmtMemTableCSVStreamFormat::Save(TnbmtMemTable& table, const std::string& fileName) {
    SaveInBatches(table, fileName, {});
}

// After each pass, while every record so far has fitted, a true result from nextBatch asks for
// another pass over the records the table holds then, appended to the same file.
void TnbmtMemTableCSVStreamFormat::SaveInBatches(TnbmtMemTable& table, const std::string& fileName,
                                                 const std::function<bool()>& nextBatch) {
    if (SaveFlags & sfDeltas)
        throw EMemTableError(std::string(msg::kDeltasBinaryOnly));
    // Written beside the target and renamed over it when complete: a failed save leaves
    // the earlier file as it was.
    TmtbAtomicFile file(fileName, SaveFlags & sfAppend);

    bool wasFiltered = false;
    // BeginSave runs before the try and EndSave runs after it on both paths, so the filter and the
    // saving state are restored even when a write throws.
    BeginSave(table, SaveFlags & sfFiltered, wasFiltered);
    try {
        const std::vector<int> fields = SaveFields(table);
        file.Write(Prologue(table, fields));
        if (SaveFlags & sfData) {
            table.SavedCompletely = true;
            // A SaveLimit of zero or less means no limit. room carries the rows still allowed
            // across all passes.
            size_t room = table.SaveLimit > 0 ? size_t(table.SaveLimit) : SIZE_MAX;
            TProgressSteps progress(table, TmtbProgressCode::mtpcSave);
            for (;;) {
                // WriteRecords writes at most room rows, so the subtraction cannot go below zero.
                room -= WriteRecords(table, fields, file, room, progress);
                if (!table.SavedCompletely || !nextBatch || !nextBatch())
                    break;
                // When the limit is used up and the next pass still has records, those records are
                // left out and the save is marked incomplete. Example: SaveLimit 100 and a first
                // pass of 100 rows leave room at 0, so a next pass with 5 stored records stops
                // here.
                if (room == 0 && table.StoredRecordCount() > 0) {
                    table.SavedCompletely = false;
                    break;
                }
            }
        }
        // Reached only when every write succeeded.
        file.Commit();
    } catch (...) {
        EndSave(table, wasFiltered);
        throw;
    }
    EndSave(table, wasFiltered);
}

// Builds everything before the records. Under sfDef it writes a version line, then each field's
// definition as one line quoted whole with the CSV quote and its own items quoted with double
// quotes, then, under sfIndexDef, the index definitions between their markers. Unless sfNoHeader
// is set, the header of display names follows.
std::string TnbmtMemTableCSVStreamFormat::Prologue(const TnbmtMemTable& table,
                                                   const std::vector<int>& fields) const {
    const char quote = CSVQuote;
    const char delimiter = m_fieldDelimiter;
    std::string out;
    const auto endLine = [&out] { out += "\r\n"; };
    if (SaveFlags & sfDef) {
        csv::AppendQuoted(out, "@@FILE VERSION@@", quote);
        out += delimiter;
        csv::AppendQuoted(out, "251", quote);
        endLine();
        csv::AppendQuoted(out, "@@TABLEDEF START@@", quote);
        endLine();
        for (const int f : fields) {
            const TmtbField& field = table.Field(f);
            // Items in order: type name, written size, display name, edit mask and display width,
            // then the optional REQ, RO and INV flags, the field kind and the default expression.
            std::string line =
                field.FieldName() + "=" + std::string(FieldTypeName(field.DataType())) + "," +
                std::to_string(SizeWritten(field)) + "," + csv::Quoted(field.DisplayName(), '"') +
                "," + csv::Quoted(field.EditMask, '"') + "," + std::to_string(field.DisplayWidth());
            if (field.Required)
                line += ",REQ";
            if (field.ReadOnly)
                line += ",RO";
            if (!field.Visible)
                line += ",INV";
            line += ",";
            // Without sfFieldKind, every field is written as a data field.
            line +=
                FieldKindName((SaveFlags & sfFieldKind) ? field.FieldKind : TmtbFieldKind::fkData);
            line += "," + csv::Quoted(field.DefaultExpression, '"');
            csv::AppendQuoted(out, line, quote);
            endLine();
        }
        if (SaveFlags & sfIndexDef) {
            csv::AppendQuoted(out, "@@INDEXDEF START@@", quote);
            endLine();
            for (const TmtbIndexDef& def : table.IndexDefs()) {
                std::string line = def.name + "=" + csv::Quoted(def.fields, quote) + "," +
                                   csv::Quoted(def.name, quote);
                if (def.options & ixDescending)
                    line += ",DESC";
                if (def.options & ixCaseInsensitive)
                    line += ",CASE";
                if (def.options & ixNonMaintained)
                    line += ",NONMT";
                if (def.options & ixUnique)
                    line += ",UNIQ";
                csv::AppendQuoted(out, line, quote);
                endLine();
            }
            csv::AppendQuoted(out, "@@INDEXDEF END@@", quote);
            endLine();
        }
        csv::AppendQuoted(out, "@@TABLEDEF END@@", quote);
        endLine();
    }
    if (!(SaveFlags & sfNoHeader)) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += delimiter;
            csv::AppendQuoted(out, table.Field(fields[i]).DisplayName(), quote);
        }
        // The header line ends the same way as a record line.
        if (CSVRecordDelimiter != '\0')
            out += CSVRecordDelimiter;
        endLine();
    }
    return out;
}

// Writes the records of one pass in the current order, at most limit of them, and returns how many
// it wrote. Cutting at the limit marks the save incomplete.
size_t TnbmtMemTableCSVStreamFormat::WriteRecords(TnbmtMemTable& table,
                                                  const std::vector<int>& fields,
                                                  TmtbAtomicFile& file, size_t limit,
                                                  TProgressSteps& progress) const {
    std::vector<uint32_t> ids;
    // When the order is plain storage order, ids stays empty and the rows are storage rows 0 to
    // StorageRows() - 1.
    const bool identity = RecordsInCurrentOrder(table, true, ids);
    size_t count = identity ? Store(table).StorageRows() : ids.size();
    if (count > limit) {
        count = limit;
        table.SavedCompletely = false;
    }
    const char quote = CSVQuote;
    std::vector<TFieldWriter> writers;
    for (const int f : fields) {
        TFieldWriter w;
        w.view = table.Column(f);
        const TmtbFieldType type = w.view.type;
        // Under sfQuoteOnlyStrings, only text and binary fields are quoted.
        w.quote = !(SaveFlags & sfQuoteOnlyStrings) || IsTextType(type) || IsBinaryType(type);
        if (w.view.kind == pkText)
            BuildForms(w, w.quote ? quote : '\0');
        writers.push_back(std::move(w));
    }
    const TRecordWriter recordWriter(std::move(writers), quote, m_fieldDelimiter,
                                     CSVRecordDelimiter, CSVTrueString, CSVFalseString);
    // A Threads setting of zero means one thread per hardware thread, at least one. The count is
    // capped at 16.
    unsigned threads = Threads ? Threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min(threads, 16u);
    // One buffer per thread, kept across turns so that each grows only during the first turns.
    std::vector<std::string> buffers(threads);
    std::vector<std::string_view> texts(threads);
    const uint32_t* idData = identity ? nullptr : ids.data();
    // In each turn, thread t formats batch t. Example: for 100000 rows with 4 threads, the first
    // turn starts workers at 32768, 65536 and 98304, the last of them formatting rows 98304 to
    // 99999, while this thread formats rows 0 to 32767. The next start, 131072, ends the loop.
    for (size_t start = 0; start < count; start += kRowsPerBatch * threads) {
        progress.Report(start, count);
        std::vector<std::jthread> workers;
        // Workers are started for t = 1, 2, ... until a batch would begin past count, so the
        // workers started always form a consecutive run.
        for (unsigned t = 1; t < threads; ++t) {
            const size_t b = start + t * kRowsPerBatch;
            if (b >= count)
                break;
            workers.emplace_back([&, t, b] {
                texts[t] =
                    recordWriter.Format(idData, b, std::min(count, b + kRowsPerBatch), buffers[t]);
            });
        }
        // Batch 0 of the turn runs on the calling thread while the workers run.
        texts[0] =
            recordWriter.Format(idData, start, std::min(count, start + kRowsPerBatch), buffers[0]);
        // Every worker must finish before its text is read.
        for (auto& worker : workers)
            worker.join();
        // Texts are written in batch order, so the file keeps the row order. Only the texts filled
        // in this turn are written.
        for (unsigned t = 0; t <= workers.size(); ++t)
            file.Write(texts[t]);
    }
    // TProgressSteps stops at 99; 100 comes from EndSave.
    progress.Report(count, count);
    return count;
}

} // namespace orv::memtable
