#include "app/FileLock.h"

#include <QFileInfo>
#include <QLockFile>
#include <chrono>

namespace {

// A lock left by a program that is gone names a process that no longer runs
// and is taken over at once; one left empty (a crash before its contents
// reached the disk) names none and is judged by its age. The age can be
// short: a running program also holds a system lock on the file, which
// keeps it from being taken away however old it is.
constexpr std::chrono::milliseconds kStaleAge(1000);

} // namespace

QString TFileLock::LockFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.absolutePath() + "/." + info.fileName() + ".lock";
}

TFileLock::TFileLock(const QString& fileName)
    : FFileName(fileName)
    , FLock(std::make_unique<QLockFile>(LockFileName(fileName)))
{
    FLock->setStaleLockTime(kStaleAge);
    FHeld = FLock->tryLock(0);
    FHeldElsewhere = !FHeld && FLock->error() == QLockFile::LockFailedError;
}

TFileLock::~TFileLock() = default;
