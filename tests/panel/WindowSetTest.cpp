// The window set as the program makes it at start-up: every window with its
// language plan, the plan's names each window could not find, and start-up in
// the shipped languages without a word from Qt on stderr.
#include "panel/WindowSet.h"
#include "FakeSupplyLink.h"
#include "LanguageFixture.h"
#include "PanelFixtureFiles.h"
#include "QtTestApp.h"
#include "panel/MainWindow.h"
#include "ui/MessageService.h"

#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QStyle>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ln {
namespace {

using test::FakeSupplyLink;
using test::PanelFixtureFolder;

// Every warning Qt writes while it lives, taken instead of going to stderr.
class QtWarnings {
public:
    QtWarnings() {
        caught().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg)
                    caught() << text;
            });
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& caught() {
        static QStringList list;
        return list;
    }

private:
    QtMessageHandler previous_;
};

// Runs with the user's locale set to the given one, as the program reads it.
class UserLocale {
public:
    explicit UserLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL"))
            previous_ = old, hadOne_ = true;
        setenv("LC_ALL", locale, 1);
    }
    ~UserLocale() {
        if (hadOne_)
            setenv("LC_ALL", previous_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string previous_;
    bool hadOne_ = false;
};

// The start-up files, a German table of numbered texts and the About picture.
class WindowSetFixture : public ::testing::Test {
protected:
    WindowSetFixture() {
        test::TestApp();
        previousHandler_ =
            SetMessageHandler([this](QWidget*, const QString& text) { messages << text; });
        std::ofstream(folder_.Path() + "/About.bmp", std::ios::binary) << test::TinyBitmap();
    }
    ~WindowSetFixture() override { SetMessageHandler(previousHandler_); }

    void InstallNumberedGerman() {
        std::ofstream(folder_.Path() + "/CountryName.Txt") << "0x0407=German.Lng\n";
        std::ofstream(folder_.Path() + "/German.Lng", std::ios::binary)
            << test::LanguageFileBytes(test::NumberedTexts(120));
    }

    void InstallShippedLanguages() {
        for (const char* name : {"CountryName.Txt", "German.Lng", "Chinese.Lng"})
            std::filesystem::copy_file(std::string(LN_TEST_DATA_DIR) + "/" + name,
                                       folder_.Path() + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    std::unique_ptr<WindowSet> MakeWindows() {
        return std::make_unique<WindowSet>(
            [](LinkMessageHandler) { return std::make_unique<FakeSupplyLink>(); });
    }

    PanelFixtureFolder folder_;
    QStringList messages;

private:
    MessageBoxHandler previousHandler_;
};

TEST_F(WindowSetFixture, WindowsAreMadeInOrderEachWithItsPlan) {
    auto windows = MakeWindows();
    QStringList names;
    for (const TranslatedWindow& w : windows->Windows()) {
        names << w.Window->objectName();
        EXPECT_NE(w.Plan, nullptr);
    }
    EXPECT_EQ(names, QStringList({"FormMain", "FormAbout", "FormConfigSys", "FormFastKey",
                                  "FormProgramChart", "FormCurrentLargeChart",
                                  "FormVoltageLargeChart", "FormScanVoltage", "FormFixedSelect"}));
    EXPECT_EQ(windows->Windows().front().Window, &windows->Main());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// What each window's plan names but the window does not have yet, because the
// page or dialog that holds it has not been built. Whoever builds one takes its
// names off here; at the end every list is empty.
struct NotYetBuilt {
    const char* window;
    QStringList names;
};

const NotYetBuilt kNotYetBuilt[] = {
    {"FormMain", {}},
    {"FormAbout", {}},
    {"FormConfigSys", {}},
    {"FormFastKey", {}},
    {"FormProgramChart", {}},
    {"FormCurrentLargeChart", {}},
    {"FormVoltageLargeChart", {}},
    {"FormScanVoltage", {}},
    {"FormFixedSelect", {}},
};

void PrintTo(const NotYetBuilt& window, std::ostream* out) {
    *out << window.window;
}

std::string Listed(QStringList names) {
    names.sort();
    return names.join(", ").toStdString();
}

class WindowTranslation : public WindowSetFixture,
                          public ::testing::WithParamInterface<NotYetBuilt> {};

TEST_P(WindowTranslation, FindsEveryNameOfItsPlanThatHasBeenBuilt) {
    InstallNumberedGerman();
    const UserLocale german("de_DE.UTF-8");
    const QtWarnings warnings;
    auto windows = MakeWindows();
    const auto& all = windows->Windows();
    const auto it = std::find_if(all.begin(), all.end(), [&](const TranslatedWindow& w) {
        return w.Window->objectName() == GetParam().window;
    });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(Listed(it->Unfound), Listed(GetParam().names));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(warnings.caught().isEmpty()) << warnings.caught().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachWindow, WindowTranslation, ::testing::ValuesIn(kNotYetBuilt),
                         [](const auto& window) { return std::string(window.param.window); });

TEST_F(WindowSetFixture, StartsQuietlyInEachShippedLanguage) {
    InstallShippedLanguages();
    struct Case {
        const char* locale;
        QString voltageTitle;
        QString currentTitle;
    } cases[] = {
        {"en_US.UTF-8", "Voltage(V)", "Current(A)"},
        {"de_DE.UTF-8", "Spannung(V)", "Strom(A)"},
        {"zh_CN.UTF-8", QStringLiteral("电压(V)"), QStringLiteral("电流(A)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const UserLocale locale(c.locale);
        const QtWarnings warnings;
        auto windows = MakeWindows();
        TFormMain& main = windows->Main();
        EXPECT_EQ(main.CreationStoppedAt(), 0);
        EXPECT_EQ(main.findChild<QObject*>("iPlotVoltage")->property("title"), c.voltageTitle);
        EXPECT_EQ(main.findChild<QObject*>("iPlotCurrent")->property("title"), c.currentTitle);
        windows.reset();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_TRUE(warnings.caught().isEmpty()) << warnings.caught().join('\n').toStdString();
    }
}

TEST_F(WindowSetFixture, TranslatedCaptionsKeepTheirFontAndFitTheirPlaces) {
    InstallShippedLanguages();
    for (const char* locale : {"de_DE.UTF-8", "zh_CN.UTF-8"}) {
        SCOPED_TRACE(locale);
        const UserLocale user(locale);
        auto windows = MakeWindows();
        TFormMain& main = windows->Main();
        main.show();
        QCoreApplication::processEvents();

        // The control switches' captions: whole words at the window's font.
        for (const char* name :
             {"TeThemeLabelPCCtrl", "TeThemeLabelSelfCtrl", "TeThemeLabelOutputOn",
              "TeThemeLabelOutputOff", "TeThemeLabelLoaclOn", "TeThemeLabelLocalOff"}) {
            SCOPED_TRACE(name);
            auto* label = main.findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(QFontInfo(label->font()).pixelSize(), QFontInfo(main.font()).pixelSize());
            QFont bold = label->font();
            bold.setBold(true);
            for (const QString& word : label->text().split(' ', Qt::SkipEmptyParts))
                EXPECT_LE(QFontMetrics(bold).horizontalAdvance(word), label->contentsRect().width())
                    << word.toStdString();
        }

        // The step grids' fixed columns are as wide as their titles.
        for (const char* name : {"TeThemeStringGridList", "TeThemeStringGridGoNg"}) {
            SCOPED_TRACE(name);
            auto* grid = main.findChild<QTableView*>(name);
            ASSERT_NE(grid, nullptr);
            QHeaderView* header = grid->horizontalHeader();
            const int margin =
                2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < header->count(); ++c) {
                if (header->sectionResizeMode(c) != QHeaderView::Fixed)
                    continue; // the others share what the fixed ones leave
                const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
                EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + margin,
                          header->sectionSize(c))
                    << title.toStdString();
            }
        }
        windows.reset();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
} // namespace ln
