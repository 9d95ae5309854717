#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv::config {

class TApplicationData;

// Told before each step of the sample creation: what is being done, and how many of the
// steps are done.
using TSampleProgress = std::function<void(const std::string& status, int done, int total)>;

struct TSampleDatabases {
    std::vector<std::string> files;   // the branch databases, absolute paths
    std::vector<std::string> aliases; // as registered
    std::string queryName;
};

// Where the samples go unless told otherwise: "Samples" in the user's data folder.
std::string DefaultSampleFolder();

// Gives a newcomer something to explore: three branch databases of a small wholesale
// business (embedded database files in `folder`, by default DefaultSampleFolder), each
// registered in DATABASES for loading, and the saved query "Sample Sales" with its one
// parameter and a saved value for it, so that Connect gathers one cube of all three.
//
// Running it again re-creates: the files are made anew (each built under a temporary name
// and renamed over the old one when complete), their registrations (found by path) are
// updated in place, keeping the alias the user may have given them, and the query (found by
// name) gets back its text and value. No registration is ever added twice. An alias taken
// by another database gets a number. The login is SYSDBA with the configuration database's
// password setting, stored the way the store keeps passwords.
//
// The store must be open. Throws on failure with the engine's or the store's message; the
// databases done by then stay registered.
TSampleDatabases CreateSampleDatabases(TApplicationData& store, const std::string& folder = {},
                                       const TSampleProgress& progress = {});

} // namespace orv::config
