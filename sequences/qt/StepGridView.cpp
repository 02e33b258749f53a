#include "sequences/qt/StepGridView.h"

#include "sequences/qt/StepGridModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace ln {

StepGridDelegate::StepGridDelegate(int unitColumn, QObject* parent)
    : QStyledItemDelegate(parent), unitColumn_(unitColumn) {}

QWidget* StepGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    if (index.column() == unitColumn_) {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("TeThemeComboBoxUnit"));
        combo->setEditable(true);
        combo->addItems({QStringLiteral("Sec"), QStringLiteral("Min"), QStringLiteral("Hour")});
        combo->setMaxVisibleItems(3);
        // Picking a unit from the list ends the edit, as typing and Enter does.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo] {
            emit const_cast<StepGridDelegate*>(this)->commitData(combo);
            emit const_cast<StepGridDelegate*>(this)->closeEditor(combo);
        });
        // Once the editor is placed over its cell, so the list opens below it.
        if (openList_)
            QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
        return combo;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void StepGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setEditText(text);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void StepGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else
        return QStyledItemDelegate::setModelData(editor, model, index);
    model->setData(index, text, Qt::EditRole);
    emit editingDone(index.column(), index.row() + 1);
}

void StepGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem shown(option);
    if (index.column() == 0)
        shown.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, shown, index);
}

StepGridView::StepGridView(StepGridModel* model, const char* objectName,
                           const std::vector<int>& widths, int unitColumn, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new StepGridDelegate(unitColumn, this)),
      widths_(widths) {
    setObjectName(QString::fromLatin1(objectName));
    setModel(model_);
    setItemDelegate(delegate_);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setHighlightSections(false);
    ApplyColumnWidths();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(model_, &StepGridModel::optionsChanged, this, &StepGridView::ApplyOptions);
    connect(model_, &StepGridModel::modelReset, this, [this] {
        ApplyColumnWidths();
        ApplyOptions();
    });
    connect(model_, &StepGridModel::currentRowChanged, this, &StepGridView::FollowCurrentRow);
    ApplyOptions();
}

void StepGridView::KeepRowsInView(int rows) {
    rowsInView_ = rows;
    ApplyRowsInView();
}

void StepGridView::ApplyRowsInView() {
    if (rowsInView_ <= 0)
        return;
    // The header's section sizes follow the font, so this is taken again when it changes.
    setMinimumHeight(horizontalHeader()->sizeHint().height() +
                     rowsInView_ * verticalHeader()->defaultSectionSize() + 2 * frameWidth());
}

void StepGridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        ApplyRowsInView();
}

void StepGridView::ApplyColumnWidths() {
    // The narrow columns keep their design widths, grown with the font (they were
    // laid out for a small one) and with a translated title longer than the
    // original ("Schritt" for "Step"); the others share what is left, so every
    // column, the measured current included, is in view without scrolling sideways.
    const double fontScale = std::max(1.0, fontMetrics().averageCharWidth() / 5.0);
    for (std::size_t col = 0; col < widths_.size(); ++col) {
        const int c = static_cast<int>(col);
        if (widths_[col] > 0) {
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
            setColumnWidth(c, std::max(static_cast<int>(widths_[col] * fontScale),
                                       horizontalHeader()->sectionSizeHint(c)));
        } else {
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
}

void StepGridView::ApplyOptions() {
    const StepGrid& grid = model_->Grid();
    if (!grid.Editable()) {
        setEditTriggers(NoEditTriggers);
        setSelectionMode(NoSelection);
        return;
    }
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(grid.RowSelect() ? SelectRows : SelectItems);
    if (grid.RowSelect())
        FollowCurrentRow(grid.CurrentRow() - 1);
}

void StepGridView::FollowCurrentRow(int modelRow) {
    if (modelRow < 0 || modelRow >= model_->rowCount())
        return;
    const int col = std::max(currentIndex().column(), 1);
    const QModelIndex index = model_->index(modelRow, col);
    const auto how = model_->Grid().RowSelect()
                         ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                         : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(index, how);
    scrollTo(index);
}

GridRect StepGridView::Selection() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    GridRect block;
    if (selected.isEmpty()) {
        const QModelIndex current = currentIndex();
        const int col = current.isValid() ? std::max(current.column(), 1) : 1;
        const int row = current.isValid() ? current.row() + 1 : 1;
        return {col, row, col, row};
    }
    block = {selected.front().column(), selected.front().row() + 1, selected.front().column(),
             selected.front().row() + 1};
    for (const QModelIndex& index : selected) {
        block.Left = std::min(block.Left, index.column());
        block.Right = std::max(block.Right, index.column());
        block.Top = std::min(block.Top, index.row() + 1);
        block.Bottom = std::max(block.Bottom, index.row() + 1);
    }
    // The number column is fixed: whole-row selections start at column 1.
    block.Left = std::max(block.Left, 1);
    block.Right = std::max(block.Right, block.Left);
    return block;
}

void StepGridView::SelectBlock(const GridRect& block) {
    const QItemSelection selection(model_->index(block.Top - 1, block.Left),
                                   model_->index(block.Bottom - 1, block.Right));
    selectionModel()->setCurrentIndex(model_->index(block.Top - 1, block.Left),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void StepGridView::KeepingSelection(const std::function<void()>& edit) {
    const GridRect block = Selection();
    const QModelIndex current = currentIndex();
    const int currentRow = current.isValid() ? current.row() : block.Top - 1;
    const int currentColumn = current.isValid() ? current.column() : block.Left;
    edit();
    if (block.Top < 1 || block.Bottom > model_->rowCount())
        return;
    SelectBlock(block);
    selectionModel()->setCurrentIndex(model_->index(currentRow, currentColumn),
                                      QItemSelectionModel::NoUpdate);
}

void StepGridView::mousePressEvent(QMouseEvent* event) {
    emit gridMouseDown();
    QTableView::mousePressEvent(event);
    // The unit is chosen from a list: one press on its cell opens it, as on a
    // drop-down box, where a plain cell would wait for a second click.
    const QModelIndex index = indexAt(event->pos());
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        index.isValid() && index.column() == delegate_->UnitColumn() &&
        (model_->flags(index) & Qt::ItemIsEditable) && state() != EditingState) {
        delegate_->OpenListOnNextEditor(true);
        edit(index);
        delegate_->OpenListOnNextEditor(false);
    }
}

} // namespace ln
