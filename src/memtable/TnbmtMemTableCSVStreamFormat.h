#pragma once

#include "memtable/TmtbCustomStreamFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::memtable {

struct TmtbCsvRecordPlan;
struct TmtbCsvCacheStamp;
class TmtbCsvRecordParser;
class TmtbCsvBuffer;
class TmtbColumn;
class TmtbAtomicFile;

// Where the bytes of a load come from.
class TmtbCsvByteSource {
public:
    virtual ~TmtbCsvByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to `bytes` bytes (fewer only at the end); raises the error the user sees.
    virtual size_t Read(char* out, size_t bytes) = 0;
};

// Cube files: a table's field and index definitions, a header line and one line per
// record, as quoted comma-separated text with CR LF line ends. Files are written in UTF-8;
// a file read is UTF-8 unless some of its text is not valid UTF-8, and then all of it
// (names, labels, header and values) is read as ISO 8859-1.
//
// Loading reads the file in chunks (plain reads, no mapping: a file shortened meanwhile
// gives an error), splits each chunk at line boundaries and parses the parts on all cores;
// values never contain line breaks, so every line is one record.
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
    // Records are read and parsed this many bytes at a time; only one such chunk (and the
    // start of the line after it) is in memory at once.
    size_t ChunkBytes = size_t(32) << 20;
    // Binary copies of large loaded cube files go to this folder (empty: none are made or
    // used) and are read instead of the file while it has the size, times, inode and device
    // it had (and, when it had been changed just before, the same content), and the load the
    // same settings. Made only for loads that replace the table (definitions read) from
    // files of at least CacheMinBytes; the least recently used go when the folder holds
    // more than CacheMaxBytes, except the one just made. A table read from a copy reads its columns
    // in place from the mapped copy until it changes them.
    std::string CacheFolder = DefaultCacheFolder();
    uint64_t CacheMinBytes = uint64_t(16) << 20;
    uint64_t CacheMaxBytes = uint64_t(4) << 30;
    // The user's cache folder for cube files ("Orvalon/cubes" in the generic cache location).
    static std::string DefaultCacheFolder();

    void Save(TnbmtMemTable& table, const std::string& fileName) override;
    // Saves records that come in batches, for files larger than the memory at hand: the
    // table holds the first batch when called; once a batch is written, nextBatch replaces
    // the table's records by the next batch (the structure kept) and returns true, or returns
    // false when none is left. The file is the one Save writes for all the records in one
    // table. Progress follows the first batch.
    void SaveInBatches(TnbmtMemTable& table, const std::string& fileName,
                       const std::function<bool()>& nextBatch);
    void Load(TnbmtMemTable& table, const std::string& fileName) override;
    // Load from bytes already in memory (what Load does once the file is read).
    void LoadFromMemory(TnbmtMemTable& table, std::string_view bytes);

private:
    struct TChunkResult {
        size_t lines = 0;  // record lines of the chunk taken
        bool stop = false; // the load limit was reached
    };

    // The definitions and the header line.
    std::string Prologue(const TnbmtMemTable& table, const std::vector<int>& fields) const;
    // Writes at most `limit` of the table's records (in the order of its current index) and
    // returns how many it wrote; SavedCompletely goes false when records were left.
    size_t WriteRecords(TnbmtMemTable& table, const std::vector<int>& fields, TmtbAtomicFile& file,
                        size_t limit, TProgressSteps& progress) const;
    void LoadFrom(TnbmtMemTable& table, TmtbCsvByteSource& source);
    uint64_t SettingsKey() const;
    // False when the cache file is missing, stale or damaged: the source must then be read
    // again from its start, and replaces the table.
    bool LoadFromCache(TnbmtMemTable& table, const std::string& cacheFile,
                       TmtbCsvByteSource& source, const TmtbCsvCacheStamp& stamp);
    void SaveCache(TnbmtMemTable& table, const std::string& cacheFile,
                   const TmtbCsvCacheStamp& stamp);
    void LoadBody(TnbmtMemTable& table, TmtbCsvByteSource& source);
    void ReadFieldLine(TnbmtMemTable& table, const std::string& text, long long lineNumber);
    void ReadIndexLine(TnbmtMemTable& table, const std::string& text);
    void ReadRecords(TnbmtMemTable& table, const TmtbCsvRecordPlan& plan, TmtbCsvBuffer& buffer,
                     long long linesBefore);
    TChunkResult ReadChunk(TnbmtMemTable& table,
                           std::vector<std::unique_ptr<TmtbCsvRecordParser>>& parsers,
                           const char* begin, const char* end, long long linesBefore,
                           size_t rowsBefore, const std::function<void(size_t)>& reportBytes);
    // Decodes and cuts the texts with bytes of 0x80 and above that the load added; returns
    // whether the file turned out to be ISO 8859-1 (latin1: known to be already).
    static bool NormaliseTexts(TnbmtMemTable& table, size_t firstRow,
                               const std::vector<uint32_t>& dictionaryBefore, bool latin1);

    char m_fieldDelimiter = ',';
    bool m_replacedStructure = false; // the last load read definitions
};

} // namespace orv::memtable
