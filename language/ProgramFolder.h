#pragma once

#include <string>

namespace ln {

// The folder the program's files are read from, with a trailing '/': the working
// folder, which start-up has seeded with the shipped files and entered, as an
// absolute path so that messages name the file's real place; "" when it cannot
// be found.
std::string ProgramFolder();

} // namespace ln
