#pragma once

#include "cube/TCubeLoadJob.h"

#include <string>

namespace orv::config {
class TApplicationData;
}

namespace orv::cube {

// Copies a load job out of the configuration store, on the thread that owns it: the current
// query (its NAME, SQL_TEXT and saved parameter values, pending edits of the parameter grid
// posted first) and every row of the database list with its passwords opened. A password
// this user's key cannot open marks its database with UnreadablePasswordText; the stored
// value is left as it is. concurrentFetches comes from CubeConcurrentFetches().
TCubeLoadJob MakeCubeLoadJob(config::TApplicationData& data, bool refresh = false);

// Makes the query of that name current (LocateQueryByName: "Query %s not found!") and copies
// the refresh job for it.
TCubeLoadJob MakeCubeRefreshJob(config::TApplicationData& data, const std::string& queryName);

// Databases fetched at the same time: the setting "CubeLoading/ConcurrentFetches" of the
// program's settings file, 4 when unset, at least 1.
int CubeConcurrentFetches();

} // namespace orv::cube
