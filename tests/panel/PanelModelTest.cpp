#include "panel/PanelModel.h"
#include "FakeSupplyLink.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ln {
namespace {

using test::FakeSupplyLink;
using Calls = std::vector<std::string>;

class RecordingView : public IPanelView {
public:
    std::vector<std::string> Messages;
    int SequenceButtonsShown = 0;
    int SequenceButtonsHidden = 0;
    int BatchesCompleted = 0;
    int Readings = 0;
    const TPowerType* Recognised = nullptr;

    void PanelChanged() override {}
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void ShowSequenceButtons(bool visible) override {
        ++(visible ? SequenceButtonsShown : SequenceButtonsHidden);
    }
    void BatchCompleted() override { ++BatchesCompleted; }
    void ReadingShown(double, double) override { ++Readings; }
    void ModelRecognised(const TPowerType&) override { Recognised = &dummy_; }

private:
    TPowerType dummy_;
};

class FixedClock : public IClock {
public:
    std::tm LocalNow() const override { return now; }
    std::tm now{};
};

// A model in the state that the main window's creation leaves behind.
class PanelModelTest : public ::testing::Test {
protected:
    PanelModelTest() : model(view, clock) {
        model.SetLink(&link);
        model.SetPowerTypes({{"4301 ", 30, 3, 90, 2}, {"4305A", 60, 5, 300, 3}});
        model.SilentTicks = 10;
        model.DisplayDecimals = 2;
    }

    void Reply(std::int32_t code) {
        link.NewDataFlag = code;
        model.LinkReceiveData();
    }
    void CommandResult(std::int32_t result) {
        link.CtrlResult = result;
        Reply(0x12);
    }
    // Start-up tick, model reply: the panel is polling a recognised 4305A under PC control.
    void BringUpPolling() {
        model.TimerReadDataTimer();
        link.Model = "4305A";
        Reply(0x31);
        link.Status.CtrlModel = 1;
        link.Status.VoltageMax = 60;
        model.TimerReadDataTimer();
        Reply(0x26);
        link.TakeCalls();
        ASSERT_TRUE(model.PollStatus);
    }

    RecordingView view;
    FixedClock clock;
    FakeSupplyLink link;
    PanelModel model;
};

TEST_F(PanelModelTest, FirstTickRequestsTheModelAndItsReplyStartsPolling) {
    model.TimerReadDataTimer();
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerRunSteps(0)"}));
    EXPECT_EQ(model.StatusText(2), "Communication Waiting");
    EXPECT_FALSE(model.LampOn(LampId::RX));

    link.Model = "4305A";
    Reply(0x31);
    EXPECT_TRUE(model.PollStatus);
    EXPECT_EQ(model.StatusText(0), " Model 4305A DC Power Supply");
    EXPECT_EQ(model.StatusText(2), "Communication Successful");
    EXPECT_DOUBLE_EQ(model.VoltageLimit, 60);
    EXPECT_DOUBLE_EQ(model.CurrentLimit, 5);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Maximum, 61.0);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Current).Maximum, 5.1);
    EXPECT_EQ(model.DisplayDecimals, 3);
    EXPECT_NE(view.Recognised, nullptr);

    model.TimerReadDataTimer();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerReadOutputData"}));
    EXPECT_TRUE(model.LampOn(LampId::TX));
}

TEST_F(PanelModelTest, UnknownModelKeepsEarlierLimitsAndStillCountsAsAnswered) {
    model.TimerReadDataTimer();
    link.Model = "9999X";
    Reply(0x31);
    EXPECT_EQ(model.StatusText(0), "Power Model error!");
    EXPECT_DOUBLE_EQ(model.VoltageLimit, 60); // the table's last entry
    EXPECT_DOUBLE_EQ(model.CurrentLimit, 0);
    EXPECT_EQ(model.DisplayDecimals, 2);
    EXPECT_TRUE(model.PollStatus);
}

TEST_F(PanelModelTest, TwoStepBatchGoesOutOverTwoTicksThenPollingResumes) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    link.TakeCalls();

    model.TimerReadDataTimer();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)"}));
    CommandResult(0x80);
    EXPECT_FALSE(model.PollStatus);
    EXPECT_EQ(model.StatusText(1), "Operation Correct");

    model.TimerReadDataTimer();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(1)"}));
    const int completedBefore = view.BatchesCompleted;
    CommandResult(0x80);
    EXPECT_TRUE(model.PollStatus);
    EXPECT_EQ(model.DoneSteps, 0);
    EXPECT_EQ(view.BatchesCompleted, completedBefore + 1);

    model.TimerReadDataTimer();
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
        model.StartBatch(2);
        model.SetStatusText(1, "stale");
        CommandResult(result);
        EXPECT_EQ(model.StatusText(1), text);
        EXPECT_EQ(model.DoneSteps, counted);
    }
}

TEST_F(PanelModelTest, CheckErrorMakesTheNextTickRepeatTheStep) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Current);
    link.TakeCalls();
    model.TimerReadDataTimer();
    CommandResult(0x90);
    model.TimerReadDataTimer();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)", "SetPowerRunSteps(0)"}));
    EXPECT_EQ(model.StatusText(1), "Check error!");
}

TEST_F(PanelModelTest, StatusReplyDuringABatchChangesNoDisplay) {
    BringUpPolling();
    model.KnobPositionChange(KnobId::Voltage, 7.5);
    model.KnobPositionChangeFinished(KnobId::Voltage);
    const PanelDisplays before = model.Displays();
    link.Status = {1.5, 2.5, 11.0, 12.0, 60, 1, 1, 1, 1, 8};
    Reply(0x26);
    EXPECT_DOUBLE_EQ(model.Displays().Voltage, before.Voltage);
    EXPECT_DOUBLE_EQ(model.Displays().PresetV, 7.5);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 7.5);
    EXPECT_FALSE(model.LampOn(LampId::CC));
    EXPECT_EQ(view.Readings, 1); // only the one from BringUpPolling
}

