#include "language/ApplyLanguage.h"
#include "LanguageFixture.h"
#include "QtTestApp.h"
#include "language/LoadSource.h"
#include "language/WindowPlans.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>

using namespace ln;
using ln::test::LanguageFileBytes;
using ln::test::NumberedTexts;
using ln::test::TempFolder;

namespace {

// Stands for a chart widget: its texts are properties, its title an invokable.
class FakeChart : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString legendTitleText MEMBER legendTitleText)
public:
    using QWidget::QWidget;
    Q_INVOKABLE void setTitle(const QString& text) { title = text; }
    QString legendTitleText = QStringLiteral("Title");
    QString title = QStringLiteral("Voltage(V)");
};

template <typename T> T* Add(QWidget* parent, const char* name, const QString& text = {}) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromUtf8(name));
    if constexpr (std::is_base_of_v<QAbstractButton, T> || std::is_same_v<T, QLabel>)
        widget->setText(text);
    return widget;
}

struct Window {
    QWidget widget;
    QPushButton* config;
    QLabel* label;
    QGroupBox* runTimes;
    QRadioButton* items[3];
    QTabWidget* tabs;
    QWidget* quickSet;
    QAction* autoScale;
    QToolButton* zoom;
    QComboBox* combo;
    FakeChart* chart;

    Window() {
        widget.setWindowTitle(QStringLiteral("LN4300"));
        config = Add<QPushButton>(&widget, "tbConfig", QStringLiteral("Config"));
        label = Add<QLabel>(&widget, "StaticTextStart", QStringLiteral("StartValue"));
        runTimes = Add<QGroupBox>(&widget, "TeThemeRadioGroupRun");
        runTimes->setTitle(QStringLiteral("RunTimes"));
        auto* layout = new QVBoxLayout(runTimes);
        const char* names[] = {"Once", "Repeat", "Custom"};
        for (int i = 0; i < 3; ++i) {
            items[i] = new QRadioButton(QString::fromUtf8(names[i]), runTimes);
            layout->addWidget(items[i]);
        }
        tabs = Add<QTabWidget>(&widget, "PageControl");
        tabs->addTab(new QWidget, QStringLiteral("Before"));
        quickSet = new QWidget;
        quickSet->setObjectName(QStringLiteral("TeCustomTabSheetQuickSet"));
        tabs->addTab(quickSet, QStringLiteral("QuickSet"));
        autoScale = new QAction(QStringLiteral("AutoScale"), &widget);
        autoScale->setObjectName(QStringLiteral("pmVoltageAutoScale"));
        zoom = Add<QToolButton>(&widget, "sbZoomIn");
        zoom->setToolTip(QStringLiteral("Zoom in"));
        combo = Add<QComboBox>(&widget, "Combo");
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        chart = Add<FakeChart>(&widget, "iPlotVoltage");
    }
};

TLoadSource Table(const TempFolder& folder, const std::vector<std::string>& texts,
                  std::uint16_t language = 0x0407) {
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n0x0804=Chinese.Lng\n");
    folder.Write(language == 0x0804 ? "Chinese.Lng" : "German.Lng", LanguageFileBytes(texts));
    TLoadSource table(folder.Path(), language);
    table.ReadSource();
    return table;
}

const LanguagePlan kEverySlot = {
    {0, "", TextSlot::WindowTitle},
    {1, "tbConfig", TextSlot::Text},
    {19, "StaticTextStart", TextSlot::Text},
    {17, "tbConfig", TextSlot::Text, "7"},
    {32, "TeThemeRadioGroupRun", TextSlot::Title},
    {33, "TeThemeRadioGroupRun", TextSlot::ItemText, "", 0},
    {35, "TeThemeRadioGroupRun", TextSlot::ItemText, "", 2},
    {16, "TeCustomTabSheetQuickSet", TextSlot::TabText},
    {72, "pmVoltageAutoScale", TextSlot::Text},
    {107, "sbZoomIn", TextSlot::ToolTip},
    {9, "Combo", TextSlot::ItemText, "", 1},
    {5, "iPlotVoltage", TextSlot::Title},
    {89, "iPlotVoltage", TextSlot::Property, "legendTitleText"},
};

} // namespace

