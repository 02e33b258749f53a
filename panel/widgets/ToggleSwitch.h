// A two-position lever with a caption above (on) and below (off). A left click
// flips it; the release of any mouse button then tells the program, which sends
// the switch's state, flipped or not. The captions are child labels so that a
// translation can reach them by name.
#pragma once

#include <QWidget>

#include <algorithm>

class QLabel;

namespace ln {

class ToggleSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    // Program-made: no notification.
    void setOn(bool on);
    void setLabels(const QString& onText, const QString& offText);
    QLabel* onLabel() const { return onLabel_; }
    QLabel* offLabel() const { return offLabel_; }

    QSize sizeHint() const override {
        const QSize least = minimumSizeHint();
        return {std::max(110, least.width()), least.height() + 16};
    }
    QSize minimumSizeHint() const override;

    static constexpr int kMinimumWidth = 64;
    static constexpr int kMinimumLeverHeight = 32;
    // Room a caption leaves beside its longest word.
    static constexpr int kCaptionMargin = 2;

signals:
    // After any flip, for whichever button was released.
    void released(Qt::MouseButton button);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateLabelColours();
    void FitLabelFonts();
    int WidestCaptionWord() const;
    QRectF LeverSlot() const;

    bool on_ = false;
    bool leftPressedInside_ = false;
    int fittedPixels_[2] = {0, 0}; // caption font size when shrunk to fit, else 0
    QLabel* onLabel_;
    QLabel* offLabel_;
};

} // namespace ln
