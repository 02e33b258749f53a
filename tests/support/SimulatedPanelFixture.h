// A front panel against ln4300-sim on a pseudo-terminal, through the real link
// library: the simulator serves COM1 under PC control and logs its traffic to a
// file the test reads back; message boxes are collected instead of shown.
// The test creates `window` itself, so it can look at what creation did.
#pragma once

#include "PanelFixtureFiles.h"
#include "QtTestApp.h"
#include "panel/MainWindow.h"
#include "ui/MessageService.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace ln::test {

class SimulatedPanelTest : private WithTestApp, public ::testing::Test {
protected:
    void SetUp() override {
        previousHandler_ = SetMessageHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
        traffic_ = folder_.Path() + "/traffic.log";
        sim_.start(QStringLiteral(LN_SIM_PROGRAM),
                   {"--model", "4305A", "--pc-control", "--log", QString::fromStdString(traffic_)});
        ASSERT_TRUE(sim_.waitForStarted(5000));
        ASSERT_TRUE(sim_.waitForReadyRead(5000));
        const QByteArray pty = sim_.readLine().trimmed();
        ASSERT_FALSE(pty.isEmpty());
        setenv("SUPPLYLINK_COM1", pty.constData(), 1);
    }
    void TearDown() override {
        window.reset();
        sim_.terminate();
        sim_.waitForFinished(5000);
        unsetenv("SUPPLYLINK_COM1");
        SetMessageHandler(previousHandler_);
    }

    std::vector<std::string> messages;
    std::unique_ptr<TFormMain> window;
    PanelFixtureFolder folder_;
    std::string traffic_;

private:
    QProcess sim_;
    MessageBoxHandler previousHandler_;
};

} // namespace ln::test
