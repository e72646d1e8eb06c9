#pragma once
// Help for the program: where the shared help file lives, which topic the
// Help menu opens, and the short version text of the about box.
#include <QString>
#include <map>
#include <optional>

// The directory the help file is looked for in, ending with a separator: the
// program's directory when it has a "dll" subdirectory, else its parent;
// "directories.ini" there (section "dir", key tarnel) may name another.
QString InstallDirectory();
QString InstallDirectoryFor(const QString& programDirectory);

// The help file becomes InstallDirectory() + baseName + ".chm".
void InitHelp(const QString& baseName);
QString HelpFile();
// Which help file holds a context number: topics from 99999 on belong to a
// second file, which this program never sets.
QString HelpFileFor(int contextNumber);
// Shows the page the help file maps to the context number in the help window.
void ShowHelpTopic(int contextNumber);

// FileVersion by string table name ("040904E4", "04090000", "040904B0").
using TFileVersions = std::map<QString, QString>;
// The short version: the first two numbers, or "???" without version
// information. Texts from the third table are taken whole.
QString VersionTextOf(const std::optional<TFileVersions>& versionInfo);
// The program's own, from the version the build gives it.
QString VersionText();
