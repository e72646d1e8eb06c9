#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <thread>

#include "app/Libraries.h"
#include "app/Recovery.h"
#include "blocks/DiagramBlock.h"
#include "diagram/TextCell.h"
#include "diagram/UndoStack.h"
#include "control/Diagram.h"
#include "support/TestSupport.h"
#include "tests/app/ScriptedForm.h"

namespace {

void AddBlock(TForm1& form)
{
    TatDiagram* d = form.Diagram();
    auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(20, 20, 60, 40);
    b->SetDiagram(d);
}

// A state folder of the test's own, so no real recovery copy is touched.
class Recovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDiagramLibraries();
        ASSERT_TRUE(state.isValid());
        previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", state.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous); }

    // A form on the test's clock, with one unsaved block.
    std::unique_ptr<ScriptedForm> ModifiedForm()
    {
        auto form = std::make_unique<ScriptedForm>();
        form->Autosave().SetClock([this] { return now; });
        AddBlock(*form);
        return form;
    }

    QStringList CopiesInFolder() const
    {
        return QDir(TRecoveryStore::DefaultFolder()).entryList({"*.dgr"}, QDir::Files);
    }

    QTemporaryDir state;
    QByteArray previous;
    qint64 now = 1000000;
};

TEST_F(Recovery, ACopyIsWrittenAfterAMinuteOfUnsavedChangesAndAtMostOnceAMinute)
{
    auto form = ModifiedForm();
    now += 59000;
    form->AutosaveTick();
    EXPECT_TRUE(CopiesInFolder().isEmpty()) << "not a minute yet";
    now += 1000;
    form->AutosaveTick();
    ASSERT_EQ(CopiesInFolder().size(), 1);
    const QString copy = form->Recovery().DataFile();
    EXPECT_TRUE(copy.startsWith(TRecoveryStore::DefaultFolder()));
    {
        ScriptedForm reader;
        ASSERT_TRUE(reader.OpenFile(copy));
        EXPECT_EQ(reader.Diagram()->DControlCount(), 1);
    }

    // Nothing changed since: no second copy.
    QFile::remove(copy);
    now += 120000;
    form->AutosaveTick();
    EXPECT_FALSE(QFile::exists(copy));

    // A change starts the next minute.
    AddBlock(*form);
    now += 30000;
    form->AutosaveTick();
    EXPECT_FALSE(QFile::exists(copy));
    now += 30000;
    form->AutosaveTick();
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(form->errors.isEmpty()) << form->errors.join("\n").toStdString();
}

TEST_F(Recovery, AGestureUnderWayPostponesTheCopy)
{
    auto form = ModifiedForm();
    now += 60000;
    form->Diagram()->StartInsert("TDiagramBlock", false);
    ASSERT_NE(form->Diagram()->MouseState(), msIdle);
    form->AutosaveTick();
    EXPECT_TRUE(CopiesInFolder().isEmpty());
    form->Diagram()->CancelInsert();
    form->AutosaveTick();
    EXPECT_EQ(CopiesInFolder().size(), 1);
}

// The copy is converted from the last recorded step while that step holds
// the document, and walks the document once it moved on; either way it is
// what a save writes.
TEST_F(Recovery, TheCopyIsWhatASaveWritesWhetherOrNotTheLastStepHoldsTheDocument)
{
    auto form = ModifiedForm();
    TatDiagram* d = form->Diagram();
    d->DControls(0)->FirstTextCell()->SetText(QString::fromUtf8("it's caf\u00e9 \u2192 done"));
    d->PushUndoStack("insert");
    ASSERT_TRUE(d->UndoStepText());
    now += 60000;
    form->AutosaveTick();
    const QString copy = form->Recovery().DataFile();
    auto written = [&] {
        QFile file(copy);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no copy>");
    };
    EXPECT_EQ(written(), d->SaveToText());

    // The keyboard moves without recording a step at once.
    d->DControls(0)->SetSelected(true);
    d->MoveSelection(7, 0);
    ASSERT_FALSE(d->UndoStepText());
    now += 60000;
    form->AutosaveTick();
    const QByteArray moved = d->SaveToText();
    EXPECT_EQ(written(), moved);
    EXPECT_NE(moved, d->UndoStack()->Items(d->UndoStack()->Current()).State.Text());
    EXPECT_TRUE(form->errors.isEmpty()) << form->errors.join("\n").toStdString();
}

