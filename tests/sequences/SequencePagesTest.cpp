// The sequence pages on the offscreen platform: grid model roles, the menus
// over real selections, fill through the dialog, the clipboard, printing.
#include "QtTestApp.h"
#include "SequenceFakes.h"
#include "sequences/qt/FixedSelect.h"
#include "sequences/qt/GoNgPage.h"
#include "sequences/qt/GridPrinter.h"
#include "sequences/qt/ProgramPage.h"
#include "sequences/qt/StepGridMenu.h"
#include "sequences/qt/StepGridModel.h"
#include "sequences/qt/StepGridView.h"
#include "sequences/qt/SweepGroup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <functional>

#include <gtest/gtest.h>

namespace ln {
namespace {

using test::Step;

using test::FakeSequenceHost;
using test::FakeTimer;
using test::SimulatedClock;

class SequencePagesTest : public ::testing::Test, public test::WithTestApp {
protected:
    SequencePagesTest() : host(clock), timer(clock, [] {}) {
        steps = {Step(1, 0.1, 1), Step(2, 0.2, 2), Step(3, 0.3, 3), Step(4, 0.4, 4),
                 Step(5, 0.5, 5)};
        program.Rebuild();
    }

    QStringList VisibleItems(StepGridMenu* menu) {
        menu->UpdateItems();
        QStringList shown;
        for (QAction* a : menu->Menu()->actions())
            if (!a->isSeparator() && a->isVisible())
                shown << a->objectName();
        return shown;
    }

    SimulatedClock clock;
    FakeSequenceHost host;
    FakeTimer timer;
    std::vector<TProgramStep> steps;
    ProgramList program{host, timer, steps};
    TFormFixedSelect fillDialog;
    ProgramPage page{program, host, [this] { return &fillDialog; }};
};

TEST_F(SequencePagesTest, CellsKeepTheirTextAndDrawInTheColumnFormat) {
    StepGridModel* model = page.GridView()->GridModel();
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), "Time");
    model->setData(model->index(0, 1), "2.345678", Qt::EditRole);
    EXPECT_EQ(model->index(0, 1).data(Qt::EditRole).toString(), "2.345678");
    EXPECT_EQ(model->index(0, 1).data(Qt::DisplayRole).toString(), "2.35");
    host.Decimals = 3;
    program.Rebuild();
    EXPECT_EQ(model->index(1, 2).data(Qt::DisplayRole).toString(), "0.200");
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 4)) & Qt::ItemIsEditable);

    steps.clear();
    program.Rebuild();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(page.GridView()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(SequencePagesTest, MenuOffersWhatTheSelectionAllows) {
    StepGridView* view = page.GridView();
    view->SelectBlock({2, 2, 2, 4});
    EXPECT_EQ(VisibleItems(page.GridMenu()),
              (QStringList{"MenuItemListItemCopySel", "MenuItemListItemPaustSel",
                           "MenuListItemFixedby", "MenuListItemPrint"}));
    view->SelectBlock({1, 2, 4, 3});
    EXPECT_TRUE(VisibleItems(page.GridMenu()).contains("MenuItemListItemAppendSel"));

    page.GridMenu()->MenuAppendSelClick();
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[5].StepVoltage, 2);
    EXPECT_EQ(steps[6].StepVoltage, 3);
}

TEST_F(SequencePagesTest, FillWritesTheDialogValueOnlyAfterOk) {
    page.GridView()->SelectBlock({3, 1, 3, 3});
    QTimer::singleShot(0, [this] {
        EXPECT_EQ(fillDialog.Entry()->value(), 1);
        EXPECT_EQ(fillDialog.Entry()->decimals(), 2);
        fillDialog.Entry()->setValue(0.5);
        fillDialog.OkButton()->click();
    });
    page.GridMenu()->MenuFixedByClick();
    EXPECT_EQ(program.Grid().Cell(3, 2), "0.5");

    QTimer::singleShot(0, [this] {
        fillDialog.Entry()->setValue(9);
        fillDialog.reject();
    });
    page.GridMenu()->MenuFixedByClick();
    EXPECT_EQ(program.Grid().Cell(3, 2), "0.5");
}

