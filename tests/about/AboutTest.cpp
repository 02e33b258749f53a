#include "about/About.h"
#include "LanguageFixture.h"
#include "QtTestApp.h"
#include "about/AboutInfo.h"
#include "about/HelpWindow.h"
#include "about/NetLabel.h"
#include "language/LoadSource.h"
#include "language/WindowPlans.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace ln;

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

} // namespace

TEST(AboutVersion, LineShowsTheFourNumbers) {
    EXPECT_EQ(VersionLine({true, 1, 2, 3, 4}), "Version 1.2 (Release 3 Build 4)");
    EXPECT_EQ(VersionLine({true, 10, 0, 0, 123}), "Version 10.0 (Release 0 Build 123)");
    EXPECT_EQ(VersionLine({}), "Version x.x (Release x Build )");
    const ProgramVersion own = EmbeddedVersion();
    EXPECT_TRUE(own.Known);
    EXPECT_TRUE(VersionLine(own).startsWith("Version "));
}

TEST(AboutVersion, DateIsTheFilesUtcWriteDayWithoutLeadingZeros) {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "program", "x");
    struct Case {
        time_t written;
        const char* expected;
    } cases[] = {
        {1704153600 - 1, "2024-1-1"}, // 2024-01-01 23:59:59 UTC
        {1704153600, "2024-1-2"},     // midnight UTC starts the next day
        {1731283200 + 3600, "2024-11-11"},
    };
    for (const auto& c : cases) {
        const utimbuf times{c.written, c.written};
        ASSERT_EQ(::utime(path.toLocal8Bit().constData(), &times), 0);
        EXPECT_EQ(FileDateText(path), c.expected);
    }
    EXPECT_EQ(FileDateText(dir.filePath("missing")), "Unknow");
    const utimbuf times{1704153600, 1704153600};
    ::utime(path.toLocal8Bit().constData(), &times);
    EXPECT_EQ(VersionLabelText({true, 1, 2, 3, 4}, path),
              "Version 1.2 (Release 3 Build 4)\n\n2024-1-2");
}

TEST(AboutSettingsFile, ReadByTheInitialisationFileRules) {
    const AboutSettings defaults = DefaultAboutSettings();
    struct Case {
        const char* name;
        QByteArray ini;
        AboutSettings expected;
        int codePage = 1252;
    } cases[] = {
        {"all keys",
         "[Config]\nHttp=www.a.example\nEmail=b@a.example\nCompany=A Ltd\n",
         {"www.a.example", "b@a.example", "A Ltd"}},
        {"no company, CR LF lines",
         "[Config]\r\nHttp=www.a.example\r\nEmail=b@a.example\r\n",
         {"www.a.example", "b@a.example", defaults.Company}},
        {"only email",
         "[Config]\nEmail=b@a.example\n",
         {defaults.Http, "b@a.example", defaults.Company}},
        {"other section", "[Other]\nHttp=www.a.example\n", defaults},
        {"key before any section", "Http=www.a.example\n[Config]\n", defaults},
        {"empty file", "", defaults},
        {"comma is part of the value",
         "[Config]\nCompany=LN Power, Inc.\n",
         {defaults.Http, defaults.Email, "LN Power, Inc."}},
        {"semicolon and quotes inside a value",
         "[Config]\nHttp=www.example.org/a;b\nCompany=\"Q\" Ltd \\n\n",
         {"www.example.org/a;b", defaults.Email, "\"Q\" Ltd \\n"}},
        {"value is the rest after the first equals sign, trimmed",
         "[Config]\n  Http =  a=b  \t\n",
         {"a=b", defaults.Email, defaults.Company}},
        {"section and key names in any letter case",
         "[ CONFIG ]\ncompany=lower\nEMAIL=upper\n",
         {defaults.Http, "upper", "lower"}},
        {"comment lines",
         "; [Config]\n[Config]\n;Http=commented\n  ; Email=commented\nCompany=C\n",
         {defaults.Http, defaults.Email, "C"}},
        {"first occurrence wins",
         "[Config]\nCompany=First\ncompany=Second\n[config]\nCompany=Third\nHttp=h\n",
         {"h", defaults.Email, "First"}},
        {"an empty value is a value", "[Config]\nCompany=\n", {defaults.Http, defaults.Email, ""}},
        {"text in the Western code page",
         "[Config]\nCompany=M\xFCller & S\xF6hne\n",
         {defaults.Http, defaults.Email, QStringLiteral("Müller & Söhne")}},
        {"text in the Chinese code page",
         "[Config]\nCompany=\xC5\xE4\xD6\xC3\n",
         {defaults.Http, defaults.Email, QStringLiteral("配置")},
         936},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const AboutSettings read =
            ReadAboutSettings(WriteFile(dir, "IniFile.ini", c.ini), c.codePage);
        EXPECT_EQ(read.Http, c.expected.Http) << c.name;
        EXPECT_EQ(read.Email, c.expected.Email) << c.name;
        EXPECT_EQ(read.Company, c.expected.Company) << c.name;
    }
    QTemporaryDir dir;
    EXPECT_EQ(ReadAboutSettings(dir.filePath("IniFile.ini"), 1252).Http, defaults.Http)
        << "missing file";
}

