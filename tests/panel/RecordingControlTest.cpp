// The recorder's entries in the window, offscreen: one state for the menu
// entries and the button, the status bar's note, and a file that cannot be
// made told in a message box rather than recorded into.
#include "panel/RecordingControl.h"

#include "FakeSupplyLink.h"
#include "ManualClock.h"
#include "PanelFakes.h"
#include "QtTestApp.h"
#include "ui/MessageService.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ln {
namespace {

class RecordingControlTest : public ::testing::Test, private test::WithTestApp {
protected:
    RecordingControlTest()
        : model(view, clock, monotonic), voltageMenu(&window), currentMenu(&window),
          button("Record readings...", &window), bar(&window),
          control(&window, model, &voltageMenu, &currentMenu, &button, &bar) {
        previous = SetMessageHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
        model.SetLink(&link);
        model.SetPowerTypes({{"4305A", 60, 5, 300, 3}});
        model.IdentifyAtNextTick();
        Answer(0x31);
        control.AskFileName = [this] { return fileName; };
    }
    ~RecordingControlTest() override {
        control.Recorder().Stop();
        SetMessageHandler(previous);
    }
    void Answer(std::int32_t code) {
        monotonic.Advance(std::chrono::milliseconds(200));
        model.TimerReadDataTimer();
        link.Model = "4305A";
        link.NewDataFlag = code;
        model.LinkReceiveData();
    }
    QAction* Entry(const char* name) { return window.findChild<QAction*>(name); }

    test::MessageView view;
    test::FixedClock clock;
    test::ManualClock monotonic;
    test::FakeSupplyLink link;
    PanelModel model;
    QWidget window;
    QMenu voltageMenu, currentMenu;
    QPushButton button;
    QStatusBar bar;
    RecordingControl control;
    QTemporaryDir folder;
    QString fileName;
    std::vector<std::string> messages;
    MessageBoxHandler previous;
};

TEST_F(RecordingControlTest, TheSameEntryStartsAndStopsAndTheBarSaysSo) {
    QAction* voltageEntry = Entry("pmVoltageRecord");
    QAction* currentEntry = Entry("pmCurrentRecord");
    ASSERT_NE(voltageEntry, nullptr);
    ASSERT_NE(currentEntry, nullptr);
    EXPECT_FALSE(control.StatusNote()->isVisibleTo(&window));

    fileName = folder.filePath("session"); // no suffix: .csv is added
    voltageEntry->trigger();
    ASSERT_TRUE(control.Recorder().Recording());
    EXPECT_EQ(control.Recorder().FileName(), folder.filePath("session.csv").toStdString());
    Answer(0x26);
    Answer(0x26);
    for (QAction* entry : {voltageEntry, currentEntry})
        EXPECT_TRUE(entry->isChecked());
    EXPECT_TRUE(button.isChecked());
    EXPECT_TRUE(control.StatusNote()->isVisibleTo(&window));
    EXPECT_EQ(control.StatusNote()->text(), "Recording: 2 rows, session.csv");

    currentEntry->trigger();
    EXPECT_FALSE(control.Recorder().Recording());
    EXPECT_FALSE(voltageEntry->isChecked());
    EXPECT_FALSE(button.isChecked());
    EXPECT_FALSE(control.StatusNote()->isVisibleTo(&window));
    EXPECT_TRUE(messages.empty());
}

TEST_F(RecordingControlTest, ACancelledDialogOrAnUnwritableFileLeavesItStopped) {
    const struct {
        const char* what;
        QString name;
        bool message;
    } cases[] = {
        {"cancelled", QString(), false},
        {"missing folder", folder.filePath("gone/readings.csv"), true},
    };
    for (const auto& c : cases) {
        fileName = c.name;
        button.click();
        EXPECT_FALSE(control.Recorder().Recording()) << c.what;
        EXPECT_FALSE(button.isChecked()) << c.what;
        EXPECT_FALSE(Entry("pmVoltageRecord")->isChecked()) << c.what;
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u) << c.what;
        messages.clear();
    }
}

} // namespace
} // namespace ln
