#pragma once

#include <QObject>
#include <QString>

namespace ln {

// Gives a widget the component name the text plans, the tests and the tools
// find it by, and hands the widget back so that building a window stays one
// expression per widget.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace ln
