#include "plots/ChartOutput.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSvgGenerator>
#include <qwt_plot.h>
#include <qwt_plot_renderer.h>

namespace ln {

namespace {

SaveFileChooser& Chooser() {
    static SaveFileChooser chooser;
    return chooser;
}

// Pictures are drawn at the screen's usual density, so a PNG matches the window.
constexpr int kPictureDpi = 96;

QSizeF SizeInMillimetres(const QwtPlot& plot) {
    return QSizeF(plot.size()) * 25.4 / kPictureDpi;
}

void Render(QwtPlot& plot, QPainter& painter, const QRectF& rect) {
    QwtPlotRenderer renderer;
    renderer.render(&plot, &painter, rect);
}

} // namespace

SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser) {
    SaveFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

ChosenFile ChooseSaveFile(QWidget* parent, const QString& caption, const QString& defaultName,
                          const QString& filters) {
    if (Chooser())
        return Chooser()(parent, caption, defaultName, filters);
    QFileDialog dialog(parent, caption, defaultName, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds the default suffix before it checks for an existing file,
    // so a bare name is asked about under the name it will be written as.
    const auto followFilter = [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(FilterSuffix(filter));
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    followFilter(dialog.selectedNameFilter());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

QString FilterSuffix(const QString& filter) {
    const int star = filter.indexOf(QLatin1String("*."));
    if (star < 0)
        return QString();
    int end = star + 2;
    while (end < filter.size() && filter[end].isLetterOrNumber())
        ++end;
    return filter.mid(star + 2, end - star - 2);
}

QString PathForFilter(const ChosenFile& chosen) {
    if (chosen.Path.isEmpty() || !QFileInfo(chosen.Path).suffix().isEmpty())
        return chosen.Path;
    const QString suffix = FilterSuffix(chosen.Filter);
    return suffix.isEmpty() ? chosen.Path : chosen.Path + QLatin1Char('.') + suffix;
}

QString ChartPictureFilters() {
    return QStringLiteral("PNG image (*.png);;Windows bitmap (*.bmp);;JPEG image (*.jpg *.jpeg);;"
                          "SVG drawing (*.svg);;PDF document (*.pdf)");
}

void SaveChartPicture(QwtPlot& plot, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString failed = QStringLiteral("Cannot write file \"%1\".").arg(path);
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter writer(path);
        writer.setResolution(kPictureDpi);
        writer.setTitle(QStringLiteral("Untitled"));
        writer.setPageSize(QPageSize(SizeInMillimetres(plot), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ChartOutputError(failed.toStdString());
        Render(plot, painter, QRectF(0, 0, writer.width(), writer.height()));
        if (!painter.end())
            throw ChartOutputError(failed.toStdString());
        return;
    }
    if (suffix == QLatin1String("svg")) {
        // QSvgGenerator opens the file only when painting starts; check first so a
        // folder we cannot write to is an error, not an empty success.
        if (!QFileInfo(QFileInfo(path).absolutePath()).isWritable())
            throw ChartOutputError(failed.toStdString());
        QSvgGenerator generator;
        generator.setFileName(path);
        generator.setTitle(QStringLiteral("Untitled"));
        generator.setSize(plot.size());
        generator.setViewBox(QRect(QPoint(0, 0), plot.size()));
        generator.setResolution(kPictureDpi);
        QPainter painter;
        if (!painter.begin(&generator))
            throw ChartOutputError(failed.toStdString());
        Render(plot, painter, QRectF(QPointF(0, 0), QSizeF(plot.size())));
        painter.end();
        if (!QFileInfo::exists(path))
            throw ChartOutputError(failed.toStdString());
        return;
    }
    const char* format = nullptr;
    if (suffix == QLatin1String("png"))
        format = "PNG";
    else if (suffix == QLatin1String("bmp"))
        format = "BMP";
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPEG";
    if (format == nullptr)
        throw ChartOutputError(
            QStringLiteral("\"%1\" is not a picture format the chart can be saved in.")
                .arg(suffix)
                .toStdString());
    QImage image(plot.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(int(kPictureDpi / 0.0254));
    image.setDotsPerMeterY(int(kPictureDpi / 0.0254));
    {
        QPainter painter(&image);
        Render(plot, painter, QRectF(image.rect()));
    }
    if (!image.save(path, format))
        throw ChartOutputError(failed.toStdString());
}

PrintTarget ChoosePrintTarget(QWidget* parent) {
    PrintTarget target;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        target.PrinterName = printer.printerName();
        return target;
    }
    target.PdfFile = PathForFilter(
        ChooseSaveFile(parent, QStringLiteral("No printer: print to a PDF file"),
                       QStringLiteral("Untitled.pdf"), QStringLiteral("PDF document (*.pdf)")));
    return target;
}

void PrintChart(QwtPlot& plot, const PrintTarget& target, const QString& documentName) {
    QPrinter printer(QPrinter::HighResolution);
    if (!target.PdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.PdfFile);
    } else {
        printer.setPrinterName(target.PrinterName);
    }
    printer.setDocName(documentName);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where = target.PdfFile.isEmpty() ? target.PrinterName : target.PdfFile;
        throw ChartOutputError(QStringLiteral("Error Printing : %1 cannot be opened for printing.")
                                   .arg(where)
                                   .toStdString());
    }
    Render(plot, painter,
           printer.pageLayout()
               .paintRectPixels(printer.resolution())
               .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()));
    if (!painter.end())
        throw ChartOutputError("Error Printing : the printout could not be finished.");
}

} // namespace ln
