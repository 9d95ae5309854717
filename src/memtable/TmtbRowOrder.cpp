/*
 * Holds the row order as a list of ids. While it is the identity (id i at position i) only a count
 * is kept. The first edit that breaks this writes the ids into a gap buffer. The gap between
 * m_gapStart and m_gapEnd moves to each edit position, so runs of inserts or erases near one place
 * cost little.
 */
#include "memtable/TmtbRowOrder.h"

#include <algorithm>
#include <cstring>

namespace orv::memtable {

void TmtbRowOrder::Materialize() {
    // The gap is at least 16 slots or half the count: 100 ids get a 150-slot buffer with the gap
    // at 100..150.
    m_buf.resize(m_count + std::max<size_t>(16, m_count / 2));
    for (size_t i = 0; i < m_count; ++i)
        m_buf[i] = static_cast<uint32_t>(i);
    m_gapStart = m_count;
    m_gapEnd = m_buf.size();
    m_identity = false;
}

void TmtbRowOrder::MoveGap(size_t pos) {
    if (pos < m_gapStart) {
        const size_t n = m_gapStart - pos;
        // Moving the gap left shifts the n ids before it up against the gap end. Moving it right
        // shifts the ids after it down.
        std::memmove(&m_buf[m_gapEnd - n], &m_buf[pos], n * sizeof(uint32_t));
        m_gapStart = pos;
        m_gapEnd -= n;
    } else if (pos > m_gapStart) {
        const size_t n = pos - m_gapStart;
        std::memmove(&m_buf[m_gapStart], &m_buf[m_gapEnd], n * sizeof(uint32_t));
        m_gapStart = pos;
        m_gapEnd += n;
    }
}

void TmtbRowOrder::Insert(size_t pos, uint32_t id) {
    if (m_identity) {
        // Appending the next id, or erasing the last one, keeps the identity, so an append-only
        // order never builds the buffer.
        if (pos == m_count && id == m_count) {
            ++m_count;
            return;
        }
        Materialize();
    }
    if (GapLength() == 0) {
        const size_t size = m_buf.size();
        // The buffer doubles (by at least 16), and the ids after the gap move to the new end.
        const size_t grow = std::max<size_t>(16, size);
        std::vector<uint32_t> buf(size + grow);
        std::copy(m_buf.begin(), m_buf.begin() + m_gapStart, buf.begin());
        std::copy(m_buf.begin() + m_gapEnd, m_buf.end(), buf.begin() + m_gapStart + grow);
        m_buf = std::move(buf);
        m_gapEnd = m_gapStart + grow;
    }
    MoveGap(pos);
    m_buf[m_gapStart++] = id;
}

void TmtbRowOrder::Erase(size_t pos) {
    if (m_identity) {
        if (pos + 1 == m_count) {
            --m_count;
            return;
        }
        Materialize();
    }
    MoveGap(pos);
    // Erasing at pos widens the gap over the id that stood there.
    ++m_gapEnd;
}

void TmtbRowOrder::AppendRange(uint32_t first, size_t count) {
    if (m_identity && first == m_count) {
        m_count += count;
        return;
    }
    for (size_t i = 0; i < count; ++i)
        Append(first + static_cast<uint32_t>(i));
}

long long TmtbRowOrder::Find(uint32_t id) const {
    if (m_identity)
        return id < m_count ? static_cast<long long>(id) : -1;
    for (size_t i = 0; i < m_gapStart; ++i)
        if (m_buf[i] == id)
            return static_cast<long long>(i);
    for (size_t i = m_gapEnd; i < m_buf.size(); ++i)
        if (m_buf[i] == id)
            return static_cast<long long>(i - GapLength());
    return -1;
}

std::vector<uint32_t> TmtbRowOrder::Ids() const {
    std::vector<uint32_t> ids(Size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = At(i);
    return ids;
}

void TmtbRowOrder::ResetIdentity(size_t count) {
    m_identity = true;
    m_count = count;
    m_buf = {};
    m_gapStart = m_gapEnd = 0;
}

} // namespace orv::memtable
