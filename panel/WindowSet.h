// The program's nine windows, made once at start-up in a fixed order (the front
// panel first) and kept until exit.
#pragma once

#include "panel/HostLink.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace ln {

class TFormMain;

class WindowSet {
public:
    explicit WindowSet(HostLinkFactory linkFactory = CreateHostLink);
    ~WindowSet();

    TFormMain& Main() const { return *main_; }
    // The dialogs in creation order (About first).
    const std::vector<QDialog*>& Dialogs() const { return dialogs_; }

private:
    std::unique_ptr<TFormMain> main_;
    std::vector<QDialog*> dialogs_; // owned by the main window
};

} // namespace ln
