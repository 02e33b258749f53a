// Opening the program's own files by bare name, with the message the user sees
// when one is missing.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

namespace ln {

// A required file could not be opened or read; what() is the text for the user.
class StartupFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file "<name>". <system reason>"
std::string CannotOpenMessage(const std::string& fileName, int errorNumber);

// Opens a file for binary reading or throws StartupFileError.
std::ifstream OpenForReading(const std::string& fileName);

} // namespace ln
