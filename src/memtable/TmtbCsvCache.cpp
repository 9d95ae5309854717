// Binary copies of loaded cube files, so that an unchanged large file is not parsed again.
// A cache file holds the table exactly as the CSV load left it and ends with a checksum of
// its own content; it is used only when the cube file has the size, time and content
// checksum it was made from and is read with the same settings. Anything unexpected in it
// (a damaged or foreign file) means the CSV file is read instead and the cache made anew.
#include "memtable/TmtbCsvCache.h"

#include "memtable/TmtbAtomicFile.h"
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace orv::memtable {

namespace {

using enum TmtbPhysicalKind;

constexpr char kMagic[8] = {'O', 'R', 'V', 'C', 'U', 'B', 'E', '1'};
constexpr char kEndMagic[8] = {'O', 'R', 'V', 'E', 'N', 'D', '!', '!'};

// Anything in a cache file that is not as written.
struct ECacheDamaged {};

uint64_t Rotate(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

class TCacheReader {
public:
    explicit TCacheReader(const std::string& fileName)
        : m_file(std::fopen(fileName.c_str(), "rb")) {}
    ~TCacheReader() {
        if (m_file)
            std::fclose(m_file);
    }
    TCacheReader(const TCacheReader&) = delete;
    TCacheReader& operator=(const TCacheReader&) = delete;
    bool IsOpen() const { return m_file != nullptr; }

    void Bytes(void* out, size_t size) {
        if (size > 0 && std::fread(out, 1, size, m_file) != size)
            throw ECacheDamaged{};
        m_hash.Update(static_cast<const char*>(out), size);
    }
    // The checksum of everything read must be the one written after it.
    void CheckEnd() {
        const uint64_t expected = m_hash.Value();
        uint64_t stored;
        if (std::fread(&stored, 1, 8, m_file) != 8 || stored != expected)
            throw ECacheDamaged{};
    }
    template <typename T> T Get() {
        T v;
        Bytes(&v, sizeof v);
        return v;
    }
    std::string Text() {
        const uint32_t size = Get<uint32_t>();
        if (size > (1u << 30))
            throw ECacheDamaged{};
        std::string text(size, '\0');
        Bytes(text.data(), size);
        return text;
    }

private:
    std::FILE* m_file;
    TmtbContentHash m_hash;
};

class TCacheWriter {
public:
    explicit TCacheWriter(TmtbAtomicFile& file) : m_file(file) {}
    ~TCacheWriter() = default;

    void Bytes(const void* data, size_t size) {
        m_hash.Update(static_cast<const char*>(data), size);
        if (size >= (1 << 20)) {
            Flush();
            m_file.Write(std::string_view(static_cast<const char*>(data), size));
            return;
        }
        m_buffer.append(static_cast<const char*>(data), size);
        if (m_buffer.size() >= (8 << 20))
            Flush();
    }
    template <typename T> void Put(T v) { Bytes(&v, sizeof v); }
    void Text(std::string_view text) {
        Put(uint32_t(text.size()));
        Bytes(text.data(), text.size());
    }
    void Flush() {
        m_file.Write(m_buffer);
        m_buffer.clear();
    }
    // The checksum of everything written, itself not counted.
    void End() {
        const uint64_t value = m_hash.Value();
        m_buffer.append(reinterpret_cast<const char*>(&value), 8);
        Flush();
    }

private:
    TmtbAtomicFile& m_file;
    std::string m_buffer;
    TmtbContentHash m_hash;
};

} // namespace

void TmtbContentHash::Mix(uint64_t word) {
    m_hash = Rotate(m_hash ^ (word * 0x87C37B91114253D5ull), 31) * 0x4CF5AD432745937Full;
}

void TmtbContentHash::Update(const char* data, size_t size) {
    m_length += size;
    while (size > 0 && m_tailSize > 0 && m_tailSize < 8) {
        m_tail[m_tailSize++] = static_cast<unsigned char>(*data++);
        --size;
        if (m_tailSize == 8) {
            uint64_t w;
            std::memcpy(&w, m_tail, 8);
            Mix(w);
            m_tailSize = 0;
        }
    }
    for (; size >= 8; data += 8, size -= 8) {
        uint64_t w;
        std::memcpy(&w, data, 8);
        Mix(w);
    }
    for (; size > 0; --size)
        m_tail[m_tailSize++] = static_cast<unsigned char>(*data++);
}

uint64_t TmtbContentHash::Value() const {
    uint64_t h = m_hash;
    for (size_t i = 0; i < m_tailSize; ++i)
        h = Rotate(h ^ m_tail[i], 7) * 0x9E3779B97F4A7C15ull;
    h ^= m_length;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::string CsvCacheFileName(const std::string& folder, const std::string& cubeFile) {
    std::error_code error;
    std::string path = std::filesystem::weakly_canonical(cubeFile, error).string();
    if (error)
        path = cubeFile;
    TmtbContentHash hash;
    hash.Update(path.data(), path.size());
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.ovcache",
                  static_cast<unsigned long long>(hash.Value()));
    return folder + "/" + name;
}

void TrimCsvCacheFolder(const std::string& folder, uint64_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code error;
    struct TEntry {
        fs::path path;
        fs::file_time_type used;
        uint64_t size;
    };
    std::vector<TEntry> entries;
    uint64_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".ovcache")
            continue;
        const uint64_t size = entry.file_size(error);
        entries.push_back({entry.path(), entry.last_write_time(error), size});
        total += size;
    }
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.used < b.used; });
    for (const TEntry& entry : entries) {
        if (total <= maxBytes)
            break;
        fs::remove(entry.path, error);
        total -= entry.size;
    }
}

