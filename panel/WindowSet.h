// The program's nine windows, made once at start-up in a fixed order (the front
// panel first) and kept until exit. One table holds each dialog with the text
// plan that translates it; the front panel asks the set for a dialog by type.
#pragma once

#include "language/LanguagePlan.h"
#include "panel/HostLink.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

namespace ln {

class TFormMain;

// Where the front panel finds its dialogs.
class IDialogSource {
public:
    virtual ~IDialogSource() = default;
    virtual const std::vector<QDialog*>& Dialogs() const = 0;

    // The dialog of type T, or null when the set has none.
    template <typename T> T* Dialog() const {
        for (QDialog* dialog : Dialogs())
            if (auto* typed = dynamic_cast<T*>(dialog))
                return typed;
        return nullptr;
    }
};

// A window with the plan that translated it.
struct TranslatedWindow {
    QWidget* Window;
    const LanguagePlan* Plan;
    // The plan's names the window has no widget or slot for; empty when no
    // table was loaded or the window's creation stopped before its translation.
    QStringList Unfound;
};

class WindowSet : public IDialogSource {
public:
    explicit WindowSet(HostLinkFactory linkFactory = CreateHostLink);
    ~WindowSet() override;

    TFormMain& Main() const { return *main_; }
    // The dialogs in creation order (About first).
    const std::vector<QDialog*>& Dialogs() const override { return dialogs_; }
    // Every window in creation order, the front panel first.
    const std::vector<TranslatedWindow>& Windows() const { return windows_; }

private:
    std::unique_ptr<TFormMain> main_;
    std::vector<QDialog*> dialogs_; // owned by the main window
    std::vector<TranslatedWindow> windows_;
};

} // namespace ln
