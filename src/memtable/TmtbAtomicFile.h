#pragma once

#include <string>
#include <string_view>

namespace orv::memtable {

// A file written under a temporary name in its target folder and renamed over the target
// only by Commit(), after its contents reached the disk. Until then, and whatever goes
// wrong (a full disk, a write error, the program killed), the file that was there keeps its
// old contents. Destroying an uncommitted object removes the temporary file.
//
// Errors are EMemTableError with the text the user sees; it says whether an earlier file
// of that name was left as it was.
class TmtbAtomicFile {
public:
    // appendToExisting: the new file starts as a copy of the existing one. durable: Commit
    // waits until the contents are on the disk (not needed for files that can be made
    // again, such as caches, which check their own contents).
    explicit TmtbAtomicFile(std::string fileName, bool appendToExisting = false,
                            bool durable = true);
    ~TmtbAtomicFile();
    TmtbAtomicFile(const TmtbAtomicFile&) = delete;
    TmtbAtomicFile& operator=(const TmtbAtomicFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

    const std::string& TemporaryName() const { return m_tempName; }

private:
    [[noreturn]] void Fail(const char* what, int error);
    void Discard() noexcept;

    std::string m_fileName;   // as given, for messages
    std::string m_targetName; // the file replaced (links followed)
    std::string m_tempName;
    int m_fd = -1;
    bool m_targetExisted = false;
    bool m_committed = false;
    bool m_durable = true;
};

} // namespace orv::memtable
