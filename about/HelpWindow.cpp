#include "about/HelpWindow.h"

#include "language/ApplyLanguage.h"
#include "language/WindowPlans.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace ln {

namespace {

QPointer<THelpWindow>& OpenWindow() {
    static QPointer<THelpWindow> window;
    return window;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

QString HelpFilePath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("LN4300.html"));
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("LN4300 Help"));
    resize(820, 640);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Links to the web or to mail leave the manual for the desktop's own programs.
    browser_->setOpenExternalLinks(true);

    auto* back = MakeButton(this, "HelpButtonBack", QStringLiteral("Back"));
    auto* forward = MakeButton(this, "HelpButtonForward", QStringLiteral("Forward"));
    auto* home = MakeButton(this, "HelpButtonContents", QStringLiteral("Contents"));
    auto* close = MakeButton(this, "HelpButtonClose", QStringLiteral("Close"));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("LN4300 Help") : title);
    });

    auto* tools = new QHBoxLayout;
    tools->addWidget(back);
    tools->addWidget(forward);
    tools->addWidget(home);
    tools->addStretch(1);
    tools->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(browser_, 1);
}

void THelpWindow::Open(const QString& file, const QString& topic) {
    const QFileInfo info(file);
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (!topic.isEmpty()) {
        if (topic.contains(QLatin1Char('.')))
            url = QUrl::fromLocalFile(info.absoluteDir().filePath(topic));
        else
            url.setFragment(topic);
    }
    browser_->setSource(url);
}

void THelpWindow::Translate(const TLoadSource* table) {
    ApplyLanguage(this, table, HelpLanguagePlan());
}

void ShowHelp(QWidget* parent, const QString& file, const QString& topic,
              const TLoadSource* table) {
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable())
        throw std::runtime_error(QStringLiteral("The help file \"%1\" cannot be found. "
                                                "Reinstall the program or copy the help "
                                                "pages into its folder.")
                                     .arg(QDir::toNativeSeparators(info.absoluteFilePath()))
                                     .toStdString());
    QPointer<THelpWindow>& window = OpenWindow();
    if (window.isNull()) {
        window = new THelpWindow(parent);
        window->Translate(table);
    }
    window->Open(file, topic);
    window->show();
    window->raise();
    window->activateWindow();
}

void CloseHelp() {
    QPointer<THelpWindow>& window = OpenWindow();
    delete window.data();
    window = nullptr;
}

QWidget* HelpWindow() {
    return OpenWindow().data();
}

} // namespace ln
