#pragma once

#include "memtable/TmtbCustomStreamFormat.h"

#include <string>
#include <string_view>

namespace orv::memtable {

struct TmtbCsvRecordPlan;

// Cube files: a table's field and index definitions, a header line and one line per
// record, as quoted comma-separated text with CR LF line ends (UTF-8; values that are not
// valid UTF-8 when read are taken as ISO 8859-1).
//
// Loading splits the records at line boundaries and parses the parts on all cores; values
// never contain line breaks, so every line is one record.
class TnbmtMemTableCSVStreamFormat : public TmtbCustomStreamFormat {
public:
    std::string_view Version() const override { return "3.00"; }

    char CSVQuote = '"';
    // A zero delimiter is refused (the old one stays).
    void SetCSVFieldDelimiter(char delimiter) {
        if (delimiter != '\0')
            m_fieldDelimiter = delimiter;
    }
    char CSVFieldDelimiter() const { return m_fieldDelimiter; }
    char CSVRecordDelimiter = ','; // zero: none
    std::string CSVTrueString = "True";
    std::string CSVFalseString = "False";
    // Worker threads for loading and saving; 0 means one per core.
    unsigned Threads = 0;

    void Save(TnbmtMemTable& table, const std::string& fileName) override;
    void Load(TnbmtMemTable& table, const std::string& fileName) override;
    // Load from bytes already in memory (what Load does once the file is read).
    void LoadFromMemory(TnbmtMemTable& table, std::string_view bytes);

private:
    void LoadBody(TnbmtMemTable& table, const char* begin, const char* end);
    void ReadFieldLine(TnbmtMemTable& table, const std::string& text, long long lineNumber);
    void ReadIndexLine(TnbmtMemTable& table, const std::string& text);
    void ReadRecords(TnbmtMemTable& table, const TmtbCsvRecordPlan& plan, const char* fileBegin,
                     const char* begin, const char* end, long long linesBefore);

    char m_fieldDelimiter = ',';
};

} // namespace orv::memtable
