#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StreamTestSupport.h"
#include "diagram/TextCell.h"
#include "diagram/Errors.h"
#include "diagram/Rounding.h"
#include "diagram/UndoStack.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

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

    // Nor does a syntax error, which names the file and the line.
    const QString broken = Path("broken.dgr");
    Write(broken, "object TatDiagram\r\n  object B: TDiagramBlock\r\n    Left = 'x\r\n  end\r\nend\r\n");
    try {
        diagram->LoadFromFile(broken);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), broken + ": Invalid string constant on line 3");
    }
    EXPECT_EQ(diagram->DControlCount(), 1);
}

// Every loading error names the file and the line it arose on.
TEST_F(DiagramFile, LoadErrorsNameTheFileAndTheLine)
{
    struct Case {
        QStringList lines;
        QString message;  // after "<file>"
    } cases[] = {
        {{"object TatDiagram", "  object B1: TDiagramBlock", "    Left = 10", "    Left = 'x'", "  end", "end"},
         ", line 4: Error reading B1.Left: Invalid property value"},
        {{"object TatDiagram", "  object B1: TDiagramBlock", "    TextCells = <", "      item", "        Text = 'a'",
          "      end", "      item", "        Angle = 1e300", "      end>", "  end", "end"},
         ", line 8: Error reading B1.TextCells: Invalid property value"},
        {{"object TatDiagram", "  Zoom = 100", "", "  object X1: TNoSuchClass", "  end", "end"},
         ", line 4: Class TNoSuchClass not found"},
        {{"object TatDiagram", "  object B1: TDiagramBlock", "  end", "  object B1: TDiagramBlock", "  end", "end"},
         ", line 4: A component named B1 already exists"},
        {{"object TatDiagram", "  Nope = 1", "end"}, ", line 2: Error reading Nope: Property Nope does not exist"},
        {{"object TatDiagram", "  Zoom 100", "end"}, ": '=' expected on line 2"},
        {{"object TatDiagram", "end", "object TatDiagram", "end"}, ": Only one diagram may be in a file on line 3"},
        {{"object TatDiagram", "end", "garbage"}, ": Text after the end of the diagram on line 3"},
    };
    const QString file = Path("flow.dgr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(" | ").toStdString());
        Write(file, Crlf(c.lines));
        try {
            diagram->LoadFromFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), file + c.message);
        }
    }
}

TEST_F(DiagramFile, ByteOrderMarkIsSkipped)
{
    AddBlock(10, 20, 30, 40);
    const QByteArray text = diagram->SaveToText();
    const QString file = Path("bom.dgr");
    Write(file, "\xEF\xBB\xBF" + text);
    diagram->Clear();
    diagram->LoadFromFile(file);
    EXPECT_EQ(diagram->SaveToText(), text);
}

// A failed open is read into the document only when the whole file is good;
// otherwise the document, its history and its unmodified state stay as they
// were.
TEST_F(DiagramFile, FailedOpenLeavesDocumentHistoryAndModifiedStateAlone)
{
    AddBlock(10, 20, 30, 40)->FirstTextCell()->SetText("mine");
    diagram->PushUndoStack("insert");
    AddBlock(100, 20, 30, 40);
    diagram->PushUndoStack("second");
    diagram->Undo();
    const QByteArray before = diagram->SaveToText();
    const int snapshots = diagram->UndoStack()->Count();
    int modified = 0;
    diagram->OnModified = [&](TObject*) { ++modified; };

    const QString file = Path("bad.dgr");
    Write(file, Crlf({"object TatDiagram", "  object Good: TDiagramBlock", "  end", "  object Bad: TDiagramBlock",
                      "    Left = 99999999999", "  end", "end"}));
    EXPECT_THROW(diagram->LoadFromFile(file), EReadError);

    EXPECT_EQ(diagram->SaveToText(), before);
    EXPECT_EQ(Names(), QStringList({"DiagramBlock1"}));
    EXPECT_FALSE(form->FindComponent("Good"));
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(diagram->LoadDepth(), 0);
    EXPECT_FALSE(diagram->IsLoading());
    EXPECT_EQ(diagram->UndoStack()->Count(), snapshots);
    EXPECT_EQ(diagram->NextUndoAction(), "insert");
    EXPECT_EQ(diagram->NextRedoAction(), "second");
    diagram->Redo();
    EXPECT_EQ(diagram->DControlCount(), 2);
}

