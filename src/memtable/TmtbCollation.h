#pragma once

#include <QCollator>
#include <string>
#include <string_view>

namespace orv::memtable {

// Text comparison by the collation of a locale (the user's by default). Ordinal
// comparison, where an index asks for it, does not come here.
class TmtbCollation {
public:
    explicit TmtbCollation(const std::string& localeName = {});
    int Compare(std::string_view a, std::string_view b, bool caseInsensitive) const;

private:
    QCollator m_caseSensitive;
    QCollator m_caseInsensitive;
};

// Ordinal comparison of UTF-8 text (code point order), optionally folding a-z to A-Z.
int CompareOrdinal(std::string_view a, std::string_view b, bool caseInsensitive);

} // namespace orv::memtable
