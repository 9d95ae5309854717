/*
 * Computes one checksum per section of a cache file. Each section is cut into fixed-size blocks,
 * and threads take blocks from a shared atomic counter, each thread writing only its own slots.
 * The block hashes of a section are then folded in block order, so the result does not depend on
 * how many threads ran. The first reader error is rethrown once all threads have stopped.
 */
#include "memtable/TmtbCacheChecksum.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace orv::memtable {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

// All calls here pass r from 11 to 31, so neither shift reaches 64.
uint64_t Rotate(uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

uint64_t Round(uint64_t lane, uint64_t word) {
    return Rotate(lane + word * kPrime2, 31) * kPrime1;
}

uint64_t Finish(uint64_t h) {
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

} // namespace

// Hashes 32-byte stripes into four lanes, then the rest as 8-byte words, then as single bytes,
// with the size mixed in. Words are copied with memcpy, so any alignment works, but their value
// follows the machine's byte order.
uint64_t ChecksumBlock(const char* data, size_t size) {
    uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    const char* p = data;
    // Counts the bytes left instead of advancing a pointer past the end.
    for (; size - size_t(p - data) >= 32; p += 32) {
        uint64_t words[4];
        std::memcpy(words, p, 32);
        for (int i = 0; i < 4; ++i)
            lanes[i] = Round(lanes[i], words[i]);
    }
    uint64_t h = Rotate(lanes[0], 1) + Rotate(lanes[1], 7) + Rotate(lanes[2], 12) +
                 Rotate(lanes[3], 18) + size;
    for (; size - size_t(p - data) >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = Rotate(h ^ Round(0, word), 27) * kPrime1 + kPrime3;
    }
    for (; p < data + size; ++p)
        h = Rotate(h ^ (uint64_t(static_cast<unsigned char>(*p)) * kPrime3), 11) * kPrime1;
    return Finish(h);
}

std::vector<uint64_t> ChecksumSections(const std::vector<TmtbChecksumSection>& sections,
                                       const TmtbBlockReader& read, unsigned threads) {
    struct TBlock {
        size_t section;
        uint64_t offset;
        size_t size;
    };
    std::vector<TBlock> blocks;
    std::vector<size_t> firstBlock;
    for (size_t s = 0; s < sections.size(); ++s) {
        firstBlock.push_back(blocks.size());
        const TmtbChecksumSection& section = sections[s];
        // A section of 2.5 MiB gives blocks of 1 MiB, 1 MiB and 0.5 MiB. An empty section gets no
        // block, and its firstBlock equals the next section's.
        for (uint64_t done = 0; done < section.size; done += kChecksumBlockBytes)
            blocks.push_back(
                {s, section.offset + done,
                 size_t(std::min<uint64_t>(kChecksumBlockBytes, section.size - done))});
    }
    std::vector<uint64_t> hashes(blocks.size());
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    // Each worker has its own scratch block and claims blocks by incrementing next until the
    // blocks run out.
    const auto work = [&] {
        const auto scratch = std::make_unique_for_overwrite<char[]>(kChecksumBlockBytes);
        try {
            for (size_t b = next++; b < blocks.size(); b = next++)
                hashes[b] = ChecksumBlock(read(blocks[b].offset, blocks[b].size, scratch.get()),
                                          blocks[b].size);
        } catch (...) {
            const std::lock_guard lock(failureLock);
            failure = std::current_exception();
            // Pushing next to the end makes the other workers stop after their current block.
            next = blocks.size();
        }
    };
    {
        std::vector<std::jthread> helpers;
        // Runs between one worker and one per block, the calling thread being one of them. The
        // jthreads join when the scope ends, before failure is read.
        const size_t workers =
            std::min<size_t>(std::max(threads, 1u), std::max<size_t>(blocks.size(), 1));
        for (size_t t = 1; t < workers; ++t)
            helpers.emplace_back(work);
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
    std::vector<uint64_t> result;
    for (size_t s = 0; s < sections.size(); ++s) {
        // Seeded with the section size, so an empty section's checksum depends on that size alone.
        uint64_t h = kPrime3 ^ sections[s].size;
        const size_t end = s + 1 < sections.size() ? firstBlock[s + 1] : blocks.size();
        for (size_t b = firstBlock[s]; b < end; ++b)
            h = Rotate(h ^ Round(0, hashes[b]), 27) * kPrime1 + kPrime3;
        result.push_back(Finish(h));
    }
    return result;
}

} // namespace orv::memtable
