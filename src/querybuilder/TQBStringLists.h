#pragma once

#include "querybuilder/TQBNotifier.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::qb {

class TQBFieldDef;
class TQBSelectParser;

// A list of expression texts bound to a parser.
class TQBStringList : public TQBNotifier {
public:
    TQBSelectParser* Parser() const { return FParser; }
    void SetParser(TQBSelectParser* parser) { FParser = parser; }

    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& operator[](int index) const { return FItems[index]; }
    const std::vector<std::string>& Items() const { return FItems; }
    // Index of the entry equal to text ignoring letter case, or -1.
    int IndexOfText(std::string_view text) const;
    // Index of the entry equal to text by the parser's name comparison (exact where names
    // keep their case, as in dialect 3), or -1.
    int IndexOfName(std::string_view text) const;

    virtual void Add(std::string text);
    virtual void Set(int index, std::string text);
    virtual void Delete(int index);
    virtual void Clear();

protected:
    TQBNotifier* ParentNotifier() const override;

    std::vector<std::string> FItems;

private:
    TQBSelectParser* FParser = nullptr;
};

// GROUP BY entries. Writing them rebuilds the list from the output fields whenever the query
// mixes aggregates with plain fields.
class TQBGroupByItems : public TQBStringList {
public:
    std::string GetSQL();
    void Assign(const TQBGroupByItems& source);
    // Rebuilds the entries from the output fields when aggregates and plain fields are mixed.
    void RebuildFromFields();
    // Adds the entry that groups by a plain output field, unless the list holds it already
    // or the field needs none (a literal, a parameter, "*").
    void AddField(const TQBFieldDef& field);
};

enum TQBSortDirection : std::uint8_t { qsdAscending = 0, qsdDescending = 1 };

// ORDER BY entries with a direction each.
class TQBOrderByItems : public TQBStringList {
public:
    void Add(std::string text) override { Add(std::move(text), qsdAscending); }
    void Add(std::string text, TQBSortDirection direction);
    void Delete(int index) override;
    void Clear() override;
    // Ascending for an index outside the list.
    TQBSortDirection Direction(int index) const;
    void SetDirection(int index, TQBSortDirection direction);
    const std::vector<TQBSortDirection>& Directions() const { return FDirections; }

    std::string GetSQL() const;
    void Assign(const TQBOrderByItems& source);

private:
    std::vector<TQBSortDirection> FDirections;
};

} // namespace orv::qb
