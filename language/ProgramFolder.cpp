#include "language/ProgramFolder.h"

#include <climits>
#include <unistd.h>

namespace ln {

std::string ProgramFolder() {
    char path[PATH_MAX];
    if (::getcwd(path, sizeof path) == nullptr)
        return {};
    std::string folder(path);
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace ln
