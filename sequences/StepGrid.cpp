#include "sequences/StepGrid.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cstdio>

namespace ln {

namespace {

const std::string kEmpty;

bool ReadNumber(const std::string& text, double& value) {
    try {
        value = TextToFloat(text);
        return true;
    } catch (const InvalidNumberError&) {
        return false;
    }
}

// Splits the clipboard's text into rows of cells. A final line break ends the
// last row rather than starting an empty one.
std::vector<std::vector<std::string>> SplitClipboardText(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') {
            row.emplace_back();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            rows.push_back(std::move(row));
            row.assign(1, std::string());
        } else {
            row.back().push_back(c);
        }
    }
    if (row.size() > 1 || !row.front().empty())
        rows.push_back(std::move(row));
    return rows;
}

} // namespace

std::string FormatFixed(double value, int width, int decimals) {
    char buffer[352]; // the widest double in %f with up to 15 decimals
    std::snprintf(buffer, sizeof buffer, "%*.*f", width, std::clamp(decimals, 0, 15), value);
    return buffer;
}

StepGrid::StepGrid(std::vector<ColumnFormat> columns)
    : columns_(std::move(columns)), cells_(1, std::vector<std::string>(columns_.size())),
      marks_(1, false) {}

void StepGrid::SetRowCount(int rows) {
    rows = std::max(rows, 1);
    if (rows == RowCount())
        return;
    cells_.resize(static_cast<std::size_t>(rows), std::vector<std::string>(columns_.size()));
    marks_.resize(static_cast<std::size_t>(rows), false);
    currentRow_ = std::clamp(currentRow_, 1, std::max(rows - 1, 1));
    Notify(Change::Reset, 0, rows - 1);
}

const std::string& StepGrid::Cell(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return kEmpty;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StepGrid::SetCell(int col, int row, std::string text) {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount())
        return;
    std::string& cell = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    if (cell == text)
        return;
    cell = std::move(text);
    Notify(row == 0 ? Change::Reset : Change::Cells, row, row);
}

std::string StepGrid::DisplayText(int col, int row) const {
    const std::string& text = Cell(col, row);
    if (row == 0 || col < 0 || col >= ColCount())
        return text;
    const ColumnFormat& format = Format(col);
    double value = 0;
    if (format.kind == ColumnFormat::Kind::AsWritten || !ReadNumber(text, value))
        return text;
    switch (format.kind) {
    case ColumnFormat::Kind::RowNumber:
        return FormatFixed(value, 3, 0);
    case ColumnFormat::Kind::SetPoint:
        return FormatFixed(value, 3, displayDecimals_);
    case ColumnFormat::Kind::Fixed:
        return FormatFixed(value, 0, format.decimals);
    case ColumnFormat::Kind::AsWritten:
        break;
    }
    return text;
}

void StepGrid::SetDisplayDecimals(int decimals) {
    if (decimals == displayDecimals_)
        return;
    displayDecimals_ = decimals;
    Notify(Change::Options, 1, RowCount() - 1);
}

void StepGrid::SetCurrentRow(int row) {
    row = std::clamp(row, 1, std::max(RowCount() - 1, 1));
    if (row == currentRow_)
        return;
    currentRow_ = row;
    Notify(Change::Current, row, row);
}

void StepGrid::SetEditable(bool editable) {
    if (editable == editable_)
        return;
    editable_ = editable;
    Notify(Change::Options, 0, RowCount() - 1);
}

void StepGrid::SetRowSelect(bool rowSelect) {
    if (rowSelect == rowSelect_)
        return;
    rowSelect_ = rowSelect;
    Notify(Change::Options, 0, RowCount() - 1);
}

bool StepGrid::Marked(int row) const {
    return row >= 0 && row < RowCount() && marks_[static_cast<std::size_t>(row)];
}

void StepGrid::SetMarks(const std::vector<int>& rows) {
    std::vector<bool> marks(marks_.size(), false);
    for (int row : rows)
        if (row > 0 && row < RowCount())
            marks[static_cast<std::size_t>(row)] = true;
    if (marks == marks_)
        return;
    marks_ = std::move(marks);
    Notify(Change::Options, 1, RowCount() - 1);
}

void StepGrid::EndUpdate() {
    if (updateDepth_ > 0 && --updateDepth_ == 0 && pendingReset_) {
        pendingReset_ = false;
        Notify(Change::Reset, 0, RowCount() - 1);
    }
}

void StepGrid::Notify(Change change, int firstRow, int lastRow) {
    if (updateDepth_ > 0) {
        pendingReset_ = true;
        return;
    }
    if (listener_)
        listener_(change, firstRow, lastRow);
}

std::string StepGrid::CopyText(const GridRect& block) const {
    std::string text;
    for (int row = block.Top; row <= block.Bottom; ++row) {
        for (int col = block.Left; col <= block.Right; ++col) {
            if (col > block.Left)
                text += '\t';
            text += Cell(col, row);
        }
        text += '\n';
    }
    return text;
}

void StepGrid::PasteText(const GridRect& block, const std::string& text) {
    const auto rows = SplitClipboardText(text);
    BeginUpdate();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = block.Top + static_cast<int>(r);
        if (row < 1 || row >= RowCount())
            break;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const int col = block.Left + static_cast<int>(c);
            if (col >= ColCount())
                break;
            if (col >= 1 && Format(col).editable)
                SetCell(col, row, rows[r][c]);
        }
    }
    EndUpdate();
}

} // namespace ln
