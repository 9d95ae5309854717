#pragma once

#include "querybuilder/ui/TQBCanvasLook.h"

#include <QFlags>
#include <string>

// The option objects of the builder component besides the canvas's colours and options.
namespace orv::qb::ui {

enum TQBVisibleTab {
    qbtCriterions = 0x1,
    qbtSelection = 0x2,
    qbtGroupCriterions = 0x4,
    qbtSorting = 0x8,
};
Q_DECLARE_FLAGS(TQBVisibleTabs, TQBVisibleTab)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQBVisibleTabs)

inline constexpr TQBVisibleTabs AllVisibleTabs =
    TQBVisibleTabs(qbtCriterions | qbtSelection | qbtGroupCriterions | qbtSorting);

struct TQBStyle {
    // The buttons of the criteria panels.
    TQBButtonStyle ButtonStyle = qbsFlat;
    TQBObjectStyle ObjectStyle;
};

enum TQBStorageType { qstNone, qstIniFile, qstRegistry };

// Where the diagram layout (and the SQL text) is kept between runs. The program keeps it
// switched off. qstRegistry stands for the desktop's own settings store: RegistryPath names
// the settings file there (QSettings' native store under the application's name).
struct TQBStorage {
    TQBStorageType StorageType = qstNone;
    std::string IniFileName;
    unsigned RegistryRoot = 0x80000001; // the current user's store; kept for the stored form
    std::string RegistryPath;
    bool IncludeSQL = true;
};

} // namespace orv::qb::ui
