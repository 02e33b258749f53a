// The window's face of the reading recorder: the "Record readings..." entry
// of both chart menus and the tool group's button (one checkable action
// state: checked while recording, and the same entry stops it), the file
// dialog, and the status bar's note of the recording. All it decides is
// passed on to ReadingRecorder.
#pragma once

#include "panel/ReadingRecorder.h"

#include <QObject>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;

namespace ln {

class RecordingControl : public QObject {
    Q_OBJECT
public:
    // Adds the entries to the menus (objectNames pmVoltageRecord,
    // pmCurrentRecord), binds the button and puts its note on the bar.
    RecordingControl(QWidget* window, PanelModel& model, QMenu* voltageMenu, QMenu* currentMenu,
                     QPushButton* button, QStatusBar* bar);

    ReadingRecorder& Recorder() { return recorder_; }
    QLabel* StatusNote() const { return note_; }

    // As the entry or the button: stop a recording, or ask for a file and start one.
    void RecordClick();
    // What the file dialog would ask; tests replace it.
    std::function<QString()> AskFileName;

private:
    void Show();

    QWidget* window_;
    ReadingRecorder recorder_;
    QAction* voltageEntry_ = nullptr;
    QAction* currentEntry_ = nullptr;
    QPushButton* button_;
    QLabel* note_ = nullptr;
};

} // namespace ln
