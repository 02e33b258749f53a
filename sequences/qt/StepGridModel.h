// A step grid as a Qt table model. Model row i is grid row i + 1 (grid row 0
// holds the titles, shown as the header); model column c is grid column c. The
// edit role is the cell's own text, the display role that text drawn in its
// column's format, so a cell keeps what was typed or pasted into it.
#pragma once

#include "sequences/StepGrid.h"

#include <QAbstractTableModel>

namespace ln {

class StepGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    StepGridModel(StepGrid& grid, QObject* parent = nullptr);
    ~StepGridModel() override;

    StepGrid& Grid() { return grid_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The grid's current row moved (a run issued a step); views follow it.
    void currentRowChanged(int modelRow);
    // Editing options changed (read-only, whole-row selection).
    void optionsChanged();

private:
    void GridChanged(StepGrid::Change change, int firstRow, int lastRow);

    StepGrid& grid_;
};

} // namespace ln