TEST_F(PanelModelTest, StatusReplyFillsDisplaysSwitchesAndLamps) {
    BringUpPolling();
    link.Status = {1.25, 2.5, 11.75, 12.0, 40, 0x100, 0, 1, -3, 8};
    Reply(0x26);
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
    for (const auto& [reg, cv, cc, unreg] : regulation) {
        SCOPED_TRACE(reg);
        model.PollStatus = true;
        link.Status.RegModel = reg;
        Reply(0x26);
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
        model.TimerReadDataTimer();
        CommandResult(0x80);
    }
    link.TakeCalls();
    ASSERT_TRUE(model.PollStatus);

    // The supply still reports 4 V: the knob moves back and the 5 V batch repeats.
    link.Status.VoltagePreset = 4.0;
    model.TimerReadDataTimer();
    Reply(0x26);
    EXPECT_FALSE(model.PollStatus);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 4.0);
    for (int i = 0; i < 2; ++i) {
        model.TimerReadDataTimer();
        CommandResult(0x80);
    }
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerReadOutputData", "SetPowerRunSteps(0)", "SetPowerRunSteps(1)"}));

    // Same report again: the knob already sits there, so nothing more is sent.
    model.TimerReadDataTimer();
    Reply(0x26);
    model.TimerReadDataTimer();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerReadOutputData", "SetPowerReadOutputData"}));
}

TEST_F(PanelModelTest, LinkIsDeclaredLostOnTheEleventhSilentTick) {
    BringUpPolling();
    for (int tick = 1; tick <= 10; ++tick)
        model.TimerReadDataTimer();
    EXPECT_EQ(model.StatusText(2), "Communication Successful");
    link.TakeCalls();

    model.TimerReadDataTimer();
    EXPECT_EQ(model.StatusText(2), "Communication Waiting");
    EXPECT_FALSE(model.LampOn(LampId::RX));
    EXPECT_EQ(model.SilentTicks, 0);
    // While polling, the prepared model request waits and status polling goes on.
    EXPECT_TRUE(model.PollStatus);
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerReadOutputData"}));
}

TEST_F(PanelModelTest, LinkLostDuringABatchAbandonsItForTheModelRequest) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    for (int tick = 1; tick <= 10; ++tick)
        model.TimerReadDataTimer();
    link.TakeCalls();
    model.TimerReadDataTimer();
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerRunSteps(0)"}));
    EXPECT_EQ(model.PendingSteps, 1);
}

TEST_F(PanelModelTest, FailedReplyEventHidesSequenceButtonsAndCountsNothing) {
    BringUpPolling();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    for (std::int32_t code : {0, -1}) {
        SCOPED_TRACE(code);
        Reply(code);
        EXPECT_FALSE(model.LampOn(LampId::RX));
        EXPECT_EQ(model.StatusText(2), "Communication Waiting");
        EXPECT_EQ(model.DoneSteps, 0);
        EXPECT_FALSE(model.PollStatus);
    }
    EXPECT_EQ(view.SequenceButtonsHidden, 2);
}

TEST_F(PanelModelTest, ModelWithFourLettersMatchesThePaddedTableEntry) {
    model.TimerReadDataTimer();
    link.Model = std::string("4301") + ' '; // the link pads a 0 fifth byte with a space
    Reply(0x31);
    EXPECT_EQ(model.StatusText(0), " Model 4301  DC Power Supply");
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
        EXPECT_FALSE(model.PollStatus);
    }
    EXPECT_TRUE(view.Messages.empty());
}

TEST_F(PanelModelTest, GuardRefusesCommandsOutsidePcControl) {
    BringUpPolling();
    model.iSwitchToggleCtrlMouseUp(false);
    model.TimerReadDataTimer();
    CommandResult(0x80);
    link.TakeCalls();
    ASSERT_TRUE(model.PollStatus);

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
        model.TimerReadDataTimer();
        CommandResult(0x80);
    }
    // A reported maximum below the position moves the knob, which counts as a change.
    link.Status.VoltagePreset = 30;
    link.Status.VoltageMax = 30;
    model.TimerReadDataTimer();
    Reply(0x26);
    EXPECT_DOUBLE_EQ(model.Knob(KnobId::Voltage).Position, 30.0);
    EXPECT_FALSE(model.PollStatus);
}

TEST_F(PanelModelTest, RepeatedLinkFailureIsReportedOnceUntilTheLinkRecovers) {
    BringUpPolling();
    link.FailWith = "Port closed";
    for (int i = 0; i < 5; ++i)
        model.TimerReadDataTimer();
    EXPECT_EQ(view.Messages, (std::vector<std::string>{"Port closed"}));
    EXPECT_FALSE(model.StatusText(3).empty()); // the clock still runs

    link.FailWith.clear();
    Reply(0x26);
    link.FailWith = "Port closed";
    model.TimerReadDataTimer();
    EXPECT_EQ(view.Messages.size(), 2u);
}

TEST_F(PanelModelTest, NoLinkMeansNothingIsSentAndNothingBreaks) {
    model.SetLink(nullptr);
    model.TimerReadDataTimer();
    model.KnobPositionChangeFinished(KnobId::Voltage);
    model.iSwitchToggleCtrlMouseUp(true);
    model.LinkReceiveData();
    EXPECT_TRUE(link.Calls.empty());
}

} // namespace
} // namespace ln
