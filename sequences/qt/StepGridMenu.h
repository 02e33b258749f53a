// The right-click menu of a step grid: append, insert, delete, copy, paste,
// append selected, fill and print, with the items shown that fit the selection.
#pragma once

#include "sequences/GridEditing.h"

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;

namespace ln {

class StepGridView;
class TFormFixedSelect;

// Object names of one menu's items, as the translations know them.
struct GridMenuNames {
    const char* menu;
    const char* append;
    const char* insert;
    const char* remove;
    const char* copy;
    const char* paste;
    const char* appendSelected;
    const char* fill;
    const char* print;
};

extern const GridMenuNames kProgramGridMenu;
extern const GridMenuNames kGoNgGridMenu;

class StepGridMenu : public QObject {
    Q_OBJECT
public:
    using FillDialog = std::function<TFormFixedSelect*()>;
    using Message = std::function<void(const std::string&)>;

    StepGridMenu(IStepList& list, StepGridView* view, const GridMenuNames& names,
                 FillDialog fillDialog, Message message, std::function<int()> decimals);

    QMenu* Menu() const { return menu_; }
    // Shows and hides the items for the view's current selection.
    void UpdateItems();

    // The operations, as the items run them.
    void MenuAppendClick();
    void MenuInsertClick();
    void MenuDeleteClick();
    // Tag 1 copy, 2 paste, 3 print.
    void MenuDeleteSelClick(int tag);
    void MenuAppendSelClick();
    void MenuFixedByClick();

    // Runs after every list change made from this menu (the GO/NG test clears
    // its pending step when its record goes).
    std::function<void()> ListChanged;

private:
    void Guarded(const std::function<void()>& operation);
    // Insert and delete act on the row the user has made current in the view.
    void FollowViewCurrentRow();

    IStepList& list_;
    StepGridView* view_;
    FillDialog fillDialog_;
    Message message_;
    std::function<int()> decimals_;
    QMenu* menu_;
    QAction* append_;
    QAction* insert_;
    QAction* delete_;
    QAction* copy_;
    QAction* paste_;
    QAction* appendSelected_;
    QAction* fill_;
    QAction* print_;
    QAction* separators_[3];
};

} // namespace ln
