// The About box: picture, product name, version and date, copyright, and the web
// and e-mail links from IniFile.ini. Made hidden at start-up and shown modally.
#pragma once

#include "language/LanguagePlan.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace ln {

class TLoadSource;
class TNetLabel;

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // Builds the box with its built-in texts; FormCreate fills it.
    explicit TFormAbout(QWidget* parent = nullptr);

    // The creation handler: reads iniPath (IniFile.ini in the program's folder),
    // shows the version of programFile, loads picturePath (About.bmp, by bare name
    // from the working folder) and applies the language table (may be null) by
    // plan; answers the plan's names the box lacks.
    // A picture that cannot be loaded throws std::runtime_error ("Cannot open file
    // "About.bmp". <reason>") before the language is applied, so the box then keeps
    // its built-in texts and has no picture; the box stays usable.
    QStringList FormCreate(const TLoadSource* table, const LanguagePlan& plan,
                           const QString& iniPath,
                           const QString& picturePath = QStringLiteral("About.bmp"),
                           const QString& programFile = QString());

    QLabel* Image() const { return image_; }
    QLabel* ProductName() const { return productName_; }
    QLabel* VersionLabel() const { return versionLabel_; }
    QLabel* Copyright() const { return copyright_; }
    TNetLabel* WebLabel() const { return webLabel_; }
    TNetLabel* MailLabel() const { return mailLabel_; }
    QPushButton* CloseButton() const { return closeButton_; }

private:
    QLabel* image_;
    QLabel* productName_;
    QLabel* versionLabel_;
    QLabel* copyright_;
    TNetLabel* webLabel_;
    TNetLabel* mailLabel_;
    QPushButton* closeButton_;
};

} // namespace ln
