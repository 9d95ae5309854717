/*
 * Maps a whole file read-only and keeps its descriptor for positioned reads. A failed Open returns
 * null, and the destructor of the partly built object releases whatever it had acquired.
 */
#include "memtable/TmtbMappedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orv::memtable {

std::shared_ptr<const TmtbMappedFile> TmtbMappedFile::Open(const std::string& fileName) {
    std::shared_ptr<TmtbMappedFile> file(new TmtbMappedFile);
    file->m_fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    // An empty file also fails here, before mmap, which rejects a zero length.
    if (file->m_fd < 0 || ::fstat(file->m_fd, &file->m_status) != 0 || file->m_status.st_size <= 0)
        return nullptr;
    file->m_size = uint64_t(file->m_status.st_size);
    void* data = ::mmap(nullptr, file->m_size, PROT_READ, MAP_PRIVATE, file->m_fd, 0);
    if (data == MAP_FAILED)
        return nullptr;
    file->m_data = static_cast<const char*>(data);
    return file;
}

TmtbMappedFile::~TmtbMappedFile() {
    if (m_data)
        ::munmap(const_cast<char*>(m_data), m_size);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TmtbMappedFile::ReadAt(uint64_t offset, char* out, size_t size) const {
    while (size > 0) {
        // pread leaves the file position alone. EINTR retries, and a 0 return (end of file) fails.
        const ssize_t n = ::pread(m_fd, out, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        out += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

} // namespace orv::memtable
