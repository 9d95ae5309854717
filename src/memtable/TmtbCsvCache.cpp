// Binary copies of loaded cube files, so that an unchanged large file is not parsed again.
// A cache file holds the table exactly as the CSV load left it: a header (the stamp of the
// cube file, the definitions and where each column lies) and then every column's values,
// null bitmap and dictionary as sections of their own, each starting on a page boundary and
// each with its checksum in the header. It is used only while the cube file has the stamp it
// was made from and is read with the same settings; the columns are then read in place from
// the mapped file, their pages read from the disk only when first touched. Anything
// unexpected in it (a damaged, cut or foreign file) means the CSV file is read instead and
// the cache made anew.
#include "memtable/TmtbCsvCache.h"

#include "memtable/TmtbAtomicFile.h"
#include "memtable/TmtbCacheChecksum.h"
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbMappedFile.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace orv::memtable {

namespace {

using enum TmtbPhysicalKind;

// The last character is the version: older caches are refused and made anew.
constexpr char kMagic[8] = {'O', 'R', 'V', 'C', 'U', 'B', 'E', '2'};
// Sections start on multiples of this, the page boundary the file's opening comment speaks of, so
// each one can be read in place from the mapping.
constexpr uint64_t kSectionAlign = 4096;
// Magic, file size and header size come before the header's own fields.
constexpr uint64_t kPreambleBytes = 24;

// Anything in a cache file that is not as written.
struct ECacheDamaged {};

// The shift amount must lie strictly between 0 and 64; this file's callers use 31 and 7.
uint64_t Rotate(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

// Rounds up to the next multiple of kSectionAlign: 5000 gives 8192, 4096 stays 4096 and 0 stays 0.
uint64_t AlignUp(uint64_t value) {
    return (value + kSectionAlign - 1) / kSectionAlign * kSectionAlign;
}

// Bytes per row in a values section; text rows store 4-byte dictionary codes.
size_t ValueBytes(TmtbPhysicalKind kind) {
    switch (kind) {
    case pkText:
    case pkInt32:
        return 4;
    case pkInt64:
    case pkDouble:
        return 8;
    case pkBool:
        return 1;
    }
    return 0;
}

// Where a section lies, from the start of the first section, and its checksum.
struct TSection {
    uint64_t offset = 0;
    uint64_t bytes = 0;
    uint64_t checksum = 0;
};

struct TColumnSections {
    TSection values, nulls, dictionary;
    // Always 0 for non-text columns, which ReadHeader checks.
    uint32_t entries = 0; // dictionary entries
};

// Reads the header's fields from the mapped file, never past its end.
class THeaderParser {
public:
    THeaderParser(const char* begin, const char* end) : m_p(begin), m_end(end) {}
    // Compares against the bytes remaining instead of forming m_p + size, so a huge size cannot
    // move a pointer past the end before the check.
    void Bytes(void* out, size_t size) {
        if (size_t(m_end - m_p) < size)
            throw ECacheDamaged{};
        std::memcpy(out, m_p, size);
        m_p += size;
    }
    // memcpy allows unaligned fields; values are read in host byte order, as THeaderWriter wrote
    // them.
    template <typename T> T Get() {
        T v;
        Bytes(&v, sizeof v);
        return v;
    }
    std::string Text() {
        // A text is a uint32_t length followed by that many bytes, and the length is checked
        // against what is left.
        const uint32_t size = Get<uint32_t>();
        if (size_t(m_end - m_p) < size)
            throw ECacheDamaged{};
        std::string text(m_p, size);
        m_p += size;
        return text;
    }
    // Field order must match THeaderWriter::Section: offset, bytes, then checksum.
    TSection Section() {
        TSection section;
        section.offset = Get<uint64_t>();
        section.bytes = Get<uint64_t>();
        section.checksum = Get<uint64_t>();
        return section;
    }
    // ReadHeader requires the parser to have used up every header byte exactly.
    bool AtEnd() const { return m_p == m_end; }

private:
    const char* m_p;
    const char* m_end;
};

// Builds the header fields as raw host-order bytes; SaveCache adds the preamble and checksum
// around them.
class THeaderWriter {
public:
    template <typename T> void Put(T v) {
        m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // Texts carry a uint32_t length prefix, mirroring THeaderParser::Text.
    void Text(std::string_view text) {
        Put(uint32_t(text.size()));
        m_bytes.append(text);
    }
    void Section(const TSection& section) {
        Put(section.offset);
        Put(section.bytes);
        Put(section.checksum);
    }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

} // namespace

// Folds one 64-bit word into the running hash.
void TmtbContentHash::Mix(uint64_t word) {
    m_hash = Rotate(m_hash ^ (word * 0x87C37B91114253D5ull), 31) * 0x4CF5AD432745937Full;
}

// Streaming: bytes are buffered in m_tail until a full word exists, so input split across calls
// hashes like one call. Three bytes and then ten give the same result as thirteen at once: one
// mixed word with five bytes left in the tail.
void TmtbContentHash::Update(const char* data, size_t size) {
    m_length += size;
    // Runs only when an earlier call left a part-filled tail, topping it up to 8 bytes before the
    // word-sized loop.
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

// Works on a copy of the state, so it can be read at any point and Update may continue afterwards.
uint64_t TmtbContentHash::Value() const {
    uint64_t h = m_hash;
    for (size_t i = 0; i < m_tailSize; ++i)
        h = Rotate(h ^ m_tail[i], 7) * 0x9E3779B97F4A7C15ull;
    // Folding in the total length keeps inputs that share their leading words but differ in length
    // apart, before the final shift-multiply mixing.
    h ^= m_length;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

std::string CsvCacheFileName(const std::string& folder, const std::string& cubeFile) {
    std::error_code error;
    // A canonical path lets one cube file reached through different spellings share one cache;
    // when resolution fails the path is used as given.
    std::string path = std::filesystem::weakly_canonical(cubeFile, error).string();
    if (error)
        path = cubeFile;
    TmtbContentHash hash;
    hash.Update(path.data(), path.size());
    char name[40];
    // The name is the 16 hex digits of the path hash plus .ovcache, which fits in the 40-byte
    // buffer.
    std::snprintf(name, sizeof name, "%016llx.ovcache",
                  static_cast<unsigned long long>(hash.Value()));
    return folder + "/" + name;
}

// Keeps the folder within maxBytes by removing the oldest .ovcache files by last write time, never
// the keep file; filesystem errors are swallowed through the error code.
void TrimCsvCacheFolder(const std::string& folder, uint64_t maxBytes, const std::string& keep) {
    namespace fs = std::filesystem;
    std::error_code error;
    struct TEntry {
        fs::path path;
        fs::file_time_type used;
        uint64_t size;
    };
    std::vector<TEntry> entries;
    uint64_t total = 0;
    const auto staleSince = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A copy whose writing was cut short (the program killed) left its temporary file;
        // one written to within the hour may still be being written.
        if (name.starts_with(".") && name.ends_with(".tmp") &&
            name.find(".ovcache.") != std::string::npos) {
            // A temporary file is removed only once it is more than an hour old.
            if (entry.last_write_time(error) < staleSince)
                fs::remove(entry.path(), error);
            continue;
        }
        // Only finished cache files count toward the total.
        if (entry.path().extension() != ".ovcache")
            continue;
        const uint64_t size = entry.file_size(error);
        entries.push_back({entry.path(), entry.last_write_time(error), size});
        total += size;
    }
    // Oldest first; LoadFromCache refreshes a file's write time on each use, so this is least
    // recently used order.
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.used < b.used; });
    for (const TEntry& entry : entries) {
        if (total <= maxBytes)
            break;
        // The kept file is skipped but its size stays in the total, so the loop may remove every
        // other file and still end above maxBytes.
        if (fs::equivalent(entry.path, keep, error))
            continue;
        fs::remove(entry.path, error);
        total -= entry.size;
    }
}

std::string TnbmtMemTableCSVStreamFormat::DefaultCacheFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // An empty result means the platform offers no writable cache location.
    return base.isEmpty() ? std::string() : base.toStdString() + "/Orvalon/cubes";
}

uint64_t TnbmtMemTableCSVStreamFormat::SettingsKey() const {
    TmtbContentHash hash;
    // Any change to the quote, delimiter, true text or load flags changes the key, so a cache made
    // under other settings no longer matches.
    const std::string key = std::string(1, CSVQuote) + m_fieldDelimiter + CSVTrueString + '|' +
                            std::to_string(LoadFlags) + "|1";
    hash.Update(key.data(), key.size());
    return hash.Value();
}

namespace {

// A cache file's header as read.
struct TCacheHeader {
    TmtbCsvCacheStamp stamp;
    std::vector<TmtbFieldDef> fieldDefs;
    struct TFieldExtras {
        std::string displayLabel, editMask, defaultExpression;
        int32_t explicitWidth = 0;
        bool readOnly = false, visible = true;
        TmtbFieldKind kind = TmtbFieldKind::fkData;
    };
    std::vector<TFieldExtras> extras;
    TmtbIndexDefs indexDefs;
    uint64_t rows = 0;
    std::vector<TmtbPhysicalKind> kinds;
    std::vector<TColumnSections> columns;
    // Always the header size rounded up to kSectionAlign.
    uint64_t dataStart = 0; // file offset of the first section
};

// Field order must match GetStamp exactly.
void PutStamp(THeaderWriter& out, const TmtbCsvCacheStamp& stamp) {
    out.Put(stamp.size);
    out.Put(stamp.modifiedNs);
    out.Put(stamp.changedNs);
    out.Put(stamp.inode);
    out.Put(stamp.device);
    out.Put(stamp.settings);
    out.Put(uint8_t(stamp.recent));
    out.Put(stamp.checksum);
}

TmtbCsvCacheStamp GetStamp(THeaderParser& in) {
    TmtbCsvCacheStamp stamp;
    stamp.size = in.Get<uint64_t>();
    stamp.modifiedNs = in.Get<int64_t>();
    stamp.changedNs = in.Get<int64_t>();
    stamp.inode = in.Get<uint64_t>();
    stamp.device = in.Get<uint64_t>();
    stamp.settings = in.Get<uint64_t>();
    // The recent flag is stored as one byte.
    stamp.recent = in.Get<uint8_t>() != 0;
    stamp.checksum = in.Get<uint64_t>();
    return stamp;
}

// The header of the mapped file, its checksum checked and every section inside the file
// with the size its column needs. Raises ECacheDamaged.
TCacheHeader ReadHeader(const TmtbMappedFile& file) {
    const char* base = file.Data();
    char magic[8];
    uint64_t fileBytes, headerBytes;
    // The smallest possible file holds the 24-byte preamble and the 8-byte header checksum.
    if (file.Size() < kPreambleBytes + 8)
        throw ECacheDamaged{};
    std::memcpy(magic, base, 8);
    std::memcpy(&fileBytes, base + 8, 8);
    std::memcpy(&headerBytes, base + 16, 8);
    // A file whose recorded size differs from its real size, such as a cut copy, fails here before
    // anything else is read.
    if (std::memcmp(magic, kMagic, 8) != 0 || fileBytes != file.Size() ||
        headerBytes < kPreambleBytes + 8 || headerBytes > fileBytes)
        throw ECacheDamaged{};
    uint64_t storedChecksum;
    // The header checksum lies in its last 8 bytes and covers everything before it, preamble
    // included.
    std::memcpy(&storedChecksum, base + headerBytes - 8, 8);
    if (ChecksumBlock(base, headerBytes - 8) != storedChecksum)
        throw ECacheDamaged{};

    TCacheHeader header;
    // For example, a 1500-byte header puts the first section at file offset 4096.
    header.dataStart = AlignUp(headerBytes);
    // The parser sees only the fields between the preamble and the checksum.
    THeaderParser in(base + kPreambleBytes, base + headerBytes - 8);
    header.stamp = GetStamp(in);
    const uint32_t fieldCount = in.Get<uint32_t>();
    // A table with no fields, or more than 4096, is taken as damage.
    if (fieldCount == 0 || fieldCount > 4096)
        throw ECacheDamaged{};
    for (uint32_t f = 0; f < fieldCount; ++f) {
        TmtbFieldDef def;
        def.name = in.Text();
        const uint8_t type = in.Get<uint8_t>();
        // Type bytes above ftFMTBcd's value are refused before the cast.
        if (type > uint8_t(TmtbFieldType::ftFMTBcd))
            throw ECacheDamaged{};
        def.type = TmtbFieldType(type);
        def.size = in.Get<int32_t>();
        def.required = in.Get<uint8_t>() != 0;
        TCacheHeader::TFieldExtras extras;
        extras.displayLabel = in.Text();
        extras.editMask = in.Text();
        extras.defaultExpression = in.Text();
        extras.explicitWidth = in.Get<int32_t>();
        extras.readOnly = in.Get<uint8_t>() != 0;
        extras.visible = in.Get<uint8_t>() != 0;
        const uint8_t kind = in.Get<uint8_t>();
        // Field-kind bytes above fkAggregate's value are refused the same way.
        if (kind > uint8_t(TmtbFieldKind::fkAggregate))
            throw ECacheDamaged{};
        extras.kind = TmtbFieldKind(kind);
        header.fieldDefs.push_back(std::move(def));
        header.extras.push_back(std::move(extras));
    }
    const uint32_t indexCount = in.Get<uint32_t>();
    if (indexCount > 4096)
        throw ECacheDamaged{};
    for (uint32_t i = 0; i < indexCount; ++i) {
        TmtbIndexDef def;
        def.name = in.Text();
        def.fields = in.Text();
        def.options = TmtbIndexOptions(in.Get<uint32_t>());
        header.indexDefs.push_back(std::move(def));
    }
    header.rows = in.Get<uint64_t>();
    // More than 2^32 rows is taken as damage.
    if (header.rows > (uint64_t(1) << 32))
        throw ECacheDamaged{};
    // The bytes after dataStart; std::min keeps the subtraction from wrapping when dataStart lies
    // past the end.
    const uint64_t room = fileBytes - std::min(fileBytes, header.dataStart);
    // A section must have exactly the size its column needs, start on a page boundary and end
    // inside the file; room - offset < bytes avoids overflow in offset + bytes.
    const auto inside = [&](const TSection& section, uint64_t bytes) {
        if (section.bytes != bytes || section.offset % kSectionAlign != 0 ||
            section.offset > room || room - section.offset < bytes)
            throw ECacheDamaged{};
    };
    for (uint32_t f = 0; f < fieldCount; ++f) {
        // The stored kind must equal the kind the field's type implies, so the byte widths used
        // below are the ones Borrow will read with.
        const TmtbPhysicalKind kind = TmtbPhysicalKind(in.Get<uint8_t>());
        if (kind != PhysicalKindOf(header.fieldDefs[f].type))
            throw ECacheDamaged{};
        TColumnSections sections;
        sections.values = in.Section();
        sections.nulls = in.Section();
        sections.dictionary = in.Section();
        sections.entries = in.Get<uint32_t>();
        // For 1000 rows of pkInt64 the values section must be 8000 bytes, and the null bitmap 16
        // words, that is 128 bytes.
        inside(sections.values, header.rows * ValueBytes(kind));
        inside(sections.nulls, (header.rows + 63) / 64 * 8);
        // A dictionary's size is its own, so only its alignment and bounds are checked here;
        // AssignArena checks its contents later.
        inside(sections.dictionary, sections.dictionary.bytes);
        if (kind != pkText && (sections.dictionary.bytes != 0 || sections.entries != 0))
            throw ECacheDamaged{};
        header.kinds.push_back(kind);
        header.columns.push_back(sections);
    }
    // Leftover bytes mean the header is not as written.
    if (!in.AtEnd())
        throw ECacheDamaged{};
    return header;
}

// Every section's checksum, read with plain reads on all threads: a column the pivot does
// not touch is not mapped into the process by checking it.
void CheckSections(const TmtbMappedFile& file, const TCacheHeader& header, unsigned threads) {
    // File-absolute ranges, three per column in the order values, nulls, dictionary, lined up with
    // expected.
    std::vector<TmtbChecksumSection> sections;
    std::vector<uint64_t> expected;
    for (const TColumnSections& column : header.columns)
        for (const TSection* section : {&column.values, &column.nulls, &column.dictionary}) {
            sections.push_back({header.dataStart + section->offset, section->bytes});
            expected.push_back(section->checksum);
        }
    // Each range is read into the scratch buffer the checksum code supplies; a failed read counts
    // as damage.
    const auto read = [&file](uint64_t offset, size_t size, char* scratch) {
        if (!file.ReadAt(offset, scratch, size))
            throw ECacheDamaged{};
        return static_cast<const char*>(scratch);
    };
    if (ChecksumSections(sections, read, threads) != expected)
        throw ECacheDamaged{};
}

// Whether the cube file still has the content the cache was made from.
bool SameContent(TmtbCsvByteSource& source, uint64_t checksum,
                 const std::function<void(uint64_t)>& reportBytes) {
    // One 8 MiB buffer reused for every read.
    std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(8 << 20);
    TmtbContentHash hash;
    uint64_t done = 0;
    while (done < source.Size()) {
        const size_t n = source.Read(block.get(), 8 << 20);
        // A source that ends early stops the loop, and the hash of fewer bytes is then compared.
        if (n == 0)
            break;
        hash.Update(block.get(), n);
        done += n;
        // Reports the running byte count so the caller can drive its progress bar.
        reportBytes(done);
    }
    return hash.Value() == checksum;
}

const void* ValueData(const TmtbColumnView& v) {
    switch (v.kind) {
    case pkText:
        return v.codes.data();
    case pkInt32:
        return v.int32s.data();
    case pkInt64:
        return v.int64s.data();
    case pkDouble:
        return v.doubles.data();
    case pkBool:
        return v.bools.data();
    }
    // Reached only for a kind outside the enumerated ones.
    return nullptr;
}

unsigned ThreadsFor(unsigned setting) {
    // 0 means one thread per hardware thread, at least one, and every result is capped at 16: 0 on
    // a 32-thread machine gives 16, and 4 gives 4.
    return std::min(setting ? setting : std::max(1u, std::thread::hardware_concurrency()), 16u);
}

} // namespace

bool TnbmtMemTableCSVStreamFormat::LoadFromCache(TnbmtMemTable& table, const std::string& cacheFile,
                                                 TmtbCsvByteSource& source,
                                                 const TmtbCsvCacheStamp& stamp) {
    // A missing or unopenable cache file returns false, leaving the table untouched.
    const std::shared_ptr<const TmtbMappedFile> file = TmtbMappedFile::Open(cacheFile);
    if (!file)
        return false;
    TCacheHeader header;
    try {
        // A damaged header also returns false before BeginLoad, so the table is still untouched.
        header = ReadHeader(*file);
    } catch (const ECacheDamaged&) {
        return false;
    }
    // A copy of a file that was recent then but has settled since is made anew, so that it
    // goes by the file's times alone from now on.
    if (!header.stamp.SameFile(stamp) || (header.stamp.recent && !stamp.recent))
        return false;

    // From here on every way out passes through EndLoad, either on success or inside giveUp.
    BeginLoad(table);
    TProgressSteps progress(table, TmtbProgressCode::mtpcLoad);
    // Saved so that giveUp can restore the index definitions that fill replaces.
    const TmtbIndexDefs indexDefsBefore = table.IndexDefs();
    // The table from the header, its columns reading the mapped file in place.
    const auto fill = [&](unsigned threads) {
        ClearStructure(table);
        for (size_t f = 0; f < header.fieldDefs.size(); ++f) {
            const TCacheHeader::TFieldExtras& extras = header.extras[f];
            TmtbField& field = AddLoadedField(table, header.fieldDefs[f]);
            field.DisplayLabel = extras.displayLabel;
            field.EditMask = extras.editMask;
            field.DefaultExpression = extras.defaultExpression;
            field.ExplicitWidth = extras.explicitWidth;
            field.ReadOnly = extras.readOnly;
            field.Visible = extras.visible;
            field.FieldKind = extras.kind;
        }
        table.IndexDefs() = header.indexDefs;
        // The table is opened before the store's columns are taken; columns are then matched to
        // header sections by field position.
        table.Open();
        TmtbCommon& store = Store(table);
        std::vector<TmtbColumn>& columns = store.Columns();
        const char* data = file->Data() + header.dataStart;
        const size_t rows = size_t(header.rows);
        for (size_t f = 0; f < columns.size(); ++f) {
            const TColumnSections& sections = header.columns[f];
            // Passing the mapping as keeper means the file stays mapped while any column still
            // reads from it.
            columns[f].Borrow(rows, data + sections.values.offset,
                              reinterpret_cast<const uint64_t*>(data + sections.nulls.offset),
                              file);
        }
        // The dictionaries are built (their hash tables made) on all threads.
        std::atomic<size_t> next{0};
        std::atomic<bool> damaged{false};
        const auto build = [&] {
            for (size_t f = next++; f < columns.size(); f = next++) {
                const TColumnSections& sections = header.columns[f];
                // A dictionary arena AssignArena rejects only raises a flag; the throw waits until
                // every thread has finished.
                if (header.kinds[f] == pkText &&
                    !columns[f].MutableDictionary().AssignArena(
                        std::string_view(data + sections.dictionary.offset,
                                         sections.dictionary.bytes),
                        sections.entries))
                    damaged = true;
            }
        };
        {
            // The jthreads join when this block ends, so damaged is read only after all building
            // is done.
            std::vector<std::jthread> helpers;
            // The caller builds too, so threads - 1 helpers are started and never more than there
            // are columns: 8 threads over 3 columns give 2 helpers.
            for (unsigned t = 1; t < std::min<size_t>(threads, columns.size()); ++t)
                helpers.emplace_back(build);
            build();
        }
        if (damaged)
            throw ECacheDamaged{};
        // Can throw once the counter limit is passed; that reaches the catch-all below, which
        // restores the table and rethrows.
        store.CountNewRecords(rows);
        // Rows are borrowed in storage order, so the row order is the identity over all of them.
        store.RowOrder().AppendRange(0, rows);
        ResetAutoInc(table);
        table.LoadedCompletely = true;
        const int autoInc = AutoIncField(table);
        // The header holds no auto-increment counter, so the largest non-null value in that column
        // is found by a scan.
        if (autoInc >= 0) {
            const TmtbColumn& column = columns[size_t(autoInc)];
            for (size_t r = 0; r < rows; ++r)
                if (!column.IsNull(r))
                    NoteAutoIncMax(table, column.IntAt(r));
        }
    };
    // Undoes fill: removes the loaded structure, restores the earlier index definitions and ends
    // the load.
    const auto giveUp = [&] {
        ClearStructure(table);
        table.IndexDefs() = indexDefsBefore;
        EndLoad(table);
    };
    try {
        // For a recent stamp the whole cube file is hashed and compared; progress is reported
        // against twice its size, so this reading fills the first half.
        if (header.stamp.recent && !SameContent(source, header.stamp.checksum, [&](uint64_t done) {
                progress.Report(done, 2 * stamp.size);
            }))
            throw ECacheDamaged{};
        const unsigned threads = ThreadsFor(Threads);
        // Every section checksum is verified before any column borrows from the file.
        CheckSections(*file, header, threads);
        progress.Report(90, 100);
        fill(threads);
    } catch (const ECacheDamaged&) {
        giveUp();
        return false;
    } catch (...) {
        giveUp();
        throw;
    }
    EndLoad(table);
    // Marks the cache file as recently used, for trimming.
    std::error_code error;
    // Refreshing the write time puts this file last in TrimCsvCacheFolder's removal order; a
    // failure is ignored.
    std::filesystem::last_write_time(cacheFile, std::filesystem::file_time_type::clock::now(),
                                     error);
    return true;
}

void TnbmtMemTableCSVStreamFormat::SaveCache(TnbmtMemTable& table, const std::string& cacheFile,
                                             const TmtbCsvCacheStamp& stamp) {
    // Unlike the trimming code, this throws if the folder cannot be made.
    std::filesystem::create_directories(std::filesystem::path(cacheFile).parent_path());
    const TmtbCommon& store = Store(table);
    const uint64_t rows = store.StorageRows();

    // Where each section goes (from the first section's start) and where its bytes are now.
    std::vector<TColumnSections> layout;
    std::vector<const char*> sources;
    std::vector<TmtbChecksumSection> sections;
    uint64_t end = 0;
    // Sections follow one another, each starting on the next page boundary: a 4000-byte section at
    // 0 puts the next at 4096. A zero-byte section leaves end unchanged, so it shares its offset
    // with the section after it.
    const auto place = [&](TSection& section, const void* data, uint64_t bytes) {
        section.offset = end;
        section.bytes = bytes;
        sources.push_back(static_cast<const char*>(data));
        sections.push_back({end, bytes});
        end = AlignUp(end + bytes);
    };
    for (const TmtbColumn& column : store.Columns()) {
        // The source pointers point into the columns' current storage, so the columns must not
        // change until the file is written.
        const TmtbColumnView v = column.View();
        TColumnSections& placed = layout.emplace_back();
        place(placed.values, ValueData(v), rows * ValueBytes(column.Kind()));
        place(placed.nulls, v.nullWords.data(), (rows + 63) / 64 * 8);
        const std::string_view arena =
            column.Kind() == pkText ? column.Dictionary().ArenaBytes() : std::string_view();
        place(placed.dictionary, arena.data(), arena.size());
        placed.entries = column.Kind() == pkText ? column.Dictionary().Size() : 0;
    }
    // Finds the last section starting at or before offset; among sections sharing an offset the
    // later one is found, so an empty section never stands in for the one it shares an offset
    // with.
    const auto sourceOf = [&](uint64_t offset) {
        const auto after = std::upper_bound(
            sections.begin(), sections.end(), offset,
            [](uint64_t at, const TmtbChecksumSection& section) { return at < section.offset; });
        const size_t s = size_t(after - sections.begin()) - 1;
        return sources[s] + (offset - sections[s].offset);
    };
    // Checksums are taken straight from memory, the scratch buffer unused, and come back three per
    // column in place order.
    const std::vector<uint64_t> checksums = ChecksumSections(
        sections, [&](uint64_t offset, size_t, char*) { return sourceOf(offset); },
        ThreadsFor(Threads));
    for (size_t c = 0; c < layout.size(); ++c) {
        layout[c].values.checksum = checksums[3 * c];
        layout[c].nulls.checksum = checksums[3 * c + 1];
        layout[c].dictionary.checksum = checksums[3 * c + 2];
    }

    // Written in exactly the order ReadHeader parses.
    THeaderWriter out;
    PutStamp(out, stamp);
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
    out.Put(rows);
    for (size_t c = 0; c < layout.size(); ++c) {
        out.Put(uint8_t(store.Columns()[c].Kind()));
        out.Section(layout[c].values);
        out.Section(layout[c].nulls);
        out.Section(layout[c].dictionary);
        out.Put(layout[c].entries);
    }
    // The preamble, the fields and the trailing 8-byte checksum.
    const uint64_t headerBytes = kPreambleBytes + out.Bytes().size() + 8;
    // The sections begin at the header rounded up to kSectionAlign, and end already covers each
    // section's padding.
    const uint64_t fileBytes = AlignUp(headerBytes) + end;
    std::string head(kMagic, 8);
    head.append(reinterpret_cast<const char*>(&fileBytes), 8);
    head.append(reinterpret_cast<const char*>(&headerBytes), 8);
    head += out.Bytes();
    // Taken over the same bytes ReadHeader checks: everything before the checksum's own 8 bytes.
    const uint64_t headChecksum = ChecksumBlock(head.data(), head.size());
    head.append(reinterpret_cast<const char*>(&headChecksum), 8);
    // Zero padding so that the first section starts at AlignUp(headerBytes), the dataStart
    // ReadHeader computes.
    head.resize(size_t(AlignUp(headerBytes)), '\0');

    TmtbAtomicFile file(cacheFile, false, false);
    file.Write(head);
    // Padding after a section is always shorter than kSectionAlign, so this one block of zeros
    // always suffices.
    static constexpr char kZeros[kSectionAlign] = {};
    for (size_t s = 0; s < sections.size(); ++s) {
        file.Write(std::string_view(sources[s], size_t(sections[s].size)));
        // Padding each section to a page boundary lays the file out as place recorded it, making
        // its length equal fileBytes.
        file.Write(std::string_view(kZeros, size_t(AlignUp(sections[s].size) - sections[s].size)));
    }
    file.Commit();
}

} // namespace orv::memtable
