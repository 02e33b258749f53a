#include "panel/ConfigSysFlow.h"

#include "FakeSupplyLink.h"
#include "FileBytes.h"
#include "ManualClock.h"
#include "PanelFakes.h"

#include <gtest/gtest.h>

namespace ln {
namespace {

using Calls = std::vector<std::string>;

class RecordingTimer : public IPollTimer {
public:
    std::vector<bool> Switched;
    void SetPolling(bool on) override { Switched.push_back(on); }
};

// Shows the values it was given and closes as the test says.
class ScriptedDialog : public IConfigDialog {
public:
    bool Ok = true;
    std::function<void(TConfigDialogValues&)> Edit = [](TConfigDialogValues&) {};
    TConfigDialogValues Shown;
    bool Execute(TConfigDialogValues& values) override {
        Shown = values;
        Edit(values);
        return Ok;
    }
};

class ConfigSysFlowTest : public ::testing::Test {
protected:
    ConfigSysFlowTest() : model(view, clock, monotonic) {
        model.SetLink(&link);
        // Config.dat as another copy of the program wrote it, reserved fields set.
        test::FileBytes file;
        file.U8(7).U8(2).I32(19200);
        file.Double(0.5).Double(2.0).Double(0.25).Double(0.1).Double(1.0).Double(0.01);
        file.I32(-123456).U8(0x5A).U8(1);
        original = file.Bytes();
        folder.Write("Config.dat", original);
        config = LoadConfig(ConfigPath());
        model.SetKnobSteps(KnobId::Voltage, config.VoltageSteps);
        model.SetKnobSteps(KnobId::Current, config.CurrentSteps);
    }
    std::string ConfigPath() const { return folder.File("Config.dat"); }
    void Run() { RunConfigDialog(model, config, dialog, timer, ConfigPath()); }

    test::MessageView view;
    test::FixedClock clock;
    test::ManualClock monotonic;
    test::FakeSupplyLink link;
    PanelModel model;
    test::ScratchFolder folder;
    std::string original;
    TConfigRecord config;
    ScriptedDialog dialog;
    RecordingTimer timer;
};

TEST_F(ConfigSysFlowTest, DialogOpensWithTheCurrentSettings) {
    dialog.Ok = false;
    Run();
    const TConfigDialogValues& shown = dialog.Shown;
    EXPECT_EQ(shown.PortText, "COM3");
    EXPECT_EQ(shown.BaudText, "19200");
    EXPECT_EQ(shown.Address, 7);
    EXPECT_EQ(shown.VoltageSteps.Page, 2.0);
    EXPECT_EQ(shown.CurrentSteps.Wheel, 0.01);
    EXPECT_TRUE(shown.ReloadLastParam);
}

TEST_F(ConfigSysFlowTest, CancelChangesNothingButStillRestartsSearchAndPolling) {
    dialog.Ok = false;
    dialog.Edit = [](TConfigDialogValues& v) { v.BaudText = "4800"; };
    Run();
    EXPECT_EQ(folder.Read("Config.dat"), original);
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetCommStop", "SetPowerIsSingle(2)", "SetPowerAddress(7)"}));
    EXPECT_EQ(timer.Switched, (std::vector<bool>{false, true}));
    EXPECT_TRUE(model.LampOn(LampId::RX));
    EXPECT_EQ(config.BaudRate, 19200);
}

TEST_F(ConfigSysFlowTest, OkWithoutChangeRewritesTheSameBytesAndSendsTheBatch) {
    Run();
    EXPECT_EQ(folder.Read("Config.dat"), original);
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetCommStop", "SetCommPort(3)", "SetCommBaudRate(19200)", "SetCommStart",
                     "SetPowerStepCount(2)", "SetPowerCtrlMode(0,1)", "SetPowerVoltageMax(1,1)",
                     "SetPowerIsSingle(2)", "SetPowerAddress(7)"}));
    EXPECT_EQ(timer.Switched, (std::vector<bool>{false, true}));
    EXPECT_TRUE(view.Messages.empty());
}

