// LN4300: the front panel program. It takes no arguments; it reads its files by
// bare name from the working folder.
#include "panel/Cover.h"
#include "panel/HostLink.h"
#include "panel/MainWindow.h"
#include "panel/TerminationSignals.h"
#include "panel/WindowSet.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <thread>

int main(int argc, char* argv[]) {
    ln::RegisterLinkLibrary();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    QApplication app(argc, argv);
    // Qt adopts the user's locale for everything; numbers in files and on the
    // line must stay with "." whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    ln::InstallTerminationSignals();

    auto cover = std::make_unique<ln::TFormCover>();
    cover->show();
    cover->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QApplication::setApplicationName(QStringLiteral("LN4300"));
    ln::WindowSet windows;
    ln::TFormMain& main = windows.Main();
    main.setAttribute(Qt::WA_QuitOnClose);
    ln::CloseOnTerminationSignals(&main);

    cover->hide();
    cover.reset();
    if (ln::TerminationRequested()) {
        main.close();
        return 0;
    }

    main.show();
    return QApplication::exec();
}
