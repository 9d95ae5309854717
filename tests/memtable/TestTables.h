#pragma once

#include "memtable/TnbmtMemTable.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Fixtures shared by the memtable tests.
namespace orv::memtable::test {

// The cube layout table: declared fields and its unique index on FieldName.
inline void DeclareLayoutTable(TnbmtMemTable& table) {
    using enum TmtbFieldType;
    table.DeclareField("FieldName", ftString, 255);
    table.DeclareField("Visible", ftBoolean);
    table.DeclareField("Area", ftSmallint);
    table.DeclareField("AreaIndex", ftSmallint);
    table.DeclareField("Width", ftInteger);
    table.DeclareField("Caption", ftString, 255);
    table.DeclareField("SummaryType", ftString, 50);
    table.DeclareField("DisplayFormat", ftString, 255);
    table.AddIndexDef("mtbMemTableFieldDefIndexPrimary", "FieldName", ixPrimary | ixUnique);
    table.SetIndexName("mtbMemTableFieldDefIndexPrimary");
}

// A scratch folder removed with the object.
class TTempDir {
public:
    TTempDir() {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("orv-memtable-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TTempDir() { std::filesystem::remove_all(m_path); }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Field values of every row in cursor order, as text, "|"-separated, nulls as "<null>".
inline std::string Dump(TnbmtMemTable& table) {
    std::string out;
    for (table.First(); !table.Eof(); table.Next()) {
        for (int f = 0; f < table.FieldCount(); ++f) {
            if (f > 0)
                out += '|';
            out += table.Field(f).IsNull() ? "<null>" : table.Field(f).AsString();
        }
        out += '\n';
    }
    return out;
}

} // namespace orv::memtable::test