TEST_F(ConfigSysFlowTest, MaximumVoltageOpensFromTheModelWithinItsRange) {
    struct Case {
        const char* name;
        std::string modelName;
        double limit;
        double ceiling;
        double shown;
    };
    // Ok with nothing changed must not cap the supply below its model's maximum.
    const std::vector<Case> cases = {
        {"no model yet", "", 30, 50.0, 1.0},
        {"60 V model", "4305A", 60, 60.0, 60.0},
        {"150 V model", "4310H", 150, 150.0, 150.0},
        {"20 V model", "4302A", 20, 20.0, 20.0},
        {"limit above the model's maximum", "4310H", 160, 150.0, 150.0},
        {"model not in the table", "9999X", 80, 50.0, 50.0},
    };
    model.SetPowerTypes({{"4302A", 20, 2, 0, 2}, {"4305A", 60, 5, 0, 2}, {"4310H", 150, 10, 0, 2}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.ModelName = c.modelName;
        model.VoltageLimit = c.limit;
        Run();
        EXPECT_EQ(dialog.Shown.MaxVoltageCeiling, c.ceiling);
        EXPECT_EQ(dialog.Shown.MaxVoltage, c.shown);
        EXPECT_EQ(model.VoltageLimit, c.shown);
        EXPECT_EQ(model.Knob(KnobId::Voltage).Maximum, c.shown);
        const Calls calls = link.TakeCalls();
        EXPECT_EQ(calls[6], "SetPowerVoltageMax(1," + FloatToText(c.shown) + ")");
    }
}

TEST_F(ConfigSysFlowTest, ConfirmedSettingsAreKeptAndSaved) {
    dialog.Edit = [](TConfigDialogValues& v) {
        v.PortText = "COM12";
        v.BaudText = "38400";
        v.Address = 200.5; // to the even neighbour
        v.VoltageSteps = {0.2, 3.0, 0.3};
        v.ReloadLastParam = false;
    };
    Run();
    const TConfigRecord saved = LoadConfig(ConfigPath());
    EXPECT_EQ(saved.PortIndex, 11);
    EXPECT_EQ(saved.SupplyAddress, 200);
    EXPECT_EQ(saved.BaudRate, 38400);
    EXPECT_EQ(saved.VoltageSteps.Page, 3.0);
    EXPECT_EQ(saved.ReloadLastParam, 0);
    EXPECT_EQ(saved.ConfigReserved, -123456);
    EXPECT_EQ(saved.ConfigFlag, 0x5A);
    EXPECT_EQ(model.Knob(KnobId::Voltage).Steps.Arrow, 0.2);
    EXPECT_EQ(model.Runner().ExchangeTime().count(), 113542);
    EXPECT_EQ(link.Calls.back(), "SetPowerAddress(200)");
}

// A line speed the serial layer would refuse must not reach Config.dat (the next
// start would stop with it) nor the link: the port reopens at the old speed.
TEST_F(ConfigSysFlowTest, RefusedLineSpeedTakesNothingAndPollingResumesAtTheOldSpeed) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"96OO", "'96OO' is not a valid integer value"},
        {"0", "Invalid baud rate 0"},
        {"-9600", "Invalid baud rate -9600"},
        {"", "'' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialog.Edit = [&c](TConfigDialogValues& v) {
            v.PortText = "COM5";
            v.Address = 9;
            v.BaudText = c.text;
            v.VoltageSteps = {0.7, 0.7, 0.7};
            v.MaxVoltage = 12;
        };
        view.Messages.clear();
        timer.Switched.clear();
        Run();
        EXPECT_EQ(view.Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(link.TakeCalls(),
                  (Calls{"SetCommStop", "SetPowerIsSingle(2)", "SetPowerAddress(7)"}));
        EXPECT_EQ(folder.Read("Config.dat"), original);
        EXPECT_EQ(timer.Switched, (std::vector<bool>{false, true}));
        EXPECT_TRUE(model.LampOn(LampId::RX));
        EXPECT_EQ(config.PortIndex, 2);
        EXPECT_EQ(config.SupplyAddress, 7);
        EXPECT_EQ(config.BaudRate, 19200);
        EXPECT_EQ(model.Knob(KnobId::Voltage).Steps.Arrow, 0.5);
    }
}

// The port that does not open stops confirming there: nothing after it is taken
// or saved, and the search and polling still restart as after Cancel.
TEST_F(ConfigSysFlowTest, PortThatDoesNotReopenStopsConfirmingBeforeTheSave) {
    link.StartFailWith = "Error opening serial port";
    dialog.Edit = [](TConfigDialogValues& v) {
        v.BaudText = "38400";
        v.VoltageSteps = {0.7, 0.7, 0.7};
    };
    Run();
    EXPECT_EQ(view.Messages, std::vector<std::string>{"Error opening serial port"});
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetCommStop", "SetCommPort(3)", "SetCommBaudRate(38400)", "SetCommStart",
                     "SetPowerIsSingle(2)", "SetPowerAddress(7)"}));
    EXPECT_EQ(folder.Read("Config.dat"), original);
    EXPECT_EQ(model.Knob(KnobId::Voltage).Steps.Arrow, 0.5);
    EXPECT_EQ(timer.Switched, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace ln
