#pragma once

#include "querybuilder/ui/TQBCriterionPanel.h"

namespace orv::qb::ui {

// The conditions of the WHERE clause ("Criteria").
class TQBWherePanel : public TQBCriterionPanel {
public:
    explicit TQBWherePanel(QWidget* parent) : TQBCriterionPanel(parent, false) {}
};

} // namespace orv::qb::ui
