#include "TextSource.h"

namespace ln::data {

void FailAt(const SourceLine& line, const std::string& problem) {
    throw SourceError("line " + std::to_string(line.number) + ": " + problem);
}

} // namespace ln::data
