// A rectangular indicator with its caption inside; lit or dark.
#pragma once

#include <QColor>
#include <QWidget>

namespace ln {

class IndicatorLamp : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorLamp(const QString& caption = QString(), QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setOnColor(const QColor& color);

    QSize sizeHint() const override { return {48, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    QString caption_;
    QColor onColor_{40, 230, 40};
};

} // namespace ln
