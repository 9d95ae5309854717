#pragma once

#include <cstdint>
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

    uint32_t Size() const { return static_cast<uint32_t>(m_offsets.size() - 1); }
    std::string_view Text(uint32_t code) const {
        return {m_bytes.data() + m_offsets[code], m_offsets[code + 1] - m_offsets[code]};
    }

    // The code of the text, adding it when it is new.
    uint32_t Intern(std::string_view text);
    // The code of the text if present.
    bool Find(std::string_view text, uint32_t& code) const;

    void Clear();
    void Reserve(uint32_t entries, size_t bytes);
    size_t MemoryBytes() const;

    static uint64_t Hash(std::string_view text);

private:
    uint32_t InternHashed(std::string_view text, uint64_t hash);
    void Grow();

    std::vector<char> m_bytes;
    std::vector<uint64_t> m_offsets; // entry i is m_bytes[m_offsets[i] .. m_offsets[i+1])
    // Open addressing: each slot holds (code + 1) in the low 32 bits and the top 32 bits
    // of the hash above them; 0 marks an empty slot.
    std::vector<uint64_t> m_slots;
    uint64_t m_mask = 0;
};

} // namespace orv::memtable
