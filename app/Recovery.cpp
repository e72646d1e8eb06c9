#include "app/Recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>
#include <chrono>

#include "diagram/DiagramDocument.h"
#include "diagram/Errors.h"

namespace {

// How old a lock file that names no running process must be to be taken over.
constexpr int kLeftLockStaleMs = 1000;

// The longest path the system takes; what is longer is no file's name.
constexpr qint64 kMaxSourceBytes = 4096;

// The file the copy belongs to, from beside the copy; empty when the
// document was new. What stands there becomes the window's title and the
// file that Save writes, so it is read only so far, and taken only when it
// is a path; DAMAGE says why not.
QString SourceFileOf(const QString& base, QString& damage)
{
    const QFileInfo info(base + ".source");
    if (!info.exists())
        return {};
    QFile file(info.filePath());
    // Only a plain file: opening a pipe would wait for a writer.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        damage = "the name of its file cannot be read";
        return {};
    }
    const QByteArray text = file.read(kMaxSourceBytes + 1);
    if (text.size() > kMaxSourceBytes) {
        damage = "the name of its file is longer than any path";
        return {};
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString path = decoder.decode(text);
    const bool control = std::any_of(path.begin(), path.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (decoder.hasError() || control || (!path.isEmpty() && !QDir::isAbsolutePath(path))) {
        damage = "the name of its file is not a path";
        return {};
    }
    return path;
}

// The name of the file the copy belongs to, beside the copy: the diagram
// text has no place for it. Written only when it changes, and atomically, so
// a copy never pairs with half a name.
void WriteSourceFile(const QString& base, const QString& sourceFile)
{
    const QString name = base + ".source";
    if (sourceFile.isEmpty()) {
        QFile::remove(name);
        return;
    }
    QSaveFile file(name);
    const QByteArray text = sourceFile.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw EFileError(QString("Cannot create file \"%1\". %2").arg(name, file.errorString()));
}

// The source's stamp, a line of text, in a file of its own beside the copy;
// anything but a small regular file there reads as no stamp (opening a pipe
// would wait for a writer).
QByteArray SourceStampOf(const QString& base)
{
    QFile file(base + ".stamp");
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(256);
}

void WriteSourceStamp(const QString& base, const QByteArray& stamp)
{
    const QString name = base + ".stamp";
    if (stamp.isEmpty()) {
        QFile::remove(name);
        return;
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(stamp) != stamp.size() || !file.commit())
        throw EFileError(QString("Cannot create file \"%1\". %2").arg(name, file.errorString()));
}

void RemoveFiles(const QString& base)
{
    QFile::remove(base + ".dgr");
    QFile::remove(base + ".source");
    QFile::remove(base + ".stamp");
}

} // namespace

TRecoveryStore::TRecoveryStore(QString folder)
    : FFolder(std::move(folder))
{
}

TRecoveryStore::~TRecoveryStore() = default;

QString TRecoveryStore::DefaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/recovery";
}

QString TRecoveryStore::Folder() const
{
    return FFolder.isEmpty() ? DefaultFolder() : FFolder;
}

QString TRecoveryStore::DataFile() const
{
    return FBase.isEmpty() ? QString() : FBase + ".dgr";
}

void TRecoveryStore::Start()
{
    if (FLock)
        return;
    const QString folder = Folder();
    if (!QDir().mkpath(folder))
        throw EFileError(QString("Cannot create folder \"%1\".").arg(folder));
    // The process id keeps running programs apart, the time keeps a later
    // program with a reused id apart from a dead one's copy
    // (and the count of stores tells two windows of one program apart).
    static int stores = 0;
    const QString base = QString("%1/%2-%3-%4")
                             .arg(folder)
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(++stores);
    auto lock = std::make_unique<QLockFile>(base + ".lock");
    if (!lock->tryLock(0))
        throw EFileError(QString("Cannot lock file \"%1.lock\".").arg(base));
    FBase = base;
    FLock = std::move(lock);
}

