#include "language/ApplyLanguage.h"

#include "language/WindowPlans.h"

#include "language/LoadSource.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QMetaObject>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace ln {

namespace {

bool SetDeclaredProperty(QObject* target, const char* name, const QString& text) {
    // setProperty on an undeclared name would silently add a dynamic property.
    if (target->metaObject()->indexOfProperty(name) < 0)
        return false;
    return target->setProperty(name, text);
}

QTabWidget* TabWidgetOf(QWidget* page) {
    // A tab widget keeps its pages in a private stacked widget.
    QWidget* stack = page->parentWidget();
    if (stack == nullptr || qobject_cast<QStackedWidget*>(stack) == nullptr)
        return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

bool SetItemText(QObject* target, int item, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(target)) {
        if (item >= combo->count())
            return false;
        combo->setItemText(item, text);
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(target)) {
        if (item >= list->count())
            return false;
        list->item(item)->setText(text);
        return true;
    }
    // A radio group: its buttons in creation order.
    const auto buttons = target->findChildren<QAbstractButton*>();
    if (item < 0 || item >= buttons.size())
        return false;
    buttons[item]->setText(text);
    return true;
}

} // namespace

QString DisplayText(const TLoadSource& table, int index) {
    return QString::fromStdString(table.GetDisplayText(index));
}

bool SetSlotText(QObject* target, const LanguagePlanEntry& entry, const QString& text) {
    switch (entry.slot) {
    case TextSlot::Text:
        return SetDeclaredProperty(target, "text", text + QString::fromUtf8(entry.detail));
    case TextSlot::Title:
        if (SetDeclaredProperty(target, "title", text))
            return true;
        // Asked without looking first, Qt answers a missing method with a warning
        // on stderr; the caller reports the slot as missing instead.
        if (target->metaObject()->indexOfMethod("setTitle(QString)") < 0)
            return false;
        return QMetaObject::invokeMethod(target, "setTitle", Q_ARG(QString, text));
    case TextSlot::WindowTitle:
        return SetDeclaredProperty(target, "windowTitle", text);
    case TextSlot::ToolTip:
        return SetDeclaredProperty(target, "toolTip", text);
    case TextSlot::TabText: {
        auto* page = qobject_cast<QWidget*>(target);
        QTabWidget* tabs = page != nullptr ? TabWidgetOf(page) : nullptr;
        if (tabs == nullptr)
            return false;
        tabs->setTabText(tabs->indexOf(page), text);
        return true;
    }
    case TextSlot::ItemText:
        return SetItemText(target, entry.item, text);
    case TextSlot::Property:
        return SetDeclaredProperty(target, entry.detail, text);
    }
    return false;
}

QStringList ApplyLanguage(QWidget* window, const TLoadSource* table, const LanguagePlan& plan) {
    QStringList missing;
    if (window == nullptr || table == nullptr || !table->Loaded())
        return missing;
    for (const auto& entry : plan) {
        // An older or hand-made table may stop after the original texts; the texts
        // added since then stay built-in. A table short of the original ones is
        // broken and fails at its first missing index.
        if (entry.index >= kOriginalTextCount && entry.index >= table->Count())
            continue;
        const QString text = DisplayText(*table, entry.index);
        const QString name = QString::fromUtf8(entry.objectName);
        QObject* target = name.isEmpty() ? window : window->findChild<QObject*>(name);
        if (target == nullptr) {
            missing << name;
            continue;
        }
        if (!SetSlotText(target, entry, text))
            missing << name + QStringLiteral(" (") + QString::number(entry.index) +
                           QStringLiteral(")");
    }
    return missing;
}

} // namespace ln
