#include "panel/PendingDialogs.h"

namespace ln::pending {

PendingDialog::PendingDialog(const char* objectName, const char* caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromLatin1(caption));
    setModal(true);
}

} // namespace ln::pending