TEST(ApplyLanguage, PutsEachTextIntoItsSlot) {
    ln::test::TestApp();
    TempFolder folder;
    const TLoadSource table = Table(folder, NumberedTexts(120));
    Window window;
    EXPECT_TRUE(ApplyLanguage(&window.widget, &table, kEverySlot).isEmpty());
    EXPECT_EQ(window.widget.windowTitle(), "T0");
    EXPECT_EQ(window.config->text(), "T177"); // the later entry wins, suffix appended
    EXPECT_EQ(window.label->text(), "T19");
    EXPECT_EQ(window.runTimes->title(), "T32");
    EXPECT_EQ(window.items[0]->text(), "T33");
    EXPECT_EQ(window.items[1]->text(), "Repeat");
    EXPECT_EQ(window.items[2]->text(), "T35");
    EXPECT_EQ(window.tabs->tabText(1), "T16");
    EXPECT_EQ(window.tabs->tabText(0), "Before");
    EXPECT_EQ(window.autoScale->text(), "T72");
    EXPECT_EQ(window.zoom->toolTip(), "T107");
    EXPECT_EQ(window.combo->itemText(1), "T9");
    EXPECT_EQ(window.chart->title, "T5");
    EXPECT_EQ(window.chart->legendTitleText, "T89");
}

TEST(ApplyLanguage, WithoutALoadedTableEverythingStaysBuiltIn) {
    ln::test::TestApp();
    TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=Missing.Lng\n");
    const TLoadSource notLoaded(folder.Path(), 0x0407);
    for (const TLoadSource* table : {static_cast<const TLoadSource*>(nullptr), &notLoaded}) {
        Window window;
        EXPECT_TRUE(ApplyLanguage(&window.widget, table, kEverySlot).isEmpty());
        EXPECT_EQ(window.widget.windowTitle(), "LN4300");
        EXPECT_EQ(window.config->text(), "Config");
        EXPECT_EQ(window.tabs->tabText(1), "QuickSet");
        EXPECT_EQ(window.chart->title, "Voltage(V)");
    }
}

TEST(ApplyLanguage, ShortTableStopsAtTheFirstIndexBeyondIt) {
    ln::test::TestApp();
    TempFolder folder;
    const TLoadSource table = Table(folder, NumberedTexts(10));
    Window window;
    const LanguagePlan plan = {{1, "tbConfig", TextSlot::Text},
                               {19, "StaticTextStart", TextSlot::Text},
                               {0, "", TextSlot::WindowTitle}};
    EXPECT_THROW(ApplyLanguage(&window.widget, &table, plan), ListIndexError);
    EXPECT_EQ(window.config->text(), "T1");
    EXPECT_EQ(window.label->text(), "StartValue");
    EXPECT_EQ(window.widget.windowTitle(), "LN4300");
}

TEST(ApplyLanguage, ATableOfTheOriginalTextsLeavesTheLaterOnesBuiltIn) {
    ln::test::TestApp();
    TempFolder folder;
    const TLoadSource table = Table(folder, NumberedTexts(kOriginalTextCount));
    Window window;
    const LanguagePlan plan = {{kTextSeconds, "tbConfig", TextSlot::Text},
                               {19, "StaticTextStart", TextSlot::Text}};
    EXPECT_EQ(ApplyLanguage(&window.widget, &table, plan), QStringList());
    EXPECT_EQ(window.config->text(), "Config");
    EXPECT_EQ(window.label->text(), "T19");
}

