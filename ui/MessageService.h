// Every message box of the program goes through here, so tests can take the
// messages instead of a modal box that nobody would close.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ln {

using MessageBoxHandler = std::function<void(QWidget* parent, const QString& text)>;

// Shows a modal message box, or hands the text to the installed handler.
void ShowMessageBox(QWidget* parent, const QString& text);
// The same with details behind the box's "Show Details..." button (none when
// empty); a handler is given the text, an empty line and the details.
void ShowMessageBox(QWidget* parent, const QString& text, const QString& details);
// Installs a handler; an empty one restores the modal box. Returns the previous handler.
MessageBoxHandler SetMessageHandler(MessageBoxHandler handler);

} // namespace ln