// Whatever makes the document clean takes the copy away.
TEST_F(Recovery, SaveNewOpenAndACleanExitRemoveTheCopy)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedForm&, const QString& file)> clean;
    };
    const Case cases[] = {
        {"save", [](ScriptedForm& f, const QString& file) { f.saveName = file; f.acSaveDiagramExecute(); }},
        {"new", [](ScriptedForm& f, const QString&) { f.acNewDiagramExecute(); }},
        {"open", [](ScriptedForm& f, const QString& file) { f.openName = file; f.acOpenDiagramExecute(); }},
        {"close", [](ScriptedForm& f, const QString&) { f.show(); f.close(); }},
    };
    QTemporaryDir folder;
    const QString file = folder.filePath("doc.dgr");
    {
        ScriptedForm empty;
        empty.saveName = file;
        ASSERT_TRUE(empty.acSaveAsDiagramExecute());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = ModifiedForm();
        now += 60000;
        form->AutosaveTick();
        ASSERT_EQ(CopiesInFolder().size(), 1);
        c.clean(*form, file);
        EXPECT_TRUE(CopiesInFolder().isEmpty());
        EXPECT_TRUE(form->errors.isEmpty()) << form->errors.join("\n").toStdString();
    }
}

// The copy of a program still running is never offered to another.
TEST_F(Recovery, ARunningProgramsCopyIsNotOffered)
{
    auto writer = ModifiedForm();
    now += 60000;
    writer->AutosaveTick();
    ASSERT_EQ(CopiesInFolder().size(), 1);

    ScriptedForm other;
    other.recoverAnswer = ScriptedForm::TRecoverAnswer::Discard;
    other.OfferRecovery();
    EXPECT_TRUE(other.asked.isEmpty());
    EXPECT_EQ(CopiesInFolder().size(), 1);
}

// A lock file is judged by whether its program still holds it, not by
// half a minute of age: an empty one left behind does not hold its copy
// back, and a running program's copy stays its own however old its lock.
TEST_F(Recovery, LeftCopiesAreOfferedByWhetherTheirLockIsHeldNotByItsAge)
{
    auto writer = ModifiedForm();
    now += 60000;
    writer->AutosaveTick();
    ASSERT_EQ(CopiesInFolder().size(), 1);
    const QString folder = TRecoveryStore::DefaultFolder();
    const QString held = folder + "/" + QFileInfo(CopiesInFolder().front()).completeBaseName() + ".lock";
    ASSERT_TRUE(QFileInfo::exists(held));
    // Its lock written an hour ago.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile f(held);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    // A killed program's copy whose lock file is empty and five seconds old.
    ASSERT_TRUE(QFile::copy(folder + "/" + CopiesInFolder().front(), folder + "/12345-1-1.dgr"));
    {
        QFile empty(folder + "/12345-1-1.lock");
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    }

    TRecoveryStore other;
    std::vector<TLeftRecovery> left = other.ClaimLeftBehind();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.front().Base.endsWith("/12345-1-1"));
    other.Discard(left.front());
    EXPECT_EQ(CopiesInFolder().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(held));
}

const char* const kChildVariable = "QUILLMAP_RECOVERY_CHILD";

// The program that crashes: it opens the file it is given, adds a block,
// writes its copy, says so and waits to be killed.
TEST(ChildProcess, WritesARecoveryCopyAndWaitsToBeKilled)
{
    const QString source = qEnvironmentVariable(kChildVariable);
    ASSERT_FALSE(source.isEmpty());
    RegisterDiagramLibraries();
    qint64 now = 0;
    ScriptedForm form;
    form.Autosave().SetClock([&] { return now; });
    ASSERT_TRUE(form.OpenFile(source));
    AddBlock(form);
    now += 60000;
    form.AutosaveTick();
    ASSERT_TRUE(form.Recovery().HasCopy());
    std::printf("copy %s\n", qPrintable(form.Recovery().DataFile()));
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

class KilledProgram : public Recovery {
protected:
    // Runs the child above and kills it with SIGKILL once its copy is written;
    // answers the copy's path.
    QString CrashAChild(const QString& source)
    {
        QTemporaryDir config;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, source);
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QUILLMAP_TEST_CHILD", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=ChildProcess.WritesARecoveryCopyAndWaitsToBeKilled"});
        QByteArray out;
        while (!out.contains('\n') || !out.contains("copy ")) {
            if (!child.waitForReadyRead(30000))
                break;
            out += child.readAllStandardOutput();
        }
        const int at = out.indexOf("copy ");
        EXPECT_GE(at, 0) << out.constData() << child.readAllStandardError().constData();
        const QString copy = at < 0 ? QString() : QString::fromUtf8(out.mid(at + 5, out.indexOf('\n', at) - at - 5));

        // While it lives its copy is its own.
        ScriptedForm bystander;
        bystander.OfferRecovery();
        EXPECT_TRUE(bystander.asked.isEmpty());

        child.kill();  // SIGKILL: no destructor, no clean-up
        child.waitForFinished();
        return copy;
    }
};

