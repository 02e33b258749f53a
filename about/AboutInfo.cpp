#include "about/AboutInfo.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>

namespace ln {

AboutSettings DefaultAboutSettings() {
    return {QStringLiteral("www.ln-power.example.com"),
            QStringLiteral("support@ln-power.example.com"), QStringLiteral("LN Power Instruments")};
}

AboutSettings ReadAboutSettings(const QString& iniPath) {
    const AboutSettings defaults = DefaultAboutSettings();
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Config"));
    AboutSettings settings;
    settings.Http = ini.value(QStringLiteral("Http"), defaults.Http).toString();
    settings.Email = ini.value(QStringLiteral("Email"), defaults.Email).toString();
    settings.Company = ini.value(QStringLiteral("Company"), defaults.Company).toString();
    ini.endGroup();
    return settings;
}

ProgramVersion EmbeddedVersion() {
#if defined(LN_VERSION_MAJOR) && defined(LN_VERSION_MINOR) && defined(LN_VERSION_PATCH) &&         \
    defined(LN_VERSION_BUILD)
    return {true, LN_VERSION_MAJOR, LN_VERSION_MINOR, LN_VERSION_PATCH, LN_VERSION_BUILD};
#else
    return {};
#endif
}

QString VersionLine(const ProgramVersion& version) {
    const QString pattern = QStringLiteral("Version %1.%2 (Release %3 Build %4)");
    if (!version.Known)
        return pattern.arg(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                           QString());
    return pattern.arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
}

QString FileDateText(const QString& path) {
    const QFileInfo info(path);
    const QDateTime written = info.exists() ? info.lastModified() : QDateTime();
    if (!written.isValid())
        return QStringLiteral("Unknow");
    const QDate day = written.toUTC().date();
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString VersionLabelText(const ProgramVersion& version, const QString& programFile) {
    return VersionLine(version) + QStringLiteral("\n\n") + FileDateText(programFile);
}

QString CopyrightLine(const QString& company) {
    return company.isEmpty() ? QStringLiteral("Copyright (C)")
                             : QStringLiteral("Copyright (C) ") + company;
}

} // namespace ln
