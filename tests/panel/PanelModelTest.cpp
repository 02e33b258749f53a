#include "panel/PanelModel.h"
#include "FakeSupplyLink.h"
#include "ManualClock.h"
#include "PanelFakes.h"
#include "SupplyLinkProj/supplylink.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ln {
namespace {

using test::FakeSupplyLink;
using Calls = std::vector<std::string>;

class RecordingView : public test::MessageView {
public:
    int SequenceButtonsShown = 0;
    int SequenceButtonsHidden = 0;

    void ShowSequenceButtons(bool visible) override {
        ++(visible ? SequenceButtonsShown : SequenceButtonsHidden);
    }
};

class RecordingListener : public IPanelListener {
public:
    int BatchesCompleted = 0;
    int Readings = 0;
    std::vector<double> LimitsShown;
    std::string Recognised;

    void BatchCompleted() override { ++BatchesCompleted; }
    void StatusShown(double, double) override { ++Readings; }
    void ModelRecognised(const TPowerType& type) override { Recognised = type.Name; }
    void VoltageLimitShown(double limit) override { LimitsShown.push_back(limit); }
};

// A model in the state that the main window's creation leaves behind.
class PanelModelTest : public ::testing::Test {
protected:
    PanelModelTest() : model(view, clock, monotonic) {
        model.SetLink(&link);
        model.AddListener(&listener);
        model.SetPowerTypes({{"4301 ", 30, 3, 90, 2}, {"4305A", 60, 5, 300, 3}});
        model.IdentifyAtNextTick();
    }

    // Poll ticks come every 200 ms.
    void Tick() {
        monotonic.Advance(std::chrono::milliseconds(200));
        model.TimerReadDataTimer();
    }

    void Reply(std::int32_t code) {
        link.NewDataFlag = code;
        model.LinkReceiveData();
    }
    void CommandResult(std::int32_t result) {
        link.CtrlResult = result;
        Reply(SUPPLYLINK_REPLY_CTRL_RESULT);
    }
    // Start-up tick, model reply: the panel is polling a recognised 4305A under PC control.
    void BringUpPolling() {
        test::BringUpPolling(
            link, [this] { Tick(); }, [this](std::int32_t code) { Reply(code); });
        link.TakeCalls();
        ASSERT_TRUE(model.Runner().PollStatus());
    }

    RecordingView view;
    RecordingListener listener;
    test::FixedClock clock;
    test::ManualClock monotonic;
    FakeSupplyLink link;
    PanelModel model;
};

TEST_F(PanelModelTest, FirstTickRequestsTheModelAndItsReplyStartsPolling) {
    Tick();
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerRunSteps(0)"}));
    EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Waiting");
    EXPECT_FALSE(model.LampOn(LampId::RX));

    link.Model = "4305A";
    Reply(SUPPLYLINK_REPLY_MODEL);
    EXPECT_TRUE(model.Runner().PollStatus());
    EXPECT_EQ(model.StatusText(StatusPanelId::Model), " Model 4305A DC Power Supply");
    EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Successful");
    EXPECT_DOUBLE_EQ(model.VoltageLimit, 60);
    EXPECT_DOUBLE_EQ(model.CurrentLimit, 5);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Maximum, 61.0);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Current).Maximum, 5.1);
    EXPECT_EQ(model.DisplayDecimals(), 3);
    EXPECT_EQ(listener.Recognised, "4305A");

    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerReadOutputData"}));
    EXPECT_TRUE(model.LampOn(LampId::TX));
}

TEST_F(PanelModelTest, UnknownModelKeepsEarlierLimitsAndStillCountsAsAnswered) {
    Tick();
    link.Model = "9999X";
    Reply(SUPPLYLINK_REPLY_MODEL);
    EXPECT_EQ(model.StatusText(StatusPanelId::Model), "Power Model error!");
    EXPECT_DOUBLE_EQ(model.VoltageLimit, 60); // the table's last entry
    EXPECT_DOUBLE_EQ(model.CurrentLimit, 0);
    EXPECT_EQ(model.DisplayDecimals(), 2);
    EXPECT_TRUE(model.Runner().PollStatus());
}

