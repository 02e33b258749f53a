#include "panel/RecordingControl.h"

#include "ui/MessageService.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

namespace ln {
namespace {

QAction* AddEntry(QMenu* menu, const char* name) {
    menu->addSeparator();
    QAction* entry = menu->addAction(QStringLiteral("Record readings..."));
    entry->setObjectName(QString::fromLatin1(name));
    entry->setCheckable(true);
    return entry;
}

} // namespace

RecordingControl::RecordingControl(QWidget* window, PanelModel& model, QMenu* voltageMenu,
                                   QMenu* currentMenu, QPushButton* button, QStatusBar* bar)
    : QObject(window), window_(window), recorder_(model), button_(button) {
    voltageEntry_ = AddEntry(voltageMenu, "pmVoltageRecord");
    currentEntry_ = AddEntry(currentMenu, "pmCurrentRecord");
    button_->setCheckable(true);
    note_ = new QLabel(bar);
    note_->setObjectName(QStringLiteral("StatusPanelRecording"));
    bar->addPermanentWidget(note_);
    note_->hide();

    AskFileName = [this] {
        return QFileDialog::getSaveFileName(window_, button_->text(), QString(),
                                            QStringLiteral("CSV (*.csv)"));
    };
    for (QAction* entry : {voltageEntry_, currentEntry_})
        connect(entry, &QAction::triggered, this, [this] { RecordClick(); });
    connect(button_, &QPushButton::clicked, this, [this] { RecordClick(); });
    recorder_.Changed = [this] { Show(); };
    recorder_.Failed = [this](const std::string& text) {
        ShowMessageBox(window_, QString::fromStdString(text));
    };
}

void RecordingControl::RecordClick() {
    if (recorder_.Recording()) {
        recorder_.Stop();
        return;
    }
    QString name = AskFileName();
    if (name.isEmpty()) {
        Show(); // a checkable entry that was clicked shows the state again
        return;
    }
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");
    try {
        recorder_.Start(name.toStdString());
    } catch (const RecordingError& e) {
        Show();
        ShowMessageBox(window_, QString::fromStdString(e.what()));
    }
}

void RecordingControl::Show() {
    const bool on = recorder_.Recording();
    for (QAction* entry : {voltageEntry_, currentEntry_})
        entry->setChecked(on);
    button_->setChecked(on);
    note_->setVisible(on);
    if (on)
        note_->setText(
            QStringLiteral("Recording: %1 rows, %2")
                .arg(static_cast<qlonglong>(recorder_.Rows()))
                .arg(QFileInfo(QString::fromStdString(recorder_.FileName())).fileName()));
}

} // namespace ln
