#include "querybuilder/TQBWordList.h"

#include "querybuilder/QBStringUtils.h"

#include <algorithm>

namespace orv::qb {

namespace {

bool LessText(const std::string& a, std::string_view b) {
    return CompareText(a, b) < 0;
}

} // namespace

void TQBWordList::SetCommaText(std::string_view commaText) {
    FWords.clear();
    size_t start = 0;
    while (start <= commaText.size()) {
        size_t comma = commaText.find(',', start);
        if (comma == std::string_view::npos)
            comma = commaText.size();
        const std::string word = Trim(commaText.substr(start, comma - start));
        if (!word.empty())
            Add(word);
        start = comma + 1;
    }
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
        Add(word);
}

void TQBWordList::Add(std::string_view word) {
    const auto at = std::lower_bound(FWords.begin(), FWords.end(), word, LessText);
    if (at != FWords.end() && SameText(*at, word))
        return;
    FWords.insert(at, std::string(word));
}

void TQBWordList::UpperCaseAll() {
    std::vector<std::string> words = std::move(FWords);
    FWords.clear();
    for (const std::string& word : words)
        Add(UpperCase(word));
}

bool TQBWordList::Contains(std::string_view word) const {
    const auto at = std::lower_bound(FWords.begin(), FWords.end(), word, LessText);
    return at != FWords.end() && SameText(*at, word);
}

bool TQBWordList::HasEntryStartingWith(std::string_view prefix) const {
    const auto at = std::lower_bound(FWords.begin(), FWords.end(), prefix, LessText);
    return at != FWords.end() && StartsWithText(*at, prefix);
}

} // namespace orv::qb
