#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::memtable {

// The row-order index: storage ids in the order records were placed. While records have
// only been appended it is the identity and holds nothing. Otherwise it is a gap buffer,
// so that inserting or erasing at one position after another (each near the previous)
// costs amortised constant time instead of shifting the whole list.
class TmtbRowOrder {
public:
    size_t Size() const { return m_identity ? m_count : m_buf.size() - GapLength(); }
    uint32_t At(size_t pos) const {
        if (m_identity)
            return static_cast<uint32_t>(pos);
        return m_buf[pos < m_gapStart ? pos : pos + GapLength()];
    }
    bool IsIdentity() const { return m_identity; }

    void Insert(size_t pos, uint32_t id);
    void Erase(size_t pos);
    void Append(uint32_t id) { Insert(Size(), id); }
    // Appends ids first .. first+count-1.
    void AppendRange(uint32_t first, size_t count);
    // Position of an id (linear search), or -1.
    long long Find(uint32_t id) const;
    std::vector<uint32_t> Ids() const;
    void ResetIdentity(size_t count);

private:
    size_t GapLength() const { return m_gapEnd - m_gapStart; }
    void Materialize();
    void MoveGap(size_t pos);

    bool m_identity = true;
    size_t m_count = 0; // identity mode only
    std::vector<uint32_t> m_buf;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
};

} // namespace orv::memtable
