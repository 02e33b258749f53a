// The view of a step grid: in-place editing through StepGridDelegate, range
// selection, the right-click menu request, and the options the grid's state
// asks for (read-only while empty, whole rows while a GO/NG run marks its step).
#pragma once

#include "sequences/StepGrid.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

namespace ln {

class StepGridModel;

// Per-column editors: a drop-down of unit names for the Unit column (any text
// may still be typed, as in every cell), a plain line edit elsewhere.
class StepGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    StepGridDelegate(int unitColumn, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    // A failed step's red number stays red when a run selects its whole row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    int UnitColumn() const { return unitColumn_; }
    // Whether a unit editor made from now on opens with its list shown.
    void OpenListOnNextEditor(bool open) { openList_ = open; }

signals:
    // The user finished editing a cell (grid coordinates).
    void editingDone(int col, int row) const;

private:
    int unitColumn_;
    bool openList_ = false;
};

class StepGridView : public QTableView {
    Q_OBJECT
public:
    StepGridView(StepGridModel* model, const char* objectName, const std::vector<int>& widths,
                 int unitColumn, QWidget* parent = nullptr);

    StepGridModel* GridModel() const { return model_; }
    StepGridDelegate* Delegate() const { return delegate_; }
    // The selected block in grid coordinates; the current cell when nothing is selected.
    GridRect Selection() const;
    // Selects a block given in grid coordinates (tests and the program's own moves).
    void SelectBlock(const GridRect& block);
    // Runs an edit of cells and then puts the selection and the current cell back:
    // the grid's rebuild would move them to the row a run last issued.
    void KeepingSelection(const std::function<void()>& edit);
    // Asks the layout for room to show this many whole rows below the header,
    // whatever the font (a desktop's font is often larger than the design's).
    void KeepRowsInView(int rows);

signals:
    void gridMouseDown();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyColumnWidths();
    void ApplyRowsInView();
    void ApplyOptions();
    void FollowCurrentRow(int modelRow);

    StepGridModel* model_;
    StepGridDelegate* delegate_;
    std::vector<int> widths_; // design widths; 0: the column shares the rest
    int rowsInView_ = 0;
};

} // namespace ln
