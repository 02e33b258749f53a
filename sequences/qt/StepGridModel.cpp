#include "sequences/qt/StepGridModel.h"

#include <QBrush>
#include <QColor>

namespace ln {

StepGridModel::StepGridModel(StepGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    grid_.SetListener(
        [this](StepGrid::Change change, int first, int last) { GridChanged(change, first, last); });
}

StepGridModel::~StepGridModel() {
    grid_.SetListener(nullptr);
}

int StepGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.RowCount() - 1;
}

int StepGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant StepGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int col = index.column();
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(grid_.DisplayText(col, row));
    case Qt::EditRole:
        return QString::fromStdString(grid_.Cell(col, row));
    case Qt::TextAlignmentRole:
        return col == 0 ? int(Qt::AlignCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (col == 0)
            return QBrush(grid_.Marked(row) ? QColor(255, 0, 0) : QColor(224, 224, 224));
        return {};
    default:
        return {};
    }
}

bool StepGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    grid_.SetCell(index.column(), index.row() + 1, value.toString().toStdString());
    return true;
}

QVariant StepGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::fromStdString(grid_.Cell(section, 0));
    return section + 1;
}

Qt::ItemFlags StepGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == 0)
        return flags; // the fixed number column
    flags |= Qt::ItemIsSelectable;
    if (grid_.Editable() && grid_.Format(index.column()).editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

void StepGridModel::GridChanged(StepGrid::Change change, int firstRow, int lastRow) {
    switch (change) {
    case StepGrid::Change::Reset:
        beginResetModel();
        endResetModel();
        emit currentRowChanged(grid_.CurrentRow() - 1);
        break;
    case StepGrid::Change::Cells:
        if (firstRow >= 1)
            emit dataChanged(index(firstRow - 1, 0), index(lastRow - 1, columnCount() - 1));
        break;
    case StepGrid::Change::Current:
        emit currentRowChanged(grid_.CurrentRow() - 1);
        break;
    case StepGrid::Change::Options:
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit optionsChanged();
        break;
    }
}

} // namespace ln
