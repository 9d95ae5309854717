#pragma once

#include "memtable/TmtbColumn.h"
#include "memtable/TmtbValue.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace orv::memtable {

// How the values of a record line reach the table's columns.
struct TmtbCsvRecordPlan {
    char quote = '"';
    char delimiter = ',';
    std::string trueText = "True";
    std::vector<int> columnField; // per file column: the field it fills, or -1

    struct TField {
        TmtbFieldType type = TmtbFieldType::ftString;
        int size = 0;
        std::string name;
        bool hasDefault = false;
        TmtbVariant defaultValue; // physical
    };
    std::vector<TField> fields; // per table field
};

// Parses the record lines of one part of each chunk of a file into rows of the columns.
// Texts get codes of the parser's own dictionaries, kept from chunk to chunk, and null
// marks go to the parser's own bitmap; FinishChunk() moves the null marks into the
// columns and MergeDictionaries(), once at the end, turns the codes into the columns' own.
// Parsers of one load can so run in parallel, each on its own part.
class TmtbCsvRecordParser {
public:
    TmtbCsvRecordParser(const TmtbCsvRecordPlan& plan, std::vector<TmtbColumn>& columns);

    // The next part: rows [firstRow, firstRow + rows) of the columns.
    void StartChunk(size_t firstRow, size_t rows);
    // Parses up to the part's row count. Stops at the first value that does not convert:
    // RowsDone() is then the number of complete rows and Error() the message.
    // tick, when given, is called now and then on the calling thread (progress reports).
    void Run(const char* begin, const char* end, std::atomic<size_t>* bytesDone,
             const std::function<void()>& tick = {});
    size_t RowsDone() const { return m_rowsDone; }
    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }

    // Keeps the first `rows` rows of the part: their null marks go to the columns.
    void FinishChunk(size_t rows);
    // Codes of every kept row become codes of the columns' dictionaries. Parsers merge in
    // order; the first one hands its dictionaries over when the columns have none yet.
    void MergeDictionaries();

private:
    void ParseLine(const char* p, const char* end, size_t row);
    void FlushTexts();
    void StoreValue(int field, size_t row, std::string_view text, bool plain);
    [[noreturn]] void Fail(std::string_view text, TmtbFieldType type);

    const TmtbCsvRecordPlan& m_plan;
    std::vector<TmtbColumn>& m_columns;
    size_t m_firstRow = 0;
    size_t m_rows = 0;
    std::vector<std::pair<size_t, size_t>> m_keptRanges; // rows coded by this parser
    size_t m_rowsDone = 0;
    bool m_failed = false;
    std::string m_error;
    std::vector<TmtbDictionary> m_dictionaries; // per text field
    std::vector<std::vector<uint64_t>> m_nulls; // per field, bit set = null
    std::vector<uint8_t> m_seen;                // per field, for defaults
    bool m_anyDefault = false;
    // Texts read straight from the file wait here (per field) and are coded in groups.
    // A text equal to the field's previous one (common: records come grouped) only copies
    // that row's code.
    struct TPendingTexts {
        std::vector<std::string_view> texts;
        std::vector<size_t> rows;
        std::vector<std::pair<size_t, size_t>> repeats; // (row, row whose code it takes)
        std::string_view last;
        size_t lastRow = SIZE_MAX;
    };
    std::vector<TPendingTexts> m_pending;
    std::vector<uint32_t> m_codes;
    std::string m_scratch;
};

} // namespace orv::memtable
