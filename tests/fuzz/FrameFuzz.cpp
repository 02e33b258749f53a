// The frame validator and decoder on any block the line may deliver, and the
// promise that the supply's encoders and the control's decoder agree: a reply
// decoded and built again decodes to the same fields.
#include "FuzzCheck.h"
#include "link/SupplyFrame.h"

using namespace supplylink;

namespace {

bool SameStatus(const StatusFields& a, const StatusFields& b) {
    return a.Current == b.Current && a.Voltage == b.Voltage && a.CurrentPreset == b.CurrentPreset &&
           a.VoltageMax == b.VoltageMax && a.VoltagePreset == b.VoltagePreset &&
           a.State == b.State && a.LocalKey == b.LocalKey;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool valid = IsValidFrame(data, size);
    if (size != kFrameSize)
        LN_FUZZ_CHECK(!valid);
    if (size < kFrameSize)
        return 0;
    // The decoder reads the first 26 bytes whether or not the checksum holds.
    const DecodedFrame decoded = DecodeFrame(data);
    LN_FUZZ_CHECK(decoded.code == data[2]);
    const std::uint8_t address = data[1];
    Frame rebuilt{};
    switch (decoded.kind) {
    case DecodedFrame::Kind::CommandResult:
        rebuilt = BuildResultReply(address, decoded.CtrlResult);
        LN_FUZZ_CHECK(DecodeFrame(rebuilt).CtrlResult == decoded.CtrlResult);
        break;
    case DecodedFrame::Kind::Status:
        LN_FUZZ_CHECK(decoded.status.Current >= 0 && decoded.status.Current <= 65.535);
        rebuilt = BuildStatusReply(address, decoded.status);
        LN_FUZZ_CHECK(SameStatus(DecodeFrame(rebuilt).status, decoded.status));
        break;
    case DecodedFrame::Kind::Model: {
        LN_FUZZ_CHECK(decoded.model.PowerType.size() == 5 && decoded.model.Version.size() == 2);
        rebuilt = BuildModelReply(address, decoded.model.PowerType, decoded.model.Version);
        const ModelFields again = DecodeFrame(rebuilt).model;
        LN_FUZZ_CHECK(again.PowerType == decoded.model.PowerType);
        LN_FUZZ_CHECK(again.Version == decoded.model.Version);
        break;
    }
    case DecodedFrame::Kind::Other:
        return 0;
    }
    LN_FUZZ_CHECK(IsValidFrame(rebuilt.data(), rebuilt.size()));
    LN_FUZZ_CHECK(rebuilt[1] == address && rebuilt[2] == decoded.code);
    return 0;
}
