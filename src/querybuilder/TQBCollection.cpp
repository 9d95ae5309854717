/*
 * Links model items and collections to their select parser and passes change notices upward. An
 * item finds its parser through its own link, then its collection, then the item above it outside
 * any collection. A collection finds it through its own link, then its owning item. Quoting, name
 * comparison and keyword formatting go through the parser found this way. When none is reachable
 * they fall back to the plain text or an exact comparison. Attach and Detach keep each item's
 * collection pointer in step with where it sits.
 */
#include "querybuilder/TQBCollection.h"

#include "querybuilder/TQBSelectParser.h"

namespace orv::qb {

// Because of this lookup order, an item's own link wins over its collection's. The result is
// nullptr only when no link exists anywhere up the chain.
TQBSelectParser* TQBCollectionItem::Parser() const {
    if (FParser)
        return FParser;
    if (FCollection)
        return FCollection->Parser();
    if (const TQBCollectionItem* owner = OwnerOutsideCollection())
        return owner->Parser();
    return nullptr;
}

void TQBCollectionItem::SetParser(TQBSelectParser* parser) {
    FParser = parser;
}

int TQBCollectionItem::Index() const {
    // IndexOf searches the collection linearly, so an item in no collection gets -1.
    return FCollection ? FCollection->IndexOf(this) : -1;
}

std::string TQBCollectionItem::QuoteItemName(std::string_view text) const {
    const TQBSelectParser* parser = Parser();
    return parser ? parser->Scanner().QuoteName(text) : std::string(text);
}

bool TQBCollectionItem::SameName(std::string_view a, std::string_view b) const {
    const TQBSelectParser* parser = Parser();
    return parser ? parser->SameName(a, b) : a == b;
}

std::string TQBCollectionItem::FormatFunctionName(std::string_view text) const {
    const TQBSelectParser* parser = Parser();
    return parser ? parser->FormatFunctionName(text) : std::string(text);
}

std::string TQBCollectionItem::FormatKeyword(std::string_view text) const {
    const TQBSelectParser* parser = Parser();
    return parser ? parser->FormatKeyword(text) : std::string(text);
}

void TQBCollectionItem::Changed() {
    // An item in a collection reports through ItemChanged, which derived collections override to
    // record which item changed. An item outside any collection passes the change to its owner
    // instead.
    if (FCollection) {
        FCollection->ItemChanged(*this);
        return;
    }
    if (TQBCollectionItem* owner = OwnerOutsideCollection())
        owner->Changed();
}

void TQBCollectionItem::CollectionChanged() {
    // Unlike Changed, this bypasses ItemChanged. An item with no collection still falls back to
    // its owner's Changed.
    if (FCollection) {
        FCollection->Changed();
        return;
    }
    if (TQBCollectionItem* owner = OwnerOutsideCollection())
        owner->Changed();
}

void TQBCollectionItem::AssignParserLink(const TQBCollectionItem& source) {
    // The source's link is taken only when no parser is reachable at all, so one reachable through
    // the collection or an owner wins.
    if (!Parser())
        FParser = source.FParser;
}

TQBSelectParser* TQBCollectionBase::Parser() const {
    if (FParser)
        return FParser;
    return FOwnerItem ? FOwnerItem->Parser() : nullptr;
}

void TQBCollectionBase::SetParser(TQBSelectParser* parser) {
    FParser = parser;
    // Each item gets the parser through its own SetParser, so items that override it, such as
    // criteria, pass it on through their own subtrees.
    for (int i = 0; i < Count(); ++i)
        ItemAt(i).SetParser(parser);
}

bool TQBCollectionBase::SameName(std::string_view a, std::string_view b) const {
    const TQBSelectParser* parser = Parser();
    return parser ? parser->SameName(a, b) : a == b;
}

std::string TQBCollectionBase::FormatKeyword(std::string_view text) const {
    const TQBSelectParser* parser = Parser();
    return parser ? parser->FormatKeyword(text) : std::string(text);
}

int TQBCollectionBase::IndexOf(const TQBCollectionItem* item) const {
    for (int i = 0; i < Count(); ++i)
        if (&ItemAt(i) == item)
            return i;
    return -1;
}

TQBNotifier* TQBCollectionBase::ParentNotifier() const {
    if (FOwnerItem) {
        // For a nested collection, the walk climbs past items that sit outside any collection up
        // to the first enclosing collection, which becomes the next notifier.
        for (TQBCollectionItem* item = FOwnerItem; item; item = item->OwnerOutsideCollection())
            if (item->Collection())
                return item->Collection();
        return nullptr;
    }
    // A top-level collection of a model passes its changes on to the model's notifier.
    const TQBSelectParser* parser = Parser();
    return parser ? parser->ModelParentOf(this) : nullptr;
}

void TQBCollectionBase::Attach(TQBCollectionItem& item) {
    // The link is set before the item joins, so the item sees whether its parser changed.
    // An item moving between collections of the same parser keeps its links as they are.
    if (TQBSelectParser* parser = Parser(); parser && item.FParser != parser)
        item.SetParser(parser);
    item.FCollection = this;
}

void TQBCollectionBase::Detach(TQBCollectionItem& item) {
    // Only the collection pointer is cleared, so an item that was taken out keeps its parser link.
    item.FCollection = nullptr;
}

} // namespace orv::qb
