/*
 * Nothing is cached: each call reads the stored list afresh, and Add writes it back whole.
 */
#include "app/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {
const char* const kKey = "RecentFiles";
} // namespace

QStringList TRecentFiles::List()
{
    QSettings settings("Quillmap", "Quillmap");
    QStringList files = settings.value(kKey).toStringList();
    // A hand-edited settings file may hold more; the menu shows no more.
    if (files.size() > MaxCount)
        files.erase(files.begin() + MaxCount, files.end());
    return files;
}

void TRecentFiles::Add(const QString& fileName)
{
    // An absolute path lets removeAll find the same file when it was named from another folder.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList files = List();
    files.removeAll(path);
    files.prepend(path);
    // A ninth file pushes out the last.
    while (files.size() > MaxCount)
        files.removeLast();
    QSettings("Quillmap", "Quillmap").setValue(kKey, files);
}
