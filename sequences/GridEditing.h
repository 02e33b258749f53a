// The editing operations both step grids offer on their right-click menu. Each
// operation that changes the list syncs the grid into the records first (so
// typed values survive), changes the records, and rebuilds the grid from them.
// A cell that is not a number stops the operation with InvalidNumberError
// before the list changes.
#pragma once

#include "sequences/StepGrid.h"

namespace ln {

// A step list bound to its grid (program list or GO/NG test).
class IStepList {
public:
    virtual ~IStepList() = default;
    virtual StepGrid& Grid() = 0;
    virtual int StepCount() const = 0;
    // Grid texts into records; throws InvalidNumberError at a cell that is not a number.
    virtual void Sync() = 0;
    // Records into grid texts.
    virtual void Rebuild() = 0;
    virtual void InsertNewStep(int index) = 0; // index == StepCount() appends
    virtual void RemoveStep(int index) = 0;
    virtual void AppendCopyOf(int index) = 0;
};

struct GridMenuItems {
    bool Append = false;
    bool Insert = false;
    bool Delete = false;
    bool CopySelect = false;
    bool PasteSelect = false;
    bool AppendSelect = false;
    bool Fill = false;
    bool Print = false;
};

// Which items the menu shows for a selection on a grid of rowCount rows
// (title row included).
GridMenuItems MenuItemsFor(const GridRect& selection, int rowCount);

void AppendStep(IStepList& list);
// Before the step of the current row; nothing on an empty list.
void InsertStep(IStepList& list);
// The step of the current row; nothing on an empty list.
void DeleteStep(IStepList& list);
// Copies of the steps of the selected rows, in order, at the end of the list.
void AppendSelectedSteps(IStepList& list, const GridRect& selection);
// The value, written as a number text, into the selected rows of the selection's
// left column. No limits apply: a filled time of 0.5 stays 0.5.
void FillSelection(IStepList& list, const GridRect& selection, double value);

} // namespace ln