// Devices, pipes and folders would be read without end or block; huge files
// stop at the limit before they are read.
TEST_F(DiagramFile, OnlyRegularFilesOfBoundedSizeAreOpened)
{
    AddBlock();
    const QString fifo = Path("pipe.dgr");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = Path("huge.dgr");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(300) * 1024 * 1024));  // sparse: costs no room
    }
    struct Case {
        QString file;
        QString reason;
    } cases[] = {
        {"/dev/zero", "Not a regular file"},
        {fifo, "Not a regular file"},
        {dir.path(), "Not a regular file"},
        {huge, "The file is larger than 256 MB"},
    };
    for (const Case& c : cases) {
        try {
            diagram->LoadFromFile(c.file);
            ADD_FAILURE() << c.file.toStdString();
        } catch (const EFileError& e) {
            EXPECT_EQ(e.Message(), QString("Cannot open file \"%1\". %2").arg(c.file, c.reason));
        }
    }
    EXPECT_EQ(diagram->DControlCount(), 1);
}

// A file may describe at most 1,000,000 objects and 2,000,000 list entries:
// loaded, the smallest object takes about 80 times its text, so a file
// under the size limit could take all memory. Counted while the text is
// checked, before anything is made.
TEST_F(DiagramFile, FilesDescribingTooMuchAreRefusedBeforeAnythingIsMade)
{
    AddBlock();
    const QString limits = "a diagram file may have at most 1,000,000 objects and 2,000,000 list entries";
    struct Case {
        QByteArray text;
        QString message;  // after "<file>: "
    } cases[] = {
        {"object TatDiagram\n" + QByteArray("object TDiagramBlock\nend\n").repeated(1'000'001) + "end\n",
         "More than 1,000,000 objects; " + limits + " on line 2000002"},
        {"object TatDiagram\nobject B: TDiagramBlock\nTextCells = <\n" + QByteArray("item end\n").repeated(2'000'001)
             + ">\nend\nend\n",
         "More than 2,000,000 list entries; " + limits + " on line 2000004"},
    };
    const QString file = Path("much.dgr");
    for (const Case& c : cases) {
        Write(file, c.text);
        try {
            diagram->LoadFromFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), file + ": " + c.message);
        }
        EXPECT_EQ(diagram->DControlCount(), 1);
    }
}

// Lines keep the handles they were read with until the document is whole;
// then each attached line is routed from its anchors.
TEST_F(DiagramFile, StaleLineHandlesFollowTheirAnchorsAfterLoading)
{
    const QString file = Path("stale.dgr");
    Write(file, Crlf({"object TatDiagram", "  object B1: TFlowActionBlock", "    Left = 200", "    Top = 100",
                      "    Width = 80", "    Height = 40", "  end", "  object B2: TFlowActionBlock", "    Left = 500",
                      "    Top = 300", "    Width = 80", "    Height = 40", "  end", "  object L1: TDiagramLine",
                      "    Handles = <", "      item", "        OrX = 1.000000000000000000", "        OrY = 2.000000000000000000",
                      "      end", "      item", "        OrX = 3.000000000000000000", "        OrY = 4.000000000000000000",
                      "      end>", "    LinkPoints = <", "      item", "        Anchor = Form1.B1", "        AnchorIndex = 0",
                      "      end", "      item", "        Anchor = Form1.B2", "        AnchorIndex = 2", "      end>",
                      "  end", "end"}));
    diagram->LoadFromFile(file);
    auto* line = dynamic_cast<TDiagramLine*>(diagram->DControls(2));
    ASSERT_TRUE(line);
    TLinkPoint* source = line->SourceLinkPoint()->AnchorLink();
    TLinkPoint* target = line->TargetLinkPoint()->AnchorLink();
    ASSERT_TRUE(source && target);
    const TStretchHandles* handles = line->Handles();
    auto at = [&](int i) {
        return TPoint{qm::Round(handles->Items(i)->OrX()), qm::Round(handles->Items(i)->OrY())};
    };
    EXPECT_EQ(at(0), source->GetDiagramPoint());
    EXPECT_EQ(at(handles->Count() - 1), target->GetDiagramPoint());
    // Routing is part of the load: not a change, and the only snapshot is the routed one.
    EXPECT_EQ(diagram->UndoStack()->Count(), 1);
    const QByteArray routed = diagram->SaveToText();
    diagram->Undo();
    EXPECT_EQ(diagram->SaveToText(), routed);
}

