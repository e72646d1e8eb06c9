#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

#include "app/FileLock.h"
#include "app/FileStamp.h"
#include "app/Libraries.h"
#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "tests/app/ScriptedForm.h"

namespace {

using TChangedAnswer = TForm1::TChangedAnswer;

void AddBlock(TForm1& form)
{
    TatDiagram* d = form.Diagram();
    auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(20 + 30 * d->DControlCount(), 20, 60, 40);
    b->SetDiagram(d);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString ChangedQuestion(const QString& name)
{
    return name + " has been changed by another program since it was opened.\nOverwrite it?";
}

QString OpenElsewhereQuestion(const QString& name)
{
    return name + " is open in another running copy of Quillmap.\nOpen it anyway?";
}

class TwoCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDiagramLibraries();
        ASSERT_TRUE(dir.isValid());
        file = QFileInfo(dir.filePath("flow.dgr")).absoluteFilePath();
    }

    // A diagram of `blocks` blocks saved as the file by a window that is gone.
    void SaveDiagram(const QString& path, int blocks)
    {
        ScriptedForm writer;
        for (int i = 0; i < blocks; ++i)
            AddBlock(writer);
        writer.saveName = path;
        writer.answer = true;
        ASSERT_TRUE(writer.acSaveAsDiagramExecute());
    }

    QTemporaryDir dir;
    QString file;
};

// Whatever another program did to the file since this window opened or
// saved it, Save asks before writing over other bytes, and only then.
TEST_F(TwoCopies, SaveAsksOnlyWhenTheFileOnDiskHoldsOtherBytes)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> change;
        bool asks;
    };
    const Case cases[] = {
        {"rewritten", [](const QString& p) { Write(p, "object TatDiagram\r\nend\r\n"); }, true},
        // Same size and modification time: only the bytes tell.
        {"same size and time",
         [](const QString& p) {
             const QDateTime time = QFileInfo(p).lastModified();
             QByteArray bytes = Contents(p);
             const QByteArray before = bytes;
             bytes.replace("Left = 20", "Left = 21");
             ASSERT_NE(bytes, before);
             Write(p, bytes);
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
         },
         true},
        {"touched only",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
         },
         false},
        {"deleted", [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); }, false},
        {"nothing", [](const QString&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveDiagram(file, 1);
        ScriptedForm form;
        ASSERT_TRUE(form.OpenFile(file));
        AddBlock(form);
        c.change(file);
        const QByteArray theirs = Contents(file);
        form.changedAnswer = TChangedAnswer::Cancel;
        EXPECT_EQ(form.acSaveDiagramExecute(), !c.asks);
        EXPECT_EQ(form.asked, c.asks ? QStringList{ChangedQuestion("flow.dgr")} : QStringList{});
        EXPECT_EQ(form.Modified(), c.asks);
        EXPECT_EQ(Contents(file) == theirs, c.asks);
        EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
    }
}

