#include "sequences/HotKeys.h"

#include "FakeSupplyLink.h"

#include <gtest/gtest.h>

namespace ln {
namespace {

using test::FakeSupplyLink;
using Calls = std::vector<std::string>;

class FakePanel : public ICommandPanel {
public:
    bool PcControl = true;
    int Refusals = 0;
    FakeSupplyLink Link;

    bool PcControlGuard() override {
        if (!PcControl)
            ++Refusals;
        return PcControl;
    }
    void SendBatch(std::int32_t steps,
                   const std::function<void(ISupplyLinkHost&)>& prepare) override {
        Link.SetPowerStepCount(steps);
        prepare(Link);
    }
};

// Closes with OK after letting the test type into the fields.
class ScriptedEditor : public IHotKeyEditor {
public:
    std::function<void(HotKeyEditorModel&)> Type = [](HotKeyEditorModel&) {};
    bool Ok = true;
    double OpenedVoltage = -1, OpenedCurrent = -1;

    bool Execute(HotKeyEditorModel& fields) override {
        OpenedVoltage = fields.Voltage().Value();
        OpenedCurrent = fields.Current().Value();
        Type(fields);
        return Ok;
    }
};

class HotKeysTest : public ::testing::Test {
protected:
    HotKeysTest() : pad(panel, parameters) {
        for (int k = 0; k < kHotKeyCount; ++k) {
            parameters.Settings.HotKeyTable[k] = {k + 0.5, k / 10.0};
            parameters.HotKeyCaptions[k] = "HotKey";
        }
    }
    // A left click: click, mouse release, then the button is the pressed one.
    void LeftClick(int tag) {
        pad.Click(tag);
        pad.MouseUp(tag, false);
        pad.Press(tag);
    }

    FakePanel panel;
    TParameterSet parameters;
    HotKeyPad pad;
    HotKeyEditorModel fields;
    ScriptedEditor editor;
};

TEST_F(HotKeysTest, ClickAppliesThePresetOnceUntilAnotherButtonIsPressed) {
    LeftClick(2); // tbFastKey3
    LeftClick(2);
    EXPECT_EQ(panel.Link.TakeCalls(), (Calls{"SetPowerStepCount(2)", "SetPowerVoltagePreset(0,2.5)",
                                             "SetPowerCurrentPreset(1,0.2)"}));
    LeftClick(3);
    LeftClick(2);
    EXPECT_EQ(panel.Link.TakeCalls(),
              (Calls{"SetPowerStepCount(2)", "SetPowerVoltagePreset(0,3.5)",
                     "SetPowerCurrentPreset(1,0.3)", "SetPowerStepCount(2)",
                     "SetPowerVoltagePreset(0,2.5)", "SetPowerCurrentPreset(1,0.2)"}));
}

TEST_F(HotKeysTest, OutsidePcControlNothingIsSent) {
    panel.PcControl = false;
    LeftClick(0);
    EXPECT_EQ(panel.Refusals, 1);
    EXPECT_TRUE(panel.Link.Calls.empty());
}

TEST_F(HotKeysTest, RightClickOpensTheMenuWithoutApplyingOrPressing) {
    LeftClick(1);
    panel.Link.TakeCalls();
    EXPECT_TRUE(pad.MouseUp(4, true));
    EXPECT_EQ(pad.LastHotKeyButton(), 4);
    EXPECT_EQ(pad.PressedButton(), 1);
    EXPECT_TRUE(panel.Link.Calls.empty());
}

TEST_F(HotKeysTest, EditingReadsTheCaptionAndWritesCaptionAndPreset) {
    parameters.HotKeyCaptions[5] = "12.00V/1.50A";
    fields.SetHotKeyRanges(2, 2, 30, 3);
    pad.MouseUp(5, true);
    pad.MenuItemFastKeyClick(editor, fields);
    EXPECT_EQ(editor.OpenedVoltage, 12);
    EXPECT_EQ(editor.OpenedCurrent, 1.5);
    EXPECT_EQ(parameters.HotKeyCaptions[5], "12.00V/1.50A");
    EXPECT_EQ(parameters.Settings.HotKeyTable[5].Voltage, 12);
    EXPECT_EQ(parameters.Settings.HotKeyTable[5].Current, 1.5);
    EXPECT_TRUE(panel.Link.Calls.empty()); // nothing reaches the supply

    // Without a "/" (the built-in caption) the fields open at 0; Cancel keeps all.
    pad.MouseUp(0, true);
    editor.Ok = false;
    editor.Type = [](HotKeyEditorModel& f) { f.Voltage().SetText("9"); };
    pad.MenuItemFastKeyClick(editor, fields);
    EXPECT_EQ(editor.OpenedVoltage, 0);
    EXPECT_EQ(parameters.HotKeyCaptions[0], "HotKey");
    EXPECT_EQ(parameters.Settings.HotKeyTable[0].Voltage, 0.5);
}

TEST_F(HotKeysTest, FieldsFollowTheModelsLimitsAndDecimals) {
    struct Case {
        const char* name;
        std::function<void()> limits;
        std::string typedVoltage, typedCurrent;
        std::string caption;
        double voltage, current;
    };
    const std::vector<Case> cases = {
        {"no model: 3 decimals, no limits", [] {}, "-2v", "70 A", "-2.000V/70.000A", -2, 70},
        {"5 A model stores 7 A as 5", [&] { fields.SetHotKeyRanges(2, 2, 30, 5); }, "12", "7",
         "12.00V/5.00A", 12, 5},
        {"negative becomes 0", [&] { fields.SetHotKeyRanges(2, 2, 30, 5); }, "-1", "1.234a",
         "0.00V/1.23A", 0, 1.234},
        {"status lowers the voltage limit", [&] { fields.SetVoltageMaximum(20); }, "25", "1",
         "20.000V/1.000A", 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotKeyEditorModel fresh;
        fields = fresh;
        c.limits();
        editor.Type = [&](HotKeyEditorModel& f) {
            f.Voltage().SetText(c.typedVoltage);
            f.Current().SetText(c.typedCurrent);
        };
        pad.MouseUp(7, true);
        pad.MenuItemFastKeyClick(editor, fields);
        EXPECT_EQ(parameters.HotKeyCaptions[7], c.caption);
        EXPECT_DOUBLE_EQ(parameters.Settings.HotKeyTable[7].Voltage, c.voltage);
        EXPECT_DOUBLE_EQ(parameters.Settings.HotKeyTable[7].Current, c.current);
    }
}

TEST(NumericFieldTest, TextIsReadWithoutItsUnitInAnyCase) {
    NumericFieldValue field("V", 2);
    const std::vector<std::pair<std::string, double>> cases = {
        {"12.5V", 12.5}, {" 3 v ", 3}, {"1e1V", 10}, {"-0.25", -0.25}};
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        field.SetText(text);
        EXPECT_EQ(field.Value(), value);
    }
    EXPECT_EQ(field.Text(), "-0.25V");
    try {
        field.SetText("12,5V");
        ADD_FAILURE();
    } catch (const InvalidNumberError& e) {
        EXPECT_STREQ(e.what(), "'12,5V' is not a valid floating point value");
    }
    EXPECT_EQ(field.Value(), -0.25);

    field.SetRange(1.0, 50.0);
    EXPECT_EQ(field.Value(), 1.0);
    field.SetValue(60);
    EXPECT_EQ(field.Text(), "50.00V");
}

} // namespace
} // namespace ln
