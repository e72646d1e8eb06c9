#pragma once
// What a diagram file held when the window last read or wrote it, to tell
// whether another program has written it since: its size and a hash of its
// bytes. The modification time is left out on purpose: a file touched but
// not changed loses nothing when it is written over, and one rewritten with
// its old time kept still has other bytes.
#include <QByteArray>
#include <QString>

class TFileStamp {
public:
    // No file: matches nothing.
    TFileStamp() = default;
    // The file as it is on disk now; none when it is not a regular file or
    // cannot be read.
    static TFileStamp Of(const QString& fileName);

    bool IsNull() const { return FHash.isEmpty(); }
    // The file on disk still holds the bytes this stamp was taken of.
    bool Matches(const QString& fileName) const;

    // A line of text for keeping the stamp beside a recovery copy, and back;
    // text that is not a stamp reads as none.
    QByteArray ToText() const;
    static TFileStamp FromText(const QByteArray& text);

    bool operator==(const TFileStamp& other) const = default;

private:
    qint64 FSize = -1;
    QByteArray FHash;
};