// Overwrite writes over the other program's work, and the next Save asks no
// more; Save as keeps it and goes on under the new name; Cancel keeps both.
TEST_F(TwoCopies, TheAnswersToTheQuestion)
{
    struct Case {
        const char* name;
        TChangedAnswer answer;
        bool saved;
        const char* current;  // the window's file afterwards
        bool theirsKept;
    };
    const Case cases[] = {
        {"overwrite", TChangedAnswer::Overwrite, true, "flow.dgr", false},
        {"save as", TChangedAnswer::SaveAs, true, "mine.dgr", true},
        {"cancel", TChangedAnswer::Cancel, false, "flow.dgr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.filePath("mine.dgr"));
        SaveDiagram(file, 1);
        ScriptedForm form;
        ASSERT_TRUE(form.OpenFile(file));
        AddBlock(form);
        SaveDiagram(file, 3);
        const QByteArray theirs = Contents(file);
        form.changedAnswer = c.answer;
        form.saveName = dir.filePath("mine.dgr");
        EXPECT_EQ(form.acSaveDiagramExecute(), c.saved);
        EXPECT_EQ(form.asked, QStringList{ChangedQuestion("flow.dgr")});
        EXPECT_EQ(form.CurrentFile(), dir.filePath(c.current));
        EXPECT_EQ(Contents(file) == theirs, c.theirsKept);
        EXPECT_EQ(form.Modified(), !c.saved);
        if (c.saved) {
            EXPECT_EQ(Contents(form.CurrentFile()), form.Diagram()->SaveToText());
            AddBlock(form);
            form.asked.clear();
            EXPECT_TRUE(form.acSaveDiagramExecute());
            EXPECT_TRUE(form.asked.isEmpty()) << "what this window saved is what it knows";
        }
        EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
    }
}

// Two windows on one file: the second hears that the first has it open,
// and neither saves over what the other saved.
TEST_F(TwoCopies, TwoWindowsOnOneFileDoNotSaveOverEachOther)
{
    SaveDiagram(file, 1);
    ScriptedForm first;
    ASSERT_TRUE(first.OpenFile(file));
    ScriptedForm second;
    second.answer = false;
    EXPECT_FALSE(second.OpenFile(file));
    EXPECT_EQ(second.asked, QStringList{OpenElsewhereQuestion("flow.dgr")});
    EXPECT_EQ(second.CurrentFile(), "");
    second.answer = true;
    ASSERT_TRUE(second.OpenFile(file));
    EXPECT_EQ(second.CurrentFile(), file);

    AddBlock(first);
    ASSERT_TRUE(first.acSaveDiagramExecute());
    const QByteArray firsts = Contents(file);
    AddBlock(second);
    AddBlock(second);
    second.asked.clear();
    // Closing with Save chosen asks too, and a cancelled save keeps the window open.
    second.chooseSave = true;
    EXPECT_FALSE(second.Close());
    EXPECT_EQ(second.asked, QStringList({"Close program and discard changes?", ChangedQuestion("flow.dgr")}));
    EXPECT_EQ(Contents(file), firsts);

    // The first window hears of the second's save in turn.
    second.changedAnswer = TChangedAnswer::Overwrite;
    ASSERT_TRUE(second.acSaveDiagramExecute());
    AddBlock(first);
    EXPECT_FALSE(first.acSaveDiagramExecute());
    EXPECT_EQ(first.asked, QStringList{ChangedQuestion("flow.dgr")});
    EXPECT_EQ(Contents(file), second.Diagram()->SaveToText());
}

// The lock beside the file goes with the window's current file: opened,
// saved under another name, left by New or by closing the window.
TEST_F(TwoCopies, TheLockFollowsTheCurrentFile)
{
    const QString other = QFileInfo(dir.filePath("other.dgr")).absoluteFilePath();
    const QString renamed = QFileInfo(dir.filePath("renamed.dgr")).absoluteFilePath();
    SaveDiagram(file, 1);
    SaveDiagram(other, 2);
    auto locked = [&] {
        QStringList names;
        for (const QString& name : QDir(dir.path()).entryList({".*.lock"}, QDir::Files | QDir::Hidden))
            names << name;
        return names;
    };
    ASSERT_EQ(locked(), QStringList{});
    {
        ScriptedForm form;
        ASSERT_TRUE(form.OpenFile(file));
        EXPECT_EQ(locked(), QStringList{".flow.dgr.lock"});
        EXPECT_EQ(TFileLock::LockFileName(file), dir.filePath(".flow.dgr.lock"));
        // Opening its own file again asks nothing.
        ASSERT_TRUE(form.OpenFile(file));
        EXPECT_TRUE(form.asked.isEmpty());
        ASSERT_TRUE(form.OpenFile(other));
        EXPECT_EQ(locked(), QStringList{".other.dgr.lock"});
        // A file that does not load leaves the lock where it was.
        EXPECT_FALSE(form.OpenFile(dir.filePath("missing.dgr")));
        EXPECT_EQ(locked(), QStringList{".other.dgr.lock"});
        form.saveName = renamed;
        ASSERT_TRUE(form.acSaveAsDiagramExecute());
        EXPECT_EQ(locked(), QStringList{".renamed.dgr.lock"});
        form.acNewDiagramExecute();
        EXPECT_EQ(locked(), QStringList{});
        ASSERT_TRUE(form.OpenFile(file));
        EXPECT_EQ(locked(), QStringList{".flow.dgr.lock"});
        EXPECT_EQ(form.errors.size(), 1) << "the missing file";
    }
    EXPECT_EQ(locked(), QStringList{});
}

// A file in a folder where no lock can be made opens and saves as ever.
TEST_F(TwoCopies, AReadOnlyFolderIsWorkedInWithoutALock)
{
    const QString folder = dir.filePath("readonly");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray point = QFile::encodeName(folder);
    if (::geteuid() != 0 || ::mount("quillmap-test", point.constData(), "tmpfs", 0, "size=128k") != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
    const QString path = folder + "/flow.dgr";
    SaveDiagram(path, 1);
    const bool readOnly =
        ::mount("quillmap-test", point.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=128k") == 0;
    if (readOnly) {
        ScriptedForm form;
        EXPECT_TRUE(form.OpenFile(path));
        EXPECT_EQ(form.Diagram()->DControlCount(), 1);
        EXPECT_FALSE(QFileInfo::exists(TFileLock::LockFileName(path)));
        ScriptedForm second;
        EXPECT_TRUE(second.OpenFile(path));
        EXPECT_TRUE(form.asked.isEmpty() && second.asked.isEmpty());
        EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
    }
    ::umount(point.constData());
    if (!readOnly)
        GTEST_SKIP() << "the tmpfs cannot be made read-only here";
}

// The program itself as the second copy: while it runs it holds the file,
// and the lock it leaves when it is killed is recognised as stale.
TEST_F(TwoCopies, ARunningProgramHoldsItsFileAndAKilledOnesLockIsTakenOver)
{
    SaveDiagram(file, 1);
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    program.setProcessEnvironment(env);
    program.start(QUILLMAP_PROGRAM, {file});
    ASSERT_TRUE(program.waitForStarted());
    const QString lockFile = TFileLock::LockFileName(file);
    for (int i = 0; i < 600 && !QFileInfo(lockFile).size(); ++i)
        QThread::msleep(100);
    ASSERT_GT(QFileInfo(lockFile).size(), 0) << program.readAllStandardError().constData();

    ScriptedForm form;
    form.answer = false;
    EXPECT_FALSE(form.OpenFile(file));
    EXPECT_EQ(form.asked, QStringList{OpenElsewhereQuestion("flow.dgr")});
    form.answer = true;
    ASSERT_TRUE(form.OpenFile(file));
    EXPECT_EQ(form.asked.size(), 2);

    program.kill();  // SIGKILL: its lock file stays behind
    program.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(lockFile));

    // The window that opened the file anyway takes the lock at its next save.
    AddBlock(form);
    ASSERT_TRUE(form.acSaveDiagramExecute());
    ScriptedForm third;
    third.answer = false;
    EXPECT_FALSE(third.OpenFile(file));
    EXPECT_EQ(third.asked, QStringList{OpenElsewhereQuestion("flow.dgr")});
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

TEST(FileStamp, ReadsBackFromTextAndTakesNothingElseForOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.dgr");
    Write(path, "object TatDiagram\r\nend\r\n");
    const TFileStamp stamp = TFileStamp::Of(path);
    ASSERT_FALSE(stamp.IsNull());
    EXPECT_EQ(TFileStamp::FromText(stamp.ToText()), stamp);
    EXPECT_TRUE(TFileStamp::FromText(stamp.ToText()).Matches(path));
    for (const QByteArray& text : {QByteArray(), QByteArray("24"), QByteArray("x 00"), QByteArray("24 abcd"),
                                   QByteArray("-1 ") + stamp.ToText().split(' ').at(1)})
        EXPECT_TRUE(TFileStamp::FromText(text).IsNull()) << text.constData();
    EXPECT_TRUE(TFileStamp::Of(dir.path()).IsNull()) << "a folder";
    EXPECT_TRUE(TFileStamp::Of(dir.filePath("missing")).IsNull());
    EXPECT_FALSE(TFileStamp().Matches(path));
}

} // namespace
