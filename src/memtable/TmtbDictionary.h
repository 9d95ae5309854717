#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace orv::memtable {

// Distinct texts (or byte strings) of one column. Equal texts share one code; codes are
// handed out in order of first appearance, so they are dense (0 .. Size()-1) but not
// sorted. An entry stays when the last row using it is changed or deleted, so a code may
// be unused; entries go only when the table is emptied or closed.
class TmtbDictionary {
public:
    TmtbDictionary();

    uint32_t Size() const { return static_cast<uint32_t>(m_entries.size()); }
    std::string_view Text(uint32_t code) const {
        const char* entry = m_arena.data() + m_entries[code];
        uint32_t length;
        std::memcpy(&length, entry + 4, 4);
        return {entry + kEntryHeader, length};
    }

    // The code of the text, adding it when it is new.
    uint32_t Intern(std::string_view text);
    // Intern for many texts at once; faster than one by one on large dictionaries, since
    // the memory of all lookups is fetched together.
    void InternMany(const std::string_view* texts, uint32_t* codes, size_t count);
    // The code of the text if present.
    bool Find(std::string_view text, uint32_t& code) const;

    void Clear();
    size_t MemoryBytes() const;

    // Every entry in code order, as one block of bytes (for binary copies of a table).
    std::string_view ArenaBytes() const { return {m_arena.data(), m_arena.size()}; }
    // Takes the entries of such a block. False (and the dictionary empty) when the block does
    // not hold exactly `entries` distinct entries in order.
    bool AssignArena(std::string_view arena, uint32_t entries);

    static uint64_t Hash(std::string_view text);

private:
    // Arena entries: code (4 bytes), length (4 bytes), the bytes.
    static constexpr size_t kEntryHeader = 8;
    static constexpr int kOffsetBits = 40;
    static constexpr uint64_t kOffsetMask = (uint64_t(1) << kOffsetBits) - 1;

    uint32_t InternHashed(std::string_view text, uint64_t hash);
    bool EntryEquals(uint64_t offset, std::string_view text) const {
        const char* entry = m_arena.data() + offset;
        uint32_t length;
        std::memcpy(&length, entry + 4, 4);
        if (length != text.size())
            return false;
        const char* a = entry + kEntryHeader;
        const char* b = text.data();
        if (length >= 8 && length <= 16) {
            // Two overlapping 8-byte words cover the short texts columns mostly hold.
            uint64_t a0, a1, b0, b1;
            std::memcpy(&a0, a, 8);
            std::memcpy(&b0, b, 8);
            std::memcpy(&a1, a + length - 8, 8);
            std::memcpy(&b1, b + length - 8, 8);
            return a0 == b0 && a1 == b1;
        }
        return std::memcmp(a, b, length) == 0;
    }
    uint32_t EntryCode(uint64_t offset) const {
        uint32_t code;
        std::memcpy(&code, m_arena.data() + offset, 4);
        return code;
    }
    static uint64_t Tag(uint64_t hash) { return hash >> kOffsetBits; }
    void Grow();

    std::vector<char> m_arena;
    std::vector<uint64_t> m_entries; // code -> arena offset
    // Open addressing: each slot holds the top 24 bits of the hash above (arena offset + 1);
    // 0 marks an empty slot. Keeping the offset (not the code) in the slot means a lookup
    // touches only the slot and the entry itself.
    std::vector<uint64_t> m_slots;
    uint64_t m_mask = 0;
};

} // namespace orv::memtable
