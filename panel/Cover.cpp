#include "panel/Cover.h"

#include "panel/DataFile.h"
#include "ui/MessageService.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace ln {

namespace {
constexpr int kCoverWidth = 400;
constexpr int kCoverHeight = 300;
} // namespace

TFormCover::TFormCover(const QString& pictureFile)
    : QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("FormCover");
    setFixedSize(kCoverWidth, kCoverHeight);
    setScaledContents(true);
    try {
        OpenForReading(pictureFile.toStdString());
        QPixmap picture(pictureFile);
        if (picture.isNull())
            throw StartupFileError("File \"" + pictureFile.toStdString() + "\" is not a picture.");
        setPixmap(picture);
        hasPicture_ = true;
    } catch (const StartupFileError& e) {
        ShowMessageBox(nullptr, QString::fromStdString(e.what()));
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(kCoverWidth / 2, kCoverHeight / 2));
    }
}

} // namespace ln
