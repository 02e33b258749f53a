// Saving a file so that the previous one survives anything that goes wrong on
// the way: the bytes go to a temporary file in the same folder, which is
// flushed to disk and then renamed over the target in one step.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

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

// The same save for a file made piece by piece: the pieces go to the temporary
// file in blocks as they come, so a large file never needs a copy of itself in
// memory. Nothing replaces the target until Commit(); a writer destroyed before
// that (an exception on the way) leaves the target untouched and removes the
// temporary file. Every failure throws FileSaveError.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& fileName);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(const void* bytes, std::size_t count);
    void Commit();

private:
    void Flush();
    [[noreturn]] void Fail(int error) const;

    std::string fileName_;
    std::string tempPath_;
    int fd_ = -1;
    std::vector<char> block_;
    bool committed_ = false;
};

} // namespace ln
