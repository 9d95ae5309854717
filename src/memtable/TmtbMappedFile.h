#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace orv::memtable {

// A file opened for reading and mapped whole into memory, read-only; its pages are read
// from the disk when first touched. The mapping stays valid while the object lives, also
// when the file is removed or replaced by a new file of its name meanwhile (both leave the
// mapped file itself as it was). Shared, so that tables reading it in place keep it alive.
class TmtbMappedFile {
public:
    // Null when the file cannot be opened or mapped (an empty file maps to nothing).
    static std::shared_ptr<const TmtbMappedFile> Open(const std::string& fileName);
    ~TmtbMappedFile();
    TmtbMappedFile(const TmtbMappedFile&) = delete;
    TmtbMappedFile& operator=(const TmtbMappedFile&) = delete;

    const char* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }
    const struct stat& Status() const { return m_status; }
    // Copies bytes at `offset` by a plain read (the mapping's pages are not touched, so the
    // process does not grow by them); false when the file is shorter.
    bool ReadAt(uint64_t offset, char* out, size_t size) const;

private:
    TmtbMappedFile() = default;

    int m_fd = -1;
    const char* m_data = nullptr;
    uint64_t m_size = 0;
    struct stat m_status {};
};

} // namespace orv::memtable
