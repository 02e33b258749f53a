#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ln {

namespace {

// Large enough that writing costs few system calls, small enough that the block
// stays in the cache and is not fresh memory for every save.
constexpr std::size_t kBlockSize = 64 * 1024;

mode_t ModeFor(const std::string& fileName) {
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const char* data, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& fileName)
    : fileName_(fileName), tempPath_(fileName + ".XXXXXX") {
    fd_ = ::mkstemp(tempPath_.data());
    if (fd_ < 0)
        Fail(errno);
    if (::fchmod(fd_, ModeFor(fileName_)) != 0) {
        // A constructor that throws gets no destructor: clean up here.
        const int error = errno;
        ::close(fd_);
        ::unlink(tempPath_.c_str());
        Fail(error);
    }
    block_.reserve(kBlockSize);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(tempPath_.c_str());
}

void AtomicFileWriter::Write(const void* bytes, std::size_t count) {
    const char* data = static_cast<const char*>(bytes);
    if (block_.size() + count > kBlockSize) {
        Flush();
        if (count >= kBlockSize) {
            if (!WriteAll(fd_, data, count))
                Fail(errno);
            return;
        }
    }
    block_.insert(block_.end(), data, data + count);
}

void AtomicFileWriter::Flush() {
    if (!WriteAll(fd_, block_.data(), block_.size()))
        Fail(errno);
    block_.clear();
}

void AtomicFileWriter::Commit() {
    Flush();
    if (::fsync(fd_) != 0)
        Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail(errno);
    if (::rename(tempPath_.c_str(), fileName_.c_str()) != 0)
        Fail(errno);
    committed_ = true;
}

void AtomicFileWriter::Fail(int error) const {
    throw FileSaveError("Cannot create file \"" + fileName_ + "\". " + std::strerror(error));
}

void WriteFileAtomically(const std::string& fileName, const std::string& bytes) {
    AtomicFileWriter file(fileName);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

} // namespace ln
