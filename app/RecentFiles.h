#pragma once
// The files opened or saved last, newest first, kept in the user's settings
// so that the next start offers them too.
#include <QStringList>

class TRecentFiles {
public:
    static constexpr int MaxCount = 8;

    static QStringList List();
    // Puts a file first (once) and forgets the oldest beyond the limit.
    static void Add(const QString& fileName);
};
