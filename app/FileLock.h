#pragma once
// A lock file beside an open diagram (".name.dgr.lock"), so that a second
// running copy of the program opening the same file can say so. The lock is
// taken as the object is made and let go when it is destroyed; where it
// cannot be made (a read-only folder) the file is simply not locked.
#include <QString>
#include <memory>

class QLockFile;

class TFileLock {
public:
    explicit TFileLock(const QString& fileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    static QString LockFileName(const QString& fileName);
    // The file the lock is for, as given.
    const QString& FileName() const { return FFileName; }
    bool Held() const { return FHeld; }
    // Another running program holds it.
    bool HeldElsewhere() const { return FHeldElsewhere; }

private:
    QString FFileName;
    std::unique_ptr<QLockFile> FLock;
    bool FHeld = false;
    bool FHeldElsewhere = false;
};
