#include "MappedPty.h"

#include <cstdlib>

namespace ln::test {

MappedPty::MappedPty(int port) : variable_("SUPPLYLINK_COM" + std::to_string(port)) {
    ::setenv(variable_.c_str(), SlavePath().c_str(), 1);
}

MappedPty::~MappedPty() {
    ::unsetenv(variable_.c_str());
}

} // namespace ln::test
