/*
 * Drives the main window's file, edit and exit commands without a person at the dialogs. A
 * scripted form is given its answers beforehand in answer, chooseSave, openName and saveName, and
 * it records the questions in asked and the messages in errors. A test changes the diagram, runs a
 * command, then compares those records with the modified flag, the title, the current file and the
 * files on disk. Records pile up over a form's life, so a test either expects the whole list or
 * clears it first. Some state outlives a form in the application's settings, such as the recent
 * files.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QCoreApplication>
#include <functional>
#include <QStringList>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "commands/ActionUpdater.h"
#include "tests/app/ScriptedForm.h"
#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "diagram/ErrorSink.h"
#include "control/Diagram.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"

namespace {

// Puts a block without bounds into the diagram of whichever form is given, for tests that work on
// a form other than the fixture's. The cast holds because the control is created from
// TDiagramBlock's own class info.
void AddBlockTo(TForm1& form)
{
    auto* b = static_cast<TDiagramBlock*>(form.Diagram()->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetDiagram(form.Diagram());
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before each test in the same process, so registering has to bear being
        // repeated.
        RegisterDiagramLibraries();
        // A fatal failure in SetUp keeps the test body from running, so no test writes files
        // without a folder.
        ASSERT_TRUE(dir.isValid());
    }

    // Inserts a block straight into the fixture's diagram. This marks the document modified but
    // records no undo step, so a test that wants to undo must push one itself.
    TDiagramBlock* InsertBlock()
    {
        TatDiagram* d = form.Diagram();
        auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(20, 20, 60, 40);
        b->SetDiagram(d);
        return b;
    }

    QTemporaryDir dir;
    // The form is built with the fixture, before SetUp registers the libraries; a test that needs
    // them at construction makes its own form. Being declared after dir, it is also destroyed
    // first, while the folder still exists.
    ScriptedForm form;
};

TEST_F(MainWindow, IsTitledAndStartsUnmodified)
{
    EXPECT_EQ(form.windowTitle(), "Quillmap");
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.StatusText(), "");
    EXPECT_EQ(form.Diagram()->Owner()->Name(), "Form1");
    EXPECT_EQ(form.acOpenDiagram->shortcut(), QKeySequence("Ctrl+F11"));
}

TEST_F(MainWindow, UnchangedDocumentAsksNothing)
{
    form.acNewDiagramExecute();
    EXPECT_TRUE(form.Close());
    EXPECT_TRUE(form.asked.isEmpty());
}

// The background gradient starts left to right from white to teal, hidden;
// a saved new diagram says so, also after New.
TEST_F(MainWindow, ANewDiagramIsSavedWithTheStartBackgroundGradient)
{
    const QStringList expected = {
        "Background.Gradient.Direction = grLeftRight",
        "Background.Gradient.StartColor = clWhite",
        "Background.Gradient.EndColor = clTeal",
        "Background.Gradient.Visible = False",
    };
    // Takes the gradient lines from the text a save would write. Trimming removes the indentation
    // and the carriage return that splitting at the line feed can leave. The order of the lines is
    // kept, so it is part of the comparison.
    auto gradientLines = [](TForm1& f) {
        QStringList lines;
        for (const QByteArray& line : f.Diagram()->SaveToText().split('\n'))
            if (line.trimmed().startsWith("Background.Gradient."))
                lines << QString::fromUtf8(line.trimmed());
        return lines;
    };
    EXPECT_EQ(gradientLines(form), expected) << gradientLines(form).join("\n").toStdString();
    // The block makes the document modified, so New has something to throw away, and the yes lets
    // it go on.
    InsertBlock();
    form.answer = true;
    form.acNewDiagramExecute();
    EXPECT_EQ(gradientLines(form), expected) << gradientLines(form).join("\n").toStdString();
}

TEST_F(MainWindow, ModifiedFollowsInsertSaveAndMove)
{
    TDiagramBlock* b = InsertBlock();
    EXPECT_TRUE(form.Modified());
    EXPECT_EQ(form.StatusText(), "Modified");

    form.saveName = dir.filePath("one.dgr");
    form.acSaveDiagramExecute();
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
    EXPECT_FALSE(form.Modified());
    EXPECT_EQ(form.StatusText(), "");
    EXPECT_TRUE(QFile::exists(form.saveName));

    b->SelectedChanged();
    // The move works on the selection, so the block is selected first. The save above cleared the
    // flag, so a true value afterwards comes from these later steps.
    form.Diagram()->SelectAll();
    form.Diagram()->MoveSelection(10, 0);
    EXPECT_TRUE(form.Modified());
}

TEST_F(MainWindow, NewAsksWhenModifiedAndNoKeepsTheDocument)
{
    InsertBlock();
    form.answer = false;
    form.acNewDiagramExecute();
    EXPECT_EQ(form.asked, QStringList({"Create new diagram and discard changes?"}));
    EXPECT_EQ(form.Diagram()->DControlCount(), 1);
    EXPECT_TRUE(form.Modified());

    form.answer = true;
    form.acNewDiagramExecute();
    EXPECT_EQ(form.Diagram()->DControlCount(), 0);
    EXPECT_FALSE(form.Modified());
}

TEST_F(MainWindow, CloseAsksOnlyWhenModified)
{
    InsertBlock();
    form.answer = false;
    // Close answers whether closing may go on: false after a no, true after a yes.
    EXPECT_FALSE(form.Close());
    EXPECT_EQ(form.asked, QStringList({"Close program and discard changes?"}));
    form.answer = true;
    EXPECT_TRUE(form.Close());
}

TEST_F(MainWindow, OpenReplacesTheDocumentAndAFailedOpenKeepsTheFlag)
{
    InsertBlock();
    form.saveName = dir.filePath("saved.dgr");
    form.acSaveDiagramExecute();
    // The document was just saved, so this New asks nothing; the single question expected further
    // down proves it.
    form.acNewDiagramExecute();
    InsertBlock();
    InsertBlock();

    form.openName = dir.filePath("saved.dgr");
    form.acOpenDiagramExecute();
    EXPECT_EQ(form.asked, QStringList({"Open new diagram and discard current changes?"}));
    // The saved file holds one block and the form held two, so a count of 1 shows that the
    // document was replaced, neither kept nor merged into 3.
    EXPECT_EQ(form.Diagram()->DControlCount(), 1);
    EXPECT_FALSE(form.Modified());

    InsertBlock();
    QFile bad(dir.filePath("bad.dgr"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The value after "Zoom =" is missing, so reading fails. The flag must survive that: a command
    // that cleared it before the file was read would let the unsaved block be lost without a
    // question.
    bad.write("object TatDiagram\r\n  Zoom = \r\n");
    bad.close();
    form.openName = bad.fileName();
    form.acOpenDiagramExecute();
    EXPECT_EQ(form.errors.size(), 1);
    EXPECT_TRUE(form.Modified());
}

TEST_F(MainWindow, CancelledDialogsDoNothing)
{
    InsertBlock();
    // An empty name stands for a cancelled dialog. The document is modified, yet no question is
    // expected, so the open command must ask for the file first and about the changes only once it
    // has one.
    form.openName.clear();
    form.saveName.clear();
    form.acOpenDiagramExecute();
    form.acSaveDiagramExecute();
    EXPECT_TRUE(form.asked.isEmpty());
    EXPECT_TRUE(form.Modified());
}

// The menus: a person can edit text and undo with the keyboard and mouse alone.
TEST_F(MainWindow, MenusEditTextAndUndo)
{
    ScriptedForm fresh;  // made after the libraries were registered
    // Finds an action by its exact text, so the ampersand that marks a menu key has to be written
    // too. Answers the first match, or null when there is none.
    auto action = [&](const QString& text) -> QAction* {
        for (QAction* a : fresh.findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    ASSERT_NE(action("Undo"), nullptr);
    EXPECT_EQ(action("Undo")->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(action("Redo")->shortcut(), QKeySequence("Shift+Ctrl+Z"));
    EXPECT_EQ(action("Edit &text")->shortcut(), QKeySequence("F2"));

    TatDiagram* d = fresh.Diagram();
    auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(20, 20, 60, 40);
    b->SetDiagram(d);
    // The insertion was made in code and recorded nothing, so the step is pushed by hand. Undoing
    // it leads back to the empty diagram, and redoing it brings the one block back.
    d->PushUndoStack("insert");
    // Changes made behind the menus' back show after the next update pass,
    // as they would once the application is idle.
    ActionUpdater::UpdateAll();
    action("Edit &text")->trigger();
    EXPECT_EQ(d->EditingCell(), nullptr) << "nothing selected, nothing edited";
    d->SelectAll();
    ActionUpdater::UpdateAll();
    action("Edit &text")->trigger();
    EXPECT_EQ(d->EditingCell(), b->FirstTextCell());
    // Undo is about to take the block away, so the editor on its cell is closed first.
    d->CloseEditor(false);

    action("Undo")->trigger();
    EXPECT_EQ(d->DControlCount(), 0);
    // There is something to redo only since the undo, and the menus learn of it in this pass.
    ActionUpdater::UpdateAll();
    action("Redo")->trigger();
    EXPECT_EQ(d->DControlCount(), 1);
    EXPECT_TRUE(fresh.errors.isEmpty());
}

TEST_F(MainWindow, TitleShowsTheFileAndAMarkWhileModified)
{
    InsertBlock();
    EXPECT_EQ(form.windowTitle(), "*Quillmap");
    form.saveName = dir.filePath("one.dgr");
    ASSERT_TRUE(form.acSaveDiagramExecute());
    // The title shows the bare file name, although CurrentFile holds the absolute path. The star
    // in front goes by the modified flag alone, with or without a file.
    EXPECT_EQ(form.windowTitle(), "one.dgr - Quillmap");
    InsertBlock();
    EXPECT_EQ(form.windowTitle(), "*one.dgr - Quillmap");
    form.acNewDiagramExecute();
    EXPECT_EQ(form.windowTitle(), "Quillmap");
    EXPECT_EQ(form.CurrentFile(), "");

    form.openName = dir.filePath("one.dgr");
    form.acOpenDiagramExecute();
    EXPECT_EQ(form.windowTitle(), "one.dgr - Quillmap");
}

TEST_F(MainWindow, SaveWritesToTheCurrentFileAndSaveAsAlwaysAsks)
{
    EXPECT_EQ(form.acSaveAsDiagram->shortcut(), QKeySequence("Ctrl+Shift+S"));
    EXPECT_EQ(form.acExit->shortcut(), QKeySequence("Ctrl+Q"));

    InsertBlock();
    form.saveName = dir.filePath("first.dgr");
    ASSERT_TRUE(form.acSaveDiagramExecute());
    EXPECT_EQ(form.saveDialogs, 1) << "a new document has no file yet";
    EXPECT_EQ(form.CurrentFile(), QFileInfo(dir.filePath("first.dgr")).absoluteFilePath());

    InsertBlock();
    // A decoy: if Save opened the dialog again, the document would land in never.dgr and the
    // dialog count would rise to 2.
    form.saveName = dir.filePath("never.dgr");
    ASSERT_TRUE(form.acSaveDiagramExecute());
    EXPECT_EQ(form.saveDialogs, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("never.dgr")));
    EXPECT_FALSE(form.Modified());
    // A second form reads the file from disk, so the count does not rest on what the first form
    // believes it saved.
    ScriptedForm reader;
    ASSERT_TRUE(reader.OpenFile(dir.filePath("first.dgr")));
    EXPECT_EQ(reader.Diagram()->DControlCount(), 2) << "Save wrote the second block to the current file";

    // Cancelling Save as still counts as a dialog, but it answers false and leaves the current
    // file as it was.
    form.saveName.clear();
    EXPECT_FALSE(form.acSaveAsDiagramExecute());
    EXPECT_EQ(form.saveDialogs, 2);
    EXPECT_EQ(form.CurrentFile(), QFileInfo(dir.filePath("first.dgr")).absoluteFilePath());

    form.saveName = dir.filePath("second.dgr");
    ASSERT_TRUE(form.acSaveAsDiagramExecute());
    EXPECT_EQ(form.saveDialogs, 3);
    EXPECT_EQ(form.CurrentFile(), QFileInfo(dir.filePath("second.dgr")).absoluteFilePath());
    EXPECT_TRUE(form.asked.isEmpty()) << form.asked.join("\n").toStdString();
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

// Save as over an existing file asks first; Save to the current file does not.
TEST_F(MainWindow, SaveAsAsksBeforeReplacingAFile)
{
    struct Case {
        const char* name;
        bool exists;
        bool answer;
        QStringList asked;
        bool replaced;
    };
    const QString question = "old.dgr already exists.\nDo you want to replace it?";
    const Case cases[] = {
        {"new file", false, false, {}, true},
        {"replace", true, true, {question}, true},
        {"keep", true, false, {question}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so old.dgr exists only where the case creates it.
        QTemporaryDir folder;
        const QString target = folder.filePath("old.dgr");
        if (c.exists) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old content");
        }
        ScriptedForm f;
        // The block makes the document modified; otherwise the flag checked after the save would
        // be false whether or not anything was written.
        auto* b = static_cast<TDiagramBlock*>(f.Diagram()->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetDiagram(f.Diagram());
        f.answer = c.answer;
        f.saveName = target;
        EXPECT_EQ(f.acSaveAsDiagramExecute(), c.replaced);
        EXPECT_EQ(f.asked, c.asked);
        QFile written(target);
        // Opening the file also proves, in the "new file" case, that the save created it.
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll() != "old content", c.replaced);
        EXPECT_EQ(f.Modified(), !c.replaced);

        // The current file is written without a question.
        if (c.replaced) {
            // The target exists by now, so a question here would mean that Save treats its own
            // file like a foreign one. Moving the block gives Save a change to write.
            f.asked.clear();
            b->SetLeft(40);
            EXPECT_TRUE(f.acSaveDiagramExecute());
            EXPECT_TRUE(f.asked.isEmpty());
        }
    }
}

// Each question before changes are lost offers Save; the command goes on
// only when the save succeeded.
TEST_F(MainWindow, SaveChoiceSavesFirstAndGoesOnOnlyAfterASuccessfulSave)
{
    struct Command {
        const char* question;
        std::function<bool(ScriptedForm&)> run;  // true when the command went on
    };
    // Each form starts with one block, and empty.dgr holds none. A count of 0 therefore means that
    // New or Open went on, and 1 that it stopped.
    const Command commands[] = {
        {"Create new diagram and discard changes?",
         [](ScriptedForm& f) { f.acNewDiagramExecute(); return f.Diagram()->DControlCount() == 0; }},
        {"Open new diagram and discard current changes?",
         [](ScriptedForm& f) { f.acOpenDiagramExecute(); return f.Diagram()->DControlCount() == 0; }},
        {"Close program and discard changes?", [](ScriptedForm& f) { return f.Close(); }},
    };
    struct Outcome {
        const char* name;
        QString saveName;  // what the save dialog answers
        bool goesOn;
    };
    QTemporaryDir folder;
    {
        ScriptedForm empty;
        empty.saveName = folder.filePath("empty.dgr");
        ASSERT_TRUE(empty.acSaveAsDiagramExecute());
    }
    // An empty name is a cancelled dialog. The third path lies in a folder that does not exist, so
    // the dialog is answered but the write fails.
    const Outcome outcomes[] = {
        {"saved", folder.filePath("saved.dgr"), true},
        {"dialog cancelled", QString(), false},
        {"save failed", folder.filePath("missing/folder/x.dgr"), false},
    };
    for (const Command& command : commands) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(command.question) + " / " + outcome.name);
            // The row before may have left saved.dgr behind. Saving over it would bring up the
            // replace question as a second entry in asked, and the later check for the file would
            // prove nothing.
            if (!outcome.saveName.isEmpty())
                QFile::remove(outcome.saveName);
            ScriptedForm f;
            auto* b = static_cast<TDiagramBlock*>(f.Diagram()->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
            b->SetDiagram(f.Diagram());
            f.chooseSave = true;
            f.openName = folder.filePath("empty.dgr");
            f.saveName = outcome.saveName;
            EXPECT_EQ(command.run(f), outcome.goesOn);
            EXPECT_EQ(f.asked, QStringList({command.question}));
            // The file must exist exactly when the command went on. The cancelled case has no name
            // to look for, so its left side is false from the start.
            EXPECT_EQ(!outcome.saveName.isEmpty() && QFile::exists(outcome.saveName), outcome.goesOn);
            if (!outcome.goesOn) {
                // When the save did not happen the command must have changed nothing: the block is
                // still there and still counts as unsaved.
                EXPECT_TRUE(f.Modified());
                EXPECT_EQ(f.Diagram()->DControlCount(), 1);
            }
        }
    }
}

TEST_F(MainWindow, ExitAsksAboutUnsavedChanges)
{
    InsertBlock();
    form.answer = false;
    // The window has to be visible first, or the last check would pass without the exit having
    // done anything.
    form.show();
    form.acExit->trigger();
    EXPECT_EQ(form.asked, QStringList({"Close program and discard changes?"}));
    EXPECT_TRUE(form.isVisible());
    form.answer = true;
    form.acExit->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainWindow, RecentFilesKeepTheLastEightAndShowMissingOnesDisabled)
{
    // The list is kept in the user's settings and outlives each form, so entries from earlier
    // tests are removed before counting.
    QSettings("Quillmap", "Quillmap").remove("RecentFiles");
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << QFileInfo(dir.filePath(QString("f%1.dgr").arg(i))).absoluteFilePath();
        form.saveName = names.back();
        ASSERT_TRUE(form.acSaveAsDiagramExecute());
    }
    // Ten saves leave f9 down to f2, as f0 and f1 fall off the end of eight. Opening f3 moves it
    // to the front without a second entry, which gives f3, f9, f8, f7, f6, f5, f4, f2.
    form.openName = names[3];
    form.acOpenDiagramExecute();
    // The deleted f8 keeps its third place in the menu and is only disabled there.
    ASSERT_TRUE(QFile::remove(names[8]));

    ScriptedForm next;  // another start reads them back
    next.FillRecentFilesMenu();
    QStringList shown;
    QList<bool> enabled;
    for (QAction* a : next.RecentFilesMenu->actions()) {
        shown << a->text();
        enabled << a->isEnabled();
    }
    EXPECT_EQ(shown, QStringList({names[3], names[9], names[8], names[7], names[6], names[5], names[4], names[2]}));
    EXPECT_EQ(enabled, QList<bool>({true, true, false, true, true, true, true, true}));

    AddBlockTo(next);
    next.answer = false;
    // Entry 1 is f9. The refused open leaves the menu as it was, so the same index names the same
    // file in the second try.
    next.RecentFilesMenu->actions().at(1)->trigger();
    EXPECT_EQ(next.asked, QStringList({"Open new diagram and discard current changes?"}));
    EXPECT_EQ(next.CurrentFile(), "");
    next.answer = true;
    next.RecentFilesMenu->actions().at(1)->trigger();
    EXPECT_EQ(next.CurrentFile(), names[9]);
    EXPECT_TRUE(next.errors.isEmpty()) << next.errors.join("\n").toStdString();
}

TEST_F(MainWindow, WindowSizeAndPlaceComeBackAtTheNextStart)
{
    {
        ScriptedForm first;
        first.show();
        first.setGeometry(40, 50, 700, 400);
        first.close();
    }
    // The first form is closed and gone by now. This one is never shown, so the size must already
    // be taken from the settings while the form is made.
    ScriptedForm second;
    EXPECT_EQ(second.size(), QSize(700, 400));
}

// A diagram file dropped on the window opens after the usual question;
// anything else is refused at the door.
TEST_F(MainWindow, ADroppedDiagramFileOpens)
{
    const QString file = QFileInfo(dir.filePath("dropped.dgr")).absoluteFilePath();
    {
        ScriptedForm writer;
        AddBlockTo(writer);
        writer.saveName = file;
        ASSERT_TRUE(writer.acSaveAsDiagramExecute());
    }
    // Two blocks here against one in the dropped file: a count of 1 afterwards can only come from
    // the file. They also make the document modified, so the question is due.
    InsertBlock();
    InsertBlock();
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool accepted;
    };
    // The accepted case comes last because all cases share one form, whose questions and document
    // carry over from one to the next. Its diagram is second in the list, so the search may not
    // stop at the first file.
    const Case cases[] = {
        {"text file", {QUrl::fromLocalFile(dir.filePath("notes.txt"))}, false},
        {"remote diagram", {QUrl("https://example.org/flow.dgr")}, false},
        {"diagram among others", {QUrl::fromLocalFile(dir.filePath("notes.txt")), QUrl::fromLocalFile(file)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        data.setUrls(c.urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the event's accepted state can be read on the next line.
        QCoreApplication::sendEvent(&form, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        if (!c.accepted)
            continue;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        // Lets the event loop run whatever the drop has left for later, so the checks see the
        // finished open.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.asked, QStringList({"Open new diagram and discard current changes?"}));
        EXPECT_EQ(form.CurrentFile(), file);
        EXPECT_EQ(form.Diagram()->DControlCount(), 1);
    }
}

} // namespace
