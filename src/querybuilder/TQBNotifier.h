#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace orv::qb {

// Change notification for the model's collections. Observers hear about a change at once,
// or once at the end of the outermost update bracket when changes happened inside it.
// A collection nested in an item passes its changes on to the collection above it, so an
// observer of a top-level collection hears about changes anywhere below. An update bracket
// opened on a notifier holds the brackets of the notifiers above it open too, so that one
// guard anywhere in the model makes every observer above it hear once.
class TQBNotifier {
public:
    using TObserver = std::function<void(TQBNotifier& sender)>;

    TQBNotifier() = default;
    TQBNotifier(const TQBNotifier&) = delete;
    TQBNotifier& operator=(const TQBNotifier&) = delete;
    virtual ~TQBNotifier() = default;

    // Returns an id for Unsubscribe.
    int Subscribe(TObserver observer);
    void Unsubscribe(int id);

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // Reports a change: to the observers now, or at the end of the current bracket.
    void Changed();

protected:
    // Runs at the end of every outermost update bracket, before observers are told.
    virtual void Updated() {}
    // The notifier that hears about this one's changes, if any.
    virtual TQBNotifier* ParentNotifier() const { return nullptr; }
    // A notifier below this one told its observers; by default this one changed too.
    virtual void ChildChanged(TQBNotifier& /*child*/) { Changed(); }
    // Tells the observers, then the notifier above.
    virtual void Notify();

private:
    std::vector<std::pair<int, TObserver>> FObservers;
    int FNextId = 1;
    int FUpdateCount = 0;
    bool FPending = false;
    // The notifier above whose bracket this one's outermost bracket holds open.
    TQBNotifier* FBracketParent = nullptr;
};

// Holds an update bracket open for its lifetime.
class TQBUpdateGuard {
public:
    explicit TQBUpdateGuard(TQBNotifier& notifier) : FNotifier(notifier) {
        FNotifier.BeginUpdate();
    }
    ~TQBUpdateGuard() { FNotifier.EndUpdate(); }
    TQBUpdateGuard(const TQBUpdateGuard&) = delete;
    TQBUpdateGuard& operator=(const TQBUpdateGuard&) = delete;

private:
    TQBNotifier& FNotifier;
};

} // namespace orv::qb
