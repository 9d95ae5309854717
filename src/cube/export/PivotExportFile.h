#pragma once

#include <string>

namespace orv::cube {

// A file written under a temporary name beside its final one and renamed when complete, so
// that a failure or a crash never leaves a half-written file under the name the user chose
// (nor destroys the file that was there). The temporary file is removed unless committed.
class TPivotExportFile {
public:
    // Creates the temporary file (readable as an ordinary new file would be). Throws
    // TPivotExportError.
    explicit TPivotExportFile(std::string path);
    ~TPivotExportFile();
    TPivotExportFile(const TPivotExportFile&) = delete;
    TPivotExportFile& operator=(const TPivotExportFile&) = delete;

    const std::string& TemporaryPath() const { return temporary_; }
    const std::string& Path() const { return path_; }
    // Flushes the temporary file to disk and renames it to the final name. Throws
    // TPivotExportError.
    void Commit();

private:
    std::string path_;
    std::string temporary_;
    bool committed_ = false;
};

// The message of a failed write.
std::string ExportWriteFailure(const std::string& path, int error);

} // namespace orv::cube
