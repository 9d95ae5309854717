#pragma once

#include "querybuilder/ui/QBFieldTypes.h"

#include <string>

namespace orv::qb::ui {

class TQBTable;

enum TQBListItemKind : int {
    qlkParameter = 1, // an input parameter of a procedure window
    qlkField = 2,
};

// One row of a window: a field, or an input parameter of a procedure. Rows keep their
// address for the life of their window, so links may point at them.
struct TQBListItem {
    TQBTable* Table = nullptr;
    std::string Name;
    TQBValue Value;
    TQBFieldType DataType = TQBFieldType::ftUnknown;
    TQBListItemKind Kind = qlkField;
    bool Checked = false;
    bool Highlighted = false; // drawn bold: a selected link ends here
    bool IsNull = true;
    bool Busy = false; // the program itself is setting the check mark of a parameter row

    bool IsField() const { return Kind == qlkField; }
};

} // namespace orv::qb::ui