TEST_F(KilledProgram, ItsWorkIsOfferedAtTheNextStartAndRecovered)
{
    QTemporaryDir folder;
    const QString source = QFileInfo(folder.filePath("flow.dgr")).absoluteFilePath();
    {
        ScriptedForm original;
        AddBlock(original);
        original.saveName = source;
        ASSERT_TRUE(original.acSaveAsDiagramExecute());
    }
    const QString copy = CrashAChild(source);
    ASSERT_TRUE(QFile::exists(copy));

    // Later keeps the copy for another start.
    {
        ScriptedForm later;
        later.recoverAnswer = ScriptedForm::TRecoverAnswer::Later;
        later.OfferRecovery();
        ASSERT_EQ(later.asked.size(), 1);
        EXPECT_TRUE(later.asked.front().startsWith("Recover unsaved changes from ")) << later.asked.front().toStdString();
        EXPECT_FALSE(later.Modified());
        EXPECT_TRUE(QFile::exists(copy));
    }

    ScriptedForm form;
    form.recoverAnswer = ScriptedForm::TRecoverAnswer::Recover;
    form.OfferRecovery();
    EXPECT_EQ(form.asked.size(), 1);
    EXPECT_EQ(form.Diagram()->DControlCount(), 2);
    EXPECT_TRUE(form.Modified());
    EXPECT_EQ(form.CurrentFile(), source);
    EXPECT_EQ(form.windowTitle(), "*flow.dgr - Quillmap");
    EXPECT_FALSE(QFile::exists(copy)) << "taken over by the new program's own copy";
    EXPECT_TRUE(form.Recovery().HasCopy());
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();

    // Save goes to the file the work belonged to.
    form.saveName = folder.filePath("elsewhere.dgr");
    ASSERT_TRUE(form.acSaveDiagramExecute());
    EXPECT_FALSE(QFile::exists(form.saveName));
    ScriptedForm reader;
    ASSERT_TRUE(reader.OpenFile(source));
    EXPECT_EQ(reader.Diagram()->DControlCount(), 2);
    EXPECT_TRUE(CopiesInFolder().isEmpty());
}

// The copy keeps what its file held when the program that is gone read it,
// so recovered work is not saved over a file changed since without a question.
TEST_F(KilledProgram, RecoveredWorkIsNotSavedOverAFileChangedSinceUnasked)
{
    QTemporaryDir folder;
    const QString source = QFileInfo(folder.filePath("flow.dgr")).absoluteFilePath();
    {
        ScriptedForm original;
        original.saveName = source;
        ASSERT_TRUE(original.acSaveAsDiagramExecute());
    }
    ASSERT_TRUE(QFile::exists(CrashAChild(source)));
    {
        ScriptedForm other;
        for (int i = 0; i < 3; ++i)
            AddBlock(other);
        other.saveName = source;
        ASSERT_TRUE(other.acSaveAsDiagramExecute());
    }
    auto contents = [&] {
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray theirs = contents();

    ScriptedForm form;
    form.recoverAnswer = ScriptedForm::TRecoverAnswer::Recover;
    form.OfferRecovery();
    ASSERT_EQ(form.Diagram()->DControlCount(), 1);
    form.changedAnswer = ScriptedForm::TChangedAnswer::Cancel;
    EXPECT_FALSE(form.acSaveDiagramExecute());
    EXPECT_EQ(form.asked.back(), "flow.dgr has been changed by another program since it was opened.\nOverwrite it?");
    EXPECT_EQ(contents(), theirs);
    EXPECT_TRUE(form.Modified());
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

TEST_F(KilledProgram, ACorruptCopyIsReportedAndSetAsideOnce)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("flow.dgr");
    {
        ScriptedForm original;
        original.saveName = source;
        ASSERT_TRUE(original.acSaveAsDiagramExecute());
    }
    const QString copy = CrashAChild(source);
    QFile bad(copy);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("object TatDiagram\r\n  Zoom = \r\n");
    bad.close();

    {
        ScriptedForm form;
        form.recoverAnswer = ScriptedForm::TRecoverAnswer::Recover;
        form.OfferRecovery();
        ASSERT_EQ(form.errors.size(), 1);
        EXPECT_TRUE(form.errors[0].contains("cannot be read and was set aside")) << form.errors[0].toStdString();
        EXPECT_TRUE(form.errors[0].contains("Invalid property value")) << form.errors[0].toStdString();
        EXPECT_FALSE(form.Modified());
        EXPECT_FALSE(QFile::exists(copy));
    }
    // It is not offered again at the next start, yet its bytes are kept.
    EXPECT_TRUE(CopiesInFolder().isEmpty());
    const QString kept = QFileInfo(copy).absolutePath() + "/damaged/" + QFileInfo(copy).fileName();
    QFile moved(kept);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly)) << kept.toStdString();
    EXPECT_EQ(moved.readAll(), QByteArray("object TatDiagram\r\n  Zoom = \r\n"));
    ScriptedForm next;
    next.OfferRecovery();
    EXPECT_TRUE(next.asked.isEmpty());
    EXPECT_TRUE(next.errors.isEmpty());
}

