// The "VoltageSweep" group of the QuickSet page: the four setting boxes, Run,
// Step and Plot, and the counter panel PanelScan. The logic is VoltageSweep's.
#pragma once

#include "sequences/VoltageSweep.h"

#include <QGroupBox>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ln {

class SweepGroup : public QGroupBox {
    Q_OBJECT
public:
    SweepGroup(VoltageSweep& sweep, ISequenceHost& host, QWidget* parent = nullptr);

    // Writes the stored settings into the boxes (start-up, after opening a file).
    void ShowSettings();
    // Copies the sweep's state onto the widgets.
    void Refresh();

    QPushButton* RunButton() const { return sbRunOption; }
    QPushButton* StepButton() const { return sbStepOption; }
    QPushButton* PlotButton() const { return sbChartOption; }
    QLineEdit* Box(int tag) const { return boxes_.at(static_cast<std::size_t>(tag)); }
    QWidget* CounterPanel() const { return PanelScan; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BoxChanged(int tag);

    VoltageSweep& sweep_;
    ISequenceHost& host_;
    std::array<QLineEdit*, 4> boxes_{};
    QPushButton* sbRunOption = nullptr;
    QPushButton* sbStepOption = nullptr;
    QPushButton* sbChartOption = nullptr;
    QWidget* PanelScan = nullptr;
    QLabel* allStepsValue_ = nullptr;
    QLabel* currentStepValue_ = nullptr;
};

} // namespace ln