TEST(ApplyLanguage, ReportsWhatTheWindowLacks) {
    ln::test::TestApp();
    TempFolder folder;
    const TLoadSource table = Table(folder, NumberedTexts(120));
    Window window;
    const LanguagePlan plan = {{1, "tbNowhere", TextSlot::Text},
                               {2, "StaticTextStart", TextSlot::TabText},
                               {3, "iPlotVoltage", TextSlot::Property, "noSuchProperty"},
                               {4, "Combo", TextSlot::ItemText, "", 5},
                               {5, "tbConfig", TextSlot::Text}};
    EXPECT_EQ(ApplyLanguage(&window.widget, &table, plan),
              QStringList({"tbNowhere", "StaticTextStart (2)", "iPlotVoltage (3)", "Combo (4)"}));
    EXPECT_FALSE(window.chart->property("noSuchProperty").isValid());
    EXPECT_EQ(window.config->text(), "T5");
}

TEST(ApplyLanguage, HotKeyButtonsGetTheirNumbers) {
    ln::test::TestApp();
    QWidget window;
    auto* group = Add<QGroupBox>(&window, "TeThemeGroupBoxFastKey");
    group->setTitle(QStringLiteral("HotKey"));
    std::vector<QPushButton*> buttons;
    for (int i = 1; i <= 10; ++i)
        buttons.push_back(
            Add<QPushButton>(group, ("tbFastKey" + std::to_string(i)).c_str(), "HotKey"));

    ApplyLanguage(&window, nullptr, MainWindowLanguagePlan());
    EXPECT_EQ(buttons[0]->text(), "HotKey");

    std::vector<std::string> texts = NumberedTexts(120);
    texts[17] = "HotKey";
    TempFolder folder;
    const TLoadSource table = Table(folder, texts);
    ApplyLanguage(&window, &table, MainWindowLanguagePlan());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->text(),
                  QStringLiteral("HotKey%1").arg(i + 1));
    EXPECT_EQ(group->title(), "HotKey");
}

TEST(ApplyLanguage, ShowsTextsDecodedFromTheLanguagesCodePage) {
    ln::test::TestApp();
    TempFolder folder;
    std::vector<std::string> texts(2);
    texts[1] = "\xC5\xE4\xD6\xC3"; // "配置" in code page 936
    const TLoadSource table = Table(folder, texts, 0x0804);
    Window window;
    ApplyLanguage(&window.widget, &table, {{1, "tbConfig", TextSlot::Text}});
    EXPECT_EQ(window.config->text(), QStringLiteral("配置"));
}

TEST(WindowPlans, EveryTextIndexHasAUseAndEveryPlanATitle) {
    const LanguagePlan* plans[] = {
        &MainWindowLanguagePlan(),
        &ConfigSysLanguagePlan(),
        &FastKeyLanguagePlan(),
        &FixedSelectLanguagePlan(),
        &AboutLanguagePlan(),
        &VoltageLargeChartLanguagePlan(),
        &CurrentLargeChartLanguagePlan(),
        &ScanVoltageLanguagePlan(),
        &ProgramChartLanguagePlan(),
    };
    std::set<int> used;
    for (int index = 38; index <= 56; ++index) // the message set
        used.insert(index);
    for (const auto* plan : plans) {
        int titles = 0;
        for (const auto& entry : *plan) {
            EXPECT_TRUE(entry.index >= 0 && entry.index < kLanguageTextCount) << entry.objectName;
            used.insert(entry.index);
            titles += entry.slot == TextSlot::WindowTitle;
            EXPECT_EQ(std::string(entry.objectName).empty(), entry.slot == TextSlot::WindowTitle)
                << entry.index;
        }
        EXPECT_EQ(titles, 1);
    }
    // The help window's buttons; its title is the manual's own.
    for (const auto& entry : HelpLanguagePlan()) {
        EXPECT_TRUE(entry.index >= 0 && entry.index < kLanguageTextCount) << entry.objectName;
        EXPECT_NE(entry.slot, TextSlot::WindowTitle) << entry.objectName;
        used.insert(entry.index);
    }
    for (int index = 0; index < kLanguageTextCount; ++index)
        EXPECT_EQ(used.count(index), 1u) << "text " << index << " has no use";
}

#include "ApplyLanguageTest.moc"
