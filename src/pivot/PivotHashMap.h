#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::pivot {

// Open-addressing map from 64-bit keys to 32-bit values, for the hot paths where a node-based
// map would cost an allocation per group. Keys are arbitrary; the empty slot is tracked by
// a separate flag so that every key value is usable.
class TPivotHashMap {
public:
    explicit TPivotHashMap(std::size_t expected = 16) { Rehash(Capacity(expected)); }

    std::size_t Size() const { return size_; }

    // The value of `key`, inserting `valueIfNew` when it is absent.
    std::uint32_t FindOrInsert(std::uint64_t key, std::uint32_t valueIfNew) {
        if ((size_ + 1) * 4 > used_.size() * 3)
            Rehash(used_.size() * 2);
        std::size_t slot = Hash(key) & mask_;
        while (used_[slot]) {
            if (keys_[slot] == key)
                return values_[slot];
            slot = (slot + 1) & mask_;
        }
        used_[slot] = 1;
        keys_[slot] = key;
        values_[slot] = valueIfNew;
        ++size_;
        return valueIfNew;
    }

    const std::uint32_t* Find(std::uint64_t key) const {
        std::size_t slot = Hash(key) & mask_;
        while (used_[slot]) {
            if (keys_[slot] == key)
                return &values_[slot];
            slot = (slot + 1) & mask_;
        }
        return nullptr;
    }

    template <class F> void ForEach(F&& f) const {
        for (std::size_t i = 0; i < used_.size(); ++i)
            if (used_[i])
                f(keys_[i], values_[i]);
    }

    std::size_t MemoryBytes() const {
        return used_.size() * (sizeof(std::uint64_t) + sizeof(std::uint32_t) + 1);
    }

private:
    static std::uint64_t Hash(std::uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        key *= 0xc4ceb9fe1a85ec53ULL;
        key ^= key >> 33;
        return key;
    }
    static std::size_t Capacity(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity * 3 < expected * 4)
            capacity *= 2;
        return capacity;
    }
    void Rehash(std::size_t capacity) {
        std::vector<std::uint64_t> keys(capacity);
        std::vector<std::uint32_t> values(capacity);
        std::vector<std::uint8_t> used(capacity);
        keys_.swap(keys);
        values_.swap(values);
        used_.swap(used);
        mask_ = capacity - 1;
        size_ = 0;
        for (std::size_t i = 0; i < used.size(); ++i)
            if (used[i])
                FindOrInsert(keys[i], values[i]);
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> values_;
    std::vector<std::uint8_t> used_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

} // namespace orv::pivot