void TRecoveryStore::Write(TDiagramDocument& document, const QString& sourceFile, const QByteArray& sourceStamp)
{
    Start();
    if (!FHasCopy || sourceFile != FWrittenSource) {
        WriteSourceFile(FBase, sourceFile);
        FWrittenSource = sourceFile;
    }
    if (!FHasCopy || sourceStamp != FWrittenStamp) {
        WriteSourceStamp(FBase, sourceStamp);
        FWrittenStamp = sourceStamp;
    }
    // The undo history's last step usually holds the document already:
    // converting it costs less than walking every object again.
    std::optional<QByteArray> text = document.UndoStepText();
    if (!text)
        text = document.SaveToText();
    TDiagramDocument::SaveTextToFile(*text, FBase + ".dgr");
    FHasCopy = true;
}

void TRecoveryStore::Remove()
{
    if (FBase.isEmpty())
        return;
    RemoveFiles(FBase);
    FWrittenSource.clear();
    FWrittenStamp.clear();
    FHasCopy = false;
}

std::vector<TLeftRecovery> TRecoveryStore::ClaimLeftBehind()
{
    std::vector<TLeftRecovery> result;
    QDir folder(Folder());
    for (const QFileInfo& info : folder.entryInfoList({"*.dgr"}, QDir::Files)) {
        const QString base = info.absolutePath() + "/" + info.completeBaseName();
        if (base == FBase)
            continue;
        // A free lock (or a stale one, whose process is gone) means nobody
        // is writing this copy any more. A lock file left empty (a power cut
        // before its contents reached the disk) names no process, and the
        // lock would call it stale only by its age, after half a minute. A
        // short age is safe: a running program also holds a system lock on
        // the file, which keeps it from being taken away however old it is.
        auto lock = std::make_shared<QLockFile>(base + ".lock");
        lock->setStaleLockTime(std::chrono::milliseconds(kLeftLockStaleMs));
        if (!lock->tryLock(0))
            continue;
        TLeftRecovery copy{base, {}, SourceStampOf(base), info.lastModified(), {}, std::move(lock)};
        copy.SourceFile = SourceFileOf(base, copy.Damage);
        result.push_back(std::move(copy));
    }
    std::sort(result.begin(), result.end(),
              [](const TLeftRecovery& a, const TLeftRecovery& b) { return a.Time > b.Time; });
    return result;
}

void TRecoveryStore::Discard(TLeftRecovery& copy)
{
    RemoveFiles(copy.Base);
    if (copy.Lock)
        copy.Lock->unlock();
    copy.Lock.reset();
}

QString TRecoveryStore::SetAside(TLeftRecovery& copy)
{
    const QFileInfo data(copy.DataFile());
    const QString folder = data.absolutePath() + "/damaged";
    if (!QDir().mkpath(folder))
        throw EFileError(QString("Cannot create folder \"%1\".").arg(folder));
    // A name of its own, beside copies set aside before.
    QString target = folder + "/" + data.completeBaseName();
    const QStringList parts{".dgr", ".source", ".stamp"};
    auto taken = [&] { return std::any_of(parts.begin(), parts.end(), [&](const QString& p) { return QFileInfo::exists(target + p); }); };
    for (int n = 2; taken(); ++n)
        target = QString("%1/%2-%3").arg(folder, data.completeBaseName()).arg(n);
    if (!QFile::rename(copy.DataFile(), target + ".dgr"))
        throw EFileError(QString("Cannot move the recovery copy \"%1\" to \"%2\".").arg(copy.DataFile(), folder));
    for (const QString& p : parts.mid(1))
        QFile::rename(copy.Base + p, target + p);
    Discard(copy);
    return target + ".dgr";
}

TAutosaveSchedule::TAutosaveSchedule(TClock clock)
    : FClock(std::move(clock))
{
    if (!FClock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        FClock = [timer] { return timer->elapsed(); };
    }
}

void TAutosaveSchedule::Changed()
{
    if (FPending)
        return;
    FPending = true;
    FSince = FClock();
}

void TAutosaveSchedule::Clean()
{
    FPending = false;
}

bool TAutosaveSchedule::Due() const
{
    return FPending && FClock() - FSince >= IntervalMs;
}
