#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace orv::qb {

// A sorted word list with look-ups that ignore letter case; a word occurs once.
// Filled from comma text ("SUM,MIN,MAX").
class TQBWordList {
public:
    TQBWordList() = default;
    explicit TQBWordList(std::string_view commaText) { SetCommaText(commaText); }

    void SetCommaText(std::string_view commaText);
    std::string CommaText() const;
    void Assign(const std::vector<std::string>& words);
    void Add(std::string_view word);
    void Clear() {
        FWords.clear();
        Rebuild();
    }
    // Upper-cases every entry and sorts again (the builder's keyword and function lists).
    void UpperCaseAll();

    bool Contains(std::string_view word) const;
    // True when some entry starts with prefix.
    bool HasEntryStartingWith(std::string_view prefix) const;

    int Count() const { return static_cast<int>(FWords.size()); }
    const std::string& operator[](int index) const { return FWords[index]; }
    const std::vector<std::string>& Words() const { return FWords; }

    bool operator==(const TQBWordList& other) const { return FWords == other.FWords; }

private:
    static size_t Hash(std::string_view s);
    void AddWord(std::string_view word);
    void Rebuild();

    std::vector<std::string> FWords;
    // Look-ups run for every token, so membership goes through an open-addressing table of
    // indexes into FWords (-1 = free), and prefix queries are first filtered by the entries'
    // first characters.
    std::vector<int> FSlots;
    std::bitset<256> FFirstChars;
};

} // namespace orv::qb
