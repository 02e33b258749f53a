#include "sequences/qt/GridPrinter.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace ln {

QString GridAsHtml(const StepGrid& grid) {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
    for (int row = 0; row < grid.RowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int col = 0; col < grid.ColCount(); ++col) {
            const bool fixed = row == 0 || col == 0;
            const QString text =
                QString::fromStdString(grid.DisplayText(col, row)).trimmed().toHtmlEscaped();
            html += fixed ? QStringLiteral("<th>%1</th>").arg(text)
                          : QStringLiteral("<td align=\"right\">%1</td>").arg(text);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

void PrintGrid(const StepGrid& grid, QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(QString());
    QTextDocument document;
    document.setHtml(GridAsHtml(grid));
    // QTextDocument::print adds page numbers only when it lays the pages out
    // itself with no page size set; giving it the page size keeps them off.
    document.setPageSize(printer.pageRect(QPrinter::Point).size());
    document.print(&printer);
}

bool PrintGridOnDefaultPrinter(const StepGrid& grid, QWidget* parent) {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        PrintGrid(grid, printer);
        return true;
    }
    const QString file = QFileDialog::getSaveFileName(
        parent, QObject::tr("No printer: print to a PDF file"),
        QDir::home().filePath(QStringLiteral("grid.pdf")), QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    PrintGrid(grid, printer);
    return true;
}

} // namespace ln
