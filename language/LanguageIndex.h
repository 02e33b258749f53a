// CountryName.Txt, the language index: lines of the language code ("0x" + four
// upper-case hex digits), one separator character and the data file's name.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

namespace ln {

// A language file cannot be opened or read ("File not found: "<path>"" when the
// index file is missing). A damaged data file raises ln::FileFormatError instead.
class InputOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr const char* kLanguageIndexFileName = "CountryName.Txt";
// Lines are read up to this many characters; the rest of a longer line is ignored.
constexpr std::size_t kMaxIndexLineLength = 255;
// An index lists a few dozen languages. Past this size the file is not one (a
// device, a file of a single endless line) and reading it stops.
constexpr std::size_t kMaxIndexFileSize = 1024 * 1024;

// The file name on the first line whose first six characters are languageCode
// ("" when that line names none); nullopt when no line has the code. Keeps no
// more than one line's first characters, however long the lines are. Throws
// InputOutputError when the index cannot be read or exceeds kMaxIndexFileSize
// without a matching line.
std::optional<std::string> FindLanguageFile(std::istream& index, const std::string& languageCode);

} // namespace ln
