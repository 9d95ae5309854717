/*
 * Keeps a word vector sorted ignoring case, with no two entries equal ignoring case. After every
 * change it rebuilds a hash table of indexes into that vector and a set of first characters.
 * Contains probes the table; HasEntryStartingWith binary-searches the vector. Every mutator must
 * end with Rebuild, or look-ups read stale slots.
 */
#include "querybuilder/TQBWordList.h"

#include "querybuilder/QBStringUtils.h"

#include <algorithm>

namespace orv::qb {

namespace {

bool LessText(const std::string& a, std::string_view b) {
    return CompareText(a, b) < 0;
}

} // namespace

// Hashes the upper-cased bytes, so words that differ only in case start probing at the same slot;
// the final shift folds high bits into the low bits that the slot mask keeps.
size_t TQBWordList::Hash(std::string_view s) {
    size_t hash = 1469598103934665603ull;
    for (char ch : s) {
        hash ^= static_cast<unsigned char>(AsciiUpper(ch));
        hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

void TQBWordList::Rebuild() {
    FFirstChars.reset();
    // The table size is a power of two, at least 16 and at least four times the word count, so it
    // is at most a quarter full and every probe reaches a free slot; for example 5 words give 32
    // slots.
    size_t size = 16;
    while (size < FWords.size() * 4)
        size *= 2;
    FSlots.assign(size, -1);
    for (size_t i = 0; i < FWords.size(); ++i) {
        const std::string& word = FWords[i];
        size_t slot = Hash(word) & (size - 1);
        while (FSlots[slot] >= 0)
            slot = (slot + 1) & (size - 1);
        FSlots[slot] = static_cast<int>(i);
        // Both cases of the first letter are marked, so the filter in Contains and
        // HasEntryStartingWith passes whatever case the query uses.
        FFirstChars.set(static_cast<unsigned char>(AsciiUpper(word[0])));
        FFirstChars.set(static_cast<unsigned char>(AsciiLower(word[0])));
    }
}

void TQBWordList::SetCommaText(std::string_view commaText) {
    FWords.clear();
    size_t start = 0;
    // Using <= also reads the piece after a trailing comma; pieces that trim to nothing are
    // skipped, so "a,,b" yields a and b.
    while (start <= commaText.size()) {
        size_t comma = commaText.find(',', start);
        if (comma == std::string_view::npos)
            comma = commaText.size();
        const std::string word = Trim(commaText.substr(start, comma - start));
        if (!word.empty())
            AddWord(word);
        start = comma + 1;
    }
    Rebuild();
}

std::string TQBWordList::CommaText() const {
    std::string text;
    for (const std::string& word : FWords) {
        if (!text.empty())
            text += ',';
        text += word;
    }
    return text;
}

void TQBWordList::Assign(const std::vector<std::string>& words) {
    FWords.clear();
    for (const std::string& word : words)
        AddWord(word);
    Rebuild();
}

void TQBWordList::Add(std::string_view word) {
    AddWord(word);
    Rebuild();
}

void TQBWordList::AddWord(std::string_view word) {
    // When a word equal ignoring case is already present, the existing entry stays and the new one
    // is dropped.
    const auto at = std::lower_bound(FWords.begin(), FWords.end(), word, LessText);
    if (at != FWords.end() && SameText(*at, word))
        return;
    if (word.empty())
        return;
    FWords.insert(at, std::string(word));
}

void TQBWordList::UpperCaseAll() {
    std::vector<std::string> words = std::move(FWords);
    FWords.clear();
    for (const std::string& word : words)
        AddWord(UpperCase(word));
    Rebuild();
}

bool TQBWordList::Contains(std::string_view word) const {
    // A list that was never rebuilt has an empty first-character set, so this check also keeps the
    // loop below away from an empty slot table.
    if (word.empty() || !FFirstChars.test(static_cast<unsigned char>(word[0])))
        return false;
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = Hash(word) & mask; FSlots[slot] >= 0; slot = (slot + 1) & mask)
        if (SameText(FWords[FSlots[slot]], word))
            return true;
    return false;
}

bool TQBWordList::HasEntryStartingWith(std::string_view prefix) const {
    if (!prefix.empty() && !FFirstChars.test(static_cast<unsigned char>(prefix[0])))
        return false;
    // Because entries are sorted ignoring case, the first entry not below prefix is the only one
    // that can start with it.
    const auto at = std::lower_bound(FWords.begin(), FWords.end(), prefix, LessText);
    return at != FWords.end() && StartsWithText(*at, prefix);
}

} // namespace orv::qb
