// The language data file: a count (only its low byte counts), that many entries
// of two string records (the second is the text), two trailer strings, two
// bitmap file images and an icon file image.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace ln {

struct LanguageData {
    std::vector<std::string> texts;
    // Kept as read from the end of the file; nothing uses them.
    std::string trailer1, trailer2, bitmap1, bitmap2, icon;
};

// Appends to data while reading, so that on a FileFormatError (a file that ends
// early or holds a damaged picture) the entries read before it stay. in must be
// seekable: the pictures' sizes are checked against what is left before reading.
void ReadLanguageData(std::istream& in, LanguageData& data);

} // namespace ln
