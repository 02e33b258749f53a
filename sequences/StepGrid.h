// The cells of a step grid. A cell keeps exactly the text written into it; a
// column's display format changes only how the text is drawn. Row 0 holds the
// column titles and column 0 the step numbers, as the user sees them, so rows
// and columns here count the way the list operations and menus count them.
// The grid views (and nothing else) listen for changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ln {

// A block of cells in grid coordinates, bounds included.
struct GridRect {
    int Left = 1;
    int Top = 1;
    int Right = 1;
    int Bottom = 1;
};

struct ColumnFormat {
    enum class Kind {
        AsWritten, // the text itself
        RowNumber, // "%3.0f"
        SetPoint,  // "%3.<DisplayDecimals>f"
        Fixed,     // "%.<decimals>f"
    };
    Kind kind = Kind::AsWritten;
    int decimals = 0;
    bool editable = true;
};

class StepGrid {
public:
    enum class Change {
        Reset,   // rows, titles or everything changed
        Cells,   // texts of rows FirstRow..LastRow changed
        Current, // the current row changed
        Options, // editing options, marks or formats changed
    };
    using Listener = std::function<void(Change, int firstRow, int lastRow)>;

    explicit StepGrid(std::vector<ColumnFormat> columns);

    int ColCount() const { return static_cast<int>(columns_.size()); }
    // Rows including the title row, so never less than 1.
    int RowCount() const { return static_cast<int>(cells_.size()); }
    bool HasSteps() const { return RowCount() > 1; }
    // Cells that stay keep their texts; new cells are empty.
    void SetRowCount(int rows);

    // Out-of-range cells read as empty and ignore writes.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    // How the cell is drawn: its column's format applied to a text that is a
    // number, the text itself otherwise.
    std::string DisplayText(int col, int row) const;

    const ColumnFormat& Format(int col) const { return columns_.at(static_cast<std::size_t>(col)); }
    void SetDisplayDecimals(int decimals);
    int DisplayDecimals() const { return displayDecimals_; }

    int CurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row);

    // Read-only with only the title row; editable once the grid has steps.
    bool Editable() const { return editable_; }
    void SetEditable(bool editable);
    // Whole rows selected while a GO/NG run marks its step; cleared by the next mouse press.
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool rowSelect);

    // Rows whose number cell is painted red (failed GO/NG steps).
    bool Marked(int row) const;
    void SetMarks(const std::vector<int>& rows);

    // Many changes reported as one reset when the outermost update ends.
    void BeginUpdate() { ++updateDepth_; }
    void EndUpdate();

    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // Tab-separated cells, rows ended by line breaks: the clipboard's form.
    std::string CopyText(const GridRect& block) const;
    // Writes text in the clipboard's form into the cells from the block's top
    // left corner on, as far as the text goes and the grid reaches; cells of
    // columns that cannot be edited are left alone. Nothing is validated.
    void PasteText(const GridRect& block, const std::string& text);

private:
    void Notify(Change change, int firstRow, int lastRow);

    std::vector<ColumnFormat> columns_;
    std::vector<std::vector<std::string>> cells_;
    std::vector<bool> marks_;
    int displayDecimals_ = 2;
    int currentRow_ = 1;
    bool editable_ = false;
    bool rowSelect_ = false;
    int updateDepth_ = 0;
    bool pendingReset_ = false;
    Listener listener_;
};

// A row's printed form, for numbers in the "%3.<decimals>f" style of the grids.
std::string FormatFixed(double value, int width, int decimals);

} // namespace ln