TEST(AboutBox, FillsFromSettingsPictureAndTable) {
    ln::test::TestApp();
    QTemporaryDir dir;
    const QString ini =
        WriteFile(dir, "IniFile.ini", "[Config]\nHttp=www.a.example\nEmail=b@a.example\n");
    const QString picture =
        WriteFile(dir, "About.bmp", QByteArray::fromStdString(test::TinyBitmap()));
    test::TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
    std::vector<std::string> texts = test::NumberedTexts(120);
    texts[71] = "Info";
    texts[69] = "Schlie\xDF"
                "en";
    folder.Write("German.Lng", test::LanguageFileBytes(texts));
    TLoadSource table(folder.Path(), 0x0407);
    table.ReadSource();

    TFormAbout about;
    EXPECT_TRUE(about.FormCreate(&table, AboutLanguagePlan(), ini, picture).isEmpty());
    EXPECT_EQ(about.windowTitle(), "Info");
    EXPECT_EQ(about.CloseButton()->text(), QStringLiteral("Schließen"));
    EXPECT_EQ(about.ProductName()->text(), "LN4300");
    EXPECT_EQ(about.WebLabel()->text(), "www.a.example");
    EXPECT_EQ(about.WebLabel()->Link(), QUrl("http://www.a.example"));
    EXPECT_EQ(about.MailLabel()->Link(), QUrl("mailto:b@a.example"));
    EXPECT_TRUE(about.Copyright()->text().endsWith(DefaultAboutSettings().Company));
    EXPECT_TRUE(about.VersionLabel()->text().startsWith("Version "));
    EXPECT_FALSE(about.Image()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(about.Image()->size(), QSize(73, 65));
}

TEST(AboutBox, MissingPictureIsReportedAndTextsStayBuiltIn) {
    ln::test::TestApp();
    QTemporaryDir dir;
    test::TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
    folder.Write("German.Lng", test::LanguageFileBytes(test::NumberedTexts(120)));
    TLoadSource table(folder.Path(), 0x0407);
    table.ReadSource();

    TFormAbout about;
    try {
        about.FormCreate(&table, AboutLanguagePlan(), dir.filePath("IniFile.ini"),
                         dir.filePath("About.bmp"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString(error.what())
                        .startsWith("Cannot open file \"" + dir.filePath("About.bmp") + "\"."))
            << error.what();
    }
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.CloseButton()->text(), "Close");
    EXPECT_EQ(about.WebLabel()->text(), DefaultAboutSettings().Http);
}

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

TEST(NetLabel, ClickOpensItsLinkThroughTheDesktop) {
    ln::test::TestApp();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "Open");
    QDesktopServices::setUrlHandler("mailto", &catcher, "Open");
    TNetLabel web;
    web.SetLink("www.a.example", WebLink("www.a.example"));
    web.resize(100, 20);
    TNetLabel mail;
    mail.SetLink("b@a.example", MailLink("b@a.example"));
    mail.resize(100, 20);
    for (TNetLabel* label : {&web, &mail}) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(label, &release);
    }
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(500, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&web, &outside);
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("mailto");
    EXPECT_EQ(catcher.opened,
              QList<QUrl>({QUrl("http://www.a.example"), QUrl("mailto:b@a.example")}));
}

