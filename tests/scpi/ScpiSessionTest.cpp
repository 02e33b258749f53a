// What each command does to the supply and answers, over a fake supply: the
// steps a setting becomes, how refusals land in the error queue, where MIN, MAX
// and DEF come from and what a query says when the supply is silent.
#include "server/ScpiSession.h"
#include "FakeSupply.h"

#include <gtest/gtest.h>

namespace ln::scpi {
namespace {

using ln::test::FakeSupply;

class SessionTest : public ::testing::Test {
protected:
    // Runs a line, finishing settings with `outcome`; returns the answer line.
    std::string Run(const std::string& line, SettingOutcome outcome = SettingOutcome::Done) {
        std::optional<std::string> answer;
        session->Run(ParseLine(line), [&](const std::string& a) { answer = a; });
        supply.FinishAll(outcome);
        EXPECT_TRUE(answer) << line << " did not finish";
        return answer.value_or("<none>");
    }
    std::string NextError() { return session->Errors().PopFormatted(); }
    std::vector<SettingStep> LastSteps() const { return supply.submitted.back(); }

    FakeSupply supply;
    std::shared_ptr<ScpiSession> session =
        std::make_shared<ScpiSession>(supply, Identity{"ACME Bench"});
};

TEST_F(SessionTest, SettingsBecomeTheSupplysSteps) {
    const struct {
        const char* line;
        SettingKind kind;
        double value;
    } cases[] = {
        {"VOLT 12.5", SettingKind::VoltagePreset, 12.5},
        {"VOLT 500 mV", SettingKind::VoltagePreset, 0.5},
        {"VOLT MIN", SettingKind::VoltagePreset, 0},
        {"VOLT DEF", SettingKind::VoltagePreset, 0},
        {"CURR 250mA", SettingKind::CurrentPreset, 0.25},
        {"CURR MAX", SettingKind::CurrentPreset, 5}, // the 4303A's 5 A
        {"VOLT:PROT 20", SettingKind::VoltageLimit, 20},
        {"VOLT:PROT MAX", SettingKind::VoltageLimit, 30},
        {"VOLT:PROT DEF", SettingKind::VoltageLimit, 30},
        {"OUTP ON", SettingKind::OutputState, 1},
        {"OUTP 0", SettingKind::OutputState, 0},
        {"SYST:REM", SettingKind::ControlMode, 1},
        {"SYST:LOC", SettingKind::ControlMode, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.line), "") << c.line;
        ASSERT_EQ(LastSteps().size(), 1u) << c.line;
        EXPECT_EQ(LastSteps()[0].kind, c.kind) << c.line;
        EXPECT_DOUBLE_EQ(LastSteps()[0].value, c.value) << c.line;
        EXPECT_EQ(NextError(), "0,\"No error\"") << c.line;
    }
}

TEST_F(SessionTest, VoltageMaxStaysBelowTheSupplysUpperLimit) {
    supply.state.status.voltageLimit = 12;
    Run("VOLT MAX");
    EXPECT_DOUBLE_EQ(LastSteps()[0].value, 12);
    EXPECT_EQ(Run("VOLT? MAX;VOLT? MIN;CURR? MAX;VOLT:PROT? MAX"), "12.000;0.000;5.000;30.000");
}

TEST_F(SessionTest, ResetSwitchesOffThenZeroesBothSetPoints) {
    Run("*RST");
    const auto steps = LastSteps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, SettingKind::OutputState);
    EXPECT_EQ(steps[0].value, 0);
    EXPECT_EQ(steps[1].kind, SettingKind::VoltagePreset);
    EXPECT_EQ(steps[1].value, 0);
    EXPECT_EQ(steps[2].kind, SettingKind::CurrentPreset);
    EXPECT_EQ(steps[2].value, 0);
}

TEST_F(SessionTest, RefusalsLandInTheErrorQueue) {
    const struct {
        SettingOutcome outcome;
        int code;
    } cases[] = {{SettingOutcome::OutOfRange, kDataOutOfRange},
                 {SettingOutcome::NotUnderPcControl, kSettingsConflict},
                 {SettingOutcome::Refused, kExecutionError},
                 {SettingOutcome::NoReply, kHardwareError},
                 {SettingOutcome::NoSupply, kHardwareError}};
    for (const auto& c : cases) {
        // The line goes on after a refused setting: *OPC? still answers.
        EXPECT_EQ(Run("VOLT 1;*OPC?", c.outcome), "1");
        const std::string error = NextError();
        EXPECT_EQ(error.rfind(std::to_string(c.code) + ",", 0), 0u) << error;
        EXPECT_EQ(NextError(), "0,\"No error\"");
    }
}

TEST_F(SessionTest, ValuesThatCannotBeSentAreRefusedWithoutAskingTheSupply) {
    for (const char* line : {"VOLT -1", "CURR -0.001", "VOLT 3e9"}) {
        Run(line);
        EXPECT_TRUE(supply.submitted.empty()) << line;
        EXPECT_EQ(NextError().substr(0, 5), "-222,") << line;
    }
}

