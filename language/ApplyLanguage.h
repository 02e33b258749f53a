// Carries out a window's index plan on its widgets, found by objectName among the
// window's descendants (widgets, actions and menus alike).
#pragma once

#include "language/LanguagePlan.h"

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace ln {

class TLoadSource;

// When table is null or not loaded, nothing changes: the window keeps its built-in
// texts. Otherwise every entry is applied in order; an index beyond the table
// raises ListIndexError and the entries after it are not applied. Returns the
// objectNames (and property names) the window does not have, so that a window's
// own test can show its plan and its widgets agree; they are not an error here.
QStringList ApplyLanguage(QWidget* window, const TLoadSource* table, const LanguagePlan& plan);

// Puts one text into one slot of target; false when target has no such slot.
bool SetSlotText(QObject* target, const LanguagePlanEntry& entry, const QString& text);

// The table's text decoded for display.
QString DisplayText(const TLoadSource& table, int index);

} // namespace ln
