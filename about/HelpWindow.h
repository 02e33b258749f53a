// The program's help: the HTML manual that ships beside the program, shown in a
// help window of the program's own. The window is made on first use and lives
// until CloseHelp (called when the main window closes).
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace ln {

class TLoadSource;

// The manual's start page, in the folder given (normally the program's folder).
QString HelpFilePath(const QString& folder);

// Opens the help window on file, at topic (an anchor such as "sweep" or a page of
// the manual such as "sweep.html"; empty: the start page) and brings it to the front.
// A missing or unreadable file throws std::runtime_error with a message that names
// the file; the window is not opened then. The window's buttons speak the language
// of `table` (null or not loaded: English).
void ShowHelp(QWidget* parent, const QString& file, const QString& topic = QString(),
              const TLoadSource* table = nullptr);

// Closes and frees the help window, if it was made.
void CloseHelp();

// The help window while it exists (for the program's tests), else null.
QWidget* HelpWindow();

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    void Open(const QString& file, const QString& topic);
    // Null or not loaded: the built-in English texts stay.
    void Translate(const TLoadSource* table);
    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

} // namespace ln
