#include "sequences/qt/StepGridMenu.h"

#include "common/NumberText.h"
#include "sequences/qt/FixedSelect.h"
#include "sequences/qt/GridPrinter.h"
#include "sequences/qt/StepGridModel.h"
#include "sequences/qt/StepGridView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace ln {

const GridMenuNames kProgramGridMenu = {"PopupMenuList",
                                        "MenuListItemAppend",
                                        "MenuListItemInsert",
                                        "MenuListItemDelete",
                                        "MenuItemListItemCopySel",
                                        "MenuItemListItemPaustSel",
                                        "MenuItemListItemAppendSel",
                                        "MenuListItemFixedby",
                                        "MenuListItemPrint"};
const GridMenuNames kGoNgGridMenu = {
    "PopupMenuGoNg",         "MenuItemGoNgAppend",  "MenuItemGoNgInsert",
    "MenuItemGoNgDelete",    "MenuItemGoNgCopySel", "MenuItemGoNgPaustSel",
    "MenuItemGoNgAppendSel", "MenuItemGoNgFixedBy", "MenuItemGoNgPrint"};

namespace {

QAction* Item(QMenu* menu, const char* name, const char* text) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

StepGridMenu::StepGridMenu(IStepList& list, StepGridView* view, const GridMenuNames& names,
                           FillDialog fillDialog, Message message, std::function<int()> decimals)
    : QObject(view), list_(list), view_(view), fillDialog_(std::move(fillDialog)),
      message_(std::move(message)), decimals_(std::move(decimals)), menu_(new QMenu(view)) {
    menu_->setObjectName(QString::fromLatin1(names.menu));
    append_ = Item(menu_, names.append, "AppendLine");
    insert_ = Item(menu_, names.insert, "InsertLine");
    delete_ = Item(menu_, names.remove, "DeleteLine");
    separators_[0] = menu_->addSeparator();
    copy_ = Item(menu_, names.copy, "CopySelect");
    paste_ = Item(menu_, names.paste, "PasteSelect");
    appendSelected_ = Item(menu_, names.appendSelected, "AppendSelect");
    separators_[1] = menu_->addSeparator();
    fill_ = Item(menu_, names.fill, "Fill...");
    separators_[2] = menu_->addSeparator();
    print_ = Item(menu_, names.print, "Print");
    copy_->setData(1);
    paste_->setData(2);
    print_->setData(3);

    connect(append_, &QAction::triggered, this, [this] { MenuAppendClick(); });
    connect(insert_, &QAction::triggered, this, [this] { MenuInsertClick(); });
    connect(delete_, &QAction::triggered, this, [this] { MenuDeleteClick(); });
    for (QAction* tagged : {copy_, paste_, print_})
        connect(tagged, &QAction::triggered, this,
                [this, tagged] { MenuDeleteSelClick(tagged->data().toInt()); });
    connect(appendSelected_, &QAction::triggered, this, [this] { MenuAppendSelClick(); });
    connect(fill_, &QAction::triggered, this, [this] { MenuFixedByClick(); });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateItems();
        menu_->popup(view_->viewport()->mapToGlobal(at));
    });
}

void StepGridMenu::UpdateItems() {
    const GridMenuItems items = MenuItemsFor(view_->Selection(), list_.Grid().RowCount());
    append_->setVisible(items.Append);
    insert_->setVisible(items.Insert);
    delete_->setVisible(items.Delete);
    copy_->setVisible(items.CopySelect);
    paste_->setVisible(items.PasteSelect);
    appendSelected_->setVisible(items.AppendSelect);
    fill_->setVisible(items.Fill);
    print_->setVisible(items.Print);
    // A separator shows only between visible groups.
    separators_[0]->setVisible(
        (items.Append || items.Insert || items.Delete) &&
        (items.CopySelect || items.PasteSelect || items.AppendSelect || items.Fill || items.Print));
    separators_[1]->setVisible((items.CopySelect || items.PasteSelect || items.AppendSelect) &&
                               (items.Fill || items.Print));
    separators_[2]->setVisible(items.Fill && items.Print);
}

void StepGridMenu::Guarded(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const InvalidNumberError& e) {
        message_(e.what());
    }
    if (ListChanged)
        ListChanged();
}

void StepGridMenu::MenuAppendClick() {
    Guarded([this] { AppendStep(list_); });
}

void StepGridMenu::FollowViewCurrentRow() {
    const QModelIndex current = view_->currentIndex();
    if (current.isValid())
        list_.Grid().SetCurrentRow(current.row() + 1);
}

void StepGridMenu::MenuInsertClick() {
    FollowViewCurrentRow();
    Guarded([this] { InsertStep(list_); });
}

void StepGridMenu::MenuDeleteClick() {
    FollowViewCurrentRow();
    Guarded([this] { DeleteStep(list_); });
}

void StepGridMenu::MenuAppendSelClick() {
    const GridRect selection = view_->Selection();
    Guarded([this, selection] { AppendSelectedSteps(list_, selection); });
}

void StepGridMenu::MenuDeleteSelClick(int tag) {
    const GridRect selection = view_->Selection();
    if (tag == 1) {
        QApplication::clipboard()->setText(
            QString::fromStdString(list_.Grid().CopyText(selection)));
    } else if (tag == 2) {
        view_->KeepingSelection([&] {
            list_.Grid().PasteText(selection, QApplication::clipboard()->text().toStdString());
        });
    } else if (tag == 3) {
        PrintGridOnDefaultPrinter(list_.Grid(), view_);
    }
}

void StepGridMenu::MenuFixedByClick() {
    TFormFixedSelect* dialog = fillDialog_ ? fillDialog_() : nullptr;
    if (dialog == nullptr)
        return;
    const GridRect selection = view_->Selection();
    if (const auto value = dialog->AskFillValue(decimals_ ? decimals_() : 2))
        view_->KeepingSelection([&] { FillSelection(list_, selection, *value); });
}

} // namespace ln
