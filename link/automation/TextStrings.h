// Automation texts (BSTR) and the conversions between them and the control's
// single-byte texts.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <string>

namespace supplylink::automation {

// One character per byte, so every byte value (NUL included) survives.
BSTR WidenBytes(const std::string& bytes);

// An owned BSTR that frees itself unless released to a caller.
class OwnedText {
public:
    explicit OwnedText(BSTR text) : text_(text) {}
    ~OwnedText() { SupplyLink_FreeString(text_); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    BSTR Release() {
        BSTR t = text_;
        text_ = nullptr;
        return t;
    }

private:
    BSTR text_;
};

} // namespace supplylink::automation
