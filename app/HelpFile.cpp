#include "app/HelpFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QtEndian>
#include <algorithm>

#include "app/HelpFileCheck.h"
#include "app/HelpFileReader.h"

namespace {

// A help file is read in well under a second; a reader that takes this
// long is stuck in the file.
constexpr int kReaderTimeoutMs = 30000;
// What the reader may write: the objects and their paths and lengths.
constexpr qint64 kMaxRecords = qint64(kMaxHelpContents) + (qint64(64) << 20);

QString ReaderProgram;
QStringList ReaderArguments;

// Object paths compare ignoring case, as the help file's own lookup does.
QString Key(const QString& path)
{
    return path.toLower();
}

QByteArray RunReader(const QString& fileName)
{
    QProcess reader;
    reader.setProgram(ReaderProgram.isEmpty() ? QCoreApplication::applicationFilePath() : ReaderProgram);
    reader.setArguments(ReaderArguments + QStringList{QString::fromLatin1(kReadHelpOption), fileName});
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted())
        throw EHelpFileError(QString("The help file \"%1\" cannot be read: %2").arg(fileName, reader.errorString()));
    QByteArray records;
    QElapsedTimer clock;
    clock.start();
    auto stop = [&](const QString& reason) {
        reader.kill();
        reader.waitForFinished();
        throw EHelpFileError(DamagedHelpFileMessage(fileName, reason));
    };
    for (;;) {
        const qint64 left = kReaderTimeoutMs - clock.elapsed();
        const bool more = left > 0 && reader.waitForReadyRead(int(left));
        records += reader.readAllStandardOutput();
        if (records.size() > kMaxRecords)
            stop("it holds more than a help file may");
        if (reader.state() == QProcess::NotRunning)
            break;
        if (!more && clock.elapsed() >= kReaderTimeoutMs)
            stop("reading it did not come to an end");
    }
    records += reader.readAllStandardOutput();
    if (reader.exitStatus() == QProcess::CrashExit)
        throw EHelpFileError(DamagedHelpFileMessage(fileName, "reading it failed inside the help file library"));
    if (reader.exitCode() != 0) {
        const QString said = QString::fromUtf8(reader.readAllStandardError()).trimmed().left(1000);
        throw EHelpFileError(said.isEmpty() ? DamagedHelpFileMessage(fileName, "it cannot be read") : said);
    }
    return records;
}

} // namespace

struct THelpFile::TImpl {
    bool Open = false;
    // The records as the reader wrote them, and where each object's
    // contents lie in them, by Key(): the file is held once.
    QByteArray Records;
    QHash<QString, std::pair<qsizetype, qsizetype>> Objects;
    QStringList Paths;  // every object, for topics named by a longer path
};

THelpFile::THelpFile()
    : FImpl(std::make_unique<TImpl>())
{
}

THelpFile::~THelpFile() = default;

bool THelpFile::Supported()
{
    return HelpReaderSupported();
}

void THelpFile::SetReaderProgram(const QString& program, const QStringList& arguments)
{
    ReaderProgram = program;
    ReaderArguments = arguments;
}

bool THelpFile::Open(const QString& fileName)
{
    FImpl = std::make_unique<TImpl>();
    if (!Supported() || !CheckHelpFileOnDisk(fileName))
        return false;
    Load(RunReader(fileName), fileName);
    return true;
}

void THelpFile::Load(QByteArray records, const QString& fileName)
{
    auto impl = std::make_unique<TImpl>();
    const auto* bytes = reinterpret_cast<const uchar*>(records.constData());
    const qsizetype size = records.size();
    qsizetype at = 0;
    auto cut = [&] { throw EHelpFileError(DamagedHelpFileMessage(fileName, "reading it was cut short")); };
    while (at < size) {
        if (size - at < 4)
            cut();
        const quint32 pathLength = qFromLittleEndian<quint32>(bytes + at);
        at += 4;
        if (pathLength > quint64(size - at) || size - at - qsizetype(pathLength) < 8)
            cut();
        const QString path = QString::fromUtf8(records.constData() + at, qsizetype(pathLength));
        at += pathLength;
        const quint64 length = qFromLittleEndian<quint64>(bytes + at);
        at += 8;
        if (length > quint64(size - at))
            cut();
        impl->Objects.insert(Key(path), {at, qsizetype(length)});
        impl->Paths.append(path);
        at += qsizetype(length);
    }
    impl->Records = std::move(records);
    impl->Open = true;
    FImpl = std::move(impl);
}

bool THelpFile::IsOpen() const
{
    return FImpl->Open;
}

QByteArray THelpFile::Read(const QString& path) const
{
    const auto it = FImpl->Objects.constFind(Key(path));
    return it == FImpl->Objects.cend() ? QByteArray() : FImpl->Records.mid(it->first, it->second);
}

bool THelpFile::Contains(const QString& path) const
{
    return FImpl->Objects.contains(Key(path));
}

QString THelpFile::TopicOf(int contextNumber) const
{
    // The context map: a byte count, then pairs of context number and the
    // offset of the topic's name in the string table.
    const QByteArray map = Read(QStringLiteral("/#IVB"));
    const QByteArray strings = Read(QStringLiteral("/#STRINGS"));
    if (map.size() < 4)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(map.constData());
    const qsizetype end = std::min<qsizetype>(map.size(), 4 + qsizetype(qFromLittleEndian<quint32>(bytes)));
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        if (qFromLittleEndian<qint32>(bytes + at) != contextNumber)
            continue;
        const quint32 offset = qFromLittleEndian<quint32>(bytes + at + 4);
        if (offset >= quint32(strings.size()))
            return {};
        QString name = QString::fromUtf8(strings.constData() + offset);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString inside = name.startsWith(QLatin1Char('/')) ? name : QLatin1Char('/') + name;
        if (Contains(inside))
            return inside;
        // Some compilers write the topic's full path on the machine that
        // compiled it; the page is the object that path ends with.
        QString best;
        for (const QString& p : FImpl->Paths)
            if (p.size() > 1 && inside.endsWith(p, Qt::CaseInsensitive) && p.size() > best.size())
                best = p;
        return best;
    }
    return {};
}
