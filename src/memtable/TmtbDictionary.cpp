#include "memtable/TmtbDictionary.h"

#include <cstring>

namespace orv::memtable {

namespace {
constexpr uint64_t kInitialSlots = 16;
}

TmtbDictionary::TmtbDictionary() {
    Clear();
}

uint64_t TmtbDictionary::Hash(std::string_view text) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (text.size() * 0xff51afd7ed558ccdull);
    const char* p = text.data();
    size_t n = text.size();
    while (n >= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xbf58476d1ce4e5b9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    uint64_t v = 0;
    std::memcpy(&v, p, n);
    h = (h ^ v) * 0x94d049bb133111ebull;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    return h;
}

void TmtbDictionary::Clear() {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    m_offsets.assign(1, 0);
    m_offsets.shrink_to_fit();
    m_slots.assign(kInitialSlots, 0);
    m_mask = kInitialSlots - 1;
}

void TmtbDictionary::Reserve(uint32_t entries, size_t bytes) {
    m_bytes.reserve(bytes);
    m_offsets.reserve(entries + 1);
    while (m_slots.size() < uint64_t(entries) * 2)
        Grow();
}

size_t TmtbDictionary::MemoryBytes() const {
    return m_bytes.capacity() + m_offsets.capacity() * sizeof(uint64_t) +
           m_slots.capacity() * sizeof(uint64_t);
}

bool TmtbDictionary::Find(std::string_view text, uint32_t& code) const {
    const uint64_t hash = Hash(text);
    const uint64_t tag = hash >> 32;
    for (uint64_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const uint64_t slot = m_slots[i];
        if (slot == 0)
            return false;
        if ((slot >> 32) == tag) {
            const uint32_t c = static_cast<uint32_t>(slot) - 1;
            if (Text(c) == text) {
                code = c;
                return true;
            }
        }
    }
}

uint32_t TmtbDictionary::Intern(std::string_view text) {
    return InternHashed(text, Hash(text));
}

uint32_t TmtbDictionary::InternHashed(std::string_view text, uint64_t hash) {
    const uint64_t tag = hash >> 32;
    uint64_t i = hash & m_mask;
    for (;; i = (i + 1) & m_mask) {
        const uint64_t slot = m_slots[i];
        if (slot == 0)
            break;
        if ((slot >> 32) == tag) {
            const uint32_t c = static_cast<uint32_t>(slot) - 1;
            if (Text(c) == text)
                return c;
        }
    }
    const uint32_t code = Size();
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_offsets.push_back(m_bytes.size());
    m_slots[i] = (tag << 32) | (uint64_t(code) + 1);
    if (uint64_t(Size()) * 2 > m_slots.size())
        Grow();
    return code;
}

void TmtbDictionary::Grow() {
    std::vector<uint64_t> slots(m_slots.size() * 2, 0);
    const uint64_t mask = slots.size() - 1;
    for (uint32_t code = 0; code < Size(); ++code) {
        const uint64_t hash = Hash(Text(code));
        uint64_t i = hash & mask;
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = ((hash >> 32) << 32) | (uint64_t(code) + 1);
    }
    m_slots = std::move(slots);
    m_mask = mask;
}

} // namespace orv::memtable
