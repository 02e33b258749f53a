// Saving a file so that the previous one survives anything that goes wrong on
// the way: the bytes go to a temporary file in the same folder, which is
// flushed to disk and then renamed over the target in one step.
#pragma once

#include <stdexcept>
#include <string>

namespace ln {

// The save failed; what() is the text for the user and names the file.
class FileSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes bytes as fileName. A new file gets the usual permissions (0666 less
// the umask), a replaced one keeps its own. On failure the target is untouched
// and no temporary file is left behind.
void WriteFileAtomically(const std::string& fileName, const std::string& bytes);

} // namespace ln
