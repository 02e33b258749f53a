// TFormCover: the start-up picture, shown while the windows are being made.
#pragma once

#include <QLabel>

namespace ln {

class TFormCover : public QLabel {
    Q_OBJECT
public:
    // Loads the picture; a missing file is reported and the splash stays empty.
    explicit TFormCover(const QString& pictureFile = QStringLiteral("Cover.bmp"));
    bool HasPicture() const { return hasPicture_; }

private:
    bool hasPicture_ = false;
};

} // namespace ln
