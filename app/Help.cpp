#include "app/Help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextStream>

#include "app/HelpWindow.h"
#include "app/HelpFile.h"

#ifndef QUILLMAP_VERSION
#define QUILLMAP_VERSION ""
#endif

namespace {

// Help paths are kept to what the help service of the original platform takes.
constexpr int kMaxHelpPath = 255;
// Context numbers from here on belong to the second help file.
constexpr int kSecondFileFrom = 99999;

QString FirstHelpFile;
QString SecondHelpFile;

QString WithSeparator(const QString& dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// The value of a key in an INI file, compared ignoring case as the settings
// files of the original platform are; none when the file, section or key is missing.
std::optional<QString> IniValue(const QString& fileName, const QString& section, const QString& key)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

QString InstallDirectoryFor(const QString& programDirectory)
{
    QString dir = WithSeparator(programDirectory);
    if (!QFileInfo(dir + QStringLiteral("dll")).isDir()) {
        dir = WithSeparator(QDir::cleanPath(dir + QStringLiteral("..")));
    }
    if (std::optional<QString> named = IniValue(dir + QStringLiteral("directories.ini"), QStringLiteral("dir"), QStringLiteral("tarnel")))
        return *named;
    return dir;
}

QString InstallDirectory()
{
    return InstallDirectoryFor(QCoreApplication::applicationDirPath());
}

void InitHelp(const QString& baseName)
{
    FirstHelpFile = (InstallDirectory() + baseName + QStringLiteral(".chm")).left(kMaxHelpPath);
}

QString HelpFile()
{
    return FirstHelpFile;
}

QString HelpFileFor(int contextNumber)
{
    return contextNumber < kSecondFileFrom ? FirstHelpFile : SecondHelpFile;
}

void ShowHelpTopic(int contextNumber)
{
    // One help window for the program, brought forward for each request.
    static QPointer<THelpWindow> window;
    if (!window) {
        window = new THelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    const QString file = HelpFileFor(contextNumber);
    window->ShowContext(file, contextNumber);
    // Without a help file to read, the program's own guide is the help
    // there is: shown at once rather than a page saying the file is missing.
    if (!QFileInfo::exists(file) || !THelpFile::Supported())
        window->ShowGuide();
    window->show();
    window->raise();
    window->activateWindow();
}

QString VersionTextOf(const std::optional<TFileVersions>& versionInfo)
{
    if (!versionInfo)
        return QStringLiteral("???");
    // The first two tables give the first two numbers; the third the whole text.
    const struct {
        const char* table;
        bool shorten;
    } tables[] = {{"040904E4", true}, {"04090000", true}, {"040904B0", false}};
    for (const auto& t : tables) {
        auto it = versionInfo->find(QString::fromLatin1(t.table));
        if (it == versionInfo->end())
            continue;
        const QString& text = it->second;
        if (!t.shorten)
            return text;
        const int first = text.indexOf(QLatin1Char('.'));
        const int second = first < 0 ? -1 : text.indexOf(QLatin1Char('.'), first + 1);
        return second < 0 ? text : text.left(second);
    }
    return QStringLiteral("???");
}

QString VersionText()
{
    // The build's version stands in the table the program's version information uses.
    const QString version = QStringLiteral(QUILLMAP_VERSION);
    if (version.isEmpty())
        return VersionTextOf(std::nullopt);
    return VersionTextOf(TFileVersions{{QStringLiteral("040904E4"), version}});
}
