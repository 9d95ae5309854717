#pragma once
// The button bar under a configuration grid: moving through the rows and inserting,
// deleting, editing, posting, cancelling and refreshing them. Each button is enabled only
// when its operation makes sense for the cursor's position and state.

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

class QToolButton;

namespace orv::config::ui {

class TConfigGrid;

enum class TNavigatorButton {
    nbFirst,
    nbPriorPage,
    nbPrior,
    nbNext,
    nbNextPage,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
};

class TConfigNavigator : public QWidget {
    Q_OBJECT
public:
    TConfigNavigator(TConfigGrid& grid, const std::vector<TNavigatorButton>& buttons,
                     QWidget* parent = nullptr);

    // Null when the bar has no such button.
    QToolButton* Button(TNavigatorButton button) const;

    // What Refresh does; by default it posts pending changes and reads the rows again.
    std::function<void()> OnRefresh;

    void UpdateButtons();

private:
    void Run(TNavigatorButton button);

    TConfigGrid& grid_;
    std::map<TNavigatorButton, QToolButton*> buttons_; // children
};

} // namespace orv::config::ui
