// The program's nine windows, made once at start-up in a fixed order (the front
// panel first) and kept until exit. One table holds each dialog with the text
// plan that translates it; the front panel asks the set for a dialog by type.
#pragma once

#include "panel/HostLink.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace ln {

class TFormMain;
struct LanguagePlanEntry;
using LanguagePlan = std::vector<LanguagePlanEntry>;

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

class WindowSet : public IDialogSource {
public:
    explicit WindowSet(HostLinkFactory linkFactory = CreateHostLink);
    ~WindowSet() override;

    TFormMain& Main() const { return *main_; }
    // The dialogs in creation order (About first).
    const std::vector<QDialog*>& Dialogs() const override { return dialogs_; }

private:
    struct Window {
        QDialog* dialog; // owned by the main window
        const LanguagePlan* plan;
    };

    std::unique_ptr<TFormMain> main_;
    std::vector<Window> windows_;
    std::vector<QDialog*> dialogs_;
};

} // namespace ln
