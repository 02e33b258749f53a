#include "common/VersionText.h"

namespace ln {

std::string VersionText(const std::string& program) {
    return program + " " + LN_VERSION_TEXT + " (build " + LN_VERSION_BUILD_TEXT + ")";
}

} // namespace ln