// The name of the file a copy belongs to is read only so far and only as
// a path: a damaged one neither names the window nor is offered at every
// start; the copy is set aside once, where the user is told to find it.
TEST_F(Recovery, ACopyWhoseFileNameIsDamagedIsSetAsideOnceAndSaidSo)
{
    struct Case {
        const char* name;
        QByteArray source;
    };
    const Case cases[] = {
        {"far too long", "/" + QByteArray(64 * 1024, 'a') + ".dgr"},
        {"not a path", "flow.dgr"},
        {"a line break", "/tmp/flow.dgr\n/tmp/other.dgr"},
        {"not text", "/tmp/\xff\xfe.dgr"},
    };
    const QString folder = TRecoveryStore::DefaultFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray diagram;
    {
        ScriptedForm original;
        AddBlock(original);
        diagram = original.Diagram()->SaveToText();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left by a program that is gone: no lock file at all.
        const QString base = folder + "/4242-1-1";
        for (const auto& [suffix, text] : {std::pair{".dgr", diagram}, std::pair{".source", c.source}}) {
            QFile f(base + suffix);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(text), text.size());
        }

        ScriptedForm form;
        form.recoverAnswer = ScriptedForm::TRecoverAnswer::Recover;
        form.OfferRecovery();
        EXPECT_TRUE(form.asked.isEmpty());
        EXPECT_FALSE(form.Modified());
        EXPECT_EQ(form.windowTitle(), "Quillmap");
        EXPECT_TRUE(CopiesInFolder().isEmpty());
        ASSERT_EQ(form.errors.size(), 1);
        const QString setAside = folder + "/damaged/4242-1-1.dgr";
        EXPECT_TRUE(form.errors.front().contains(QString("set aside as \"%1\"").arg(setAside))) << form.errors.front().toStdString();
        EXPECT_LT(form.errors.front().size(), 1000);
        // The work in it is kept where the message says.
        {
            ScriptedForm reader;
            EXPECT_TRUE(reader.OpenFile(setAside));
            EXPECT_EQ(reader.Diagram()->DControlCount(), 1);
        }

        ScriptedForm next;
        next.OfferRecovery();
        EXPECT_TRUE(next.asked.isEmpty());
        EXPECT_TRUE(next.errors.isEmpty()) << "said once";
        QDir(folder + "/damaged").removeRecursively();
    }
}

TEST_F(Recovery, ACopyThatCannotBeWrittenIsReportedOnceAndTheWorkStaysModified)
{
    // A file where the folder should be: nothing can be written there, even by root.
    const QString folder = TRecoveryStore::DefaultFolder();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto form = ModifiedForm();
    now += 60000;
    form->AutosaveTick();
    ASSERT_EQ(form->errors.size(), 1);
    EXPECT_TRUE(form->errors.front().startsWith("Unsaved changes cannot be kept for recovery.")) << form->errors.front().toStdString();
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->windowTitle(), "*Quillmap");
    now += 60000;
    form->AutosaveTick();
    EXPECT_EQ(form->errors.size(), 1) << "said once, not every minute";

    // Once the folder can be made again the copy follows a minute later.
    ASSERT_TRUE(QFile::remove(folder));
    now += 60000;
    form->AutosaveTick();
    EXPECT_EQ(CopiesInFolder().size(), 1);
    EXPECT_EQ(form->errors.size(), 1);
}

