#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv::fb {
class TFbStatement;
}

namespace orv::cube {

// One row of the database list as a load sees it.
struct TCubeSourceDatabase {
    int position = 0; // 1-based row in the database list
    std::string databasePath;
    std::string loginName;
    std::string loginPassword;
    std::string aliasName;
    bool refreshData = false; // takes part in loading
    // Not empty: the database cannot be loaded for a reason known before connecting (a stored
    // password this user's key cannot open); loading it fails with this message.
    std::string preparedError;
};

// The saved value of one parameter of the query; no value binds NULL.
struct TCubeSavedParam {
    std::string name;
    std::optional<std::string> value;
};

// Everything a load needs, copied out of the configuration store on the thread that owns it,
// so that fetching can run on other threads without touching the store. A plain value.
struct TCubeLoadJob {
    bool refresh = false;
    std::string queryName; // NAME of the query; written into every row as QueryName
    std::string sqlText;
    std::vector<TCubeSavedParam> params;
    std::vector<TCubeSourceDatabase> databases; // every row of the list, in its order
    // Databases fetched at the same time (at least 1).
    int concurrentFetches = 4;

    // Binds the saved values to every parameter item of a prepared statement: the value of
    // the saved row of the same name (letter case ignored), NULL when that row holds none.
    // A parameter without a saved row at all raises ECubeError (MissingParamValueText).
    void ApplySavedParamValues(fb::TFbStatement& statement) const;

    int FlaggedCount() const;
};

} // namespace orv::cube
