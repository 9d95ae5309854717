/*
 * Changed either calls Notify at once or, while an update bracket is open, only marks a change as
 * pending. The outermost EndUpdate runs Updated and then sends that one pending Notify. Notify
 * tells every observer first and then the parent notifier, through ChildChanged.
 */
#include "querybuilder/TQBNotifier.h"

#include <algorithm>

namespace orv::qb {

int TQBNotifier::Subscribe(TObserver observer) {
    const int id = FNextId++;
    FObservers.emplace_back(id, std::move(observer));
    return id;
}

void TQBNotifier::Unsubscribe(int id) {
    std::erase_if(FObservers, [id](const auto& entry) { return entry.first == id; });
}

void TQBNotifier::BeginUpdate() {
    if (FUpdateCount++ > 0)
        return;
    FBracketParent = ParentNotifier();
    if (FBracketParent)
        FBracketParent->BeginUpdate();
}

void TQBNotifier::EndUpdate() {
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount > 0)
        return;
    Updated();
    if (FPending) {
        FPending = false;
        Notify();
    }
    // This closes the bracket on the parent remembered by BeginUpdate, not on whatever
    // ParentNotifier returns now.
    if (TQBNotifier* parent = std::exchange(FBracketParent, nullptr))
        parent->EndUpdate();
}

void TQBNotifier::Changed() {
    if (FUpdateCount > 0) {
        FPending = true;
        return;
    }
    Notify();
}

void TQBNotifier::Notify() {
    if (!FObservers.empty()) {
        // A copy, so that an observer may unsubscribe while being told.
        const auto observers = FObservers;
        for (const auto& entry : observers)
            entry.second(*this);
    }
    if (TQBNotifier* parent = ParentNotifier())
        parent->ChildChanged(*this);
}

} // namespace orv::qb