TEST_F(PanelModelTest, TwoStepBatchGoesOutOverTwoTicksThenPollingResumes) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    link.TakeCalls();

    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)"}));
    CommandResult(0x80);
    EXPECT_FALSE(model.Runner().PollStatus());
    EXPECT_EQ(model.StatusText(StatusPanelId::Result), "Operation Correct");

    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(1)"}));
    const int completedBefore = listener.BatchesCompleted;
    CommandResult(0x80);
    EXPECT_TRUE(model.Runner().PollStatus());
    EXPECT_EQ(model.Runner().DoneSteps(), 0);
    EXPECT_EQ(listener.BatchesCompleted, completedBefore + 1);

    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerReadOutputData"}));
}

TEST_F(PanelModelTest, CommandResultsAreShownAndOnlyAnswersCount) {
    const std::vector<std::tuple<std::int32_t, std::string, int>> cases = {
        {0x80, "Operation Correct", 1},
        {0x90, "Check error!", 0},
        {0xA0, "Error Param", 1},
        {0xB0, "Error Command", 1},
        {0xC0, "Error Inefficacy Command", 1},
        {0x1C0, "Error Inefficacy Command", 1}, // only the low byte counts
        {0x55, "", 0},
    };
    for (const auto& [result, text, counted] : cases) {
        SCOPED_TRACE(result);
        model.SendBatch(2, [](ISupplyLinkHost&) {});
        model.SetStatusText(StatusPanelId::Result, "stale");
        CommandResult(result);
        EXPECT_EQ(model.StatusText(StatusPanelId::Result), text);
        EXPECT_EQ(model.Runner().DoneSteps(), counted);
    }
}

TEST_F(PanelModelTest, CheckErrorMakesTheNextTickRepeatTheStep) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Current);
    link.TakeCalls();
    Tick();
    CommandResult(0x90);
    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)", "SetPowerRunSteps(0)"}));
    EXPECT_EQ(model.StatusText(StatusPanelId::Result), "Check error!");
}

TEST_F(PanelModelTest, StatusReplyDuringABatchChangesNoDisplay) {
    BringUpPolling();
    model.KnobPositionChange(KnobId::Voltage, 7.5);
    model.KnobPositionChangeFinished(KnobId::Voltage);
    const PanelDisplays before = model.Displays();
    link.Status = {1.5, 2.5, 11.0, 12.0, 60, 1, 1, 1, 1, 8};
    Reply(SUPPLYLINK_REPLY_STATUS);
    EXPECT_DOUBLE_EQ(model.Displays().Voltage, before.Voltage);
    EXPECT_DOUBLE_EQ(model.Displays().PresetV, 7.5);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 7.5);
    EXPECT_FALSE(model.LampOn(LampId::CC));
    EXPECT_EQ(listener.Readings, 1); // only the one from BringUpPolling
}

