// Reading the project's text sources of shipped data files: the lines come from
// the shared reader, and errors name the source line.
#pragma once

#include "common/SourceLines.h"

#include <stdexcept>
#include <string>

namespace ln::data {

class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using ln::ReadDataLines;
using ln::SourceLine;
using ln::SplitFields;
using ln::Trim;

[[noreturn]] void FailAt(const SourceLine& line, const std::string& problem);

} // namespace ln::data
