#include "plots/ChartOutput.h"
#include "QtTestApp.h"
#include "plots/ChartPlot.h"
#include "plots/LargeChartWindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextStream>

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
    // Each answer is what the next file dialog returns.
    void Answer(const QString& path) {
        SetSaveFileChooser(
            [path](QWidget*, const QString&, const QString&, const QString&) { return path; });
    }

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

    // The points go beside each picture, and alone under a .csv name.
    EXPECT_EQ(CsvRows(File("chart.csv")), 12);
    window->SaveTo(File("only.csv"));
    EXPECT_EQ(CsvRows(File("only.csv")), 12);
    EXPECT_FALSE(QFile::exists(File("only.png")));
}

TEST_F(ChartOutputTest, TheSaveButtonUsesTheChosenFileAndReportsFailures) {
    Answer(File("picked")); // no suffix: a PNG
    window->Button("sbSave")->click();
    EXPECT_FALSE(QImage(File("picked.png")).isNull());
    EXPECT_EQ(CsvRows(File("picked.csv")), 12);

    for (const char* bad : {"/nonexistent-folder/x.png", "/nonexistent-folder/x.svg",
                            "/nonexistent-folder/x.pdf", "chart.xyz"}) {
        EXPECT_THROW(SaveChartPicture(window->Chart(), QString::fromLatin1(bad)), ChartOutputError)
            << bad;
    }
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