TEST_F(SequencePagesTest, CopyAndPasteGoThroughTheSystemClipboard) {
    page.GridView()->SelectBlock({1, 1, 2, 2});
    page.GridMenu()->MenuDeleteSelClick(1);
    EXPECT_EQ(QApplication::clipboard()->text(), "1\t0.1\n2\t0.2\n");
    page.GridView()->SelectBlock({1, 4, 2, 5});
    page.GridMenu()->MenuDeleteSelClick(2);
    EXPECT_EQ(program.Grid().Cell(1, 4), "1");
    EXPECT_EQ(program.Grid().Cell(2, 5), "0.2");
}

TEST_F(SequencePagesTest, BadCellStopsAListChangeWithTheMessage) {
    program.Grid().SetCell(kColVoltage, 2, "x");
    page.GridMenu()->MenuAppendClick();
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_EQ(host.TakeMessages(),
              (std::vector<std::string>{"'x' is not a valid floating point value"}));
}

TEST_F(SequencePagesTest, RefusedRunLeavesTheLatchUp) {
    host.PcControl = false;
    page.RunButton()->click();
    EXPECT_FALSE(page.RunButton()->isChecked());
    host.PcControl = true;
    page.RunButton()->click();
    EXPECT_TRUE(page.RunButton()->isChecked());
    page.StopButton()->click();
    EXPECT_FALSE(page.RunButton()->isChecked());
}

// Paste and Fill rebuild the grid; the user's block stays selected and current
// instead of the selection jumping to the row the last run issued.
TEST_F(SequencePagesTest, PasteAndFillLeaveTheSelectionOnTheEditedBlock) {
    StepGridView* view = page.GridView();
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"paste",
         [this] {
             QApplication::clipboard()->setText("7\n8\n");
             page.GridMenu()->MenuDeleteSelClick(2);
         }},
        {"fill",
         [this] {
             QTimer::singleShot(0, [this] {
                 fillDialog.Entry()->setValue(9);
                 fillDialog.OkButton()->click();
             });
             page.GridMenu()->MenuFixedByClick();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.Grid().SetCurrentRow(5); // where a run stopped
        view->SelectBlock({kColVoltage, 2, kColVoltage, 3});
        c.edit();
        const GridRect shown = view->Selection();
        EXPECT_EQ((std::array<int, 4>{shown.Left, shown.Top, shown.Right, shown.Bottom}),
                  (std::array<int, 4>{kColVoltage, 2, kColVoltage, 3}));
        EXPECT_EQ(view->currentIndex().row(), 1);
        EXPECT_EQ(view->currentIndex().column(), kColVoltage);
    }
    EXPECT_EQ(program.Grid().Cell(kColVoltage, 3), "9");
}

// The Unit column is a drop-down: one press on its cell shows the list.
TEST_F(SequencePagesTest, OnePressOnAUnitCellShowsItsList) {
    page.show();
    StepGridView* view = page.GridView();
    const QRect cell = view->visualRect(view->GridModel()->index(1, kColUnit));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    // The editor goes when the edit ends; the pointer must know.
    QPointer<QComboBox> combo = view->findChild<QComboBox*>("TeThemeComboBoxUnit");
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentText(), "Sec");
    combo->hidePopup();
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());

    // Another column opens no list.
    const QRect voltage = view->visualRect(view->GridModel()->index(3, kColVoltage));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, voltage.center());
    QApplication::processEvents();
    EXPECT_FALSE(combo && combo->view()->isVisible());
    for (QComboBox* other : view->findChildren<QComboBox*>())
        EXPECT_FALSE(other->view()->isVisible());
}

