// A plot whose title is a text property, so that the language plans reach it by
// name like any label (QwtPlot's own setTitle is neither a property nor
// invokable), and whose axes take only as many labels as their length holds.
#pragma once

#include <qwt_plot.h>

namespace ln {

class TitledPlot : public QwtPlot {
    Q_OBJECT
    Q_PROPERTY(QString title READ titleText WRITE setTitleText)
public:
    explicit TitledPlot(QWidget* parent = nullptr);

    QString titleText() const { return title().text(); }
    void setTitleText(const QString& text) { setTitle(text); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitLabelCounts();
};

} // namespace ln
