#include "common/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ln {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Closes and removes the temporary file unless the save went through.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {
        fd_ = ::mkstemp(path_.data());
        created_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (created_ && !kept_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Opened() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Closes the descriptor; false with errno set when the close reports an error.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    int fd_ = -1;
    bool created_ = false;
    bool kept_ = false;
};

mode_t ModeFor(const std::string& fileName) {
    struct stat existing {};
    if (::stat(fileName.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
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

void WriteFileAtomically(const std::string& fileName, const std::string& bytes) {
    const auto cannotCreate = [&](int error) {
        return FileSaveError("Cannot create file \"" + fileName + "\". " + Reason(error));
    };
    TemporaryFile temp(fileName + ".XXXXXX");
    if (!temp.Opened())
        throw cannotCreate(errno);
    if (::fchmod(temp.Fd(), ModeFor(fileName)) != 0 || !WriteAll(temp.Fd(), bytes) ||
        ::fsync(temp.Fd()) != 0) {
        const int error = errno;
        throw cannotCreate(error);
    }
    if (!temp.Close())
        throw cannotCreate(errno);
    if (::rename(temp.Path().c_str(), fileName.c_str()) != 0)
        throw cannotCreate(errno);
    temp.Keep();
}

} // namespace ln