TEST_F(PanelModelTest, StatusReplyFillsDisplaysSwitchesAndLamps) {
    BringUpPolling();
    link.Status = {1.25, 2.5, 11.75, 12.0, 40, 0x100, 0, 1, -3, 8};
    Reply(SUPPLYLINK_REPLY_STATUS);
    const PanelDisplays& d = model.Displays();
    EXPECT_DOUBLE_EQ(d.Current, 1.25);
    EXPECT_DOUBLE_EQ(d.PresetA, 2.5);
    EXPECT_DOUBLE_EQ(d.Voltage, 11.75);
    EXPECT_DOUBLE_EQ(d.PresetV, 12.0);
    EXPECT_DOUBLE_EQ(model.VoltageLimit, 40);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Maximum, 40);
    EXPECT_FALSE(model.SwitchOn(SwitchId::Ctrl));
    EXPECT_FALSE(model.SwitchOn(SwitchId::Run)); // low byte of 0x100 is 0
    EXPECT_TRUE(model.LampOn(LampId::OT));
    EXPECT_TRUE(model.SwitchOn(SwitchId::Local)); // negative LocalKey is still "on"

    const std::vector<std::tuple<std::int32_t, bool, bool, bool>> regulation = {
        {0, false, false, false},
        {4, true, false, false},
        {8, false, true, false},
        {12, false, false, true},
    };
    // The reported set-points moved the knobs, which sends the batch prepared
    // last (the model request) again; once it is answered the panel polls.
    Tick();
    Reply(SUPPLYLINK_REPLY_MODEL);
    ASSERT_TRUE(model.Runner().PollStatus());
    for (const auto& [reg, cv, cc, unreg] : regulation) {
        SCOPED_TRACE(reg);
        link.Status.RegModel = reg;
        Tick();
        Reply(SUPPLYLINK_REPLY_STATUS);
        EXPECT_EQ(model.LampOn(LampId::CV), cv);
        EXPECT_EQ(model.LampOn(LampId::CC), cc);
        EXPECT_EQ(model.LampOn(LampId::Unreg), unreg);
    }
}

TEST_F(PanelModelTest, ReportedSetPointOffTheKnobSendsTheLastBatchAgainOnce) {
    BringUpPolling();
    model.KnobPositionChange(KnobId::Voltage, 5.0);
    model.KnobPositionChangeFinished(KnobId::Voltage);
    for (int i = 0; i < 2; ++i) {
        Tick();
        CommandResult(0x80);
    }
    link.TakeCalls();
    ASSERT_TRUE(model.Runner().PollStatus());

    // The supply still reports 4 V: the knob moves back and the 5 V batch repeats.
    link.Status.VoltagePreset = 4.0;
    Tick();
    Reply(SUPPLYLINK_REPLY_STATUS);
    EXPECT_FALSE(model.Runner().PollStatus());
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 4.0);
    for (int i = 0; i < 2; ++i) {
        Tick();
        CommandResult(0x80);
    }
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerReadOutputData", "SetPowerRunSteps(0)", "SetPowerRunSteps(1)"}));

    // Same report again: the knob already sits there, so nothing more is sent.
    Tick();
    Reply(SUPPLYLINK_REPLY_STATUS);
    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerReadOutputData", "SetPowerReadOutputData"}));
}

TEST_F(PanelModelTest, LinkIsDeclaredLostOnTheEleventhSilentTick) {
    BringUpPolling();
    for (int tick = 1; tick <= 10; ++tick)
        Tick();
    EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Successful");
    link.TakeCalls();

    Tick();
    EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Waiting");
    EXPECT_FALSE(model.LampOn(LampId::RX));
    EXPECT_EQ(model.Runner().SilentTicks(), 0);
    // While polling, the prepared model request waits and status polling goes on.
    EXPECT_TRUE(model.Runner().PollStatus());
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerReadOutputData"}));
}

