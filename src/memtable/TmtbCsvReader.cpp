// Loading through the CSV stream format.
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbConvert.h"
#include "memtable/TmtbCsvCache.h"
#include "memtable/TmtbCsvRecordParser.h"
#include "memtable/TmtbCsvText.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbValueText.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"
#include "text/TextEncoding.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orv::memtable {

namespace {

constexpr size_t kMinBytesPerThread = 1 << 20;
constexpr size_t kProgressBytes = 256 << 10;

std::string UpperAZ(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return out;
}

int ParseIntItem(const std::vector<std::string>& items, size_t i) {
    if (i >= items.size())
        return 0;
    int64_t v;
    if (!valuetext::ParseInt(items[i], v) || v < INT32_MIN || v > INT32_MAX)
        throw EMemTableError(valuetext::NotValidMessage(items[i], TmtbFieldType::ftInteger));
    return static_cast<int>(v);
}

bool HasHighByte(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// The file is read with plain reads in large blocks, never mapped: a file that another
// program shortens meanwhile then gives an error instead of a fault on a vanished page.
class TFileSource : public TmtbCsvByteSource {
public:
    explicit TFileSource(const std::string& fileName) : m_fileName(fileName) {
        m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw EMemTableError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            const int error = errno;
            ::close(m_fd);
            throw EMemTableError("Cannot open file \"" + fileName + "\". " + std::strerror(error));
        }
        m_size = static_cast<uint64_t>(st.st_size);
        m_status = st;
        // Tells the kernel to read ahead generously.
        (void)::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    ~TFileSource() override { ::close(m_fd); }
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    uint64_t Size() const override { return m_size; }
    // The file as it was when opened, for its cache.
    TmtbCsvCacheStamp Stamp(uint64_t settings) const {
        const auto ns = [](const timespec& t) {
            return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        TmtbCsvCacheStamp stamp;
        stamp.size = m_size;
        stamp.modifiedNs = ns(m_status.st_mtim);
        stamp.changedNs = ns(m_status.st_ctim);
        stamp.inode = uint64_t(m_status.st_ino);
        stamp.device = uint64_t(m_status.st_dev);
        stamp.settings = settings;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // A change time in the future (another machine's clock) counts as recent too.
        stamp.recent = ns(now) - std::max(stamp.changedNs, stamp.modifiedNs) < kCsvCacheRecentNs;
        return stamp;
    }
    bool AtEnd() const { return m_done == m_size; }
    // Reading starts again at the beginning, with a content checksum of what is read
    // when asked for.
    void Rewind(bool hash) {
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            throw EMemTableError("Cannot read file \"" + m_fileName + "\". " +
                                 std::strerror(errno));
        m_done = 0;
        m_hashing = hash;
        m_hash = TmtbContentHash();
    }
    uint64_t Checksum() const { return m_hash.Value(); }

    size_t Read(char* out, size_t bytes) override {
        // Only the bytes the file had when it was opened: a file that grows meanwhile is
        // read as it was; one that shrinks is an error.
        bytes = size_t(std::min<uint64_t>(bytes, m_size - m_done));
        size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::read(m_fd, out + got, bytes - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw EMemTableError("Cannot read file \"" + m_fileName + "\". " +
                                     std::strerror(errno));
            if (n == 0)
                throw EMemTableError("The file \"" + m_fileName +
                                     "\" became shorter while it was being read. It was not "
                                     "loaded completely.");
            got += size_t(n);
        }
        m_done += got;
        if (m_hashing)
            m_hash.Update(out, got);
        return got;
    }

private:
    std::string m_fileName;
    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_done = 0;
    struct stat m_status {};
    bool m_hashing = false;
    TmtbContentHash m_hash;
};

class TMemorySource : public TmtbCsvByteSource {
public:
    explicit TMemorySource(std::string_view bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return m_bytes.size(); }
    size_t Read(char* out, size_t bytes) override {
        bytes = std::min(bytes, m_bytes.size() - m_done);
        std::memcpy(out, m_bytes.data() + m_done, bytes);
        m_done += bytes;
        return bytes;
    }

private:
    std::string_view m_bytes;
    size_t m_done = 0;
};

} // namespace

// Bytes of the file read so far and not yet used up: [data, data + size).
class TmtbCsvBuffer {
public:
    explicit TmtbCsvBuffer(TmtbCsvByteSource& source) : m_source(source) {}

    const char* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    bool AtEnd() const { return m_read == m_source.Size(); }
    uint64_t TotalSize() const { return m_source.Size(); }
    uint64_t Offset() const { return m_read - m_size; } // file offset of Data()

    // Reads until the buffer holds at least `bytes` or the file is at its end.
    void Fill(size_t bytes) {
        if (bytes > m_capacity) {
            auto grown = std::make_unique_for_overwrite<char[]>(bytes);
            if (m_size > 0)
                std::memcpy(grown.get(), m_data.get(), m_size);
            m_data = std::move(grown);
            m_capacity = bytes;
        }
        while (m_size < bytes && !AtEnd()) {
            const size_t n = m_source.Read(m_data.get() + m_size, bytes - m_size);
            m_size += n;
            m_read += n;
        }
    }
    // Forgets the first `bytes` bytes.
    void Consume(size_t bytes) {
        std::memmove(m_data.get(), m_data.get() + bytes, m_size - bytes);
        m_size -= bytes;
    }

private:
    TmtbCsvByteSource& m_source;
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
    uint64_t m_read = 0;
};

void TnbmtMemTableCSVStreamFormat::Load(TnbmtMemTable& table, const std::string& fileName) {
    TFileSource source(fileName);
    // Only loads that replace the table entirely are cached, and only large files: small
    // ones are read quickly anyway.
    const bool cached = !CacheFolder.empty() && source.Size() >= CacheMinBytes &&
                        table.LoadLimit <= 0 && (LoadFlags & sfDef) && (LoadFlags & sfData);
    if (!cached) {
        LoadFrom(table, source);
        return;
    }
    const std::string cacheFile = CsvCacheFileName(CacheFolder, fileName);
    TmtbCsvCacheStamp stamp = source.Stamp(SettingsKey());
    if (LoadFromCache(table, cacheFile, source, stamp))
        return;
    // Only the content of a recent file needs its checksum (see TmtbCsvCacheStamp).
    source.Rewind(stamp.recent);
    m_replacedStructure = false;
    LoadFrom(table, source);
    if (!m_replacedStructure || !source.AtEnd() || Store(table).NeedsSettle())
        return;
    if (stamp.recent)
        stamp.checksum = source.Checksum();
    try {
        SaveCache(table, cacheFile, stamp);
        TrimCsvCacheFolder(CacheFolder, CacheMaxBytes, cacheFile);
    } catch (const std::exception&) {
        // A cache that cannot be written (a full disk, no cache folder) only means that the
        // next load parses the file again.
    }
}

void TnbmtMemTableCSVStreamFormat::LoadFromMemory(TnbmtMemTable& table, std::string_view bytes) {
    TMemorySource source(bytes);
    LoadFrom(table, source);
}

void TnbmtMemTableCSVStreamFormat::LoadFrom(TnbmtMemTable& table, TmtbCsvByteSource& source) {
    BeginLoad(table);
    std::exception_ptr failure;
    try {
        LoadBody(table, source);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        EndLoad(table);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TnbmtMemTableCSVStreamFormat::ReadFieldLine(TnbmtMemTable& table, const std::string& text,
                                                 long long lineNumber) {
    const size_t eq = text.find('=');
    const std::string name = text.substr(0, eq);
    const std::vector<std::string> items = csv::SplitDefinitionItems(
        eq == std::string::npos ? std::string_view() : std::string_view(text).substr(eq + 1));
    const std::optional<TmtbFieldType> type = FieldTypeFromName(items[0]);
    if (!type || !IsAcceptedType(*type))
        throw EMemTableFormatError(msg::UnknownFieldType(items[0], text), lineNumber);
    const size_t n = items.size();
    std::string kind = "Data";
    std::string defaultExpression;
    size_t flagsEnd = n;
    if (n > 6) {
        defaultExpression = items[n - 1];
        kind = items[n - 2];
        flagsEnd = n - 2;
    } else if (n == 6) {
        kind = items[5];
        flagsEnd = 5;
    }
    bool required = false, readOnly = false, invisible = false;
    for (size_t i = 5; i < flagsEnd; ++i) {
        required = required || items[i] == "REQ";
        readOnly = readOnly || items[i] == "RO";
        invisible = invisible || items[i] == "INV";
    }
    TmtbFieldDef def;
    def.name = name;
    def.type = *type;
    def.size = ParseIntItem(items, 1);
    def.required = required;
    TmtbField& field = AddLoadedField(table, def);
    field.DisplayLabel = n > 2 ? items[2] : std::string();
    field.EditMask = n > 3 ? items[3] : std::string();
    field.ExplicitWidth = ParseIntItem(items, 4);
    field.ReadOnly = readOnly;
    field.Visible = !invisible;
    field.FieldKind = FieldKindFromName(kind);
    field.DefaultExpression = defaultExpression;
}

void TnbmtMemTableCSVStreamFormat::ReadIndexLine(TnbmtMemTable& table, const std::string& text) {
    const size_t eq = text.find('=');
    const std::vector<std::string> items = csv::SplitDefinitionItems(
        eq == std::string::npos ? std::string_view() : std::string_view(text).substr(eq + 1));
    TmtbIndexDef def;
    def.name = items.size() > 1 ? items[1] : text.substr(0, eq);
    def.fields = items[0];
    for (size_t i = 2; i < items.size(); ++i) {
        if (items[i] == "DESC")
            def.options |= ixDescending;
        else if (items[i] == "CASE")
            def.options |= ixCaseInsensitive;
        else if (items[i] == "NONMT")
            def.options |= ixNonMaintained;
        else if (items[i] == "UNIQ")
            def.options |= ixUnique;
    }
    table.IndexDefs().push_back(std::move(def));
}

namespace {

// The lines before the records: definitions and the header line, found without acting on
// them yet, so that their encoding can be decided first.
struct TPrologue {
    std::vector<std::string_view> lines; // the header line (when found) is the last
    bool haveHeader = false;             // a line outside the definitions was found
    const char* end = nullptr;           // where the records begin
};

std::string FirstValue(std::string_view line, char quote, char delimiter) {
    const std::vector<csv::TmtbCsvValue> values = csv::SplitValues(line, quote, delimiter);
    return values.empty() || !values[0] ? std::string() : *values[0];
}

// False when the buffer ends before the prologue does (more must be read).
bool ScanPrologue(const char* begin, const char* end, bool atEnd, char quote, char delimiter,
                  TPrologue& prologue) {
    prologue = {};
    csv::TmtbCsvLineReader reader(begin, end);
    std::string_view line;
    bool inDefinitions = false;
    while (reader.Next(line)) {
        if (line.data() + line.size() == end && !atEnd)
            return false; // the line may go on
        prologue.lines.push_back(line);
        const std::string first = FirstValue(line, quote, delimiter);
        if (first == "@@TABLEDEF START@@")
            inDefinitions = true;
        else if (first == "@@TABLEDEF END@@")
            inDefinitions = false;
        else if (!inDefinitions && first != "@@FILE VERSION@@" && first != "@@INDEXDEF START@@" &&
                 first != "@@INDEXDEF END@@") {
            prologue.haveHeader = true;
            prologue.end = reader.Position();
            return true;
        }
    }
    prologue.end = end;
    return atEnd;
}

} // namespace

void TnbmtMemTableCSVStreamFormat::LoadBody(TnbmtMemTable& table, TmtbCsvByteSource& source) {
    if (source.Size() == 0)
        return;
    const char quote = CSVQuote;
    const char delimiter = m_fieldDelimiter;
    const bool loadDefs = LoadFlags & sfDef;
    const bool loadIndexDefs = loadDefs && (LoadFlags & sfIndexDef);

    TmtbCsvBuffer buffer(source);
    TPrologue prologue;
    for (size_t want = std::clamp<size_t>(ChunkBytes, 1, 1 << 20);; want *= 2) {
        buffer.Fill(want);
        if (ScanPrologue(buffer.Data(), buffer.Data() + buffer.Size(), buffer.AtEnd(), quote,
                         delimiter, prologue))
            break;
    }

    // One encoding for the whole file: UTF-8 unless some text read is not valid UTF-8,
    // then ISO 8859-1. The definitions and the header decide here when they show it; the
    // values may still decide later (see NormaliseTexts).
    bool latin1 = false, prologueHigh = false;
    for (const std::string_view line : prologue.lines) {
        prologueHigh = prologueHigh || HasHighByte(line);
        latin1 = latin1 || !text::IsValidUtf8(line);
    }
    const auto decode = [latin1](std::string_view text) {
        return latin1 ? text::Latin1ToUtf8(text) : std::string(text);
    };

    // Definitions, then the header line.
    long long lineNumber = 0;
    bool inIndexes = false;
    const size_t definitionLines = prologue.lines.size() - (prologue.haveHeader ? 1 : 0);
    for (size_t i = 0; i < definitionLines; ++i) {
        ++lineNumber;
        const std::string line = decode(prologue.lines[i]);
        const std::string first = FirstValue(line, quote, delimiter);
        if (first == "@@FILE VERSION@@")
            continue;
        if (first == "@@TABLEDEF START@@") {
            if (loadDefs) {
                ClearStructure(table);
                m_replacedStructure = true;
            }
        } else if (first == "@@INDEXDEF START@@") {
            inIndexes = true;
            if (loadIndexDefs)
                table.IndexDefs().clear();
        } else if (first == "@@INDEXDEF END@@") {
            inIndexes = false;
        } else if (first == "@@TABLEDEF END@@") {
            table.Open();
        } else if (inIndexes) { // every other line before the header is a definition
            if (loadIndexDefs)
                ReadIndexLine(table, first);
        } else if (loadDefs) {
            ReadFieldLine(table, first, lineNumber);
        }
    }
    const char* recordsBegin = prologue.end;
    if (prologue.haveHeader) {
        ++lineNumber;
        if (LoadFlags & sfNoHeader) {
            recordsBegin = prologue.lines.back().data();
            --lineNumber; // that line is the first record
        }
    }

    // Columns: the header's names, or the fields' display names.
    std::vector<std::optional<std::string>> columns;
    if (prologue.haveHeader && !(LoadFlags & sfNoHeader)) {
        columns = csv::SplitValues(decode(prologue.lines.back()), quote, delimiter);
    } else {
        for (int f = 0; f < table.FieldCount(); ++f)
            columns.emplace_back(table.Field(f).DisplayName());
    }
    TmtbCsvRecordPlan plan;
    plan.quote = quote;
    plan.delimiter = delimiter;
    plan.trueText = CSVTrueString;
    bool anyColumn = false;
    for (const auto& column : columns) {
        int match = -1;
        if (column) {
            const std::string name = UpperAZ(*column);
            for (int f = 0; f < table.FieldCount() && match < 0; ++f)
                if (UpperAZ(table.Field(f).DisplayName()) == name)
                    match = f;
            if (match >= 0 && !TakesPartInLoad(table.Field(match)))
                match = -1;
        }
        anyColumn = anyColumn || match >= 0;
        plan.columnField.push_back(match);
    }
    if (!anyColumn)
        throw EMemTableFormatError(std::string(msg::kNoFieldCount), lineNumber);
    if (!(LoadFlags & sfData))
        return;
    table.Open();
    for (int f = 0; f < table.FieldCount(); ++f) {
        const TmtbField& field = table.Field(f);
        TmtbCsvRecordPlan::TField fp;
        fp.type = field.DataType();
        fp.size = field.Size();
        fp.name = field.FieldName();
        if (!field.DefaultExpression.empty() && fp.type != TmtbFieldType::ftLargeint) {
            fp.hasDefault = true;
            fp.defaultValue =
                convert::PhysicalFromText(fp.type, fp.size, field.DefaultExpression, fp.name);
        }
        plan.fields.push_back(std::move(fp));
    }

    TmtbCommon& store = Store(table);
    const size_t firstRow = store.StorageRows();
    std::vector<uint32_t> dictionaryBefore;
    for (const TmtbColumn& column : store.Columns())
        dictionaryBefore.push_back(
            column.Kind() == TmtbPhysicalKind::pkText ? column.Dictionary().Size() : 0);
    std::exception_ptr failure;
    try {
        buffer.Consume(size_t(recordsBegin - buffer.Data()));
        ReadRecords(table, plan, buffer, lineNumber);
    } catch (...) {
        failure = std::current_exception();
    }
    // The records read stay, also after a failure, so their texts are decoded either way.
    const bool recoded = NormaliseTexts(table, firstRow, dictionaryBefore, latin1);
    if (recoded && !latin1 && prologueHigh)
        RecodeStructure(table, [](std::string_view text) { return text::Latin1ToUtf8(text); });
    if (failure)
        std::rethrow_exception(failure);
}

bool TnbmtMemTableCSVStreamFormat::NormaliseTexts(TnbmtMemTable& table, size_t firstRow,
                                                  const std::vector<uint32_t>& dictionaryBefore,
                                                  bool latin1) {
    // Texts holding bytes of 0x80 and above were stored as read and not cut to their
    // field's size (see TmtbCsvRecordParser): here the file's encoding is settled and they
    // are decoded and cut. Only the entries this load added are looked at.
    std::vector<TmtbColumn>& columns = Store(table).Columns();
    const auto isText = [](const TmtbColumn& column) {
        return column.Kind() == TmtbPhysicalKind::pkText && !IsBinaryType(column.Type());
    };
    for (size_t f = 0; f < columns.size() && !latin1; ++f) {
        if (!isText(columns[f]))
            continue;
        const TmtbDictionary& dict = columns[f].Dictionary();
        for (uint32_t code = dictionaryBefore[f]; code < dict.Size() && !latin1; ++code) {
            const std::string_view text = dict.Text(code);
            latin1 = HasHighByte(text) && !text::IsValidUtf8(text);
        }
    }
    for (size_t f = 0; f < columns.size(); ++f) {
        TmtbColumn& column = columns[f];
        if (!isText(column))
            continue;
        const TmtbFieldDef& def = table.FieldDefs()[f];
        TmtbDictionary& dict = column.MutableDictionary();
        const uint32_t added = dict.Size();
        std::vector<uint32_t> remap;
        for (uint32_t code = dictionaryBefore[f]; code < added; ++code) {
            const std::string text(dict.Text(code));
            if (!HasHighByte(text))
                continue;
            const std::string decoded =
                convert::CutText(def.type, def.size, latin1 ? text::Latin1ToUtf8(text) : text);
            if (decoded == text)
                continue;
            if (remap.empty()) {
                remap.resize(added);
                for (uint32_t c = 0; c < added; ++c)
                    remap[c] = c;
            }
            remap[code] = dict.Intern(decoded);
        }
        if (remap.empty())
            continue;
        uint32_t* codes = column.CodeData();
        for (size_t r = firstRow; r < column.Rows(); ++r)
            if (!column.IsNull(r) && codes[r] < added)
                codes[r] = remap[codes[r]];
    }
    return latin1;
}

void TnbmtMemTableCSVStreamFormat::ReadRecords(TnbmtMemTable& table, const TmtbCsvRecordPlan& plan,
                                               TmtbCsvBuffer& buffer, long long linesBefore) {
    ResetAutoInc(table);
    table.LoadedCompletely = true;
    TmtbCommon& store = Store(table);
    TProgressSteps progress(table, TmtbProgressCode::mtpcLoad);
    long long lineBase = linesBefore;
    bool reserved = false;
    const size_t firstRow = store.StorageRows();
    unsigned threads = Threads ? Threads : std::max(1u, std::thread::hardware_concurrency());
    threads = table.LoadLimit > 0 ? 1 : std::min<unsigned>(threads, 16);
    // One parser per thread for the whole load: its dictionaries see every chunk, and are
    // merged into the columns' once at the end (also after a failure, for the rows kept).
    std::vector<std::unique_ptr<TmtbCsvRecordParser>> parsers;
    for (unsigned t = 0; t < threads; ++t)
        parsers.push_back(std::make_unique<TmtbCsvRecordParser>(plan, store.Columns()));
    struct TMergeAtEnd {
        std::vector<std::unique_ptr<TmtbCsvRecordParser>>& parsers;
        ~TMergeAtEnd() {
            for (auto& parser : parsers)
                parser->MergeDictionaries();
        }
    } mergeAtEnd{parsers};
    for (;;) {
        buffer.Fill(std::max(std::max<size_t>(ChunkBytes, 1), buffer.Size()));
        if (buffer.Size() == 0)
            break;
        const char* begin = buffer.Data();
        const char* end = begin + buffer.Size();
        // Whole lines only: the chunk ends after the last line end in the buffer.
        const char* cut = end;
        if (!buffer.AtEnd()) {
            while (cut > begin && !csv::IsLineEnd(cut[-1]))
                --cut;
            if (cut == begin) { // one line longer than the buffer: read more of it
                buffer.Fill(buffer.Size() * 2);
                continue;
            }
        }
        const uint64_t chunkOffset = buffer.Offset();
        const TChunkResult result = ReadChunk(
            table, parsers, begin, cut, lineBase, store.StorageRows() - firstRow,
            [&](size_t done) { progress.Report(chunkOffset + done, buffer.TotalSize()); });
        lineBase += static_cast<long long>(result.lines);
        buffer.Consume(size_t(cut - begin));
        progress.Report(buffer.Offset(), buffer.TotalSize());
        if (result.stop)
            break;
        if (!reserved && !buffer.AtEnd() && result.lines > 0) {
            // Room for the whole file at the rows per byte of the first chunk (and a little
            // more), so that the columns do not grow by doubling and copying.
            reserved = true;
            const double perByte = double(result.lines) / double(cut - begin);
            const size_t expected =
                size_t(perByte * double(buffer.TotalSize() - chunkOffset) * 1.02) + 1024;
            for (TmtbColumn& column : store.Columns())
                column.Reserve(firstRow + expected);
        }
    }
}

TnbmtMemTableCSVStreamFormat::TChunkResult TnbmtMemTableCSVStreamFormat::ReadChunk(
    TnbmtMemTable& table, std::vector<std::unique_ptr<TmtbCsvRecordParser>>& parsers,
    const char* begin, const char* end, long long linesBefore, size_t rowsBefore,
    const std::function<void(size_t)>& reportBytes) {
    TChunkResult result;
    TmtbCommon& store = Store(table);
    std::vector<TmtbColumn>& columns = store.Columns();

    // Parts split at line ends: a line never holds a line break, so each part is whole
    // records.
    const size_t bytes = size_t(end - begin);
    const unsigned threads =
        unsigned(std::max<size_t>(1, std::min<size_t>(parsers.size(), bytes / kMinBytesPerThread)));
    std::vector<const char*> bounds{begin};
    for (unsigned t = 1; t < threads; ++t) {
        const char* b = std::max(bounds.back(), begin + bytes * t / threads);
        while (b < end && !csv::IsLineEnd(*b))
            ++b;
        bounds.push_back(b);
    }
    bounds.push_back(end);
    const size_t parts = bounds.size() - 1;

    std::vector<size_t> lines(parts);
    {
        std::vector<std::jthread> counters;
        for (size_t p = 1; p < parts; ++p)
            counters.emplace_back([&, p] { lines[p] = csv::CountLines(bounds[p], bounds[p + 1]); });
        lines[0] = csv::CountLines(bounds[0], bounds[1]);
    }
    if (table.LoadLimit > 0) {
        const size_t limit = size_t(table.LoadLimit);
        const size_t room = limit > rowsBefore ? limit - rowsBefore : 0;
        if (lines[0] > room) {
            lines[0] = room;
            table.LoadedCompletely = false;
            result.stop = true;
        }
    }
    size_t total = 0;
    for (const size_t n : lines)
        total += n;
    result.lines = total;
    if (total == 0)
        return result;
    store.CountNewRecords(total);

    const size_t firstRow = store.StorageRows();
    for (auto& column : columns)
        column.ExtendRows(total);
    size_t row = firstRow;
    for (size_t p = 0; p < parts; ++p) {
        parsers[p]->StartChunk(row, lines[p]);
        row += lines[p];
    }

    std::atomic<size_t> bytesDone{0};
    {
        std::atomic<size_t> running{parts - 1};
        std::vector<std::jthread> workers;
        for (size_t p = 1; p < parts; ++p)
            workers.emplace_back([&, p] {
                parsers[p]->Run(bounds[p], bounds[p + 1], &bytesDone);
                --running;
            });
        // This thread parses the first part and reports progress for all of them, also
        // while it waits for the others.
        std::atomic<size_t> ownBytes{0};
        size_t nextReport = 0;
        auto report = [&] {
            const size_t done = bytesDone.load() + ownBytes.load();
            if (done < nextReport)
                return;
            nextReport = done + kProgressBytes;
            reportBytes(done);
        };
        parsers[0]->Run(bounds[0], bounds[1], &ownBytes, report);
        while (running.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            report();
        }
    }

    // Keep every record before the first value that did not convert.
    size_t kept = 0;
    long long failedLine = -1;
    std::string error;
    long long lineBase = linesBefore;
    for (size_t p = 0; p < parts; ++p) {
        const TmtbCsvRecordParser& parser = *parsers[p];
        kept += parser.RowsDone();
        if (parser.Failed()) {
            failedLine = lineBase + static_cast<long long>(parser.RowsDone()) + 1;
            error = parser.Error();
            break;
        }
        lineBase += static_cast<long long>(lines[p]);
    }
    size_t remaining = kept;
    for (size_t p = 0; p < parts; ++p) {
        const size_t rows = std::min(remaining, parsers[p]->RowsDone());
        parsers[p]->FinishChunk(rows);
        remaining -= rows;
    }
    for (auto& column : columns)
        column.TruncateRows(firstRow + kept);
    store.RowOrder().AppendRange(static_cast<uint32_t>(firstRow), kept);

    const int autoInc = AutoIncField(table);
    if (autoInc >= 0) {
        const TmtbColumn& column = columns[size_t(autoInc)];
        for (size_t r = firstRow; r < firstRow + kept; ++r)
            if (!column.IsNull(r))
                NoteAutoIncMax(table, column.IntAt(r));
    }
    if (failedLine >= 0)
        throw EMemTableFormatError(error + " (line " + std::to_string(failedLine) + ")",
                                   failedLine);
    return result;
}

} // namespace orv::memtable
