// Saving and loading cube files when things go wrong or get large: a failed save keeps the
// earlier file, a file shortened during a load gives an error, a file in ISO 8859-1 is
// read as one encoding, and progress passes every whole percent.
#include "TFileSizeLimit.h"
#include "TestTables.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>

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

TEST_F(CsvFileSafetyTest, CacheNeverGivesOtherDataThanTheFile) {
    namespace fs = std::filesystem;
    format.CacheFolder = dir.File("cache");
    format.CacheMinBytes = 0;
    TnbmtMemTableCSVStreamFormat plain;
    plain.CacheFolder.clear();
    const std::string path = dir.File("cube.ovq");
    const auto loadWith = [&](TnbmtMemTableCSVStreamFormat& f) {
        TnbmtMemTable table;
        table.LoadThroughFormat(path, &f);
        return Describe(table);
    };
    const auto cacheFile = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(format.CacheFolder))
            files.push_back(entry.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files[0];
    };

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

    struct TCase {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<TCase> cases{
        // The same size and time: only the content checksum tells.
        {"content changed in place",
         [&] {
             const auto time = fs::last_write_time(path);
             std::string bytes = ReadFile(path);
             const size_t at = bytes.find("Customer number 42\"");
             bytes.replace(at, 18, "Customer number X2");
             WriteFile(path, bytes);
             fs::last_write_time(path, time);
         }},
        {"file saved anew", [&] { source.SaveThroughFormat(path, &plain); }},
        {"cache truncated", [&] { fs::resize_file(cacheFile(), fs::file_size(cacheFile()) / 2); }},
        {"cache values altered",
         [&] {
             std::string bytes = ReadFile(cacheFile().string());
             bytes[bytes.size() / 2] ^= 1;
             WriteFile(cacheFile().string(), bytes);
         }},
        {"cache of another file", [&] { WriteFile(cacheFile().string(), "ORVCUBE1 nonsense"); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        source.Edit();
        source.Field(0).SetAsString(c.name); // every case has other data
        source.Post();
        source.SaveThroughFormat(path, &plain);
        EXPECT_EQ(loadWith(format), loadWith(plain)); // the cache follows the file
        c.change();
        const std::string fromFile = loadWith(plain);
        EXPECT_EQ(loadWith(format), fromFile);
        EXPECT_EQ(loadWith(format), fromFile); // and from the cache made anew
    }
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
