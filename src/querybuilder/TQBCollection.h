#pragma once

#include "querybuilder/TQBNotifier.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::qb {

class TQBSelectParser;
class TQBCollectionBase;

// Base of every model item. An item reaches its parser through its own link or, when that
// is empty, through the collection it sits in; names are quoted, compared and case-formatted
// through that parser.
class TQBCollectionItem {
public:
    TQBCollectionItem() = default;
    TQBCollectionItem(const TQBCollectionItem&) = delete;
    TQBCollectionItem& operator=(const TQBCollectionItem&) = delete;
    virtual ~TQBCollectionItem() = default;

    TQBSelectParser* Parser() const;
    virtual void SetParser(TQBSelectParser* parser);
    TQBCollectionBase* Collection() const { return FCollection; }
    int Index() const;

    // The scanner's QuoteName; the text unchanged when no parser is reachable.
    std::string QuoteItemName(std::string_view text) const;
    bool SameName(std::string_view a, std::string_view b) const;
    std::string FormatFunctionName(std::string_view text) const;
    std::string FormatKeyword(std::string_view text) const;

    // The item above this one when it sits in no collection; nullptr by default.
    virtual TQBCollectionItem* OwnerOutsideCollection() const { return nullptr; }

protected:
    // Tells the collection (and through it, its observers) that this item changed.
    void Changed();
    // Tells the collection's observers without saying which item changed: for an item that
    // reports what changed itself.
    void CollectionChanged();
    // Takes the parser link of source when this item has none of its own.
    void AssignParserLink(const TQBCollectionItem& source);

private:
    friend class TQBCollectionBase;
    TQBSelectParser* FParser = nullptr;
    TQBCollectionBase* FCollection = nullptr;
};

// Untyped part of a collection: the parser link, the owning item and change notification.
class TQBCollectionBase : public TQBNotifier {
public:
    explicit TQBCollectionBase(TQBCollectionItem* ownerItem = nullptr) : FOwnerItem(ownerItem) {}

    TQBSelectParser* Parser() const;
    // Sets the link and passes it to every item.
    void SetParser(TQBSelectParser* parser);
    TQBCollectionItem* OwnerItem() const { return FOwnerItem; }
    // Exact when there is no parser or the parser is case-sensitive; else ignoring case.
    bool SameName(std::string_view a, std::string_view b) const;
    std::string FormatKeyword(std::string_view text) const;

    // An item of this collection changed; derived collections record what changed.
    virtual void ItemChanged(TQBCollectionItem& /*item*/) { Changed(); }

    virtual int Count() const = 0;
    virtual TQBCollectionItem& ItemAt(int index) const = 0;
    int IndexOf(const TQBCollectionItem* item) const;

protected:
    TQBNotifier* ParentNotifier() const override;
    void Attach(TQBCollectionItem& item);
    static void Detach(TQBCollectionItem& item);

private:
    TQBSelectParser* FParser = nullptr;
    TQBCollectionItem* FOwnerItem = nullptr;
};

// A collection that owns its items; an item keeps its address while it is in the collection.
// Derived collections react to insertions and deletions through Inserted and Deleting.
template <class T> class TQBCollection : public TQBCollectionBase {
public:
    using TQBCollectionBase::TQBCollectionBase;

    int Count() const override { return static_cast<int>(FItems.size()); }
    T& ItemAt(int index) const override { return *FItems[index]; }
    T& operator[](int index) const { return *FItems[index]; }
    bool IsEmpty() const { return FItems.empty(); }

    T& Add() { return Insert(Count()); }
    T& Insert(int index) { return InsertItem(index, CreateItem()); }
    T& InsertItem(int index, std::unique_ptr<T> item) {
        T& ref = *item;
        FItems.insert(FItems.begin() + index, std::move(item));
        Attach(ref);
        Inserted(ref);
        Changed();
        return ref;
    }
    void Delete(int index) { Remove(FItems[index].get()); }
    // Deletes the item if it is in this collection.
    void Remove(const T* item) {
        if (IndexOf(item) < 0)
            return;
        Deleting(const_cast<T&>(*item));
        // Deleting may have changed the collection, so look the item up again.
        const int index = IndexOf(item);
        if (index < 0)
            return;
        std::unique_ptr<T> owned = std::move(FItems[index]);
        FItems.erase(FItems.begin() + index);
        Detach(*owned);
        Changed();
    }
    // Takes an item out without the deletion cascades; the caller owns it.
    std::unique_ptr<T> Extract(int index) {
        std::unique_ptr<T> owned = std::move(FItems[index]);
        FItems.erase(FItems.begin() + index);
        Detach(*owned);
        Extracted(*owned);
        Changed();
        return owned;
    }
    // Deletes every item, each with its deletion cascades.
    void Clear() {
        TQBUpdateGuard guard(*this);
        while (!FItems.empty())
            Delete(Count() - 1);
        Changed();
    }
    // Drops every item without cascades: for emptying the whole model at once.
    void DeleteAll() {
        if (FItems.empty())
            return;
        for (auto& item : FItems) {
            Dropping(*item);
            Detach(*item);
        }
        FItems.clear();
        AllDeleted();
        Changed();
    }
    // Takes every item out without the deletion cascades; the caller owns them.
    std::vector<std::unique_ptr<T>> ExtractAll() {
        std::vector<std::unique_ptr<T>> items = std::move(FItems);
        FItems.clear();
        for (auto& item : items) {
            Dropping(*item);
            Detach(*item);
        }
        if (!items.empty()) {
            AllDeleted();
            Changed();
        }
        return items;
    }
    void Move(int from, int to) {
        if (from == to)
            return;
        std::unique_ptr<T> owned = std::move(FItems[from]);
        FItems.erase(FItems.begin() + from);
        FItems.insert(FItems.begin() + to, std::move(owned));
        Changed();
    }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    virtual std::unique_ptr<T> CreateItem() { return std::make_unique<T>(); }
    virtual void Inserted(T&) {}
    virtual void Deleting(T&) {}
    // After an item was taken out, or all of them: links that others keep to them must go.
    virtual void Extracted(T&) {}
    // Before DeleteAll or ExtractAll takes an item out, without cascades.
    virtual void Dropping(T&) {}
    virtual void AllDeleted() {}

    std::vector<std::unique_ptr<T>> FItems;
};

} // namespace orv::qb
