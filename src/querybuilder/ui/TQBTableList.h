#pragma once

#include "querybuilder/ui/QBFieldTypes.h"

#include <string>
#include <string_view>

namespace orv::qb::ui {

class TQBWorkArea;
class TQBTable;
class TQBLink;

// The windows of the builder's canvas as the application sees them: front-most first, added
// with automatic placement.
class TQBTableList {
public:
    explicit TQBTableList(TQBWorkArea& canvas) : FCanvas(canvas) {}

    int Count() const;
    TQBTable* Items(int index) const;
    // nullptr when OnAddRemoveTable refuses the window.
    TQBTable* AddTable(const std::string& name, const std::string& alias,
                       const TQBFieldSource& fields);
    TQBTable* AddStoredProc(const std::string& name, const std::string& alias,
                            const TQBProcParams& params, const TQBFieldSource& fields);
    // The first window whose key is key by the model's name comparison.
    TQBTable* FindTable(std::string_view key) const;

private:
    TQBWorkArea& FCanvas;
};

// The links of the builder's canvas.
class TQBLinkList {
public:
    explicit TQBLinkList(TQBWorkArea& canvas) : FCanvas(canvas) {}

    int Count() const;
    // nullptr for an index outside the list.
    TQBLink* Items(int index) const;

private:
    TQBWorkArea& FCanvas;
};

} // namespace orv::qb::ui
