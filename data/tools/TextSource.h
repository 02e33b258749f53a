// Reading the project's text sources of shipped data files: '#' starts a comment
// line, blank lines are skipped, and errors name the source line.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ln::data {

class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SourceLine {
    int number; // 1-based line number in the source
    std::string text;
};

// The lines that carry data, without their line ends (LF or CR LF).
std::vector<SourceLine> ReadDataLines(std::istream& in);

std::vector<std::string> SplitFields(const std::string& line, char separator);
std::string Trim(const std::string& text);

[[noreturn]] void FailAt(const SourceLine& line, const std::string& problem);

} // namespace ln::data
