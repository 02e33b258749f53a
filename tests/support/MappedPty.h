// A pty pair that a control opens as port n, the way a user maps a port: through
// the SUPPLYLINK_COM<n> variable, which is removed again when the pair goes.
#pragma once

#include "PtyPair.h"

namespace ln::test {

class MappedPty : public PtyPair {
public:
    explicit MappedPty(int port);
    ~MappedPty();

private:
    std::string variable_;
};

} // namespace ln::test
