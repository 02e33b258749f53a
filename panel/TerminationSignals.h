// SIGTERM and SIGINT close the main window the same way the user would, so
// the close-time saving happens when a desktop session or a terminal ends the
// program.
#pragma once

class QWidget;

namespace ln {

// Installs the handlers, right after the application object exists. A signal
// that comes before there is a window to close ends every event loop, modal
// boxes of the start-up included.
void InstallTerminationSignals();
// From now on a signal calls window->close() from the event loop.
void CloseOnTerminationSignals(QWidget* window);
// A signal came before CloseOnTerminationSignals.
bool TerminationRequested();

} // namespace ln