// A real full disk under the recovery folder, on a small memory file
// system; mounting one needs root.
TEST_F(Recovery, ACopyThatNoLongerFitsLeavesThePreviousOneWhole)
{
    const QString folder = TRecoveryStore::DefaultFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const testsupport::SmallMemoryDisk disk(folder);
    if (!disk.Mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";

    auto form = ModifiedForm();
    now += 60000;
    form->AutosaveTick();
    ASSERT_EQ(CopiesInFolder().size(), 1);
    const QString copy = folder + "/" + CopiesInFolder().front();
    auto contents = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray previous = contents(copy);
    ASSERT_FALSE(previous.isEmpty());

    // Far more text than the room left once the file system is full.
    for (int i = 0; i < 4; ++i) {
        AddBlock(*form);
        TatDiagram* d = form->Diagram();
        static_cast<TDiagramBlock*>(d->Blocks(d->BlockCount() - 1))->FirstTextCell()->SetText(QString(2000, 'x'));
    }
    const QString filler = folder + "/filler";
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray page(4096, 'f');
        while (f.write(page) == page.size()) {
        }
    }
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    now += 60000;
    form->AutosaveTick();
    ASSERT_EQ(form->errors.size(), 1);
    EXPECT_TRUE(form->errors.front().startsWith("Unsaved changes cannot be kept for recovery.")) << form->errors.front().toStdString();
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(contents(copy), previous);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), files) << "no partial file left";

    // With room again, the next minute's copy holds the new text.
    ASSERT_TRUE(QFile::remove(filler));
    now += 60000;
    form->AutosaveTick();
    EXPECT_EQ(form->errors.size(), 1);
    EXPECT_EQ(contents(copy), form->Diagram()->SaveToText());
}

const char* const kLoopVariable = "QUILLMAP_SAVE_LOOP";

// Saves and writes recovery copies as fast as it can until it is killed:
// two windows take turns writing one file, one with a block, one with two.
TEST(ChildProcess, SavesAndAutosavesUntilKilled)
{
    const QDir folder(qEnvironmentVariable(kLoopVariable));
    ASSERT_TRUE(folder.exists());
    RegisterDiagramLibraries();
    qint64 now = 0;
    ScriptedForm one, two;
    AddBlock(one);
    AddBlock(two);
    AddBlock(two);
    one.saveName = folder.filePath("one.ref");
    two.saveName = folder.filePath("two.ref");
    ASSERT_TRUE(one.acSaveAsDiagramExecute());
    ASSERT_TRUE(two.acSaveAsDiagramExecute());
    for (ScriptedForm* f : {&one, &two}) {
        f->Autosave().SetClock([&] { return now; });
        f->saveName = folder.filePath("target.dgr");
    }
    std::printf("looping\n");
    std::fflush(stdout);
    for (;;) {
        for (ScriptedForm* f : {&one, &two}) {
            f->SetModified(true);
            f->Autosave().Changed();
            now += 60000;
            f->AutosaveTick();
            ASSERT_TRUE(f->acSaveAsDiagramExecute());
            ASSERT_TRUE(f->errors.isEmpty()) << f->errors.join("\n").toStdString();
        }
    }
}

// Killed at any moment while it saves or writes its copy, the saved file is
// one whole version or the other, and a copy left behind loads.
TEST_F(Recovery, AKillWhileSavingLeavesWholeFiles)
{
    QTemporaryDir folder;
    QRandomGenerator random(21);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kLoopVariable, folder.path());
        // Settings of its own: a kill in the middle of writing them leaves
        // a lock that the next program would wait half a minute for.
        QTemporaryDir config;
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QUILLMAP_TEST_CHILD", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ChildProcess.SavesAndAutosavesUntilKilled"});
        QByteArray out;
        while (!out.contains("looping\n") && child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("looping\n")) << out.constData() << child.readAllStandardError().constData();
        std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(60)));
        child.kill();
        child.waitForFinished();

        auto contents = [&](const QString& name) {
            QFile file(folder.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray target = contents("target.dgr");
        if (!target.isEmpty())
            EXPECT_TRUE(target == contents("one.ref") || target == contents("two.ref")) << "a mixed or cut file";

        for (const QString& copy : CopiesInFolder()) {
            ScriptedForm reader;
            EXPECT_TRUE(reader.OpenFile(QDir(TRecoveryStore::DefaultFolder()).filePath(copy)))
                << reader.errors.join("\n").toStdString();
            QFile::remove(QDir(TRecoveryStore::DefaultFolder()).filePath(copy));
        }
    }
}

} // namespace
