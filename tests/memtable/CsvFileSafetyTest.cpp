// Saving and loading cube files when things go wrong or get large: a failed save keeps the
// earlier file, a file shortened during a load gives an error, a file in ISO 8859-1 is
// read as one encoding, a cache never gives other data than its file, and progress passes
// every whole percent.
#include "TFileSizeLimit.h"
#include "TestTables.h"
#include "memtable/TmtbCsvCache.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>
#include <sys/stat.h>
#include <thread>

namespace orv::memtable::test {
namespace {

using enum TmtbFieldType;

void FillRows(TnbmtMemTable& table, int rows) {
    table.AddFieldDef("Customer", ftString, 30);
    table.AddFieldDef("Amount", ftFloat);
    table.AddFieldDef("Quantity", ftInteger);
    table.Open();
    table.DisableControls();
    for (int i = 0; i < rows; ++i) {
        table.Append();
        table.Field(0).SetAsString("Customer number " + std::to_string(i % 5000));
        table.Field(1).SetAsFloat(i * 0.25);
        table.Field(2).SetAsInteger(i % 100);
        table.Post();
    }
    table.EnableControls();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CsvFileSafetyTest : public ::testing::Test {
protected:
    TTempDir dir;
    TnbmtMemTableCSVStreamFormat format;
};

TEST_F(CsvFileSafetyTest, FailedSaveKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
    TnbmtMemTable table;
    FillRows(table, 2000); // some 80 KB
    const std::string earlier = "\"@@FILE VERSION@@\",\"251\"\r\nthe earlier cube\r\n";
    struct TCase {
        const char* name;
        bool existed;
    };
    for (const TCase c : {TCase{"over an earlier file", true}, TCase{"a new file", false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("cube.ovq");
        std::filesystem::remove(path);
        if (c.existed)
            WriteFile(path, earlier);
        try {
            const orv::test::TFileSizeLimit limit(16 * 1024);
            table.SaveThroughFormat(path, &format);
            ADD_FAILURE() << "no error";
        } catch (const EMemTableError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Cannot write file \"" + path + "\". File too large.", 0), 0u)
                << message;
            EXPECT_EQ(message.find("left as it was") != std::string::npos, c.existed) << message;
        }
        if (c.existed) {
            EXPECT_EQ(ReadFile(path), earlier);
        }
        EXPECT_EQ(FilesIn(dir.File("")),
                  c.existed ? std::vector<std::string>{"cube.ovq"} : std::vector<std::string>{});
        EXPECT_FALSE(table.ControlsDisabled());
    }
    // Without the limit the same save replaces the file completely.
    const std::string path = dir.File("cube.ovq");
    table.SaveThroughFormat(path, &format);
    TnbmtMemTable loaded;
    loaded.LoadThroughFormat(path, &format);
    EXPECT_EQ(loaded.RecordCount(), 2000);
    EXPECT_EQ(FilesIn(dir.File("")), std::vector<std::string>{"cube.ovq"});

    // Saved through a link, the file it leads to is replaced and the link stays.
    std::filesystem::create_symlink(path, dir.File("link.ovq"));
    WriteFile(path, "old");
    table.SaveThroughFormat(dir.File("link.ovq"), &format);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ovq")));
    EXPECT_EQ(ReadFile(path), ReadFile(dir.File("link.ovq")));
    EXPECT_GT(ReadFile(path).size(), 3u);
}

TEST_F(CsvFileSafetyTest, FileShortenedWhileLoadingGivesAnErrorAndOneRemovedLoadsWhole) {
    TnbmtMemTable source;
    FillRows(source, 20000); // some 800 KB
    const std::string path = dir.File("cube.ovq");
    source.SaveThroughFormat(path, &format);
    format.ChunkBytes = 64 * 1024; // many reads, so that the change comes between two
    struct TCase {
        const char* name;
        int atPercent;
        std::function<void()> change;
        const char* error; // null: loads completely
    };
    const std::vector<TCase> cases{
        {"truncated to nothing before reading", 0, [&] { std::filesystem::resize_file(path, 0); },
         "became shorter while it was being read"},
        {"truncated halfway", 30, [&] { std::filesystem::resize_file(path, 100000); },
         "became shorter while it was being read"},
        {"removed halfway", 30, [&] { std::filesystem::remove(path); }, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        source.SaveThroughFormat(path, &format);
        TnbmtMemTable table;
        bool changed = false;
        int lastPercent = -1;
        table.OnProgress = [&](TnbmtMemTable&, int percent, TmtbProgressCode code) {
            if (code == TmtbProgressCode::mtpcLoad && percent >= c.atPercent && !changed) {
                changed = true;
                c.change();
            }
            lastPercent = percent;
        };
        try {
            table.LoadThroughFormat(path, &format);
            EXPECT_EQ(c.error, nullptr);
            EXPECT_EQ(table.RecordCount(), 20000);
        } catch (const EMemTableError& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find(path), 10u) << e.what();
        }
        EXPECT_TRUE(changed);
        EXPECT_EQ(lastPercent, 100); // the after-step ran
        EXPECT_FALSE(table.ControlsDisabled());
    }
}

// A file written by a program that used ISO 8859-1: the accented field name, its label,
// the header and the values.
const std::string kLatin1Cube =
    "\"@@FILE VERSION@@\",\"251\"\r\n"
    "\"@@TABLEDEF START@@\"\r\n"
    "\"Ann\xE9\x65=String,20,\"\"Ann\xE9\x65 civile\"\",\"\"\"\",20,Data,"
    "\"\"\"\"\"\r\n"
    "\"Ville=String,4,\"\"Ville\"\",\"\"\"\",4,Data,\"\"\"\"\"\r\n"
    "\"@@TABLEDEF END@@\"\r\n"
    "\"Ann\xE9\x65 civile\",\"Ville\",\r\n"
    "\"d\xE9\x62ut\",\"M\xFCnchen\",\r\n"
    "\"fin\",\"K\xF6ln\",\r\n";

TEST_F(CsvFileSafetyTest, SingleByteFileIsReadAsOneEncodingThroughout) {
    struct TCase {
        const char* name;
        std::string file;
        const char* fieldName;
        const char* label;
        const char* rows;
    };
    const std::string asciiDefinitions = "\"@@TABLEDEF START@@\"\r\n"
                                         "\"A=String,4,\"\"A\"\",\"\"\"\",4,Data,\"\"\"\"\"\r\n"
                                         "\"@@TABLEDEF END@@\"\r\n\"A\",\r\n";
    const std::vector<TCase> cases{
        {"names and values in ISO 8859-1", kLatin1Cube, "Ann\xC3\xA9\x65", "Ann\xC3\xA9\x65 civile",
         "d\xC3\xA9\x62ut|M\xC3\xBCnc\nfin|K\xC3\xB6ln\n"},
        // Bytes that would be valid UTF-8 are not: the file is ISO 8859-1 as a whole.
        {"only the values show it", asciiDefinitions + "\"K\xC3\xB6ln\",\r\n\"M\xFCn\",\r\n", "A",
         "A", "K\xC3\x83\xC2\xB6l\nM\xC3\xBCn\n"},
        {"a name that looks like UTF-8, values that are not",
         "\"@@TABLEDEF START@@\"\r\n\"\xC3\xB6=String,4,\"\"\xC3\xB6\"\",\"\"\"\",4,Data,"
         "\"\"\"\"\"\r\n\"@@TABLEDEF END@@\"\r\n\"\xC3\xB6\",\r\n\"\xE9t\xE9\",\r\n",
         "\xC3\x83\xC2\xB6", "\xC3\x83\xC2\xB6", "\xC3\xA9t\xC3\xA9\n"},
        // A UTF-8 file stays as it is; cutting counts characters.
        {"UTF-8", asciiDefinitions + "\"K\xC3\xB6lner\",\r\n\"\xC3\xA9t\xC3\xA9\",\r\n", "A", "A",
         "K\xC3\xB6ln\n\xC3\xA9t\xC3\xA9\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File("in.ovq"), c.file);
        TnbmtMemTable table;
        table.LoadThroughFormat(dir.File("in.ovq"), &format);
        EXPECT_EQ(table.Field(0).FieldName(), c.fieldName);
        EXPECT_EQ(table.Field(0).DisplayLabel, c.label);
        EXPECT_EQ(Dump(table), c.rows);
    }

    // Saved again, the file is UTF-8 throughout, and it reads back the same.
    WriteFile(dir.File("in.ovq"), kLatin1Cube);
    TnbmtMemTable table;
    table.LoadThroughFormat(dir.File("in.ovq"), &format);
    table.SaveThroughFormat(dir.File("out.ovq"), &format);
    EXPECT_EQ(ReadFile(dir.File("out.ovq")),
              "\"@@FILE VERSION@@\",\"251\"\r\n"
              "\"@@TABLEDEF START@@\"\r\n"
              "\"Ann\xC3\xA9\x65=String,20,\"\"Ann\xC3\xA9\x65 civile\"\",\"\"\"\",20,Data,"
              "\"\"\"\"\"\r\n"
              "\"Ville=String,4,\"\"Ville\"\",\"\"\"\",4,Data,\"\"\"\"\"\r\n"
              "\"@@INDEXDEF START@@\"\r\n\"@@INDEXDEF END@@\"\r\n"
              "\"@@TABLEDEF END@@\"\r\n"
              "\"Ann\xC3\xA9\x65 civile\",\"Ville\",\r\n"
              "\"d\xC3\xA9\x62ut\",\"M\xC3\xBCnc\",\r\n"
              "\"fin\",\"K\xC3\xB6ln\",\r\n");
    TnbmtMemTable again;
    again.LoadThroughFormat(dir.File("out.ovq"), &format);
    EXPECT_EQ(again.Field(0).FieldName(), "Ann\xC3\xA9\x65");
    EXPECT_EQ(Dump(again), Dump(table));
}

// What a load gives, fields and indexes included, for comparing two loads.
std::string Describe(TnbmtMemTable& table) {
    std::string out;
    for (int f = 0; f < table.FieldCount(); ++f) {
        const TmtbField& field = table.Field(f);
        out += field.FieldName() + "/" + field.DisplayLabel + "/" + std::to_string(field.Size()) +
               "/" + std::to_string(field.DisplayWidth()) + (field.Visible ? "" : "/INV") + ";";
    }
    for (const TmtbIndexDef& def : table.IndexDefs())
        out += def.name + "=" + def.fields + "/" + std::to_string(def.options) + ";";
    return out + "\n" + Dump(table);
}

// Waits until the file's last change lies far enough back for its cache to go by the file's
// times alone (a file changed moments ago may change again within one tick of the file
// system's clock).
void WaitUntilSettled(const std::string& path) {
    using namespace std::chrono;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    const auto changed = seconds(status.st_ctim.tv_sec) + nanoseconds(status.st_ctim.tv_nsec);
    while (system_clock::now().time_since_epoch() < changed + nanoseconds(kCsvCacheRecentNs))
        std::this_thread::sleep_for(milliseconds(50));
}

// Changes one byte of the file in place, keeping its size and modification time.
void AlterInPlace(const std::string& path, size_t at) {
    const auto time = std::filesystem::last_write_time(path);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(std::streamoff(at));
    const char c = char(file.get());
    file.seekp(std::streamoff(at));
    file.put(char(c ^ 1));
    file.close();
    std::filesystem::last_write_time(path, time);
}

class CsvCacheTest : public CsvFileSafetyTest {
protected:
    CsvCacheTest() {
        format.CacheFolder = dir.File("cache");
        format.CacheMinBytes = 0;
        plain.CacheFolder.clear();
    }
    std::string LoadWith(TnbmtMemTableCSVStreamFormat& f) {
        TnbmtMemTable table;
        table.LoadThroughFormat(path, &f);
        return Describe(table);
    }
    std::vector<std::string> CacheFolderFiles() {
        std::vector<std::string> files;
        if (std::filesystem::exists(format.CacheFolder))
            files = FilesIn(format.CacheFolder);
        return files;
    }
    std::string CacheFile() {
        const std::vector<std::string> files = CacheFolderFiles();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? std::string() : format.CacheFolder + "/" + files[0];
    }

    TnbmtMemTableCSVStreamFormat plain;
    const std::string path = dir.File("cube.ovq");
};

TEST_F(CsvCacheTest, CacheNeverGivesOtherDataThanTheFile) {
    namespace fs = std::filesystem;
    const auto loadWith = [&](TnbmtMemTableCSVStreamFormat& f) { return LoadWith(f); };
    const auto cacheFile = [&] { return fs::path(CacheFile()); };

    TnbmtMemTable source;
    FillRows(source, 3000);
    source.Append(); // a record of nulls
    source.Post();
    source.Field(2).ReadOnly = true;
    source.AddIndexDef("ByQuantity", "Quantity", ixDescending);
    source.SaveThroughFormat(path, &plain);
    const std::string expected = loadWith(plain);
    EXPECT_EQ(loadWith(format), expected); // made the cache
    // Read from the cache (which is marked used), giving the same.
    fs::last_write_time(cacheFile(), fs::file_time_type::clock::now() - std::chrono::hours(24));
    const auto before = fs::last_write_time(cacheFile());
    EXPECT_EQ(loadWith(format), expected);
    EXPECT_GT(fs::last_write_time(cacheFile()), before);

    const auto alterCacheAt = [&](std::string_view bytes, size_t within) {
        const std::string cache = ReadFile(cacheFile().string());
        const size_t at = cache.find(bytes);
        ASSERT_NE(at, std::string::npos);
        AlterInPlace(cacheFile().string(), at + within);
    };
    const auto customer42 = [&] { return ReadFile(path).find("Customer number 42\""); };
    struct TCase {
        const char* name;
        std::function<void()> change;
        bool settled = false; // the file's times alone tell (see WaitUntilSettled)
    };
    const std::vector<TCase> cases{
        // The same size and modification time: the change time tells.
        {"content changed in place", [&] { AlterInPlace(path, customer42() + 16); }, true},
        // Changed in place moments after it was written: the content checksum tells.
        {"content changed in place just after a change",
         [&] { AlterInPlace(path, customer42() + 16); }},
        {"file saved anew", [&] { source.SaveThroughFormat(path, &plain); }},
        {"file replaced by a copy with the same times",
         [&] {
             fs::copy_file(path, dir.File("copy.ovq"));
             AlterInPlace(dir.File("copy.ovq"), customer42() + 16);
             fs::last_write_time(dir.File("copy.ovq"), fs::last_write_time(path));
             fs::rename(dir.File("copy.ovq"), path);
         },
         true},
        {"cache truncated", [&] { fs::resize_file(cacheFile(), fs::file_size(cacheFile()) / 2); }},
        {"cache cut by its last byte",
         [&] { fs::resize_file(cacheFile(), fs::file_size(cacheFile()) - 1); }},
        {"cache header altered: a field name", [&] { alterCacheAt("Quantity", 0); }},
        {"cache column altered: one amount",
         [&] {
             const double amount = 1234 * 0.25; // of row 1234
             alterCacheAt(std::string_view(reinterpret_cast<const char*>(&amount), 8), 6);
         }},
        {"cache dictionary altered: one customer",
         [&] { alterCacheAt("Customer number 2345", 0); }},
        {"cache of another file", [&] { WriteFile(cacheFile().string(), "ORVCUBE2 nonsense"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        source.Edit();
        source.Field(0).SetAsString(c.name); // every case has other data
        source.Post();
        source.SaveThroughFormat(path, &plain);
        if (c.settled)
            WaitUntilSettled(path);
        EXPECT_EQ(loadWith(format), loadWith(plain)); // the cache follows the file
        c.change();
        const std::string fromFile = loadWith(plain);
        EXPECT_EQ(loadWith(format), fromFile);
        EXPECT_EQ(loadWith(format), fromFile); // and from the cache made anew
    }
}

TEST_F(CsvCacheTest, TableReadFromTheCacheOutlivesItsFilesBeingReplaced) {
    namespace fs = std::filesystem;
    TnbmtMemTable source;
    FillRows(source, 20000);
    source.SaveThroughFormat(path, &plain);
    WaitUntilSettled(path); // so that the cache made next is the one read next
    const std::string expected = LoadWith(plain);
    LoadWith(format); // makes the cache
    TnbmtMemTable table;
    table.LoadThroughFormat(path, &format);
    // It reads the cache file in place.
    EXPECT_NE(ReadFile("/proc/self/maps").find(CacheFile()), std::string::npos);

    struct TCase {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<TCase> cases{
        {"cube saved anew and opened, its cache made anew",
         [&] {
             source.First();
             source.Edit();
             source.Field(0).SetAsString("changed");
             source.Post();
             source.SaveThroughFormat(path, &plain);
             EXPECT_EQ(LoadWith(format), LoadWith(plain));
         }},
        {"cube overwritten in place by a shorter file", [&] { WriteFile(path, "short"); }},
        {"cache folder removed", [&] { fs::remove_all(format.CacheFolder); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(Describe(table), expected);
    }
    // The table's own changes go to its own memory.
    table.Last();
    table.Edit();
    table.Field(1).SetAsFloat(-1);
    table.Post();
    table.Append();
    table.Field(0).SetAsString("added");
    table.Post();
    EXPECT_EQ(table.RecordCount(), 20001);
    table.Last();
    EXPECT_EQ(table.Field(0).AsString(), "added");
    table.Prior();
    EXPECT_EQ(table.Field(1).AsFloat(), -1);
}

TEST_F(CsvCacheTest, FullDiskWhileWritingTheCacheLeavesNoCache) {
    TnbmtMemTable source;
    FillRows(source, 20000); // a cache of some 400 KB
    source.SaveThroughFormat(path, &plain);
    const std::string expected = LoadWith(plain);
    {
        const orv::test::TFileSizeLimit limit(64 * 1024);
        EXPECT_EQ(LoadWith(format), expected);
    }
    EXPECT_EQ(CacheFolderFiles(), std::vector<std::string>{});
    // Copies whose writing was cut short by the program being killed: the stale one goes
    // when the next copy is made, the one still being written stays.
    const std::string stale = ".0123456789abcdef.ovcache.stale000.tmp";
    const std::string fresh = ".0123456789abcdef.ovcache.fresh000.tmp";
    WriteFile(format.CacheFolder + "/" + stale, "ORVCUBE2");
    WriteFile(format.CacheFolder + "/" + fresh, "ORVCUBE2");
    std::filesystem::last_write_time(format.CacheFolder + "/" + stale,
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(2));
    EXPECT_EQ(LoadWith(format), expected); // makes the cache
    std::vector<std::string> files = CacheFolderFiles();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], fresh);
    EXPECT_TRUE(files[1].ends_with(".ovcache"));
    EXPECT_EQ(LoadWith(format), expected); // reads it
}

TEST_F(CsvCacheTest, CacheLargerThanTheFolderLimitStaysForTheNextLoadAndOlderOnesGo) {
    TnbmtMemTable source;
    FillRows(source, 20000);
    source.SaveThroughFormat(dir.File("older.ovq"), &plain);
    source.SaveThroughFormat(path, &plain);
    WaitUntilSettled(path);
    const std::string expected = LoadWith(plain);
    TnbmtMemTable older;
    older.LoadThroughFormat(dir.File("older.ovq"), &format);
    format.CacheMaxBytes = 1;              // less than any cache
    EXPECT_EQ(LoadWith(format), expected); // makes its cache, the older one going
    const std::string cacheFile = CacheFile();
    EXPECT_EQ(cacheFile, CsvCacheFileName(format.CacheFolder, path));
    TnbmtMemTable table;
    table.LoadThroughFormat(path, &format);
    EXPECT_NE(ReadFile("/proc/self/maps").find(cacheFile), std::string::npos); // read from it
    EXPECT_EQ(Describe(table), expected);
}

TEST_F(CsvFileSafetyTest, SavingAndLoadingReportEveryWholePercentInOrder) {
    TnbmtMemTable table;
    FillRows(table, 150000); // some 6 MB: the load splits it across both threads
    format.Threads = 2;
    std::vector<int> expected(101);
    std::iota(expected.begin(), expected.end(), 0);
    for (const size_t chunk : {size_t(32) << 20, size_t(512) << 10}) {
        SCOPED_TRACE(chunk);
        format.ChunkBytes = chunk;
        std::vector<int> saved, loaded;
        table.OnProgress = [&](TnbmtMemTable&, int percent, TmtbProgressCode) {
            saved.push_back(percent);
        };
        table.SaveThroughFormat(dir.File("p.ovq"), &format);
        EXPECT_EQ(saved, expected);
        TnbmtMemTable copy;
        copy.OnProgress = [&](TnbmtMemTable&, int percent, TmtbProgressCode) {
            loaded.push_back(percent);
        };
        copy.LoadThroughFormat(dir.File("p.ovq"), &format);
        EXPECT_EQ(loaded, expected);
        EXPECT_EQ(copy.RecordCount(), 150000);
    }
}

} // namespace
} // namespace orv::memtable::test
