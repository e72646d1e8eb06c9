/*
 * Reduces a file to its size and the SHA-256 of its bytes, and compares that pair, writes it as
 * text and reads it back. Matches goes through Of again only when the size agrees, and FromText
 * takes the form that ToText gives.
 */
#include "app/FileStamp.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QList>

TFileStamp TFileStamp::Of(const QString& fileName)
{
    // A pipe or device put in the file's place would block or never end.
    if (!QFileInfo(fileName).isFile())
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Read a mebibyte at a time, so a large file does not have to fit in memory.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return {};
        if (got == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), got));
        size += got;
    }
    TFileStamp stamp;
    // Counted from the bytes hashed, so size and hash describe the same data even if the file
    // grows meanwhile.
    stamp.FSize = size;
    stamp.FHash = hash.result();
    return stamp;
}

bool TFileStamp::Matches(const QString& fileName) const
{
    if (IsNull())
        return false;
    // Most changes show in the size, which costs no read.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() != FSize)
        return false;
    return Of(fileName) == *this;
}

QByteArray TFileStamp::ToText() const
{
    if (IsNull())
        return {};
    return QByteArray::number(FSize) + ' ' + FHash.toHex();
}

TFileStamp TFileStamp::FromText(const QByteArray& text)
{
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (parts.size() != 2)
        return {};
    bool ok = false;
    const qint64 size = parts[0].toLongLong(&ok);
    const QByteArray hash = QByteArray::fromHex(parts[1]);
    // fromHex skips characters that are not hex digits, so the length is what shows a damaged
    // hash.
    if (!ok || size < 0 || hash.size() != QCryptographicHash::hashLength(QCryptographicHash::Sha256))
        return {};
    TFileStamp stamp;
    stamp.FSize = size;
    stamp.FHash = hash;
    return stamp;
}
