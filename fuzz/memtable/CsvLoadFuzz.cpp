// libFuzzer target: any bytes through the CSV stream format loader. A load either succeeds
// or raises the format's error; whatever was loaded can be walked, viewed and saved.
#include "memtable/TmtbErrors.h"
#include "memtable/TnbmtMemTable.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace orv::memtable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TnbmtMemTable table;
    TnbmtMemTableCSVStreamFormat format;
    format.Threads = 1;
    try {
        format.LoadFromMemory(table, bytes);
    } catch (const EMemTableError&) {
    }
    if (!table.Active())
        return 0;
    try {
        for (table.First(); !table.Eof(); table.Next())
            for (int f = 0; f < table.FieldCount(); ++f)
                (void)table.Field(f).AsString();
        for (int f = 0; f < table.FieldCount(); ++f)
            (void)table.Column(f);
        static const std::string path = "/tmp/orv-csv-fuzz-" + std::to_string(getpid()) + ".ovq";
        table.SaveThroughFormat(path, &format);
        TnbmtMemTable again;
        format.Load(again, path);
        if (again.RecordCount() != table.RecordCount())
            __builtin_trap(); // what the format writes it must read back whole
    } catch (const EMemTableError&) {
    }
    return 0;
}
