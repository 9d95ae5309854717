#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace orv::qb {
class TQBSelectParser;
}

namespace orv::qb::ui {

// The widget of a criteria tab ("Criteria" for WHERE, "Grouping criteria" for HAVING) and
// what the builder component asks of it.
struct TQBCriteriaPage {
    QWidget* Widget = nullptr;
    std::function<void()> Clear;
    std::function<void()> RefreshFromModel;
    // Closes an open in-place editor; false when one was open (the tab then stays).
    std::function<bool()> CloseEditor;
    // Replaces the qualifier oldKey by newKey (both quoted as names) in the condition rows.
    std::function<void(const std::string& oldKey, const std::string& newKey)> RenameTable;
};

// Creates the panel of a criteria tab on parent, bound to parser.
TQBCriteriaPage CreateCriteriaPage(QWidget* parent, TQBSelectParser& parser, bool having);

} // namespace orv::qb::ui
