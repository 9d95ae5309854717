/*
 * Compares UTF-8 text either by a locale's collation, through two collators that differ only in
 * case sensitivity, or by raw bytes with optional folding of ASCII letters.
 */
#include "memtable/TmtbCollation.h"

#include "memtable/TmtbErrors.h"

#include <QLocale>
#include <QString>

namespace orv::memtable {

TmtbCollation::TmtbCollation(const std::string& localeName) {
    // An empty name selects the system locale.
    const QLocale locale =
        localeName.empty() ? QLocale::system() : QLocale(QString::fromStdString(localeName));
    m_caseSensitive.setLocale(locale);
    m_caseSensitive.setCaseSensitivity(Qt::CaseSensitive);
    m_caseInsensitive.setLocale(locale);
    m_caseInsensitive.setCaseSensitivity(Qt::CaseInsensitive);
}

int TmtbCollation::Compare(std::string_view a, std::string_view b, bool caseInsensitive) const {
    // Both texts are decoded from UTF-8 again on every call.
    const QString qa = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
    const QString qb = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
    const int r = (caseInsensitive ? m_caseInsensitive : m_caseSensitive).compare(qa, qb);
    // Collator results are reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares unsigned bytes; for valid UTF-8, byte order matches code point order. Folding touches
// only a-z, so "abc" against "ABD" without case gives -1.
int CompareOrdinal(std::string_view a, std::string_view b, bool caseInsensitive) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (caseInsensitive) {
            if (x >= 'a' && x <= 'z')
                x = static_cast<unsigned char>(x - 32);
            if (y >= 'a' && y <= 'z')
                y = static_cast<unsigned char>(y - 32);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace orv::memtable
