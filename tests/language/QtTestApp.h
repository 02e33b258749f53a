// One offscreen QApplication for widget tests that run under gtest_main.
#pragma once

#include <QApplication>

namespace ln::test {

inline QApplication& QtApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ln-widget-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace ln::test
