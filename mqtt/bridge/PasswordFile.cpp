#include "bridge/PasswordFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ln::mqtt {
namespace {

// A password file is a line, not a document: anything longer is a wrong path.
constexpr std::size_t kMaxBytes = 4096;

std::string SystemError(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

} // namespace

PasswordFile ReadPasswordFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw PasswordFileError(SystemError(path, errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw PasswordFileError(error != 0 ? SystemError(path, error)
                                           : path + ": not a regular file");
    }
    std::string text(kMaxBytes, '\0');
    const ssize_t got = ::read(fd, text.data(), text.size());
    const int readError = errno;
    ::close(fd);
    if (got < 0)
        throw PasswordFileError(SystemError(path, readError));
    text.resize(static_cast<std::size_t>(got));

    PasswordFile file;
    file.password = text.substr(0, text.find('\n'));
    if (!file.password.empty() && file.password.back() == '\r')
        file.password.pop_back();
    if (file.password.empty())
        throw PasswordFileError(path + ": the first line (the password) is empty");
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        file.warning = path + " may be read by other users; chmod 600 it";
    return file;
}

} // namespace ln::mqtt
