#include "common/FileView.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ln {

FileView::FileView(const std::string& fileName) {
    // Without O_NONBLOCK, opening a named pipe would wait for a writer.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        error_ = EISDIR;
        ::close(fd);
        return;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto size = static_cast<std::size_t>(info.st_size);
        // MAP_POPULATE maps the pages the kernel already holds in one go rather
        // than one page fault at a time.
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) {
            error_ = errno;
            ::close(fd);
            return;
        }
        data_ = static_cast<const std::uint8_t*>(mapped);
        size_ = size;
    }
    ::close(fd); // the mapping stays valid without the descriptor
    opened_ = true;
}

FileView::~FileView() {
    if (data_ != nullptr)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

} // namespace ln
