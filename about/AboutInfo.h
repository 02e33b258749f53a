// What the About box shows, worked out apart from the widgets: the settings in
// IniFile.ini, the program's version line and the program file's date.
#pragma once

#include <QString>

namespace ln {

struct AboutSettings {
    QString Http;    // web address, without "http://"
    QString Email;   // e-mail address
    QString Company; // closes the copyright line
};

// The maker's, used for every key IniFile.ini lacks.
AboutSettings DefaultAboutSettings();

// Section "Config", keys "Http", "Email", "Company", read as an initialisation
// file (about/IniFile.h) whose text is in codePage. A missing file or key gives
// the default for that key; nothing is reported.
AboutSettings ReadAboutSettings(const QString& iniPath, int codePage);

// The program's version, four numbers; the stand-in for a version resource is the
// build's own project version and build number, compiled in.
struct ProgramVersion {
    bool Known = false;
    int Major = 0, Minor = 0, Release = 0, Build = 0;
};
ProgramVersion EmbeddedVersion();

// "Version 1.2 (Release 3 Build 4)"; without version information the first three
// numbers read "x" and the build is empty.
QString VersionLine(const ProgramVersion& version);

// The file's last-write time in UTC as "%d-%d-%d" (year, month, day, no leading
// zeros), or "Unknow" when it cannot be read.
QString FileDateText(const QString& path);

// The version label: version line, an empty line, the date.
QString VersionLabelText(const ProgramVersion& version, const QString& programFile);

QString CopyrightLine(const QString& company);

} // namespace ln
