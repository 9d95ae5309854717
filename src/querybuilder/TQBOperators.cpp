/*
 * Keeps the operator table as owned pointers, so an item keeps its address across later Add and
 * Delete calls. Every change calls Changed. Assign and FillDefaults wrap their many changes in one
 * update bracket, so observers hear only once. The look-ups scan in order, ignore letter case and
 * return the first match.
 */
#include "querybuilder/TQBOperators.h"

#include "querybuilder/QBStringUtils.h"

namespace orv::qb {

TQBOperator& TQBOperators::Add() {
    FItems.push_back(std::make_unique<TQBOperator>());
    Changed();
    return *FItems.back();
}

TQBOperator& TQBOperators::Add(std::string captionAndName, int count, std::string relate,
                               std::string prefix, std::string postfix, bool commaList) {
    auto item = std::make_unique<TQBOperator>();
    item->Caption = captionAndName;
    item->Name = std::move(captionAndName);
    item->Count = count;
    item->Relate = std::move(relate);
    item->Prefix = std::move(prefix);
    item->Postfix = std::move(postfix);
    item->CommaList = commaList;
    FItems.push_back(std::move(item));
    Changed();
    return *FItems.back();
}

void TQBOperators::Delete(int index) {
    // index must be in 0..Count()-1; it is not checked here.
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TQBOperators::Clear() {
    FItems.clear();
    Changed();
}

void TQBOperators::Assign(const TQBOperators& source) {
    // Assigning to itself returns early, because clearing first would destroy the very items it is
    // about to copy.
    if (&source == this)
        return;
    TQBUpdateGuard guard(*this);
    FItems.clear();
    for (const auto& item : source.FItems)
        FItems.push_back(std::make_unique<TQBOperator>(*item));
    Changed();
}

// Matches by address, not by content, and returns -1 when the item is not in the table.
int TQBOperators::IndexOf(const TQBOperator* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

const TQBOperator* TQBOperators::FindByCaption(std::string_view caption) const {
    for (const auto& item : FItems)
        if (SameText(item->Caption, caption))
            return item.get();
    return nullptr;
}

const TQBOperator* TQBOperators::FindByName(std::string_view name) const {
    for (const auto& item : FItems)
        if (SameText(item->Name, name))
            return item.get();
    return nullptr;
}

const TQBOperator* TQBOperators::FindByNamePrefix(std::string_view s, bool& partial) const {
    for (const auto& item : FItems) {
        if (StartsWithText(item->Name, s)) {
            partial = !SameText(s, item->Name);
            if (!partial)
                return item.get();
        }
    }
    // No Name matched s exactly, so this falls back to the first prefix match. With the defaults,
    // s = "NOT" returns "NOT LIKE" with partial true, because its Caption is longer than s, so the
    // caller reads another word.
    for (const auto& item : FItems) {
        if (StartsWithText(item->Name, s)) {
            partial = !SameText(s, item->Caption);
            return item.get();
        }
    }
    return nullptr;
}

void TQBOperators::FillDefaults() {
    TQBUpdateGuard guard(*this);
    // These are plain comparisons: Caption and Name are the same text, with one operand.
    for (const char* name : {"=", "<>", "<", ">", "<=", ">=", "LIKE", "NOT LIKE"})
        Add(name);
    Add("IN", 1, "", "(", ")", true);
    Add("NOT IN", 1, "", "(", ")", true);
    Add("BETWEEN", 2, "AND");
    Add("NOT BETWEEN", 2, "AND");
    Add("IS NULL", 0);
    Add("IS NOT NULL", 0);
}

} // namespace orv::qb
