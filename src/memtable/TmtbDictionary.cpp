/*
 * Interns strings to dense codes 0, 1, 2, ... in the order they are first seen. Each entry lives
 * in one arena as a header holding its code and length, followed by its bytes, and m_entries maps
 * a code to its arena offset. Lookups use an open-addressed table of 64-bit slots probed linearly.
 * Each slot holds a tag taken from the hash above kOffsetBits and the entry's offset plus one
 * below, so zero marks an empty slot. Adding an entry doubles the table once it would be more than
 * half full, which keeps every probe ending at an empty slot.
 */
#include "memtable/TmtbDictionary.h"

#include "memtable/TmtbErrors.h"

namespace orv::memtable {

namespace {
// The slot count is a power of two, so hash & mask picks a slot.
constexpr uint64_t kInitialSlots = 16;
constexpr size_t kGroup = 16; // lookups whose memory is fetched together
} // namespace

TmtbDictionary::TmtbDictionary() {
    Clear();
}

// The length is mixed into the seed, and the last 0 to 7 bytes are read into a zeroed word, so
// texts that differ only by trailing zero bytes still differ through their length.
uint64_t TmtbDictionary::Hash(std::string_view text) {
    // Eight bytes at a time, each block folded in with a multiply; the murmur3 finaliser
    // at the end spreads every input bit over the low bits used as the slot index.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char* p = text.data();
    size_t n = text.size();
    while (n >= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xbf58476d1ce4e5b9ull;
        h = (h << 27) | (h >> 37);
        p += 8;
        n -= 8;
    }
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    h ^= v;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

void TmtbDictionary::Clear() {
    m_arena = {};
    m_entries = {};
    m_slots.assign(kInitialSlots, 0);
    m_mask = kInitialSlots - 1;
}

// Counts capacities, not sizes, so reserved space is included.
size_t TmtbDictionary::MemoryBytes() const {
    return m_arena.capacity() + m_entries.capacity() * sizeof(uint64_t) +
           m_slots.capacity() * sizeof(uint64_t);
}

bool TmtbDictionary::Find(std::string_view text, uint32_t& code) const {
    const uint64_t hash = Hash(text);
    for (uint64_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const uint64_t slot = m_slots[i];
        if (slot == 0)
            return false;
        // The tag rejects most other entries without touching the arena. Offsets are stored plus
        // one, hence the minus one.
        if ((slot >> kOffsetBits) == Tag(hash) && EntryEquals((slot & kOffsetMask) - 1, text)) {
            code = EntryCode((slot & kOffsetMask) - 1);
            return true;
        }
    }
}

uint32_t TmtbDictionary::Intern(std::string_view text) {
    return InternHashed(text, Hash(text));
}

uint32_t TmtbDictionary::InternHashed(std::string_view text, uint64_t hash) {
    uint64_t i = hash & m_mask;
    // When the text is new, the loop leaves i at the first empty slot, which is where the new
    // entry goes.
    for (;; i = (i + 1) & m_mask) {
        const uint64_t slot = m_slots[i];
        if (slot == 0)
            break;
        if ((slot >> kOffsetBits) == Tag(hash) && EntryEquals((slot & kOffsetMask) - 1, text))
            return EntryCode((slot & kOffsetMask) - 1);
    }
    const uint32_t code = Size();
    const uint64_t offset = m_arena.size();
    // The arena's end must stay below kOffsetMask, so that every entry's offset plus one fits in a
    // slot's offset bits.
    if (offset + kEntryHeader + text.size() >= kOffsetMask)
        throw EMemTableError("Too many distinct texts in one column");
    const auto length = static_cast<uint32_t>(text.size());
    m_arena.resize(offset + kEntryHeader + text.size());
    std::memcpy(m_arena.data() + offset, &code, 4);
    std::memcpy(m_arena.data() + offset + 4, &length, 4);
    // An empty text writes only its header.
    if (!text.empty())
        std::memcpy(m_arena.data() + offset + kEntryHeader, text.data(), text.size());
    m_entries.push_back(offset);
    m_slots[i] = (Tag(hash) << kOffsetBits) | (offset + 1);
    // For example, with 16 slots the ninth entry gives 9 × 2 = 18 > 16, so the table doubles to
    // 32.
    if (uint64_t(Size()) * 2 > m_slots.size())
        Grow();
    return code;
}

// Gives the same codes as calling Intern on each text in turn. A text that is repeated inside one
// group and new to the dictionary gets one code: the first full lookup adds it and the second
// finds it.
void TmtbDictionary::InternMany(const std::string_view* texts, uint32_t* codes, size_t count) {
    uint64_t hashes[kGroup];
    uint64_t candidates[kGroup];
    for (size_t start = 0; start < count; start += kGroup) {
        const size_t n = std::min(kGroup, count - start);
        const std::string_view* t = texts + start;
        // Three passes, each fetching the memory the next one reads.
        for (size_t k = 0; k < n; ++k) {
            hashes[k] = Hash(t[k]);
            __builtin_prefetch(&m_slots[hashes[k] & m_mask]);
        }
        for (size_t k = 0; k < n; ++k) {
            const uint64_t slot = m_slots[hashes[k] & m_mask];
            candidates[k] = 0;
            if (slot != 0 && (slot >> kOffsetBits) == Tag(hashes[k])) {
                candidates[k] = slot & kOffsetMask;
                __builtin_prefetch(m_arena.data() + candidates[k] - 1);
            }
        }
        for (size_t k = 0; k < n; ++k) {
            // The first slot usually holds the text; otherwise (or after the table grew
            // while adding an earlier text of this group) do the full lookup.
            if (candidates[k] != 0 && candidates[k] - 1 < m_arena.size() &&
                EntryEquals(candidates[k] - 1, t[k]))
                codes[start + k] = EntryCode(candidates[k] - 1);
            else
                codes[start + k] = InternHashed(t[k], hashes[k]);
        }
    }
}

// Rebuilds the dictionary from a saved arena holding the given number of entries. It returns false
// and leaves the dictionary empty unless each entry has a whole header, its own code as the stored
// code, a length within the arena and a text not seen before, and the entries use the arena
// exactly.
bool TmtbDictionary::AssignArena(std::string_view arena, uint32_t entries) {
    Clear();
    if (arena.size() >= kOffsetMask)
        return false;
    uint64_t slots = kInitialSlots;
    // The table is sized to be at most half full. For example, 20 entries need 40 slots, so 16
    // doubles to 32 and then to 64.
    while (slots < uint64_t(entries) * 2)
        slots *= 2;
    m_slots.assign(slots, 0);
    m_mask = slots - 1;
    m_arena.assign(arena.begin(), arena.end());
    m_entries.reserve(entries);
    uint64_t offset = 0;
    for (uint32_t code = 0; code < entries; ++code) {
        uint32_t stored, length;
        if (arena.size() - offset < kEntryHeader)
            break;
        std::memcpy(&stored, arena.data() + offset, 4);
        std::memcpy(&length, arena.data() + offset + 4, 4);
        if (stored != code || arena.size() - offset - kEntryHeader < length)
            break;
        const std::string_view text(arena.data() + offset + kEntryHeader, length);
        const uint64_t hash = Hash(text);
        uint64_t i = hash & m_mask;
        bool duplicate = false;
        for (; m_slots[i] != 0 && !duplicate; i = (i + 1) & m_mask)
            duplicate = (m_slots[i] >> kOffsetBits) == Tag(hash) &&
                        EntryEquals((m_slots[i] & kOffsetMask) - 1, text);
        if (duplicate)
            break;
        m_slots[i] = (Tag(hash) << kOffsetBits) | (offset + 1);
        m_entries.push_back(offset);
        offset += kEntryHeader + length;
    }
    if (m_entries.size() == entries && offset == arena.size())
        return true;
    Clear();
    return false;
}

// Entries are distinct, so reinsertion only looks for an empty slot and never compares texts.
void TmtbDictionary::Grow() {
    std::vector<uint64_t> slots(m_slots.size() * 2, 0);
    const uint64_t mask = slots.size() - 1;
    for (const uint64_t offset : m_entries) {
        const char* entry = m_arena.data() + offset;
        uint32_t length;
        std::memcpy(&length, entry + 4, 4);
        const uint64_t hash = Hash(std::string_view(entry + kEntryHeader, length));
        uint64_t i = hash & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = (Tag(hash) << kOffsetBits) | (offset + 1);
    }
    m_slots = std::move(slots);
    m_mask = mask;
}

} // namespace orv::memtable
