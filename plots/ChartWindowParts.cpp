#include "plots/ChartWindowParts.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ln {

const std::vector<ToolButtonSpec>& LargeChartButtons() {
    static const std::vector<ToolButtonSpec> specs = {
        {"sbVerMarker", "V-Mark", "Vertical Marker", kTagMarker1, true},
        {"sbHorMarker", "H-Mark", "Horizontal Marker", kTagMarker2, true},
        {"sbXYMarker", "XY-Mark", "XY Value Marker", kTagMarker3, true},
        {"sbLimit", "Limit", "Limit", kTagLimits, true},
        {"sbScrollAxesMode", "Scroll", "Scroll axes mode", kTagScrollAxes, true},
        {"sbZoomAxesMode", "Zoom", "Zoom axes mode", kTagZoomAxes, true},
        {"sbZoomOut", "1/2", "Zoom out", kTagZoomOut, false},
        {"sbZoomIn", "x2", "Zoom in", kTagZoomIn, false},
        {"sbZoomRectange", "Rect", "Zoom rectange", kTagZoomRectangle, true},
        {"sbResume", "Auto", "Auto scale", kTagAutoScale, false},
        {"sbTrack", "Track", "Resume tracking", kTagResumeTracking, false},
        {"sbClear", "Clear", "Clear all data", kTagClear, false},
        {"sbPrint", "Print", "Print plot", kTagPrint, false},
        {"sbSave", "Save", "Save plot to file", kTagSave, false},
    };
    return specs;
}

const std::vector<ToolButtonSpec>& PreviewChartButtons() {
    // The previews have the large chart's axis, zoom and output buttons, not its
    // cursors, limits, tracking or clearing.
    static const std::vector<ToolButtonSpec> specs = [] {
        const int kept[] = {kTagScrollAxes,    kTagZoomAxes,  kTagZoomOut, kTagZoomIn,
                            kTagZoomRectangle, kTagAutoScale, kTagPrint,   kTagSave};
        std::vector<ToolButtonSpec> subset;
        for (const ToolButtonSpec& spec : LargeChartButtons())
            if (std::find(std::begin(kept), std::end(kept), spec.tag) != std::end(kept))
                subset.push_back(spec);
        return subset;
    }();
    return specs;
}

std::vector<QAbstractButton*> BuildToolButtons(QWidget* parent, QHBoxLayout* row,
                                               const std::vector<ToolButtonSpec>& specs,
                                               std::function<void(int, bool)> click) {
    std::vector<QAbstractButton*> buttons;
    auto* axisModes = new QButtonGroup(parent);
    axisModes->setExclusive(true);
    for (const ToolButtonSpec& spec : specs) {
        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setText(QString::fromLatin1(spec.caption));
        button->setToolTip(QString::fromLatin1(spec.hint));
        button->setProperty("tag", spec.tag);
        button->setCheckable(spec.toggle);
        button->setAutoRaise(false);
        if (spec.tag == kTagScrollAxes || spec.tag == kTagZoomAxes)
            axisModes->addButton(button);
        if (spec.tag == kTagScrollAxes)
            button->setChecked(true);
        const int tag = spec.tag;
        QObject::connect(button, &QToolButton::clicked, parent,
                         [click, tag](bool checked) { click(tag, checked); });
        row->addWidget(button);
        buttons.push_back(button);
    }
    row->addStretch(1);
    return buttons;
}

QPushButton* BuildCloseButton(QDialog* window, const char* name) {
    auto* close = new QPushButton(QStringLiteral("Close"), window);
    close->setObjectName(QString::fromLatin1(name));
    // A dialog makes its first auto-default button the default one when shown.
    close->setAutoDefault(false);
    close->setDefault(false);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::reject);
    return close;
}

NumberField::NumberField(const char* name, int shownDecimals, QWidget* parent)
    : QDoubleSpinBox(parent), shownDecimals_(shownDecimals) {
    setObjectName(QString::fromLatin1(name));
    // The value is kept to the full digits; only its text is shortened.
    setDecimals(15);
    setRange(-1e300, 1e300);
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    setMinimumWidth(80);
}

QString NumberField::textFromValue(double value) const {
    if (std::fabs(value) >= 1e15)
        return QString::number(value, 'g', 6);
    return QString::number(value, 'f', shownDecimals_);
}

double NumberField::valueFromText(const QString& text) const {
    return text.trimmed().toDouble();
}

QValidator::State NumberField::validate(QString& text, int&) const {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") ||
        t == QLatin1String("."))
        return QValidator::Intermediate;
    bool ok = false;
    t.toDouble(&ok);
    if (ok)
        return QValidator::Acceptable;
    // "1e" and "-1." on the way to a number.
    if (t.endsWith(QLatin1Char('e'), Qt::CaseInsensitive) || t.endsWith(QLatin1Char('-')))
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

void NumberField::Show(double value) {
    const QSignalBlocker block(this);
    setValue(value);
}

} // namespace ln
