#include "ui/MessageService.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace ln {
namespace {

// Details come a line per item (a port and why it gave nothing); a box as narrow
// as a one-line message would wrap each of them into a column of words.
constexpr int kDetailsWidthInCharacters = 72;

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

void ShowMessageBox(QWidget* parent, const QString& text) {
    ShowMessageBox(parent, text, QString());
}

void ShowMessageBox(QWidget* parent, const QString& text, const QString& details) {
    if (Handler()) {
        Handler()(parent, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
        return;
    }
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text,
                    QMessageBox::Ok, parent);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(
                new QSpacerItem(box.fontMetrics().averageCharWidth() * kDetailsWidthInCharacters, 0,
                                QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

MessageBoxHandler SetMessageHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace ln
