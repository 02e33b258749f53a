// A command payload from the broker, as anyone who may publish to the bench's set
// topic can write it: whatever the bytes, the decoder either refuses the command
// with a reason or accepts one that sets something and stays inside the model's
// ratings; an unknown model accepts no set-point.
#include "FuzzCheck.h"
#include "bridge/SetCommand.h"

namespace {

using ln::mqtt::DecodeSetCommand;
using ln::mqtt::SetDecoding;
using ln::mqtt::SetLimits;

void Check(const std::string& payload, const SetLimits& limits) {
    const SetDecoding decoding = DecodeSetCommand(payload, limits);
    if (!decoding.error.empty())
        return;
    const auto& c = decoding.command;
    LN_FUZZ_CHECK(payload.size() <= ln::mqtt::kMaxSetPayload);
    LN_FUZZ_CHECK(c.voltage || c.current || c.output || c.pcControl);
    LN_FUZZ_CHECK(c.id.is_null() || c.id.is_string() || c.id.is_number());
    if (c.voltage)
        LN_FUZZ_CHECK(limits.voltageMax && *c.voltage >= 0 && *c.voltage <= *limits.voltageMax);
    if (c.current)
        LN_FUZZ_CHECK(limits.currentMax && *c.current >= 0 && *c.current <= *limits.currentMax);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string payload = ln::test::Bytes(data, size);
    Check(payload, SetLimits{"4303A", 30.0, 5.0});
    Check(payload, SetLimits{"9999", std::nullopt, std::nullopt});
    return 0;
}
