#pragma once
// Commands as action objects with one update handler per window.
//
// A TAction is a QAction with a category and an execute handler. Every way a command can
// run (menu, shortcut, button, code) goes through TActionList::Execute, which first lets the
// update handler recompute the enabled states and check marks and then runs the command only
// if it is still enabled. The update handler also runs whenever the application becomes idle
// (see TApplicationEvents), so menus, buttons and shortcuts always show current states.

#include <QAction>
#include <functional>
#include <vector>

namespace orv::app {

class TActionList;

class TAction : public QAction {
    Q_OBJECT
public:
    TAction(TActionList& list, const QString& name, const QString& category,
            const QString& caption);

    const QString& Category() const { return FCategory; }

    // "Short|Long": the short hint is the tooltip, the long one goes to the status bar.
    void SetHint(const QString& hint);

    // Runs the command from code: rules first, then the handler if enabled. Returns whether
    // it ran. Errors of the handler reach the caller.
    bool Execute();
    // Runs the command for the user from an entry point of its own (a button, a second menu
    // entry): as Execute, but an error goes to the standard error box, as for the menu entry.
    void UserExecute();

    std::function<void()> OnExecute;

private:
    TActionList& FList;
    QString FCategory;
};

class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject* parent = nullptr);

    // The window's update handler: sets enabled states and check marks of its commands.
    std::function<void()> OnUpdate;

    const std::vector<TAction*>& Actions() const { return FActions; }
    TAction* Find(const QString& name) const;

    void Update();
    // Runs a command from code (see TAction::Execute).
    bool Execute(TAction& action);

private:
    friend class TAction;
    void Add(TAction* action) { FActions.push_back(action); }
    // The user chose the command; `checked` is the mark Qt has already switched it to.
    void Triggered(TAction& action, bool checked);

    std::vector<TAction*> FActions; // children of their owner
    bool FUpdating = false;
};

// A second menu entry for a command, with a shortcut of its own (the File menu's Html entry
// shows Ctrl+Alt+H while the command's own shortcut is Ctrl+H). It mirrors the command's
// caption, state and check mark and runs the command itself.
class TActionLink : public QAction {
    Q_OBJECT
public:
    TActionLink(TAction& target, const QKeySequence& shortcut, QObject* parent);

    TAction& Target() const { return FTarget; }

private:
    void Mirror();

    TAction& FTarget;
};

} // namespace orv::app
