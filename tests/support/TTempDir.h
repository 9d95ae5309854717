#pragma once

#include <filesystem>
#include <string>

namespace orv::test {

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes. Folders that a Firebird server must write into are opened up for every user.
class TTempDir {
public:
    explicit TTempDir(const std::string& prefix = "orvalon-test");
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    ~TTempDir();

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    void OpenToEveryone() const;

private:
    std::filesystem::path path_;
};

} // namespace orv::test
