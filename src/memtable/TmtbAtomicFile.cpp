/*
 * Replaces a file by writing a hidden temporary file beside it and renaming it over the target.
 * The constructor creates that file exclusively and may copy the old contents into it. Write
 * appends bytes, and Commit syncs, closes, renames and then syncs the folder. Every failure goes
 * through Fail, which removes the temporary file before throwing. The destructor removes the
 * temporary file of an object that was never committed.
 */
#include "memtable/TmtbAtomicFile.h"

#include "memtable/TmtbErrors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::memtable {

namespace {

// "a/b" gives "a", "b" gives "." and "/b" gives "/".
std::string FolderOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

// Eight characters from 36 possible ones; the generator is per thread, so threads never share its
// state.
std::string RandomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kDigits[generator() % 36];
    return suffix;
}

// Loops because write may take fewer bytes than asked, and retries calls interrupted by a signal.
// A write of zero bytes sets ENOSPC, so the caller's message has a meaningful errno.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

} // namespace

TmtbAtomicFile::TmtbAtomicFile(std::string fileName, bool appendToExisting, bool durable)
    : m_fileName(std::move(fileName)), m_durable(durable) {
    struct stat target {};
    m_targetExisted = ::stat(m_fileName.c_str(), &target) == 0;
    // A link keeps pointing at the file it named: the file it leads to is replaced.
    m_targetName = m_fileName;
    if (m_targetExisted) {
        if (char* resolved = ::realpath(m_fileName.c_str(), nullptr)) {
            m_targetName = resolved;
            std::free(resolved);
        }
    }
    // The temporary file lies beside the target, so that the rename stays on one file
    // system; its name is hidden and tells whose it is.
    const std::string folder = FolderOf(m_targetName);
    const std::string base = m_targetName.substr(m_targetName.rfind('/') + 1);
    // O_EXCL makes open fail when the name is taken; a taken name draws a new suffix, and the loop
    // gives up after more than a hundred tries or on any other error.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_tempName = folder + "/." + base + "." + RandomSuffix() + ".tmp";
        m_fd = ::open(m_tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt > 100)) {
            const int error = errno;
            // Cleared before Fail, so Discard does not unlink a file this object never created.
            m_tempName.clear();
            Fail("Cannot create file", error);
        }
    }
    // A replaced file keeps its permissions.
    if (m_targetExisted)
        (void)::fchmod(m_fd, target.st_mode & 07777);
    if (appendToExisting && m_targetExisted) {
        const int in = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            Fail("Cannot open file", errno);
        // Copies the existing file in 64 KiB pieces, retrying reads interrupted by a signal, until
        // read returns zero at the end.
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                break;
            if (n < 0 || !WriteAll(m_fd, buffer, size_t(n))) {
                const int error = errno;
                ::close(in);
                Fail(n < 0 ? "Cannot read file" : "Cannot write file", error);
            }
        }
        ::close(in);
    }
}

TmtbAtomicFile::~TmtbAtomicFile() {
    if (!m_committed)
        Discard();
}

void TmtbAtomicFile::Discard() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempName.empty())
        ::unlink(m_tempName.c_str());
    m_tempName.clear();
}

void TmtbAtomicFile::Fail(const char* what, int error) {
    Discard();
    std::string message =
        std::string(what) + " \"" + m_fileName + "\". " + std::strerror(error) + ".";
    if (m_targetExisted)
        message += " The file already there was left as it was.";
    throw EMemTableError(message);
}

void TmtbAtomicFile::Write(std::string_view bytes) {
    if (!WriteAll(m_fd, bytes.data(), bytes.size()))
        Fail("Cannot write file", errno);
}

void TmtbAtomicFile::Commit() {
    if (m_durable && ::fsync(m_fd) != 0)
        Fail("Cannot write file", errno);
    // The descriptor is dropped before close, so a Fail after a failed close does not close it a
    // second time.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        Fail("Cannot write file", errno);
    if (::rename(m_tempName.c_str(), m_targetName.c_str()) != 0)
        Fail("Cannot write file", errno);
    // Set only after the rename, so a failure in any earlier step still lets the destructor remove
    // the temporary file.
    m_committed = true;
    if (!m_durable)
        return;
    // The new name itself reaches the disk with the folder.
    const int folder = ::open(FolderOf(m_targetName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

} // namespace orv::memtable
