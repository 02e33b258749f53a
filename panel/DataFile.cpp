#include "panel/DataFile.h"

#include <cerrno>
#include <cstring>

namespace ln {

std::string CannotOpenMessage(const std::string& fileName, int errorNumber) {
    return "Cannot open file \"" + fileName + "\". " + std::strerror(errorNumber);
}

std::ifstream OpenForReading(const std::string& fileName) {
    errno = 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        const int reason = errno != 0 ? errno : ENOENT;
        throw StartupFileError(CannotOpenMessage(fileName, reason));
    }
    return in;
}

} // namespace ln
