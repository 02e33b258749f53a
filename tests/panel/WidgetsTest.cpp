#include "QtTestApp.h"
#include "panel/widgets/IndicatorLamp.h"
#include "panel/widgets/SupplyKnob.h"
#include "panel/widgets/ToggleSwitch.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ln::SupplyKnob;
using ln::ToggleSwitch;

class KnobTest : private ln::test::WithTestApp, public ::testing::Test {
protected:
    KnobTest() {
        knob.resize(160, 160);
        knob.setMaximum(10.0);
        knob.setSteps(0.1, 1.0, 0.01);
        knob.setPosition(5.0);
        changed.clear();
    }
    SupplyKnob knob;
    QSignalSpy changed{&knob, &SupplyKnob::positionChanged};
    QSignalSpy finished{&knob, &SupplyKnob::positionChangeFinished};

    // QTest moves only the cursor for widgets; a drag needs real move events.
    void DragTo(QPoint to) {
        QMouseEvent event(QEvent::MouseMove, to, knob.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&knob, &event);
    }

    void Wheel(int delta, ulong timestamp) {
        QWheelEvent event(QPointF(80, 80), QPointF(80, 80), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(&knob, &event);
    }
};

TEST_F(KnobTest, KeysStepInVoltsAndFinishOnRelease) {
    struct Case {
        Qt::Key key;
        double expected;
    };
    const Case cases[] = {
        {Qt::Key_Left, 4.9},   {Qt::Key_Down, 4.9},     {Qt::Key_Right, 5.1}, {Qt::Key_Up, 5.1},
        {Qt::Key_PageUp, 6.0}, {Qt::Key_PageDown, 4.0}, {Qt::Key_Home, 0.0},  {Qt::Key_End, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        knob.setPosition(5.0);
        changed.clear();
        finished.clear();
        QTest::keyPress(&knob, c.key);
        EXPECT_NEAR(knob.position(), c.expected, 1e-9);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_NEAR(changed.at(0).at(0).toDouble(), c.expected, 1e-9);
        EXPECT_EQ(finished.count(), 0) << "finished before the key was let go";
        QTest::keyRelease(&knob, c.key);
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST_F(KnobTest, PositionStaysInRangeAndAStepKeyAtTheEndFinishesNothing) {
    knob.setPosition(10.0);
    changed.clear();
    QTest::keyClick(&knob, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(knob.position(), 10.0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(finished.count(), 0);

    knob.setPosition(-3.0);
    EXPECT_DOUBLE_EQ(knob.position(), 0.0);
    knob.setPosition(8.0);
    changed.clear();
    knob.setMaximum(6.5); // a lower maximum pulls the position down, and says so
    EXPECT_DOUBLE_EQ(knob.position(), 6.5);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(finished.count(), 0); // the program's changes are not the user's
}

TEST_F(KnobTest, WheelNotchesStepAndBounceIsIgnored) {
    Wheel(120, 1000);
    EXPECT_NEAR(knob.position(), 5.01, 1e-9);
    EXPECT_EQ(finished.count(), 1);
    Wheel(120, 1020); // 20 ms later: the wheel's bounce
    EXPECT_NEAR(knob.position(), 5.01, 1e-9);
    EXPECT_EQ(finished.count(), 1);
    Wheel(-120, 1060);
    EXPECT_NEAR(knob.position(), 5.0, 1e-9);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(KnobTest, DraggingChangesContinuouslyAndFinishesOnRelease) {
    knob.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&knob));
    const QPoint centre = knob.rect().center();
    const QPoint grip = centre + QPoint(0, -20);
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, grip);
    for (int step = 1; step <= 5; ++step)
        DragTo(centre + QPoint(4 * step, -20 + step));
    EXPECT_GT(changed.count(), 1);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_GT(knob.position(), 5.0);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, centre + QPoint(20, -15));
    EXPECT_EQ(finished.count(), 1);

    // A click that moves nothing finishes nothing.
    changed.clear();
    QTest::mouseClick(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(finished.count(), 1);
}

class SwitchTest : private ln::test::WithTestApp, public ::testing::Test {
protected:
    SwitchTest() {
        sw.resize(100, 80);
        QObject::connect(&sw, &ToggleSwitch::released,
                         [this](Qt::MouseButton button) { released.push_back(button); });
    }
    ToggleSwitch sw;
    std::vector<Qt::MouseButton> released;
};

TEST_F(SwitchTest, LeftClickFlipsAnyReleaseReports) {
    struct Case {
        const char* what;
        Qt::MouseButton button;
        QPoint releaseAt;
        bool flipped;
    };
    const Case cases[] = {
        {"left click inside", Qt::LeftButton, {50, 40}, true},
        {"right click", Qt::RightButton, {50, 40}, false},
        {"middle click", Qt::MiddleButton, {50, 40}, false},
        {"left pressed, released outside", Qt::LeftButton, {300, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sw.setOn(false);
        released.clear();
        QTest::mousePress(&sw, c.button, Qt::NoModifier, {50, 40});
        QTest::mouseRelease(&sw, c.button, Qt::NoModifier, c.releaseAt);
        EXPECT_EQ(sw.isOn(), c.flipped);
        EXPECT_EQ(released, std::vector<Qt::MouseButton>{c.button});
    }
}

TEST_F(SwitchTest, ProgramSetStateSendsNothingAndDisabledTakesNoInput) {
    sw.setOn(true);
    EXPECT_TRUE(released.empty());
    sw.setEnabled(false);
    QTest::mouseClick(&sw, Qt::LeftButton, Qt::NoModifier, {50, 40});
    EXPECT_TRUE(sw.isOn());
    EXPECT_TRUE(released.empty());
}

TEST_F(SwitchTest, CaptionWithOneLongWordShrinksToFitInsteadOfBeingCut) {
    sw.resize(90, 80);
    sw.show();
    // Set on the labels themselves, as a translation does.
    sw.offLabel()->setText(QString::fromUtf8("Ger\xC3\xA4testeuerung"));
    sw.onLabel()->setText(QStringLiteral("PC Control"));
    QApplication::processEvents();
    for (QLabel* label : {sw.onLabel(), sw.offLabel()}) {
        QFont bold = label->font();
        bold.setBold(true);
        for (const QString& word : label->text().split(QLatin1Char(' ')))
            EXPECT_LE(QFontMetrics(bold).horizontalAdvance(word), sw.width()) << word.toStdString();
    }
    // Only the caption that needed it is smaller; words that fit simply wrap.
    EXPECT_LT(QFontInfo(sw.offLabel()->font()).pixelSize(), QFontInfo(sw.font()).pixelSize());
    EXPECT_EQ(QFontInfo(sw.onLabel()->font()).pixelSize(), QFontInfo(sw.font()).pixelSize());
}

// What is on the screen after each change of the enabled state must be what the
// widget paints in that state: a run locks and frees the panel, and a control
// that still looks locked (or looks free while locked) misleads the user.
TEST(WidgetLookTest, TheScreenFollowsTheEnabledState) {
    ln::test::TestApp();
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
    };
    const Case cases[] = {
        {"knob",
         [](QWidget* parent) {
             auto* knob = new SupplyKnob(parent);
             knob->setMaximum(10.0);
             knob->setPosition(4.0);
             return knob;
         }},
        {"switch", [](QWidget* parent) { return new ToggleSwitch(parent); }},
        {"lamp", [](QWidget* parent) { return new ln::IndicatorLamp("CV", parent); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        QWidget* widget = c.make(&window);
        widget->setGeometry(0, 0, 160, 160);
        window.resize(160, 160);
        window.show();
        QApplication::processEvents();
        const auto onScreen = [&] {
            return window.screen()
                ->grabWindow(window.winId(), 0, 0, widget->width(), widget->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        for (bool enabled : {false, true, false}) {
            SCOPED_TRACE(enabled ? "enabled" : "disabled");
            widget->setEnabled(enabled);
            QApplication::processEvents();
            const QImage painted = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_TRUE(onScreen() == painted);
        }
    }
}

} // namespace
