// One QApplication for a widget test program running under gtest_main, on the
// offscreen platform unless the environment chose one. It is deleted when the
// tests end, before static destruction, so that the platform's screens go while
// Qt is still whole.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>

namespace ln::test {

inline QApplication& TestApp() {
    static QApplication* app = nullptr;
    if (app == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ln-widget-test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        struct Ending : ::testing::Environment {
            void TearDown() override {
                delete app;
                app = nullptr;
            }
        };
        ::testing::AddGlobalTestEnvironment(new Ending);
    }
    return *app;
}

// Inherit first, so the application exists before any widget member is made.
struct WithTestApp {
    WithTestApp() { TestApp(); }
};

} // namespace ln::test