// The boxes' key filter sees printable characters only: Tab and Shift+Tab move
// the focus, Delete deletes, letters and a second point are refused.
TEST(SweepGroupTest, OnlyPrintableCharactersGoThroughTheBoxFilter) {
    test::TestApp();
    SimulatedClock clock;
    FakeSequenceHost host(clock);
    FakeTimer timer(clock, [] {});
    TSettingsBlock settings;
    VoltageSweep sweep(host, timer, settings);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* group = new SweepGroup(sweep, host, &window);
    column->addWidget(group);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);

    struct Case {
        const char* name;
        int box;
        int cursor; // -1: at the end
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString expected;
        int focusedBox;
    };
    const Case cases[] = {
        {"digit", 3, -1, Qt::Key_5, Qt::NoModifier, "5", "125", 3},
        {"letter", 3, -1, Qt::Key_A, Qt::NoModifier, "a", "12", 3},
        {"second point", 1, -1, Qt::Key_Period, Qt::NoModifier, ".", "1.5", 1},
        {"backspace", 3, -1, Qt::Key_Backspace, Qt::NoModifier, "\b", "1", 3},
        {"delete", 3, 0, Qt::Key_Delete, Qt::NoModifier, "\x7f", "2", 3},
        {"tab", 1, -1, Qt::Key_Tab, Qt::NoModifier, "\t", "1.5", 2},
        {"shift tab", 1, -1, Qt::Key_Backtab, Qt::ShiftModifier, "\t", "1.5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        group->Box(1)->setText("1.5");
        group->Box(3)->setText("12"); // the delay: no upper limit
        QLineEdit* box = group->Box(c.box);
        box->setFocus();
        box->setCursorPosition(c.cursor < 0 ? box->text().size() : c.cursor);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, c.text);
        QApplication::sendEvent(box, &release);
        EXPECT_EQ(box->text(), c.expected);
        EXPECT_EQ(QApplication::focusWidget(), group->Box(c.focusedBox));
    }
}

TEST(GoNgPageTest, FailedRowIsRedAndTheVerdictReadsNotPass) {
    test::TestApp();
    SimulatedClock clock;
    FakeSequenceHost host(clock);
    FakeTimer timer(clock, [] {});
    std::vector<TGoNgStep> steps(2);
    steps[1].UpperCurrent = 1;
    GoNgTest test(host, timer, steps);
    GoNgPage page(test, host, [] { return nullptr; });
    test.Changed = [&page] { page.Refresh(); };
    test.Rebuild();
    page.RunButton()->click();
    EXPECT_EQ(page.VerdictLabel()->text(), "Pass");
    test.TimerGoNgRunTimer();
    test.TimerGoNgRunTimer();
    host.Reading = 1.5;
    test.BatchCompleted();
    EXPECT_EQ(page.VerdictLabel()->text(), "Not pass");
    EXPECT_TRUE(page.VerdictLabel()->styleSheet().contains("#ff0000"));
    StepGridModel* model = page.GridView()->GridModel();
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    EXPECT_NE(model->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(255, 0, 0));
    EXPECT_EQ(model->index(1, 5).data(Qt::DisplayRole).toString(), "1.50");
}

TEST(GridPrinterTest, PrintedGridHoldsTitlesNumbersAndCells) {
    test::TestApp();
    const QString pdftotext = QStringLiteral("pdftotext");
    QProcess probe;
    probe.start(pdftotext, {QStringLiteral("-v")});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    SimulatedClock clock;
    FakeSequenceHost host(clock);
    FakeTimer timer(clock, [] {});
    std::vector<TGoNgStep> steps(2);
    steps[0].Preset = 12.5;
    steps[1].Delay = 3;
    GoNgTest test(host, timer, steps);
    test.Rebuild();
    test.Grid().SetCell(kColReal, 1, "0.42");

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrintGrid(test.Grid(), printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(10000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    for (const char* expected : {"ID", "Preset(V)", "Real(A)", "12.50", "0.42", "3.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                  << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1/1"))) << "no page numbers";
}

} // namespace
} // namespace ln
