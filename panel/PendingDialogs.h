// The program's dialogs whose contents come with their own pages of work. They
// exist from start-up like the finished ones, with their titles and names, so
// that the window set, translations and callers already find them.
#pragma once

#include <QDialog>

namespace ln::pending {

// A modal dialog that is shown and hidden, never re-made.
class PendingDialog : public QDialog {
    Q_OBJECT
public:
    PendingDialog(const char* objectName, const char* caption, QWidget* parent);
};

} // namespace ln::pending
