// Pieces the four chart windows share: the row of tool buttons, each carrying
// its tag and the component name the translations know it by, and the numeric
// fields below the large charts.
#pragma once

#include "plots/ChartToolbar.h"

#include <QDoubleSpinBox>

#include <functional>
#include <vector>

class QAbstractButton;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace ln {

struct ToolButtonSpec {
    const char* name;
    const char* caption;
    const char* hint;
    int tag;
    bool toggle;
};

// The large windows' fourteen buttons, left to right.
const std::vector<ToolButtonSpec>& LargeChartButtons();
// The preview windows' eight.
const std::vector<ToolButtonSpec>& PreviewChartButtons();

// Makes the buttons into row; every click goes to click(tag, pressedIn). The
// two axis-mode buttons form an exclusive pair with "Scroll axes mode" pressed.
std::vector<QAbstractButton*> BuildToolButtons(QWidget* parent, QHBoxLayout* row,
                                               const std::vector<ToolButtonSpec>& specs,
                                               std::function<void(int, bool)> click);

// The window's Close button, which rejects it. It is never the default button:
// Enter in a field applies the field and leaves the window open.
QPushButton* BuildCloseButton(QDialog* window, const char* name);

// A number field without limits of its own: it keeps the full value and shows it
// with `shownDecimals`, reads "." whatever the locale, and reports a change when
// editing ends rather than at every keystroke.
class NumberField : public QDoubleSpinBox {
    Q_OBJECT
public:
    NumberField(const char* name, int shownDecimals, QWidget* parent);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    // Sets the value without reporting a change.
    void Show(double value);

private:
    int shownDecimals_;
};

} // namespace ln