// A file whose handles agree with its anchors is written back byte for byte.
TEST_F(DiagramFile, TheBundledExampleSavesAsItWasRead)
{
    const QString example = testsupport::SourceDir() + "/examples/flowchart.dgr";
    const QByteArray original = Contents(example);
    ASSERT_FALSE(original.isEmpty());
    diagram->LoadFromFile(example);
    const QString copy = Path("copy.dgr");
    diagram->SaveToFile(copy);
    EXPECT_EQ(Contents(copy), original);
    diagram->LoadFromFile(copy);
    EXPECT_EQ(diagram->SaveToText(), original);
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
    AddBlock();
    QString error;
    if (::geteuid() == 0) {
        // Root writes anywhere; the save runs as the unprivileged user, to
        // whom the folder (owned by root) is read-only.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        // The file itself is writable to all: only the folder stands in the way.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
        error = InChild([&] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                return QString("cannot drop privileges");
            return SaveError(locked);
        });
    } else {
        QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        error = SaveError(locked);
    }
    EXPECT_TRUE(error.startsWith(QString("Cannot create file \"%1\". ").arg(locked))) << error.toStdString();
    EXPECT_TRUE(error.endsWith("Permission denied")) << error.toStdString();
    EXPECT_EQ(Contents(locked), "old");
    EXPECT_EQ(QDir(Path("locked")).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.dgr"}));
    QFile::setPermissions(Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Saves that run out of room: below and above the size at which a buffered
// save file once reported success and left a truncated file, and part way
// through a text that goes to the file in several pieces.
class SaveOutOfRoom : public DiagramFile {
protected:
    enum TSize { Small, Large, Huge };
    // About 3 KB or about 15 KB of text, both below the 16 KB write buffer,
    // or about 5 MB.
    void MakeDocument(TSize size)
    {
        const int blocks = size == Small ? 1 : size == Large ? 7 : 400;
        const int text = size == Small ? 600 : size == Large ? 300 : 12000;
        for (int i = 0; i < blocks; ++i)
            AddBlock(i * 10, i * 10)->FirstTextCell()->SetText(QString(text, 'x'));
    }
    struct Case {
        TSize size;
        int room;  // bytes
    };
    static constexpr Case Cases[] = {{Small, 0}, {Small, 1024}, {Small, 4096}, {Large, 0}, {Large, 1024}, {Large, 4096}};
    static constexpr Case HugeCases[] = {{Huge, 1024 * 1024}, {Huge, 3 * 1024 * 1024}, {Huge, 16 * 1024 * 1024}};

    // The outcome the table expects: the new text, or the old file and the reason.
    void Check(const Case& c, const QString& file, const QString& error, const QString& reason)
    {
        const QByteArray text = diagram->SaveToText();
        SCOPED_TRACE(QString("%1 bytes into %2 bytes of room").arg(text.size()).arg(c.room).toStdString());
        if (text.size() <= c.room) {
            EXPECT_EQ(error.toStdString(), "");
            EXPECT_TRUE(Contents(file) == text);
        } else {
            EXPECT_EQ(error.toStdString(), QString("Cannot create file \"%1\". %2").arg(file, reason).toStdString());
            EXPECT_EQ(Contents(file), "previous contents");
        }
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).filter(".dgr").size(), 1);
    }

    void SaveUnderFileSizeLimit(const Case& c)
    {
        const QString file = Path("keep.dgr");
        Write(file, "previous contents");
        const QString error = InChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(c.room);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return SaveError(file);
        });
        Check(c, file, error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    }
};

TEST_F(SaveOutOfRoom, UnderAFileSizeLimit)
{
    for (const Case& c : Cases) {
        diagram->Clear();
        MakeDocument(c.size);
        ASSERT_LT(diagram->SaveToText().size(), 16 * 1024);
        ASSERT_GT(diagram->SaveToText().size(), c.size == Large ? 12 * 1024 : 2 * 1024);
        SaveUnderFileSizeLimit(c);
    }
}

// Room that runs out in the first piece, in a later one, or not at all.
TEST_F(SaveOutOfRoom, InPiecesUnderAFileSizeLimit)
{
    for (const Case& c : HugeCases) {
        diagram->Clear();
        MakeDocument(c.size);
        ASSERT_GT(diagram->SaveToText().size(), 4 * 1024 * 1024);
        SaveUnderFileSizeLimit(c);
    }
}

// A real full disk, on a small memory file system; mounting one needs root.
TEST_F(SaveOutOfRoom, OnAFullFileSystem)
{
    const QString mountPoint = Path("small");
    QDir().mkpath(mountPoint);
    const testsupport::SmallMemoryDisk disk(mountPoint);
    if (!disk.Mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root); the file-size-limit test covers the same saves";
    const QString file = mountPoint + "/keep.dgr";
    const QString filler = mountPoint + "/filler";
    for (const Case& c : Cases) {
        diagram->Clear();
        MakeDocument(c.size);
        Write(file, "previous contents");
        // Fill the file system in whole pages, then free the room the case
        // asks for (1 KB frees no page: as good as none on this file system).
        {
            QFile f(filler);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray page(4096, 'f');
            while (f.write(page) == page.size()) {
            }
            f.close();
            ASSERT_TRUE(f.resize(f.size() / 4096 * 4096 - c.room));
        }
        Check(c, file, SaveError(file), "No space left on device");
        QFile::remove(filler);
    }
}

} // namespace