TEST_F(SessionTest, LimitsOfAnUnknownModelAreASettingsConflict) {
    supply.state.limits.reset();
    supply.state.statusFresh = false;
    for (const char* line : {"CURR MAX", "VOLT MAX", "VOLT:PROT DEF"}) {
        Run(line);
        EXPECT_TRUE(supply.submitted.empty()) << line;
        EXPECT_EQ(NextError().substr(0, 5), "-221,") << line;
    }
    EXPECT_EQ(Run("CURR MIN;VOLT DEF"), ""); // these need no model
    EXPECT_EQ(supply.submitted.size(), 2u);
}

TEST_F(SessionTest, QueriesAnswerFromTheLastStatus) {
    SupplyStatus& s = supply.state.status;
    s.voltage = 4.9996;
    s.current = 0.25;
    s.voltagePreset = 5;
    s.currentPreset = 1.5;
    s.voltageLimit = 28;
    s.outputOn = true;
    // ':' returns to the root; a plain VOLT? after MEAS:CURR? would be MEAS:VOLT?.
    EXPECT_EQ(Run("MEAS:VOLT?;CURR?;:VOLT?;:CURR?;:VOLT:PROT?;:OUTP?"),
              "5.000;0.250;5.000;1.500;28.000;1");
    EXPECT_TRUE(supply.submitted.empty());
}

TEST_F(SessionTest, QuestionableConditionBits) {
    const struct {
        Regulation regulation;
        bool hot;
        const char* answer;
    } cases[] = {{Regulation::None, false, "0"},
                 {Regulation::ConstantVoltage, false, "1"},
                 {Regulation::ConstantCurrent, false, "2"},
                 {Regulation::Unregulated, false, "4"},
                 {Regulation::ConstantCurrent, true, "18"}};
    for (const auto& c : cases) {
        supply.state.status.regulation = c.regulation;
        supply.state.status.overTemperature = c.hot;
        EXPECT_EQ(Run("STAT:QUES:COND?"), c.answer);
    }
}

TEST_F(SessionTest, AStaleStatusAnswersNotANumberWithStaleDataOrHardwareError) {
    const struct {
        bool connected; // the link still counts the supply as there
        const char* code;
    } cases[] = {{true, "-230,"}, {false, "-240,"}};
    for (const auto& c : cases) {
        supply.state.statusFresh = false;
        supply.state.connected = c.connected;
        supply.state.status.voltage = 5;
        EXPECT_EQ(Run("MEAS:VOLT?;CURR?;:VOLT?"), "9.91E+37;9.91E+37;9.91E+37");
        EXPECT_EQ(Run("STAT:QUES:COND?"), "0");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(NextError().substr(0, 5), c.code) << i;
        EXPECT_EQ(NextError(), "0,\"No error\"");
    }
}

TEST_F(SessionTest, SettingsUnderPanelControlAreRefusedWithoutAskingTheSupply) {
    supply.state.status.pcControl = false;
    for (const char* line : {"VOLT 5", "CURR 1", "VOLT:PROT 20", "OUTP ON", "*RST"}) {
        EXPECT_EQ(Run(std::string(line) + ";*OPC?"), "1") << line;
        EXPECT_EQ(NextError(), "-221,\"Settings conflict;the supply is not under PC control\"")
            << line;
    }
    EXPECT_TRUE(supply.submitted.empty());
    // Taking control is what is left to do, and afterwards settings go out.
    Run("SYST:REM");
    ASSERT_EQ(supply.submitted.size(), 1u);
    supply.state.status.pcControl = true;
    Run("VOLT 5");
    EXPECT_EQ(supply.submitted.size(), 2u);
    // Without a link nothing is known: the setting goes to the supply and fails there.
    supply.state.status.pcControl = false;
    supply.state.connected = false;
    Run("VOLT 5", SettingOutcome::NoSupply);
    EXPECT_EQ(supply.submitted.size(), 3u);
}

TEST_F(SessionTest, ValuesAreRoundedToTheSupplysMilliUnits) {
    const struct {
        const char* line;
        double value;
    } cases[] = {{"VOLT 1e-5", 0},        {"VOLT 1e-400", 0},     {"VOLT -0.0004", 0},
                 {"VOLT 1.0004", 1.0},    {"VOLT 1.0006", 1.001}, {"CURR 0.25049", 0.25},
                 {"VOLT 12.3456", 12.346}};
    for (const auto& c : cases) {
        Run(c.line);
        ASSERT_FALSE(supply.submitted.empty()) << c.line;
        EXPECT_DOUBLE_EQ(LastSteps()[0].value, c.value) << c.line;
        EXPECT_EQ(NextError(), "0,\"No error\"") << c.line;
    }
}

