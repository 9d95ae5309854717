#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv::memtable {

// Checksums of the sections of a cache file. A section is cut into blocks of kBlockBytes
// that are hashed separately, so that every thread can take any block, and the block hashes
// are then folded in order; the same bytes give the same value however the work was shared.
inline constexpr size_t kChecksumBlockBytes = size_t(1) << 20;

// The hash of one block (four independent lanes: several bytes per cycle).
uint64_t ChecksumBlock(const char* data, size_t size);

struct TmtbChecksumSection {
    uint64_t offset = 0; // where the section starts, for the reader below
    uint64_t size = 0;
};

// Reads `size` bytes at `offset` and returns where they are; `scratch` has room for a block
// and may be used to hold them. Called on several threads at once.
using TmtbBlockReader = std::function<const char*(uint64_t offset, size_t size, char* scratch)>;

// The checksum of every section, the blocks shared among `threads` threads. An error
// raised by the reader is raised again here.
std::vector<uint64_t> ChecksumSections(const std::vector<TmtbChecksumSection>& sections,
                                       const TmtbBlockReader& read, unsigned threads);

} // namespace orv::memtable