TEST_F(PanelModelTest, ALinkWithoutPortIsSearchedForAgainEveryEleventhSilentTick) {
    BringUpPolling();
    model.SearchForSupply(7); // as the start-up does, with the configured address
    link.TakeCalls();
    link.State.portOpen = false; // the adapter was pulled: the link closed its port
    const Calls lost = {"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerIsSingle(2)",
                        "SetPowerAddress(7)"};
    const Calls lostWhileSearching = {"SetPowerStepCount(1)", "SetPowerReadType(0)"};
    struct Phase {
        const char* name;
        bool searching;
        Calls atEleventhTick;
    };
    const Phase phases[] = {
        {"no port, no search: the search starts again", false, lost},
        {"the search still runs: it is left to finish", true, lostWhileSearching},
        {"it gave up: the next lost link starts another", false, lost},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        link.State.searching = phase.searching;
        for (int tick = 1; tick <= 10; ++tick)
            Tick();
        // Nothing goes out without a port, so nothing fails either.
        EXPECT_TRUE(link.TakeCalls().empty());
        Tick();
        EXPECT_EQ(link.TakeCalls(), phase.atEleventhTick);
        EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Waiting");
    }
    EXPECT_TRUE(view.Messages.empty());

    // The search found the supply on another port and its model request was
    // answered: the model is applied and polling goes on there.
    link.State = {true, false};
    link.Model = "4301 ";
    Reply(SUPPLYLINK_REPLY_MODEL);
    EXPECT_EQ(model.StatusText(StatusPanelId::Model), " Model 4301  DC Power Supply");
    EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Successful");
    Tick();
    EXPECT_EQ(link.TakeCalls(), Calls{"SetPowerReadOutputData"});
}

TEST_F(PanelModelTest, LinkLostDuringABatchAbandonsItForTheModelRequest) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    for (int tick = 1; tick <= 10; ++tick)
        Tick();
    link.TakeCalls();
    Tick();
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerRunSteps(0)"}));
    EXPECT_EQ(model.Runner().PendingSteps(), 1);
}

TEST_F(PanelModelTest, FailedReplyEventHidesSequenceButtonsAndCountsNothing) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    for (std::int32_t code : {0, -1}) {
        SCOPED_TRACE(code);
        Reply(code);
        EXPECT_FALSE(model.LampOn(LampId::RX));
        EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Waiting");
        EXPECT_EQ(model.Runner().DoneSteps(), 0);
        EXPECT_FALSE(model.Runner().PollStatus());
    }
    EXPECT_EQ(view.SequenceButtonsHidden, 2);
}

TEST_F(PanelModelTest, ModelWithFourLettersMatchesThePaddedTableEntry) {
    Tick();
    link.Model = std::string("4301") + ' '; // the link pads a 0 fifth byte with a space
    Reply(SUPPLYLINK_REPLY_MODEL);
    EXPECT_EQ(model.StatusText(StatusPanelId::Model), " Model 4301  DC Power Supply");
    EXPECT_DOUBLE_EQ(model.VoltageLimit, 30);
}

