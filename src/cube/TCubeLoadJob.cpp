/*
 * Binds the saved parameter values of a load job to a prepared statement and counts the databases
 * flagged for loading.
 */
#include "cube/TCubeLoadJob.h"

#include "cube/CubeTexts.h"
#include "cube/ECubeError.h"
#include "firebird/ParamScanner.h"
#include "firebird/TFbStatement.h"

#include <algorithm>

namespace orv::cube {

void TCubeLoadJob::ApplySavedParamValues(fb::TFbStatement& statement) const {
    for (int i = 0; i < statement.ParamCount(); ++i) {
        const std::string& name = statement.ParamName(i);
        const auto saved =
            std::find_if(params.begin(), params.end(),
                         [&](const TCubeSavedParam& p) { return fb::SameParamName(p.name, name); });
        if (saved == params.end())
            throw ECubeError(MissingParamValueText(name, queryName));
        if (saved->value)
            statement.SetText(i, *saved->value);
        else
            statement.SetNull(i);
    }
}

int TCubeLoadJob::FlaggedCount() const {
    // Counts only the rows with refreshData set, whatever their preparedError holds.
    return static_cast<int>(std::count_if(databases.begin(), databases.end(),
                                          [](const auto& d) { return d.refreshData; }));
}

} // namespace orv::cube
