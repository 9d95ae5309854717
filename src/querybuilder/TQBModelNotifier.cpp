/*
 * Collects model changes between notifications and hands them to change observers as one batch.
 * Report drops changes while no change observer exists. Once a reset is reported it swallows every
 * later change, and otherwise a change is merged into a pending one about the same item before
 * being appended. Forget clears pointers to items leaving the model. ChildChanged turns list
 * changes into section records, and Notify hands over the batch, clears the reset state and then
 * runs the plain notification.
 */
#include "querybuilder/TQBModelNotifier.h"

#include "querybuilder/TQBSelectParser.h"

#include <algorithm>

namespace orv::qb {

int TQBModelNotifier::SubscribeChanges(TChangeObserver observer) {
    // Ids start at 1 and only grow, so a removed id is not handed out again.
    const int id = FNextChangeId++;
    FChangeObservers.emplace_back(id, std::move(observer));
    return id;
}

void TQBModelNotifier::UnsubscribeChanges(int id) {
    std::erase_if(FChangeObservers, [id](const auto& entry) { return entry.first == id; });
}

bool TQBModelNotifier::Merge(const TQBChange& change) {
    // Pending records are scanned in order and the first match absorbs the change; added and
    // removed kinds fall to default and are always appended.
    for (TQBChange& pending : FPendingChanges) {
        switch (change.Kind) {
        case qckWhereChanged:
        case qckHavingChanged:
        case qckGroupByChanged:
        case qckOrderByChanged:
        case qckOptionsChanged:
            if (pending.Kind == change.Kind)
                return true;
            break;
        case qckTableChanged:
            if ((pending.Kind == qckTableChanged || pending.Kind == qckTableAdded) &&
                pending.Table == change.Table) {
                // The first old name is kept: a rename A→B then B→C leaves OldTableRef A and
                // TableRef C. A pending qckTableAdded keeps its kind.
                if (pending.Kind == qckTableChanged && pending.OldTableRef.empty())
                    pending.OldTableRef = change.OldTableRef;
                pending.TableRef = change.TableRef;
                pending.TableName = change.TableName;
                return true;
            }
            break;
        case qckAliasRenamed:
            if (pending.Kind == qckAliasRenamed && pending.Table == change.Table) {
                pending.TableRef = change.TableRef;
                return true;
            }
            break;
        case qckFieldChanged:
            if ((pending.Kind == qckFieldChanged || pending.Kind == qckFieldAdded) &&
                pending.Field == change.Field) {
                pending.FieldText = change.FieldText;
                pending.FieldAlias = change.FieldAlias;
                return true;
            }
            break;
        case qckJoinChanged:
            if ((pending.Kind == qckJoinChanged || pending.Kind == qckJoinAdded) &&
                pending.Join == change.Join) {
                // Only JoinAfter is updated, so two edits leave the first JoinBefore and the last
                // JoinAfter.
                pending.JoinAfter = change.JoinAfter;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void TQBModelNotifier::Report(TQBChange change) {
    if (FChangeObservers.empty())
        return;
    // A reset replaces every pending record, and FResetPending makes later reports drop until
    // Notify.
    if (change.Kind == qckReset) {
        // Whatever was recorded before is read again anyway.
        FPendingChanges.clear();
        FPendingChanges.push_back(std::move(change));
        FResetPending = true;
        return;
    }
    if (FResetPending || Merge(change))
        return;
    FPendingChanges.push_back(std::move(change));
}

void TQBModelNotifier::Forget(const void* item) {
    for (TQBChange& change : FPendingChanges) {
        // Clearing a table also clears the field pointer of that same record.
        if (change.Table == item) {
            change.Table = nullptr;
            change.Field = nullptr;
        }
        if (change.Field == item)
            change.Field = nullptr;
        if (change.Join == item)
            change.Join = nullptr;
    }
}

void TQBModelNotifier::ChildChanged(TQBNotifier& child) {
    // Conditions and sort lists are shown as a whole; tables and joins report their own
    // changes item by item.
    if (&child == &FParser.Where())
        Report({.Kind = qckWhereChanged});
    else if (&child == &FParser.Having())
        Report({.Kind = qckHavingChanged});
    else if (&child == &FParser.GroupBy())
        Report({.Kind = qckGroupByChanged});
    else if (&child == &FParser.OrderBy())
        Report({.Kind = qckOrderByChanged});
    // Runs for every child, including tables and joins, which record their own changes.
    Changed();
}

void TQBModelNotifier::Notify() {
    TQBChanges changes = std::move(FPendingChanges);
    // A moved-from vector's contents are unspecified, so it is cleared; reports made during
    // delivery start a fresh batch.
    FPendingChanges.clear();
    FResetPending = false;
    if (!changes.empty() && !FChangeObservers.empty()) {
        // A copy, so that an observer may unsubscribe while being told.
        const auto observers = FChangeObservers;
        for (const auto& entry : observers)
            entry.second(changes);
    }
    TQBNotifier::Notify();
}

} // namespace orv::qb
