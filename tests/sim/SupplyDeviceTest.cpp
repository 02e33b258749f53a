#include "sim/SupplyDevice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ln::sim;
using namespace supplylink;

namespace {

const SimModel kModel{"4303A", 30, 5, 150, 3, ""};

SupplyDevice MakeDevice(bool pcControl = true) {
    SupplyDevice device(kModel, "12", 0, ElectricalSettings{}, 1);
    device.SetPcControl(pcControl);
    return device;
}

std::uint8_t ResultOf(SupplyDevice& device, const Frame& frame) {
    const HandledFrame handled = device.Handle(frame);
    EXPECT_EQ(handled.verdict, FrameVerdict::Answered);
    EXPECT_EQ(handled.reply[2], rplCtrlResult) << ToHex(handled.reply.data(), 26);
    return handled.reply[3];
}

Frame Value(std::uint8_t code, double value) {
    return BuildValueCommand(0, code, value);
}
Frame Byte(std::uint8_t code, std::int32_t value) {
    return BuildByteCommand(0, code, value);
}

} // namespace

TEST(SupplyDevice, ResultBytesOfSettingCommands) {
    struct Case {
        const char* name;
        std::vector<Frame> before; // applied first, each expected to succeed
        Frame frame;
        std::uint8_t result;
    };
    Frame badChecksum = Value(cmdVoltagePreset, 1.0);
    badChecksum[25] ^= 0x01;
    const Case cases[] = {
        {"ctrl mode on", {}, Byte(cmdCtrlMode, 1), resOperationCorrect},
        {"ctrl mode 2", {}, Byte(cmdCtrlMode, 2), resErrorParam},
        {"output on", {}, Byte(cmdOutputState, 1), resOperationCorrect},
        {"output 7", {}, Byte(cmdOutputState, 7), resErrorParam},
        {"local key 1", {}, Byte(cmdLocalKey, 1), resOperationCorrect},
        {"voltage preset within the limit",
         {},
         Value(cmdVoltagePreset, 12.345),
         resOperationCorrect},
        {"voltage preset exactly at the limit",
         {},
         Value(cmdVoltagePreset, 30.0),
         resOperationCorrect},
        {"voltage preset 1 mV above the limit", {}, Value(cmdVoltagePreset, 30.001), resErrorParam},
        {"voltage preset above a lowered limit",
         {Value(cmdVoltageMax, 10.0)},
         Value(cmdVoltagePreset, 12.0),
         resErrorParam},
        {"negative voltage preset", {}, Value(cmdVoltagePreset, -0.001), resErrorParam},
        {"current preset at the model maximum",
         {},
         Value(cmdCurrentPreset, 5.0),
         resOperationCorrect},
        {"current preset above the model maximum",
         {},
         Value(cmdCurrentPreset, 5.001),
         resErrorParam},
        {"negative current preset", {}, Value(cmdCurrentPreset, -1.0), resErrorParam},
        {"voltage max within the rating", {}, Value(cmdVoltageMax, 20.0), resOperationCorrect},
        {"voltage max above the rating", {}, Value(cmdVoltageMax, 30.5), resErrorParam},
        {"negative voltage max", {}, Value(cmdVoltageMax, -5.0), resErrorParam},
        {"unknown code", {}, BuildQuery(0, 0x41), resErrorCommand},
        {"reply code sent as a command", {}, BuildQuery(0, rplCtrlResult), resErrorCommand},
        {"wrong checksum", {}, badChecksum, resCheckError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SupplyDevice device = MakeDevice();
        for (const Frame& f : c.before)
            ASSERT_EQ(ResultOf(device, f), resOperationCorrect);
        EXPECT_EQ(ResultOf(device, c.frame), c.result);
    }
}

TEST(SupplyDevice, RejectedCommandsChangeNothing) {
    SupplyDevice device = MakeDevice();
    ASSERT_EQ(ResultOf(device, Value(cmdVoltagePreset, 5.0)), resOperationCorrect);
    Frame badChecksum = Value(cmdVoltagePreset, 7.0);
    badChecksum[25] ^= 0x01;
    for (const Frame& f :
         {Value(cmdVoltagePreset, 31.0), Value(cmdVoltagePreset, -1.0), badChecksum})
        EXPECT_NE(ResultOf(device, f), resOperationCorrect);
    EXPECT_DOUBLE_EQ(device.Settings().VoltagePreset, 5.0);
}

TEST(SupplyDevice, PanelControlRefusesEverySettingButCtrlMode) {
    const Frame settings[] = {Byte(cmdOutputState, 1), Value(cmdVoltageMax, 10),
                              Value(cmdVoltagePreset, 1), Value(cmdCurrentPreset, 1),
                              Byte(cmdLocalKey, 1)};
    SupplyDevice device = MakeDevice(false);
    for (const Frame& f : settings) {
        SCOPED_TRACE(ToHex(f.data(), 4));
        EXPECT_EQ(ResultOf(device, f), resErrorInefficacyCommand);
    }
    EXPECT_FALSE(device.Electrical().OutputOn());
    EXPECT_DOUBLE_EQ(device.Settings().VoltagePreset, 0);

    // Queries still work, releasing is allowed, and taking control unlocks the rest.
    EXPECT_EQ(device.Handle(BuildQuery(0, cmdReadStatus)).reply[2], cmdReadStatus);
    EXPECT_EQ(ResultOf(device, Byte(cmdCtrlMode, 0)), resOperationCorrect);
    EXPECT_EQ(ResultOf(device, Byte(cmdCtrlMode, 1)), resOperationCorrect);
    for (const Frame& f : settings)
        EXPECT_EQ(ResultOf(device, f), resOperationCorrect);
    EXPECT_EQ(ResultOf(device, Byte(cmdCtrlMode, 0)), resOperationCorrect);
    EXPECT_EQ(ResultOf(device, Byte(cmdOutputState, 0)), resErrorInefficacyCommand);
}

TEST(SupplyDevice, StatusReplyCarriesEveryField) {
    SupplyDevice device = MakeDevice();
    device.Electrical().SetLoad(10);
    for (const Frame& f :
         {Value(cmdVoltageMax, 25.0), Value(cmdVoltagePreset, 12.0), Value(cmdCurrentPreset, 2.5),
          Byte(cmdLocalKey, 1), Byte(cmdOutputState, 1)})
        ASSERT_EQ(ResultOf(device, f), resOperationCorrect);
    device.Electrical().Advance(2.0);

    const Frame reply = device.Handle(BuildQuery(0, cmdReadStatus)).reply;
    ASSERT_TRUE(IsValidFrame(reply.data(), reply.size()));
    const StatusFields s = DecodeFrame(reply).status;
    EXPECT_DOUBLE_EQ(s.Voltage, 12.0);
    EXPECT_DOUBLE_EQ(s.Current, 1.2);
    EXPECT_TRUE(s.isPowerOn());
    EXPECT_FALSE(s.isHot());
    EXPECT_EQ(s.RegModel(), 4);
    EXPECT_EQ(s.CtrlModel(), 1);
    EXPECT_DOUBLE_EQ(s.CurrentPreset, 2.5);
    EXPECT_DOUBLE_EQ(s.VoltageMax, 25.0);
    EXPECT_DOUBLE_EQ(s.VoltagePreset, 12.0);
    EXPECT_EQ(s.LocalKey, 1);
}

TEST(SupplyDevice, ModelReplyByNameLength) {
    struct Case {
        SimModel model;
        std::string expected; // as the link decodes it
    };
    const Case cases[] = {{{"4303A", 30, 5, 0, 2, ""}, "4303A"},
                          {{"4301", 30, 3, 0, 2, ""}, "4301 "}};
    for (const Case& c : cases) {
        SupplyDevice device(c.model, "V7", 0, ElectricalSettings{}, 1);
        const Frame reply = device.Handle(BuildQuery(0, cmdReadModel)).reply;
        ASSERT_TRUE(IsValidFrame(reply.data(), reply.size()));
        if (c.model.Name.size() == 4) {
            EXPECT_EQ(reply[7], 0);
        }
        const ModelFields m = DecodeFrame(reply).model;
        EXPECT_EQ(m.PowerType, c.expected);
        EXPECT_EQ(m.Version, "V7");
    }
}

TEST(SupplyDevice, FramesForAnotherAddressAreNotAnswered) {
    SupplyDevice device(kModel, "10", 3, ElectricalSettings{}, 1);
    device.SetPcControl(true);
    Frame corrupted = BuildQuery(4, cmdReadStatus);
    corrupted[25] ^= 0xFF;
    for (const Frame& f :
         {BuildQuery(0, cmdReadStatus), BuildByteCommand(4, cmdOutputState, 1), corrupted})
        EXPECT_EQ(device.Handle(f).verdict, FrameVerdict::OtherAddress);
    EXPECT_FALSE(device.Electrical().OutputOn());
    const HandledFrame own = device.Handle(BuildQuery(3, cmdReadStatus));
    EXPECT_EQ(own.verdict, FrameVerdict::Answered);
    EXPECT_EQ(own.reply[1], 3);
}

TEST(SupplyDevice, ForcedResults) {
    SupplyDevice device = MakeDevice();
    device.SetForcedResult(cmdVoltagePreset, resErrorParam);
    device.SetForcedResult(cmdOutputState, resOperationCorrect);
    device.SetForcedResult(cmdReadStatus, 0x42);

    const HandledFrame refused = device.Handle(Value(cmdVoltagePreset, 5.0));
    EXPECT_TRUE(refused.forced);
    EXPECT_EQ(refused.reply[3], resErrorParam);
    EXPECT_DOUBLE_EQ(device.Settings().VoltagePreset, 0) << "a forced refusal must not act";

    EXPECT_EQ(ResultOf(device, Byte(cmdOutputState, 1)), resOperationCorrect);
    EXPECT_TRUE(device.Electrical().OutputOn()) << "a forced 0x80 still acts";

    EXPECT_EQ(ResultOf(device, BuildQuery(0, cmdReadStatus)), 0x42);

    device.SetForcedResult(cmdVoltagePreset, std::nullopt);
    EXPECT_EQ(ResultOf(device, Value(cmdVoltagePreset, 5.0)), resOperationCorrect);
}
