#include "app/TActionList.h"

#include "app/Globals.h"

#include <QActionGroup>

namespace orv::app {

TAction::TAction(TActionList& list, const QString& name, const QString& category,
                 const QString& caption)
    : QAction(caption, list.parent() ? list.parent() : &list), FList(list), FCategory(category) {
    setObjectName(name);
    FList.Add(this);
    connect(this, &QAction::triggered, this,
            [this](bool checked) { FList.Triggered(*this, checked); });
}

void TAction::SetHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    setToolTip(bar < 0 ? hint : hint.left(bar));
    setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

bool TAction::Execute() {
    return FList.Execute(*this);
}

void TAction::UserExecute() {
    RunShowingErrors([this] { Execute(); });
}

TActionList::TActionList(QObject* parent) : QObject(parent) {}

TAction* TActionList::Find(const QString& name) const {
    for (TAction* action : FActions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TActionList::Update() {
    // A handler that runs a command from code would otherwise come back here.
    if (FUpdating || !OnUpdate)
        return;
    FUpdating = true;
    try {
        OnUpdate();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

bool TActionList::Execute(TAction& action) {
    Update();
    if (!action.isEnabled())
        return false;
    if (action.isCheckable()) {
        // A radio member is switched on; a toggle switches over.
        const bool exclusive = action.actionGroup() && action.actionGroup()->isExclusive();
        action.setChecked(exclusive ? true : !action.isChecked());
    }
    if (action.OnExecute)
        action.OnExecute();
    return true;
}

void TActionList::Triggered(TAction& action, bool checked) {
    // Qt has already switched the mark of a checkable command; the update handler puts the
    // marks back to the state they show, so the new mark is given again once the rules allow
    // the command to run.
    RunShowingErrors([&] {
        Update();
        if (!action.isEnabled())
            return;
        if (action.isCheckable())
            action.setChecked(checked);
        if (action.OnExecute)
            action.OnExecute();
    });
}

TActionLink::TActionLink(TAction& target, const QKeySequence& shortcut, QObject* parent)
    : QAction(parent), FTarget(target) {
    setObjectName(target.objectName() + QStringLiteral("Link"));
    setShortcut(shortcut);
    Mirror();
    connect(&FTarget, &QAction::changed, this, &TActionLink::Mirror);
    connect(this, &QAction::triggered, &FTarget, [this] { FTarget.UserExecute(); });
}

void TActionLink::Mirror() {
    setText(FTarget.text());
    setToolTip(FTarget.toolTip());
    setStatusTip(FTarget.statusTip());
    setEnabled(FTarget.isEnabled());
    setCheckable(FTarget.isCheckable());
    setChecked(FTarget.isChecked());
}

} // namespace orv::app
