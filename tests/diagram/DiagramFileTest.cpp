#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "StreamTestSupport.h"
#include "diagram/TextCell.h"
#include "diagram/Errors.h"
#include "diagram/UndoStack.h"

namespace {

class DiagramFile : public StreamFixture {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    static QByteArray Contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& path, const QByteArray& data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QString SaveError(const QString& path)
    {
        try {
            diagram->SaveToFile(path);
        } catch (const EFileError& e) {
            return e.Message();
        }
        return {};
    }

    QTemporaryDir dir;
};

TEST_F(DiagramFile, SaveAndOpenGiveTheSameDocumentAndOneSnapshot)
{
    AddBlock(10, 20, 30, 40)->FirstTextCell()->SetText("Hello");
    AddLine();
    diagram->PushUndoStack("insert");
    const QString file = Path("a.dgr");
    diagram->SaveToFile(file);
    const QByteArray saved = Contents(file);
    EXPECT_EQ(saved, diagram->SaveToText());

    diagram->LoadFromFile(file);
    EXPECT_EQ(Names(), QStringList({"DiagramBlock1", "DiagramLine1"}));
    EXPECT_EQ(diagram->SaveToText(), saved);
    // The opened document is the only snapshot: Undo does nothing.
    EXPECT_EQ(diagram->UndoStack()->Count(), 1);
    EXPECT_TRUE(diagram->NextUndoAction().isEmpty());
    diagram->Undo();
    EXPECT_EQ(diagram->DControlCount(), 2);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList({"a.dgr"}));
}

TEST_F(DiagramFile, OpenErrors)
{
    AddBlock();
    const QString missing = Path("missing.dgr");
    try {
        diagram->LoadFromFile(missing);
        FAIL();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), QString("Cannot open file \"%1\". No such file or directory").arg(missing));
    }
    // A file that cannot be opened leaves the document as it was.
    EXPECT_EQ(diagram->DControlCount(), 1);

    // A syntax error leaves the diagram empty.
    const QString broken = Path("broken.dgr");
    Write(broken, "object TatDiagram\r\n  object B: TDiagramBlock\r\n    Left = 'x\r\n  end\r\nend\r\n");
    try {
        diagram->LoadFromFile(broken);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Invalid string constant on line 3");
    }
    EXPECT_EQ(diagram->DControlCount(), 0);
}

TEST_F(DiagramFile, EmptyDiagramLoadsAsAnEmptyDiagramWithOneSnapshot)
{
    const QString file = Path("empty.dgr");
    diagram->SaveToFile(file);
    AddBlock();
    diagram->PushUndoStack("insert");
    diagram->LoadFromFile(file);
    EXPECT_EQ(diagram->DControlCount(), 0);
    EXPECT_EQ(diagram->UndoStack()->Count(), 1);
}

TEST_F(DiagramFile, SavingIntoAMissingFolderFails)
{
    const QString noFolder = Path("no/such/folder/x.dgr");
    EXPECT_TRUE(SaveError(noFolder).startsWith(QString("Cannot create file \"%1\". ").arg(noFolder)));
}

TEST_F(DiagramFile, SavingIntoAReadOnlyFolderKeepsTheOldFile)
{
    QDir(dir.path()).mkdir("locked");
    const QString locked = Path("locked/keep.dgr");
    Write(locked, "old");
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(Path("locked/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    AddBlock();
    EXPECT_TRUE(SaveError(locked).startsWith(QString("Cannot create file \"%1\". ").arg(locked)));
    EXPECT_EQ(Contents(locked), "old");
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file-size limit makes every write past it fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

TEST_F(DiagramFile, SavingOntoAFullDiskKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const QString file = Path("keep.dgr");
    Write(file, "previous contents");
    for (int i = 0; i < 200; ++i)
        AddBlock(i, i)->FirstTextCell()->SetText(QString(100, 'x'));
    QString error;
    {
        FileSizeLimit limit(4096);
        error = SaveError(file);
    }
    EXPECT_TRUE(error.startsWith(QString("Cannot create file \"%1\". ").arg(file))) << error.toStdString();
    EXPECT_EQ(Contents(file), "previous contents");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.dgr"}));
    // Once there is room again the same save succeeds.
    EXPECT_TRUE(SaveError(file).isEmpty());
    EXPECT_EQ(Contents(file), diagram->SaveToText());
}

} // namespace