TEST_F(SessionTest, IdentityNamesManufacturerModelSerialAndVersion) {
    EXPECT_EQ(Run("*IDN?"), "ACME Bench,4303A,0,10");
    supply.state.model = "43,0\x01";
    supply.state.barCode = "SN1";
    supply.state.version = "";
    EXPECT_EQ(Run("*IDN?"), "ACME Bench,43_0_,SN1,0");
}

TEST_F(SessionTest, AParseErrorIsQueuedAfterTheCommandsBeforeIt) {
    EXPECT_EQ(Run("*OPC?;BOGUS;*OPC?"), "1");
    EXPECT_EQ(NextError(), "-113,\"Undefined header;BOGUS\"");
    EXPECT_EQ(Run("SYST:ERR?;SYST:ERR?"), "0,\"No error\";0,\"No error\"");
}

TEST_F(SessionTest, ClearStatusEmptiesTheQueue) {
    Run("BOGUS");
    Run("VOLT abc");
    EXPECT_EQ(Run("*CLS;SYST:ERR?"), "0,\"No error\"");
}

TEST_F(SessionTest, ASettingHoldsTheRestOfItsLineUntilTheSupplyAnswers) {
    std::optional<std::string> answer;
    session->Run(ParseLine("VOLT 5;*OPC?;CURR 1;OUTP?"), [&](const std::string& a) { answer = a; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(supply.submitted.size(), 1u);
    EXPECT_TRUE(session->Busy());
    supply.Finish();
    EXPECT_FALSE(answer);
    EXPECT_EQ(supply.submitted.size(), 2u); // CURR went out only now
    supply.Finish();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "1;0");
    EXPECT_FALSE(session->Busy());
}

TEST_F(SessionTest, AReadingAfterASettingWaitsForAStatusTakenAfterIt) {
    // "VOLT 3;*OPC?" then a reading: lab scripts synchronise this way and must
    // not read the supply as it was before the setting.
    const struct {
        const char* query;
        const char* answer; // from the status that came after the setting
    } cases[] = {
        {"MEAS:VOLT?", "3.000"},  {"MEAS:CURR?", "0.300"}, {"OUTP?", "1"},
        {"STAT:QUES:COND?", "1"}, {"VOLT?", "3.000"},      {"VOLT:PROT?", "30.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        FakeSupply fake;
        fake.statusAfterSettings = false;
        auto client = std::make_shared<ScpiSession>(fake, Identity{});
        std::optional<std::string> answer;
        const auto run = [&](const char* line) {
            answer.reset();
            client->Run(ParseLine(line), [&](const std::string& a) { answer = a; });
        };
        run("VOLT 3;*OPC?");
        const auto before = std::chrono::steady_clock::now();
        fake.FinishAll();
        EXPECT_EQ(answer, "1");
        run(c.query);
        EXPECT_FALSE(answer) << "answered from the status before the setting";
        ASSERT_EQ(fake.statusWaits.size(), 1u);
        EXPECT_GE(fake.statusWaits[0], before);
        fake.state.status = {3,    0.3,  3,     0,     30,
                             true, true, false, false, Regulation::ConstantVoltage};
        fake.DeliverStatus();
        EXPECT_EQ(answer, c.answer);
        // The next reading is answered at once.
        run(c.query);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(fake.statusWaits.size(), 1u);
    }
}

TEST_F(SessionTest, OnlyReadingsAfterADoneSettingWaitForAStatus) {
    supply.statusAfterSettings = false;
    const auto answered = [&](const std::string& line,
                              SettingOutcome outcome = SettingOutcome::Done) {
        std::optional<std::string> answer;
        session->Run(ParseLine(line), [&](const std::string& a) { answer = a; });
        supply.FinishAll(outcome);
        return answer.has_value();
    };
    EXPECT_TRUE(answered("MEAS:VOLT?")); // no setting yet
    // A refused setting changed nothing on the supply.
    EXPECT_TRUE(answered("VOLT 99;MEAS:VOLT?", SettingOutcome::OutOfRange));
    // What does not come from the supply's status does not wait.
    for (const char* line :
         {"VOLT 1;*IDN?", "VOLT 1;SYST:ERR?", "VOLT 1;VOLT? MAX", "VOLT 1;*OPC?"})
        EXPECT_TRUE(answered(line)) << line;
    EXPECT_TRUE(supply.statusWaits.empty());
    // A status already newer than the setting is used as it is.
    supply.state.statusTime = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    EXPECT_TRUE(answered("MEAS:VOLT?"));
    EXPECT_TRUE(supply.statusWaits.empty());
}

TEST_F(SessionTest, AnOverrunLineIsReported) {
    session->ReportOverrun();
    EXPECT_EQ(NextError(), "-363,\"Input buffer overrun\"");
}

} // namespace
} // namespace ln::scpi
