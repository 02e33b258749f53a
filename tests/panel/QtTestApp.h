// One QApplication for a test program, on the offscreen platform unless the
// environment chose one.
#pragma once

#include <QApplication>

#include <cstdlib>

namespace ln::testing {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "panel-tests";
    static char* argv[] = {name, nullptr};
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// Inherit first, so the application exists before any widget member is made.
struct WithTestApp {
    WithTestApp() { TestApp(); }
};

} // namespace ln::testing
