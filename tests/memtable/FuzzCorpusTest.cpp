#include "memtable/TmtbErrors.h"
#include "memtable/TnbmtMemTable.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace orv::memtable::test {
namespace {

// Every input the fuzzer kept either loads or raises the format's error; none may crash
// (the sanitizer build turns memory faults into failures).
TEST(FuzzCorpusTest, EveryKeptInputLoadsOrRaisesTheFormatsError) {
    const std::filesystem::path corpus = ORV_MEMTABLE_CORPUS_DIR;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        TnbmtMemTable table;
        TnbmtMemTableCSVStreamFormat format;
        try {
            table.LoadThroughFormat(entry.path().string(), &format);
        } catch (const EMemTableError&) {
            continue;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not the format's error: " << e.what();
            continue;
        }
        if (table.Active())
            for (table.First(); !table.Eof(); table.Next())
                for (int f = 0; f < table.FieldCount(); ++f)
                    (void)table.Field(f).AsString();
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace orv::memtable::test
