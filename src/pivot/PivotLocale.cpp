/*
 * Gives the engine the default locale's number symbols and a collation order for group texts,
 * built from one QCollator sort key per text so that sorting compares keys instead of collating
 * each pair.
 */
#include "pivot/PivotLocale.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <numeric>

namespace orv::pivot {

TPivotNumberSymbols NumberSymbolsFromLocale() {
    const QLocale locale;
    TPivotNumberSymbols symbols;
    symbols.decimalPoint = locale.decimalPoint().toStdString();
    symbols.groupSeparator = locale.groupSeparator().toStdString();
    symbols.minusSign = locale.negativeSign().toStdString();
    return symbols;
}

std::vector<std::uint32_t> CollationOrder(const std::vector<std::string_view>& texts) {
    std::vector<std::uint32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0u);
    QCollator collator{QLocale()};
    // Sort keys: one collation per text instead of one per comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (auto text : texts)
        keys.push_back(
            collator.sortKey(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0)
            return c < 0;
        // Texts that collate equal are ordered by their bytes, so the result does not depend on
        // the input order except among identical texts.
        return texts[a] < texts[b];
    });
    return order;
}

} // namespace orv::pivot
