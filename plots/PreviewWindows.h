// The two preview windows: TFormScanVoltage draws the planned voltage sweep,
// TFormProgramChart the program list's voltage and current staircases. Each
// preview replaces the last; the user's zoom and scroll persist between showings.
#pragma once

#include "plots/ChartToolbar.h"
#include "plots/PreviewPlans.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAbstractButton;

namespace ln {

class ChartNavigation;
class ChartPlot;
struct ChartSetup;
struct ChartLook;

class TFormPreviewChart : public QDialog {
    Q_OBJECT
public:
    ChartPlot& Chart() const { return *chart_; }
    QAbstractButton* Button(const char* name) const;
    // The toolbar's one handler, tags 0 to 9.
    void sbScrollAxesModeClick(int tag, bool pressedIn);

protected:
    TFormPreviewChart(const char* objectName, const char* title, const ChartSetup& setup,
                      const ChartLook& look, const char* chartTitle, QWidget* parent);
    ~TFormPreviewChart() override;
    void Fill(std::size_t channel, const std::vector<ChartPoint>& points);

private:
    ChartPlot* chart_ = nullptr;
    std::unique_ptr<ChartToolbar> toolbar_;
    ChartNavigation* navigation_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
};

class TFormScanVoltage : public TFormPreviewChart {
    Q_OBJECT
public:
    explicit TFormScanVoltage(QWidget* parent);
    // Draws the sweep's plan; a step of 0 becomes 1 in sweep itself. Throws
    // PreviewTooLargeError (nothing drawn) for a plan too fine to chart.
    void LoadSweepPreview(SweepSettings& sweep);
    void SetModelMaximum(double voltageLimit);
};

class TFormProgramChart : public TFormPreviewChart {
    Q_OBJECT
public:
    explicit TFormProgramChart(QWidget* parent);
    void LoadProgramPreview(const std::vector<ProgramStepPlan>& steps);
    void SetModelMaximum(double voltageLimit, double currentLimit);
};

} // namespace ln
