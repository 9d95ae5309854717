/*
 * Creates a uniquely named empty file beside the target, lets a writer fill it through
 * TemporaryPath, and on Commit flushes it to disk and renames it over the target. The destructor
 * deletes the temporary file unless Commit succeeded, so the order is: construct, write, then
 * Commit.
 */
#include "cube/export/PivotExportFile.h"

#include "cube/export/PivotExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace orv::cube {

// Pairs the user's path with the C library's text for the error number, as taken from errno.
std::string ExportWriteFailure(const std::string& path, int error) {
    return "Cannot write the file " + path + ": " + std::strerror(error);
}

TPivotExportFile::TPivotExportFile(std::string path) : path_(std::move(path)) {
    const std::filesystem::path target(path_);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        // Eight hex digits of random suffix. With O_EXCL a clash with an existing name only
        // retries, up to 100 times, after which the error reported is EEXIST.
        std::snprintf(suffix, sizeof suffix, "%08x", random());
        auto name = target;
        name.replace_filename("." + target.filename().string() + "." + suffix + ".tmp");
        // 0666 under the umask: the permissions of any new file the user writes.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            temporary_ = name.string();
            return;
        }
        // Any failure other than a name clash, such as a missing folder or no permission, ends the
        // attempts at once.
        if (errno != EEXIST)
            throw TPivotExportError(ExportWriteFailure(path_, errno));
    }
    throw TPivotExportError(ExportWriteFailure(path_, EEXIST));
}

TPivotExportFile::~TPivotExportFile() {
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void TPivotExportFile::Commit() {
    // Syncing before the rename means the final name never points at contents still only in
    // memory.
    const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw TPivotExportError(ExportWriteFailure(path_, error));
    }
    ::close(fd);
    // The rename replaces an existing file of that name. If it fails, committed_ stays false and
    // the destructor removes the temporary file.
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw TPivotExportError(ExportWriteFailure(path_, errno));
    committed_ = true;
}

} // namespace orv::cube
