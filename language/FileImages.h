// Picture file images embedded in a data file. Their sizes come from their own
// headers, which are checked against what the file still holds before anything is
// allocated, so a damaged header is a clear error rather than a huge read.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace ln {

// A complete bitmap file image ("BM" header included); available is the number
// of bytes left in the stream.
std::string ReadBitmapImage(std::istream& in, std::uint64_t available, const std::string& what);

// A complete icon file image (header, directory and every image it points to).
std::string ReadIconImage(std::istream& in, std::uint64_t available, const std::string& what);

} // namespace ln
