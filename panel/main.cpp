// LN4300: the front panel program. It seeds its working folder with the files it
// ships with, enters it, and reads its files there by bare name.
#include "common/VersionText.h"
#include "panel/Cover.h"
#include "panel/HostLink.h"
#include "panel/MainWindow.h"
#include "panel/StartOptions.h"
#include "panel/StartupTrace.h"
#include "panel/TerminationSignals.h"
#include "panel/WindowSet.h"
#include "panel/WorkingFolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Registration was once a separate program that start-up set going without
// waiting, and this pause gave it time to finish before the control was made.
// Ours returns when it is done; the pause stays so that start-up keeps its
// established order and timing, at a cost of 100 ms before the splash.
constexpr std::chrono::milliseconds kPauseAfterRegistration{100};

} // namespace

int main(int argc, char* argv[]) {
    ln::TraceStartup("entry");
    ln::StartOptions options;
    try {
        options = ln::ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ln::StartUsageError& error) {
        std::cerr << "LN4300: " << error.what() << "\n";
        return 64;
    }
    if (options.Help) {
        std::cout << ln::StartHelpText();
        return 0;
    }
    if (options.Version) {
        std::cout << ln::VersionText("LN4300") << "\n";
        return 0;
    }
    // Entered before anything reads a file, whatever folder the program was started from.
    std::string folderError;
    try {
        std::error_code noFolder;
        const std::string startFolder = std::filesystem::current_path(noFolder).string();
        if (!startFolder.empty())
            for (const auto& [name, path] : ln::AnchoredPortPaths(environ, startFolder))
                ::setenv(name.c_str(), path.c_str(), 1);
        ln::EnterWorkingFolder(options.WorkingFolder, [](const char* name) {
            return static_cast<const char*>(std::getenv(name));
        });
    } catch (const ln::WorkingFolderError& error) {
        folderError = error.what();
    }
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
    if (!folderError.empty()) {
        std::cerr << "LN4300: " << folderError << "\n";
        QMessageBox::critical(nullptr, QStringLiteral("LN4300"),
                              QString::fromStdString(folderError));
        return 1;
    }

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
