// Prints a whole step grid, title row and number column included, in portrait
// and without title, date or page numbers. Without a printer on the machine the
// user may print to a PDF file instead.
#pragma once

#include "sequences/StepGrid.h"

#include <QString>

class QPrinter;
class QWidget;

namespace ln {

// The grid as a table on the printer's pages.
void PrintGrid(const StepGrid& grid, QPrinter& printer);

// The default printer in portrait; when there is none, asks for a PDF file name
// (empty answer: nothing is printed). Returns false when nothing was printed.
bool PrintGridOnDefaultPrinter(const StepGrid& grid, QWidget* parent);

// The grid as HTML, one table; what PrintGrid lays out.
QString GridAsHtml(const StepGrid& grid);

} // namespace ln
