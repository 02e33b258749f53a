// A row of widgets whose widths keep fixed proportions of the row's width,
// whatever their contents. Placed by hand rather than by a layout, so that a
// child's new text (the status bar's clock, every second) repaints that child
// alone and never moves the others.
#pragma once

#include <QWidget>

#include <vector>

namespace ln {

class ProportionalRow : public QWidget {
    Q_OBJECT
public:
    explicit ProportionalRow(QWidget* parent = nullptr);

    // Appends child at the right with the given share of the width; the child's
    // height is the row's.
    void addWidget(QWidget* child, int share);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();

    struct Cell {
        QWidget* widget;
        int share;
    };
    std::vector<Cell> cells_;
    int spacing_ = 2;
};

} // namespace ln
