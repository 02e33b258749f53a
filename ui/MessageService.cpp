#include "ui/MessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace ln {
namespace {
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
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

MessageBoxHandler SetMessageHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

} // namespace ln
