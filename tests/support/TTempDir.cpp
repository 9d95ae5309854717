/*
 * Creates a unique folder with mkdtemp, which fills in the XXXXXX suffix in place. The destructor
 * removes the folder recursively and ignores errors, so it never throws.
 */
#include "TTempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace orv::test {

TTempDir::TTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TTempDir::OpenToEveryone() const {
    std::filesystem::permissions(path_, std::filesystem::perms::all);
}

} // namespace orv::test
