// Reading a whole file without copying it: a regular file is mapped into memory
// read-only, so a large parameter file costs neither a buffer of its own nor a
// copy of every byte. Anything else (a pipe, a device) reads as empty, so a
// reader of the view reports a short file instead of waiting on endless input.
// The file must not shrink while it is viewed (the pages past its new end
// would fault); the program's own files are replaced by rename, which leaves
// an open view on the old contents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ln {

class FileView {
public:
    // Opens and maps fileName. Opened() is false when it cannot be opened or
    // mapped; Error() then holds the errno.
    explicit FileView(const std::string& fileName);
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    bool Opened() const { return opened_; }
    int Error() const { return error_; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    bool opened_ = false;
    int error_ = 0;
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ln
