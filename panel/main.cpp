// LN4300: the front panel program. It takes no arguments; it reads its files by
// bare name from the working folder.
#include "panel/Cover.h"
#include "panel/HostLink.h"
#include "panel/MainWindow.h"
#include "panel/StartupTrace.h"
#include "panel/TerminationSignals.h"
#include "panel/WindowSet.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <thread>

namespace {

// Registration was once a separate program that start-up set going without
// waiting, and this pause gave it time to finish before the control was made.
// Ours returns when it is done; the pause stays so that start-up keeps its
// established order and timing, at a cost of 100 ms before the splash.
constexpr std::chrono::milliseconds kPauseAfterRegistration{100};

} // namespace

int main(int argc, char* argv[]) {
    ln::TraceStartup("entry");
    ln::RegisterLinkLibrary();
    std::this_thread::sleep_for(kPauseAfterRegistration);

    // The panel paints with the raster engine only. Under X11, Qt otherwise
    // gives every window a GL-capable visual, which loads the system's GL driver
    // (tens of megabytes for a software renderer) that nothing here uses.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    ln::TraceStartup("application");
    // Qt adopts the user's locale for everything; numbers in files and on the
    // line must stay with "." whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    ln::InstallTerminationSignals();

    auto cover = std::make_unique<ln::TFormCover>();
    cover->show();
    cover->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ln::TraceStartup("splash-shown");

    QApplication::setApplicationName(QStringLiteral("LN4300"));
    ln::WindowSet windows;
    ln::TFormMain& main = windows.Main();
    main.setAttribute(Qt::WA_QuitOnClose);
    ln::CloseOnTerminationSignals(&main);
    ln::TraceStartup("windows-created");

    cover->hide();
    cover.reset();
    if (ln::TerminationRequested()) {
        main.close();
        return 0;
    }

    main.show();
    ln::TraceStartup("windows-shown");
    QTimer::singleShot(0, [] { ln::TraceStartup("loop"); });
    return QApplication::exec();
}
