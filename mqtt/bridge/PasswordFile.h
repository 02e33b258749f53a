// The broker password, read from a file so that it never shows in the process
// list: the file's first line, without its line end.
#pragma once

#include <stdexcept>
#include <string>

namespace ln::mqtt {

class PasswordFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PasswordFile {
    std::string password;
    // Set when others than the owner may read the file; the bridge warns.
    std::string warning;
};

// Throws PasswordFileError when the file cannot be read or its first line is empty.
PasswordFile ReadPasswordFile(const std::string& path);

} // namespace ln::mqtt
