#include "about/AboutInfo.h"

#include "about/IniFile.h"
#include "language/CodePage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace ln {

AboutSettings DefaultAboutSettings() {
    return {QStringLiteral("www.ln-power.example.com"),
            QStringLiteral("support@ln-power.example.com"), QStringLiteral("LN Power Instruments")};
}

AboutSettings ReadAboutSettings(const QString& iniPath, int codePage) {
    const IniFile ini = IniFile::Load(QFile::encodeName(iniPath).toStdString());
    const auto read = [&](const char* key, const QString& fallback) {
        const std::optional<std::string> value = ini.Value("Config", key);
        return value ? QString::fromStdString(DecodeCodePage(*value, codePage)) : fallback;
    };
    const AboutSettings defaults = DefaultAboutSettings();
    return {read("Http", defaults.Http), read("Email", defaults.Email),
            read("Company", defaults.Company)};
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
