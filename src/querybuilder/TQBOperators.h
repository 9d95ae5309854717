#pragma once

#include "querybuilder/TQBNotifier.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::qb {

// One comparison operator of the criteria language: its SQL Name, the Caption stored in a
// criterion, how many right-hand operands it takes and the words around them.
struct TQBOperator {
    std::string Caption;
    int Count = 1;
    std::string Name;
    std::string Relate;
    std::string Prefix;
    std::string Postfix;
    bool CommaList = false;
};

// The operator table. Items keep their address while they are in the table.
class TQBOperators : public TQBNotifier {
public:
    TQBOperators() = default;

    TQBOperator& Add();
    TQBOperator& Add(std::string captionAndName, int count = 1, std::string relate = {},
                     std::string prefix = {}, std::string postfix = {}, bool commaList = false);
    void Delete(int index);
    void Clear();
    // Replaces the items with copies of source's, in one update bracket.
    void Assign(const TQBOperators& source);

    int Count() const { return static_cast<int>(FItems.size()); }
    TQBOperator& operator[](int index) { return *FItems[index]; }
    const TQBOperator& operator[](int index) const { return *FItems[index]; }
    int IndexOf(const TQBOperator* item) const;

    // Look-ups ignore letter case; nullptr when nothing matches.
    const TQBOperator* FindByCaption(std::string_view caption) const;
    const TQBOperator* FindByName(std::string_view name) const;
    // For an operator read word by word: the exact match on Name, else the first item whose
    // Name starts with s. partial tells whether more words are needed.
    const TQBOperator* FindByNamePrefix(std::string_view s, bool& partial) const;

    // The fourteen comparison operators every parser starts with.
    void FillDefaults();

private:
    std::vector<std::unique_ptr<TQBOperator>> FItems;
};

} // namespace orv::qb
