// The one line every program prints for --version.
#pragma once

#include <string>

namespace ln {

// "<program> <major>.<minor>.<patch> (build <n>)", from the version the build
// was configured with.
std::string VersionText(const std::string& program);

} // namespace ln
