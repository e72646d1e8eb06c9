#include "diagram/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "diagram/Errors.h"

QByteArray ReadRegularFile(const QString& fileName, qint64 maxSize)
{
    auto fail = [&](const QString& reason) -> QByteArray {
        throw EFileError(QString("Cannot open file \"%1\". %2").arg(fileName, reason));
    };
    QFile file(fileName);
    // Opening a FIFO for reading waits for a writer; it is refused unopened.
    if (QFileInfo info(fileName); info.exists() && !info.isFile())
        return fail("Not a regular file");
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail("Not a regular file");
    const QString tooLarge = QString("The file is larger than %1 MB").arg(maxSize / (1024 * 1024));
    if (st.st_size > maxSize)
        return fail(tooLarge);
    // The text is read into one block of the file's size: grown piece by
    // piece it would sit in the middle of the heap, where giving its pages
    // back as they are parsed breaks up the heap's huge pages. A file that
    // grows while it is read still stops at the limit.
    QByteArray text(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    const qint64 got = file.read(text.data(), text.size());
    if (got < 0 || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    text.resize(got);
    if (got == st.st_size + 1) {
        text += file.read(maxSize + 1 - got);
        if (file.error() != QFileDevice::NoError)
            return fail(file.errorString());
    }
    if (text.size() > maxSize)
        return fail(tooLarge);
    return text;
}