TEST(Help, OpensTheManualOnceAndClosesIt) {
    ln::test::TestApp();
    QTemporaryDir dir;
    WriteFile(dir, "LN4300.html",
              "<html><head><title>LN4300 Manual</title></head><body><h1>Manual</h1>"
              "<a name=\"sweep\"></a><p>Sweep</p></body></html>");
    WriteFile(dir, "sweep.html", "<html><head><title>Sweep</title></head><body>s</body></html>");
    const QString file = HelpFilePath(dir.path());
    EXPECT_EQ(HelpWindow(), nullptr);
    ShowHelp(nullptr, file);
    QWidget* first = HelpWindow();
    ASSERT_NE(first, nullptr);
    auto* browser = first->findChild<QTextBrowser*>("HelpBrowser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains("Manual"));
    ShowHelp(nullptr, file, "sweep.html");
    EXPECT_EQ(HelpWindow(), first);
    EXPECT_EQ(browser->source().fileName(), "sweep.html");
    CloseHelp();
    EXPECT_EQ(HelpWindow(), nullptr);
    CloseHelp(); // closing twice is harmless
}

TEST(Help, ButtonsSpeakTheLanguageOfTheShippedTables) {
    ln::test::TestApp();
    QTemporaryDir dir;
    WriteFile(dir, "LN4300.html", "<html><body>Manual</body></html>");
    const struct {
        std::uint16_t language;
        const char* back;
        const char* forward;
        const char* contents;
        const char* close;
    } cases[] = {
        {0x0407, "Zurück", "Vorwärts", "Inhalt", "Schließen"},
        {0x0C07, "Zurück", "Vorwärts", "Inhalt", "Schließen"}, // Austrian German, same file
        {0x0804, "后退", "前进", "目录", "关闭"},
        {0x0409, "Back", "Forward", "Contents", "Close"}, // no file: the built-in texts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TLoadSource table(LN_TEST_DATA_DIR, c.language);
        table.ReadSource();
        ShowHelp(nullptr, HelpFilePath(dir.path()), QString(), &table);
        ASSERT_NE(HelpWindow(), nullptr);
        const auto text = [](const char* name) {
            auto* button = HelpWindow()->findChild<QPushButton*>(name);
            return button != nullptr ? button->text() : QStringLiteral("(missing)");
        };
        EXPECT_EQ(text("HelpButtonBack"), QString::fromUtf8(c.back));
        EXPECT_EQ(text("HelpButtonForward"), QString::fromUtf8(c.forward));
        EXPECT_EQ(text("HelpButtonContents"), QString::fromUtf8(c.contents));
        EXPECT_EQ(text("HelpButtonClose"), QString::fromUtf8(c.close));
        CloseHelp();
    }
}

TEST(Help, MissingFileIsAClearMessage) {
    ln::test::TestApp();
    QTemporaryDir dir;
    const QString file = HelpFilePath(dir.path());
    try {
        ShowHelp(nullptr, file);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString(error.what()).contains(file)) << error.what();
        EXPECT_TRUE(QString(error.what()).contains("cannot be found")) << error.what();
    }
    EXPECT_EQ(HelpWindow(), nullptr);
}

#include "AboutTest.moc"