TEST_F(PanelModelTest, KnobsAndSwitchesSendTheirBatches) {
    BringUpPolling();
    struct Case {
        const char* name;
        std::function<void()> act;
        Calls sent;
    };
    const std::vector<Case> cases = {
        {"voltage knob",
         [&] {
             model.KnobPositionChange(KnobId::Voltage, 12.3456);
             model.KnobPositionChangeFinished(KnobId::Voltage);
         },
         {"SetPowerStepCount(2)", "SetPowerVoltagePreset(0,12.3456)",
          "SetPowerVoltagePreset(1,12.3456)"}},
        {"current knob",
         [&] {
             model.KnobPositionChange(KnobId::Current, 0.01);
             model.KnobPositionChangeFinished(KnobId::Current);
         },
         {"SetPowerStepCount(2)", "SetPowerCurrentPreset(0,0.01)",
          "SetPowerCurrentPreset(1,0.01)"}},
        {"output on",
         [&] { model.iSwitchToggleRunMouseUp(true); },
         {"SetPowerStepCount(1)", "SetPowerOutputState(0,1)"}},
        {"local off",
         [&] { model.iSwitchToggleLocalMouseUp(false); },
         {"SetPowerStepCount(1)", "SetPowerLocalKey(0,0)"}},
        {"panel control",
         [&] { model.iSwitchToggleCtrlMouseUp(false); },
         {"SetPowerStepCount(1)", "SetPowerCtrlMode(0,0)"}},
        // No guard on the control switch: it is the way back to PC control.
        {"PC control from panel mode",
         [&] { model.iSwitchToggleCtrlMouseUp(true); },
         {"SetPowerStepCount(1)", "SetPowerCtrlMode(0,1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(link.TakeCalls(), c.sent);
        EXPECT_FALSE(model.Runner().PollStatus());
    }
    EXPECT_TRUE(view.Messages.empty());
}

TEST_F(PanelModelTest, GuardRefusesCommandsOutsidePcControl) {
    BringUpPolling();
    model.iSwitchToggleCtrlMouseUp(false);
    Tick();
    CommandResult(0x80);
    link.TakeCalls();
    ASSERT_TRUE(model.Runner().PollStatus());

    model.KnobPositionChange(KnobId::Voltage, 3.0); // dragging: no message yet
    EXPECT_TRUE(view.Messages.empty());
    model.KnobPositionChangeFinished(KnobId::Voltage);
    model.iSwitchToggleRunMouseUp(true);
    model.iSwitchToggleLocalMouseUp(true);
    EXPECT_EQ(view.Messages, (std::vector<std::string>(3, "Not PC control mode!")));
    EXPECT_TRUE(link.TakeCalls().empty());
    // The refused switch stays flipped until the next status reply.
    EXPECT_TRUE(model.SwitchOn(SwitchId::Run));
}

TEST_F(PanelModelTest, OutputSwitchResetsMessagesToEnglish) {
    BringUpPolling();
    model.Messages.CheckError = "Prüffehler";
    model.Messages.NotPcControl = "Kein PC-Betrieb!";
    model.iSwitchToggleLocalMouseUp(true);
    EXPECT_EQ(model.Messages.CheckError, "Prüffehler");
    model.iSwitchToggleRunMouseUp(true);
    EXPECT_EQ(model.Messages.CheckError, "Check error!");
    EXPECT_EQ(model.Messages.NotPcControl, "Not PC control mode!");
}

TEST_F(PanelModelTest, KnobStaysWithinRangeAndALowerMaximumPullsItDown) {
    BringUpPolling();
    model.KnobPositionChange(KnobId::Voltage, 75.0);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 60.0);
    model.KnobPositionChange(KnobId::Voltage, -1.0);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 0.0);

    model.KnobPositionChange(KnobId::Voltage, 50.0);
    model.KnobPositionChangeFinished(KnobId::Voltage);
    for (int i = 0; i < 2; ++i) {
        Tick();
        CommandResult(0x80);
    }
    // A reported maximum below the position moves the knob, which counts as a change.
    link.Status.VoltagePreset = 30;
    link.Status.VoltageMax = 30;
    Tick();
    Reply(SUPPLYLINK_REPLY_STATUS);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 30.0);
    EXPECT_FALSE(model.Runner().PollStatus());
}

TEST_F(PanelModelTest, RepeatedLinkFailureIsReportedOnceUntilTheLinkRecovers) {
    BringUpPolling();
    link.FailWith = "Port closed";
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(view.Messages, (std::vector<std::string>{"Port closed"}));
    EXPECT_FALSE(model.StatusText(StatusPanelId::Clock).empty()); // the clock still runs

    link.FailWith.clear();
    Reply(SUPPLYLINK_REPLY_STATUS);
    link.FailWith = "Port closed";
    Tick();
    EXPECT_EQ(view.Messages.size(), 2u);
}

