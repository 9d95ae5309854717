#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::memtable {

// A content checksum of a byte stream fed in pieces of any size (the same bytes give the
// same value however they are cut).
class TmtbContentHash {
public:
    void Update(const char* data, size_t size);
    uint64_t Value() const;

private:
    void Mix(uint64_t word);

    uint64_t m_hash = 0x9E3779B97F4A7C15ull;
    uint64_t m_length = 0;
    unsigned char m_tail[8] = {};
    size_t m_tailSize = 0;
};

// What a cache file is checked against: the cube file's identity (size, modification and
// change times, inode and device; writing a file in place changes its change time even when
// its size and modification time are put back) and the format settings that decide how it
// is read.
struct TmtbCsvCacheStamp {
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    uint64_t inode = 0;
    uint64_t device = 0;
    uint64_t settings = 0;
    // A file changed moments before it was read may change again within the same tick of
    // the file system's clock, its times staying as they were: the cache of such a file also
    // holds a checksum of its content, checked whenever the cache is used.
    bool recent = false;
    uint64_t checksum = 0;

    bool SameFile(const TmtbCsvCacheStamp& other) const {
        return size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs && inode == other.inode && device == other.device &&
               settings == other.settings;
    }
};

// How long after its last change a file counts as recent (see TmtbCsvCacheStamp::recent).
inline constexpr int64_t kCsvCacheRecentNs = 2'000'000'000;

// Where the cache file of a cube file lies: one file per cube file path in the folder.
std::string CsvCacheFileName(const std::string& folder, const std::string& cubeFile);
// Removes the least recently used cache files until the folder holds at most maxBytes,
// never `keep` (the cache just made): a cube larger than the limit keeps its cache, or it
// would be parsed again at every opening.
void TrimCsvCacheFolder(const std::string& folder, uint64_t maxBytes, const std::string& keep);

} // namespace orv::memtable
