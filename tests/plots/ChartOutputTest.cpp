#include "plots/ChartOutput.h"
#include "QtTestApp.h"
#include "plots/ChartPlot.h"
#include "plots/LargeChartWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextStream>
#include <qwt_abstract_legend.h>

#include <gtest/gtest.h>

namespace ln {
namespace {

struct ChartOutputTest : ::testing::Test, test::WithTestApp {
    ChartOutputTest() {
        window->resize(900, 600);
        window->show();
        for (int i = 0; i < 12; ++i)
            window->Chart().Model().AppendPoint(0, {i * 0.2, i % 5 * 1.5});
        window->Chart().Refresh();
    }
    ~ChartOutputTest() override { SetSaveFileChooser(previous); }

    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QWidget owner;
    TFormVoltageLargeChart* window = new TFormVoltageLargeChart(&owner);
    SaveFileChooser previous = SetSaveFileChooser({});
};

int CsvRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QTextStream in(&file);
    EXPECT_EQ(in.readLine(), "time_s,value");
    int rows = 0;
    while (!in.readLine().isNull())
        ++rows;
    return rows;
}

TEST_F(ChartOutputTest, PicturesAndPointsReadBack) {
    const QSize size = window->Chart().size();
    for (const char* name : {"chart.png", "chart.bmp", "chart.jpg"}) {
        window->SaveTo(File(name));
        const QImage image(File(name));
        EXPECT_EQ(image.size(), size) << name;
    }
    window->SaveTo(File("chart.svg"));
    EXPECT_TRUE(QSvgRenderer(File("chart.svg")).isValid());
    window->SaveTo(File("chart.pdf"));
    QFile pdf(File("chart.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // A picture is one file; the points are written only under a .csv name.
    EXPECT_FALSE(QFile::exists(File("chart.csv")));
    window->SaveTo(File("only.csv"));
    EXPECT_EQ(CsvRows(File("only.csv")), 12);
    EXPECT_FALSE(QFile::exists(File("only.png")));
}

TEST_F(ChartOutputTest, TheSaveButtonWritesTheChosenFilterToTheChosenFileAlone) {
    QString offered;
    const auto answer = [&](const QString& path, const QString& filter) {
        SetSaveFileChooser([&offered, path, filter](QWidget*, const QString&, const QString&,
                                                    const QString& filters) {
            offered = filters;
            return ChosenFile{path, filter};
        });
    };
    answer(File("first"), "PNG image (*.png)");
    window->Button("sbSave")->click();
    const QStringList filters = offered.split(QStringLiteral(";;"));
    const QString csv = QStringLiteral("CSV of the points (*.csv)");
    ASSERT_TRUE(filters.contains(csv)) << offered.toStdString();

    struct Case {
        const char* typed;
        QString filter;
        const char* written;
    };
    const Case cases[] = {
        {"bare", filters.at(0), "bare.png"}, // the first filter, PNG
        {"points", csv, "points.csv"},       // the points, nothing else
        {"drawing", "SVG drawing (*.svg)", "drawing.svg"},
        {"page", "PDF document (*.pdf)", "page.pdf"},
        {"photo", "JPEG image (*.jpg *.jpeg)", "photo.jpg"},
        {"typed.bmp", "PNG image (*.png)", "typed.bmp"}, // a typed suffix wins
    };
    for (const Case& c : cases) {
        const QDir before(dir.path());
        const QStringList old = before.entryList(QDir::Files);
        answer(File(c.typed), c.filter);
        window->Button("sbSave")->click();
        QStringList added = QDir(dir.path()).entryList(QDir::Files);
        for (const QString& name : old)
            added.removeAll(name);
        EXPECT_EQ(added, QStringList{QString::fromLatin1(c.written)}) << c.typed;
    }
    EXPECT_EQ(CsvRows(File("points.csv")), 12);
    EXPECT_FALSE(QImage(File("bare.png")).isNull());

    for (const char* bad : {"/nonexistent-folder/x.png", "/nonexistent-folder/x.svg",
                            "/nonexistent-folder/x.pdf", "chart.xyz"}) {
        EXPECT_THROW(SaveChartPicture(window->Chart(), QString::fromLatin1(bad)), ChartOutputError)
            << bad;
    }
}

// The bounding box of everything drawn that is not white.
QRect InkOf(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(ChartOutputTest, TheLegendKeepsItsTextInsideItsBoxOnAPrinter) {
    QwtAbstractLegend* legend = window->Chart().legend();
    ASSERT_NE(legend, nullptr);
    // Desktops size their fonts in points, which a device resolves at its own resolution.
    QFont points = legend->font();
    points.setPointSizeF(9);
    legend->setFont(points);
    // A printer's resolution, drawn on through the screen-to-device scaling that
    // Qwt prints with.
    constexpr int kPrinterDpi = 1200;
    const double scale = double(kPrinterDpi) / window->Chart().logicalDpiX();
    const QSizeF size(legend->sizeHint());
    const QRectF box(QPointF(10, 10), size);
    QImage image((QSizeF(size.width() + 20, size.height() + 20) * scale).toSize(),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(int(kPrinterDpi / 0.0254));
    image.setDotsPerMeterY(int(kPrinterDpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        legend->renderLegend(&painter, box, false);
    }
    const QRect ink = InkOf(image);
    const QRectF scaledBox(box.topLeft() * scale, box.size() * scale);
    EXPECT_TRUE(scaledBox.contains(QRectF(ink)))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height()
        << " in a box of " << scaledBox.width() << "x" << scaledBox.height();
    // Three rows of text fill most of the box's height.
    EXPECT_GT(ink.height(), scaledBox.height() / 2);
}

TEST_F(ChartOutputTest, PrintingWithoutAPrinterWritesThePdfTheUserNames) {
    const PrintTarget target{QString(), File("printed.pdf")};
    PrintChart(window->Chart(), target, QStringLiteral("Untitled"));
    QFile pdf(File("printed.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_THROW(PrintChart(window->Chart(), {QString(), "/nonexistent-folder/p.pdf"}, "Untitled"),
                 ChartOutputError);
}

} // namespace
} // namespace ln
