#pragma once
// The tables, views and procedures of a source database, read from its system tables.

#include <string>
#include <vector>

namespace orv::fb {
class TFbTransaction;
}

namespace orv::workbench {

struct TDatabaseObjects {
    std::vector<std::string> tables; // system relations included
    std::vector<std::string> views;
    std::vector<std::string> procedures;
};

// Names trimmed, in the order the server sorts them. Runs in the caller's transaction; the
// statements are closed again before it returns or raises.
TDatabaseObjects ReadDatabaseObjects(fb::TFbTransaction& transaction);

} // namespace orv::workbench
