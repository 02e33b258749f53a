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

int main(int argc, char* argv[]) {
    ln::TraceStartup("entry");
    ln::RegisterLinkLibrary();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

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