std::string TnbmtMemTableCSVStreamFormat::DefaultCacheFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? std::string() : base.toStdString() + "/Orvalon/cubes";
}

uint64_t TnbmtMemTableCSVStreamFormat::SettingsKey() const {
    TmtbContentHash hash;
    const std::string key = std::string(1, CSVQuote) + m_fieldDelimiter + CSVTrueString + '|' +
                            std::to_string(LoadFlags) + "|1";
    hash.Update(key.data(), key.size());
    return hash.Value();
}

bool TnbmtMemTableCSVStreamFormat::LoadFromCache(TnbmtMemTable& table, const std::string& cacheFile,
                                                 TmtbCsvByteSource& source,
                                                 const TmtbCsvCacheStamp& stamp) {
    TCacheReader in(cacheFile);
    if (!in.IsOpen())
        return false;
    std::error_code error;
    const uint64_t cacheSize = std::filesystem::file_size(cacheFile, error);
    TmtbCsvCacheStamp stored;
    try {
        char magic[8];
        in.Bytes(magic, 8);
        if (std::memcmp(magic, kMagic, 8) != 0)
            return false;
        stored.size = in.Get<uint64_t>();
        stored.modifiedNs = in.Get<int64_t>();
        stored.checksum = in.Get<uint64_t>();
        stored.settings = in.Get<uint64_t>();
    } catch (const ECacheDamaged&) {
        return false;
    }
    if (stored.size != stamp.size || stored.modifiedNs != stamp.modifiedNs ||
        stored.settings != stamp.settings)
        return false;

    BeginLoad(table);
    TProgressSteps progress(table, TmtbProgressCode::mtpcLoad);
    const uint64_t work = stamp.size + cacheSize;
    // The content must be the one the cache was made from.
    {
        std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(8 << 20);
        TmtbContentHash hash;
        uint64_t done = 0;
        std::exception_ptr failure;
        try {
            while (done < stamp.size) {
                const size_t n = source.Read(block.get(), 8 << 20);
                if (n == 0)
                    break;
                hash.Update(block.get(), n);
                done += n;
                progress.Report(done, work);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure || hash.Value() != stored.checksum) {
            EndLoad(table);
            if (failure)
                std::rethrow_exception(failure);
            return false;
        }
    }

    const TmtbIndexDefs indexDefsBefore = table.IndexDefs();
    try {
        ClearStructure(table);
        const uint32_t fieldCount = in.Get<uint32_t>();
        if (fieldCount == 0 || fieldCount > 4096)
            throw ECacheDamaged{};
        for (uint32_t f = 0; f < fieldCount; ++f) {
            TmtbFieldDef def;
            def.name = in.Text();
            const uint8_t type = in.Get<uint8_t>();
            if (type > uint8_t(TmtbFieldType::ftFMTBcd))
                throw ECacheDamaged{};
            def.type = TmtbFieldType(type);
            def.size = in.Get<int32_t>();
            def.required = in.Get<uint8_t>() != 0;
            TmtbField& field = AddLoadedField(table, def);
            field.DisplayLabel = in.Text();
            field.EditMask = in.Text();
            field.DefaultExpression = in.Text();
            field.ExplicitWidth = in.Get<int32_t>();
            field.ReadOnly = in.Get<uint8_t>() != 0;
            field.Visible = in.Get<uint8_t>() != 0;
            const uint8_t kind = in.Get<uint8_t>();
            if (kind > uint8_t(TmtbFieldKind::fkAggregate))
                throw ECacheDamaged{};
            field.FieldKind = TmtbFieldKind(kind);
        }
        table.IndexDefs().clear();
        const uint32_t indexCount = in.Get<uint32_t>();
        if (indexCount > 4096)
            throw ECacheDamaged{};
        for (uint32_t i = 0; i < indexCount; ++i) {
            TmtbIndexDef def;
            def.name = in.Text();
            def.fields = in.Text();
            def.options = TmtbIndexOptions(in.Get<uint32_t>());
            table.IndexDefs().push_back(std::move(def));
        }
        table.Open();
        TmtbCommon& store = Store(table);
        const uint64_t rows = in.Get<uint64_t>();
        if (rows > (uint64_t(1) << 32) || rows > cacheSize) // every row takes a byte at least
            throw ECacheDamaged{};
        std::vector<TmtbColumn>& columns = store.Columns();
        uint64_t done = stamp.size;
        for (TmtbColumn& column : columns) {
            if (in.Get<uint8_t>() != uint8_t(column.Kind()))
                throw ECacheDamaged{};
            column.ExtendRows(size_t(rows));
            switch (column.Kind()) {
            case pkText:
                in.Bytes(column.CodeData(), rows * 4);
                break;
            case pkInt32:
                in.Bytes(column.Int32Data(), rows * 4);
                break;
            case pkInt64:
                in.Bytes(column.Int64Data(), rows * 8);
                break;
            case pkDouble:
                in.Bytes(column.DoubleData(), rows * 8);
                break;
            case pkBool:
                in.Bytes(column.BoolData(), rows);
                break;
            }
            std::vector<uint64_t> nulls((rows + 63) / 64);
            in.Bytes(nulls.data(), nulls.size() * 8);
            for (size_t w = 0; w < nulls.size(); ++w) {
                uint64_t word = nulls[w];
                while (word != 0) {
                    const size_t row = w * 64 + size_t(__builtin_ctzll(word));
                    word &= word - 1;
                    if (row >= rows)
                        throw ECacheDamaged{};
                    column.SetNull(row);
                }
            }
            if (column.Kind() == pkText) {
                const uint32_t entries = in.Get<uint32_t>();
                TmtbDictionary& dict = column.MutableDictionary();
                for (uint32_t c = 0; c < entries; ++c)
                    if (dict.Intern(in.Text()) != c)
                        throw ECacheDamaged{};
                const uint32_t* codes = column.CodeData();
                const uint32_t limit = std::max<uint32_t>(entries, 1);
                for (size_t r = 0; r < rows; ++r)
                    if (codes[r] >= limit)
                        throw ECacheDamaged{};
            }
            done += rows * 4;
            progress.Report(std::min(done, work), work);
        }
        char end[8];
        in.Bytes(end, 8);
        if (std::memcmp(end, kEndMagic, 8) != 0)
            throw ECacheDamaged{};
        in.CheckEnd();
        store.CountNewRecords(size_t(rows));
        store.RowOrder().AppendRange(0, size_t(rows));
        ResetAutoInc(table);
        table.LoadedCompletely = true;
        const int autoInc = AutoIncField(table);
        if (autoInc >= 0) {
            const TmtbColumn& column = columns[size_t(autoInc)];
            for (size_t r = 0; r < rows; ++r)
                if (!column.IsNull(r))
                    NoteAutoIncMax(table, column.IntAt(r));
        }
    } catch (const ECacheDamaged&) {
        ClearStructure(table);
        table.IndexDefs() = indexDefsBefore;
        EndLoad(table);
        return false;
    } catch (...) {
        ClearStructure(table);
        table.IndexDefs() = indexDefsBefore;
        EndLoad(table);
        throw;
    }
    progress.Report(work, work);
    EndLoad(table);
    // Marks the cache file as recently used, for trimming.
    std::filesystem::last_write_time(cacheFile, std::filesystem::file_time_type::clock::now(),
                                     error);
    return true;
}

void TnbmtMemTableCSVStreamFormat::SaveCache(TnbmtMemTable& table, const std::string& cacheFile,
                                             const TmtbCsvCacheStamp& stamp) {
    std::filesystem::create_directories(std::filesystem::path(cacheFile).parent_path());
    TmtbAtomicFile file(cacheFile, false, false);
    TCacheWriter out(file);
    out.Bytes(kMagic, 8);
    out.Put(stamp.size);
    out.Put(stamp.modifiedNs);
    out.Put(stamp.checksum);
    out.Put(stamp.settings);
    out.Put(uint32_t(table.FieldCount()));
    for (int f = 0; f < table.FieldCount(); ++f) {
        const TmtbField& field = table.Field(f);
        out.Text(field.FieldName());
        out.Put(uint8_t(field.DataType()));
        out.Put(int32_t(field.Size()));
        out.Put(uint8_t(field.Required));
        out.Text(field.DisplayLabel);
        out.Text(field.EditMask);
        out.Text(field.DefaultExpression);
        out.Put(int32_t(field.ExplicitWidth));
        out.Put(uint8_t(field.ReadOnly));
        out.Put(uint8_t(field.Visible));
        out.Put(uint8_t(field.FieldKind));
    }
    out.Put(uint32_t(table.IndexDefs().size()));
    for (const TmtbIndexDef& def : table.IndexDefs()) {
        out.Text(def.name);
        out.Text(def.fields);
        out.Put(uint32_t(def.options));
    }
    const uint64_t rows = Store(table).StorageRows();
    out.Put(rows);
    for (const TmtbColumn& column : Store(table).Columns()) {
        const TmtbColumnView v = column.View();
        out.Put(uint8_t(column.Kind()));
        switch (column.Kind()) {
        case pkText:
            out.Bytes(v.codes.data(), rows * 4);
            break;
        case pkInt32:
            out.Bytes(v.int32s.data(), rows * 4);
            break;
        case pkInt64:
            out.Bytes(v.int64s.data(), rows * 8);
            break;
        case pkDouble:
            out.Bytes(v.doubles.data(), rows * 8);
            break;
        case pkBool:
            out.Bytes(v.bools.data(), rows);
            break;
        }
        out.Bytes(v.nullWords.data(), ((rows + 63) / 64) * 8);
        if (column.Kind() == pkText) {
            const TmtbDictionary& dict = column.Dictionary();
            out.Put(uint32_t(dict.Size()));
            for (uint32_t c = 0; c < dict.Size(); ++c)
                out.Text(dict.Text(c));
        }
    }
    out.Bytes(kEndMagic, 8);
    out.End();
    file.Commit();
}

} // namespace orv::memtable
