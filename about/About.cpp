#include "about/About.h"

#include "about/AboutInfo.h"
#include "about/NetLabel.h"
#include "language/ApplyLanguage.h"
#include "language/CodePage.h"
#include "language/LanguageId.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace ln {

namespace {

constexpr int kPictureWidth = 73;
constexpr int kPictureHeight = 65;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    image_ = MakeLabel(this, "Image");
    image_->setFixedSize(kPictureWidth, kPictureHeight);
    image_->setScaledContents(true);

    productName_ = MakeLabel(this, "ProductName", QStringLiteral("LN4300"));
    QFont big = productName_->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    productName_->setFont(big);
    QPalette teal = productName_->palette();
    teal.setColor(QPalette::WindowText, QColor(0, 128, 128));
    productName_->setPalette(teal);

    versionLabel_ = MakeLabel(this, "VersionLabel1");
    copyright_ = MakeLabel(this, "Copyright");

    webLabel_ = new TNetLabel(this);
    webLabel_->setObjectName(QStringLiteral("NetLabel1"));
    mailLabel_ = new TNetLabel(this);
    mailLabel_->setObjectName(QStringLiteral("NetLabel2"));

    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    closeButton_->setObjectName(QStringLiteral("TeThemeButton1"));
    closeButton_->setDefault(true);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(productName_);
    texts->addWidget(versionLabel_);
    texts->addWidget(copyright_);

    auto* top = new QHBoxLayout;
    top->addWidget(image_, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* links = new QGridLayout;
    links->addWidget(MakeLabel(this, "Label2", QStringLiteral("Http:")), 0, 0);
    links->addWidget(webLabel_, 0, 1);
    links->addWidget(MakeLabel(this, "Label1", QStringLiteral("Email:")), 1, 0);
    links->addWidget(mailLabel_, 1, 1);
    links->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(links);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QStringList TFormAbout::FormCreate(const TLoadSource* table, const LanguagePlan& plan,
                                   const QString& iniPath, const QString& picturePath,
                                   const QString& programFile) {
    // The file is written in the same code page as the user's translation.
    const AboutSettings settings = ReadAboutSettings(iniPath, AnsiCodePage(SystemLanguageId()));
    webLabel_->SetLink(settings.Http, WebLink(settings.Http));
    mailLabel_->SetLink(settings.Email, MailLink(settings.Email));
    copyright_->setText(CopyrightLine(settings.Company));

    const QString program =
        programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile;
    versionLabel_->setText(VersionLabelText(EmbeddedVersion(), program));

    QImageReader reader(picturePath);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        QFile file(picturePath);
        const QString reason =
            file.open(QIODevice::ReadOnly) ? reader.errorString() : file.errorString();
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(picturePath, reason).toStdString());
    }
    image_->setPixmap(QPixmap::fromImage(picture));

    return ApplyLanguage(this, table, plan);
}

} // namespace ln
