// The lines of the project's text sources (the model table, the first settings,
// the language texts): '#' in the first column starts a comment line, blank
// lines are skipped, line ends may be LF or CR LF, and each data line keeps its
// number so that errors can name it.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace ln {

struct SourceLine {
    int number; // 1-based line number in the source
    std::string text;
};

// The lines that carry data, without their line ends.
std::vector<SourceLine> ReadDataLines(std::istream& in);

std::vector<std::string> SplitFields(const std::string& line, char separator);

// Without leading and trailing spaces and tabs.
std::string Trim(const std::string& text);

} // namespace ln
