#pragma once

#include <string>

namespace ln {

// The folder of the running program file, with a trailing '/'; the working folder
// ("") when it cannot be found.
std::string ProgramFolder();

} // namespace ln
