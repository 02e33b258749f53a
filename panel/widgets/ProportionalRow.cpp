#include "panel/widgets/ProportionalRow.h"

#include <algorithm>

namespace ln {

ProportionalRow::ProportionalRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProportionalRow::addWidget(QWidget* child, int share) {
    child->setParent(this);
    cells_.push_back({child, std::max(1, share)});
    updateGeometry();
    Place();
}

QSize ProportionalRow::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const Cell& cell : cells_) {
        width += cell.share;
        height = std::max(height, cell.widget->sizeHint().height());
    }
    return {width + spacing_ * std::max<int>(0, int(cells_.size()) - 1), height};
}

QSize ProportionalRow::minimumSizeHint() const {
    return {int(cells_.size()), sizeHint().height()};
}

void ProportionalRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place();
}

void ProportionalRow::Place() {
    int total = 0;
    for (const Cell& cell : cells_)
        total += cell.share;
    if (total == 0)
        return;
    // Edges from the running sum, so rounding never adds up past the right edge.
    const int room = std::max(0, width() - spacing_ * (int(cells_.size()) - 1));
    int sum = 0;
    int index = 0;
    for (const Cell& cell : cells_) {
        const int left = room * sum / total + spacing_ * index;
        sum += cell.share;
        const int right = room * sum / total + spacing_ * index;
        cell.widget->setGeometry(left, 0, right - left, height());
        ++index;
    }
}

} // namespace ln
