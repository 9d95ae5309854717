#pragma once

#include "querybuilder/TQBModelChange.h"
#include "querybuilder/TQBNotifier.h"

#include <functional>
#include <utility>
#include <vector>

namespace orv::qb {

class TQBSelectParser;

// The notifier of a whole query model. The top-level collections (tables, joins, WHERE,
// HAVING, GROUP BY, ORDER BY) pass their changes and their update brackets on to it, so an
// update guard on it or on any of them makes its observers hear once, with every change
// made inside, in order. Plain observers (Subscribe) hear that something changed; change
// observers (SubscribeChanges) also hear what.
class TQBModelNotifier : public TQBNotifier {
public:
    using TChangeObserver = std::function<void(const TQBChanges& changes)>;

    explicit TQBModelNotifier(TQBSelectParser& parser) : FParser(parser) {}

    // Returns an id for UnsubscribeChanges.
    int SubscribeChanges(TChangeObserver observer);
    void UnsubscribeChanges(int id);

    // Records a change; it is delivered with the next notification. The model's own
    // operations call Changed afterwards; a caller outside them does too. Nothing is recorded
    // while nobody observes changes: an observer hears about the changes made after it
    // subscribed.
    void Report(TQBChange change);
    // Whether a change reported now would be recorded; reporters skip building it otherwise.
    bool Recording() const { return !FChangeObservers.empty() && !FResetPending; }
    // Changes recorded and not yet delivered.
    const TQBChanges& Pending() const { return FPendingChanges; }
    // Clears every pointer to item in the changes not yet delivered (item is leaving the
    // model). For a table, the pointers to its fields go too.
    void Forget(const void* item);
    // True while changes are only recorded as a reset: the model is being replaced.
    bool ResetPending() const { return FResetPending; }

protected:
    void ChildChanged(TQBNotifier& child) override;
    void Notify() override;

private:
    // Merges a change into one not yet delivered about the same item; true when merged.
    bool Merge(const TQBChange& change);

    TQBSelectParser& FParser;
    TQBChanges FPendingChanges;
    bool FResetPending = false;
    std::vector<std::pair<int, TChangeObserver>> FChangeObservers;
    int FNextChangeId = 1;
};

} // namespace orv::qb
