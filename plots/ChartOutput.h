// Pictures and printouts of a chart, drawn by Qwt's renderer: raster files (BMP,
// PNG, JPEG) at the chart's size on screen, vector files (SVG, PDF), and the
// default printer, or a PDF file the user names when the machine has no printer.
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class QWidget;
class QwtPlot;

namespace ln {

// The file the user picked and the filter that was chosen with it. An empty path
// means the user cancelled.
struct ChosenFile {
    QString Path;
    QString Filter;
};

// Asks for a file to write; the dialog adds the chosen filter's suffix to a bare
// name and asks before overwriting a file. Tests install their own chooser so
// that nothing waits for a person.
using SaveFileChooser = std::function<ChosenFile(
    QWidget* parent, const QString& caption, const QString& defaultName, const QString& filters)>;
// Installs chooser (an empty one restores the file dialog) and returns the previous one.
SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser);
ChosenFile ChooseSaveFile(QWidget* parent, const QString& caption, const QString& defaultName,
                          const QString& filters);

// The suffix of a filter's first pattern: "png" for "PNG image (*.png)".
QString FilterSuffix(const QString& filter);
// The path to write: the chosen path, with the filter's suffix when it has none.
QString PathForFilter(const ChosenFile& chosen);

// The picture formats a chart is saved in, as file-dialog filters.
QString ChartPictureFilters();

class ChartOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the picture in the format its suffix names (bmp, png, jpg/jpeg, svg, pdf).
void SaveChartPicture(QwtPlot& plot, const QString& path);

// Where a printout goes: the default printer, or a PDF file when there is none.
// Empty when there is no printer and the user chose no file.
struct PrintTarget {
    QString PrinterName;
    QString PdfFile;
    bool Empty() const { return PrinterName.isEmpty() && PdfFile.isEmpty(); }
};
PrintTarget ChoosePrintTarget(QWidget* parent);

// Prints the chart on one landscape page; a failure is thrown with the text
// "Error Printing : " and the reason.
void PrintChart(QwtPlot& plot, const PrintTarget& target, const QString& documentName);

} // namespace ln
