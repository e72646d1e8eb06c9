#pragma once
// Recovery copies of unsaved work, so that a crash, a kill or a power cut
// costs at most a minute of it. Each running program writes one copy of its
// own, guarded by a lock file; a copy whose lock is free belongs to a program
// that ended without cleaning up, and is offered at the next start.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;
class TDiagramDocument;

// A copy left behind by a program that is gone. Holding it holds its lock,
// so a second program starting at the same moment does not offer it too.
struct TLeftRecovery {
    QString Base;        // the path without extension
    QString SourceFile;  // the file the document belonged to; empty when new
    QByteArray SourceStamp;  // what that file held when the program last read or wrote it
    QDateTime Time;      // when the copy was written
    QString Damage;      // why the copy cannot be offered; empty when it can
    std::shared_ptr<QLockFile> Lock;
    QString DataFile() const { return Base + ".dgr"; }
};

class TRecoveryStore {
public:
    // An empty folder means the user's state folder, looked up at first use.
    explicit TRecoveryStore(QString folder = {});
    ~TRecoveryStore();
    TRecoveryStore(const TRecoveryStore&) = delete;
    TRecoveryStore& operator=(const TRecoveryStore&) = delete;

    static QString DefaultFolder();
    QString Folder() const;
    // Where this program's copy goes (empty before the first write).
    QString DataFile() const;
    bool HasCopy() const { return FHasCopy; }

    // Writes the copy through the document's own atomic save, from the undo
    // history's current step while the document still matches it; throws
    // on failure. The source's stamp goes with it, so that whoever recovers
    // the work can tell whether the source changed since.
    void Write(TDiagramDocument& document, const QString& sourceFile, const QByteArray& sourceStamp = {});
    // Removes this program's copy; the work is saved, discarded or gone.
    void Remove();

    // The copies of programs that are gone, newest first, each locked by us.
    std::vector<TLeftRecovery> ClaimLeftBehind();
    static void Discard(TLeftRecovery& copy);
    // Moves a damaged copy into the folder's "damaged" folder, where it is
    // no longer offered but kept for the user; answers where its diagram
    // went. Throws when it cannot be moved.
    static QString SetAside(TLeftRecovery& copy);

private:
    void Start();

    QString FFolder;
    QString FBase;
    QString FWrittenSource;
    QByteArray FWrittenStamp;
    std::unique_ptr<QLockFile> FLock;
    bool FHasCopy = false;
};

// When to write the next copy: once the document has had unsaved changes
// for a minute since the last copy, and at most once a minute. The clock is
// a function so tests need not wait.
class TAutosaveSchedule {
public:
    using TClock = std::function<qint64()>;
    static constexpr qint64 IntervalMs = 60000;

    explicit TAutosaveSchedule(TClock clock = {});
    void SetClock(TClock clock) { FClock = std::move(clock); }

    // The document changed: the minute starts now unless it is already running.
    void Changed();
    // The document was saved, opened, created or copied: nothing is pending.
    void Clean();
    bool Due() const;
    bool Pending() const { return FPending; }

private:
    TClock FClock;
    bool FPending = false;
    qint64 FSince = 0;
};
