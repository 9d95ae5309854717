#pragma once

#include "querybuilder/ui/TQBCriterionPanel.h"

namespace orv::qb::ui {

// The conditions of the HAVING clause ("Grouping criteria"), with aggregate functions
// around either side of a condition.
class TQBHavingPanel : public TQBCriterionPanel {
public:
    explicit TQBHavingPanel(QWidget* parent) : TQBCriterionPanel(parent, true) {}
};

} // namespace orv::qb::ui
