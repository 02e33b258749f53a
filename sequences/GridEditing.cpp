#include "sequences/GridEditing.h"

#include "common/NumberText.h"

#include <algorithm>

namespace ln {

namespace {

// The last column a selection must reach for its rows to be whole steps.
constexpr int kLastStepColumn = 4;

} // namespace

GridMenuItems MenuItemsFor(const GridRect& selection, int rowCount) {
    const bool hasSteps = rowCount > 1;
    const bool singleRow = selection.Top == selection.Bottom;
    const bool manyRows = selection.Bottom > selection.Top;
    GridMenuItems items;
    items.Append = singleRow;
    items.Insert = singleRow && hasSteps;
    items.Delete = singleRow && hasSteps;
    items.CopySelect = manyRows;
    items.PasteSelect = manyRows;
    items.AppendSelect = selection.Left == 1 && selection.Right == kLastStepColumn && hasSteps;
    items.Fill = selection.Left == selection.Right && manyRows && hasSteps;
    items.Print = hasSteps;
    return items;
}

void AppendStep(IStepList& list) {
    list.Sync();
    list.InsertNewStep(list.StepCount());
    list.Rebuild();
}

void InsertStep(IStepList& list) {
    if (list.StepCount() == 0)
        return;
    list.Sync();
    const int index = std::clamp(list.Grid().CurrentRow() - 1, 0, list.StepCount() - 1);
    list.InsertNewStep(index);
    list.Rebuild();
}

void DeleteStep(IStepList& list) {
    if (list.StepCount() == 0)
        return;
    list.Sync();
    const int index = std::clamp(list.Grid().CurrentRow() - 1, 0, list.StepCount() - 1);
    list.RemoveStep(index);
    list.Rebuild();
}

void AppendSelectedSteps(IStepList& list, const GridRect& selection) {
    // Appended copies only ever follow the originals, so the selected rows keep
    // their steps while the list grows. After one sync the records read back
    // from their rebuilt texts unchanged, so one sync and one rebuild around all
    // the copies give what a sync and a rebuild around each copy would.
    const int original = list.StepCount();
    const int first = std::max(selection.Top, 1);
    const int last = std::min(selection.Bottom, original);
    if (first > last)
        return;
    list.Sync();
    for (int row = first; row <= last; ++row)
        list.AppendCopyOf(row - 1);
    list.Rebuild();
}

void FillSelection(IStepList& list, const GridRect& selection, double value) {
    StepGrid& grid = list.Grid();
    if (selection.Left < 1 || !grid.Format(selection.Left).editable)
        return;
    const std::string text = FloatToText(value);
    grid.BeginUpdate();
    for (int row = std::max(selection.Top, 1); row <= selection.Bottom; ++row)
        grid.SetCell(selection.Left, row, text);
    grid.EndUpdate();
}

} // namespace ln