// A request that cannot be written on the tick that declares the link lost:
// the tick's link handling still happens, and the failure is told in the
// status bar on every tick but in a box once until the supply answers again.
TEST_F(PanelModelTest, AFailedSendDoesNotCutTheTicksLinkHandlingShort) {
    struct Case {
        const char* name;
        bool portGoes;
        Calls lostTickCalls;
    };
    const Case cases[] = {
        {"the adapter is pulled while writing: the port is searched for",
         true,
         {"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerIsSingle(2)",
          "SetPowerAddress(0)"}},
        {"the line does not drain: the port stays",
         false,
         {"SetPowerStepCount(1)", "SetPowerReadType(0)"}},
    };
    BringUpPolling();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int tick = 1; tick <= 10; ++tick)
            Tick();
        link.TakeCalls();
        view.Messages.clear();
        link.FailWith = "The serial port COM1 does not take the data: 1024 bytes";
        link.FailureClosesPort = c.portGoes;
        Tick();
        EXPECT_EQ(link.TakeCalls(), c.lostTickCalls);
        EXPECT_FALSE(model.LampOn(LampId::RX));
        EXPECT_EQ(model.StatusText(StatusPanelId::Comm), link.FailWith);
        EXPECT_FALSE(model.StatusText(StatusPanelId::Clock).empty());

        link.State.portOpen = true; // the search found it again, or it never went
        link.FailureClosesPort = false;
        link.FailWith = "The serial port COM1 does not take the data: 1050 bytes";
        Tick();
        EXPECT_EQ(model.StatusText(StatusPanelId::Comm), link.FailWith);
        EXPECT_EQ(view.Messages, std::vector<std::string>{
                                     "The serial port COM1 does not take the data: 1024 bytes"});

        // The supply answers: the next failure is a new outage's.
        link.FailWith.clear();
        Tick();
        Reply(SUPPLYLINK_REPLY_STATUS);
        EXPECT_EQ(model.StatusText(StatusPanelId::Comm), "Communication Successful");
    }
}

// Clicking the output switch within 0.3 s of letting go of a knob: the knob's
// last reply is still on its way and must not complete the switch's batch.
TEST_F(PanelModelTest, OutputSwitchRightAfterAKnobChangeIsStillSent) {
    BringUpPolling();
    model.KnobPositionChange(KnobId::Voltage, 5.0);
    model.KnobPositionChangeFinished(KnobId::Voltage);
    Tick();
    CommandResult(0x80);
    Tick(); // the knob's second step is on the line
    monotonic.Advance(std::chrono::milliseconds(60));
    model.iSwitchToggleRunMouseUp(true);
    link.TakeCalls();

    monotonic.Advance(std::chrono::milliseconds(90));
    CommandResult(0x80); // the knob step's reply
    EXPECT_FALSE(model.Runner().PollStatus());
    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)"}));
    CommandResult(0x80);
    EXPECT_TRUE(model.Runner().PollStatus());
}

TEST_F(PanelModelTest, EveryRegisteredListenerHearsThePanel) {
    RecordingListener second;
    model.AddListener(&second);
    BringUpPolling();
    EXPECT_EQ(second.Recognised, "4305A");
    EXPECT_EQ(second.Readings, 1);
    EXPECT_EQ(second.LimitsShown, (std::vector<double>{60}));

    model.SetVoltageLimit(12.5);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Maximum, 12.5);
    EXPECT_EQ(listener.LimitsShown.back(), 12.5);

    model.RemoveListener(&second);
    model.iSwitchToggleLocalMouseUp(true);
    Tick();
    CommandResult(0x80);
    EXPECT_EQ(second.BatchesCompleted, 1); // only the model request's
    EXPECT_EQ(listener.BatchesCompleted, 2);
}

TEST_F(PanelModelTest, LinkSettingsGoOutInOneGoAndSetTheExchangeTime) {
    TConfigRecord config;
    config.PortIndex = 11;
    config.BaudRate = 1200;
    config.SupplyAddress = 3;
    model.ApplyLinkSettings(config);
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetCommPort(12)", "SetCommBaudRate(1200)",
                                       "SetPowerIsSingle(2)", "SetPowerAddress(3)"}));
    EXPECT_EQ(model.Runner().ExchangeTime().count(), 533334);
}

TEST_F(PanelModelTest, NoLinkMeansNothingIsSentAndNothingBreaks) {
    model.SetLink(nullptr);
    Tick();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    model.iSwitchToggleCtrlMouseUp(true);
    model.LinkReceiveData();
    EXPECT_TRUE(link.Calls.empty());
}

} // namespace
} // namespace ln
