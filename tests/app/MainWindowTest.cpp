#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "app/MainWindow.h"
#include "commands/ActionUpdater.h"
#include "blocks/DiagramBlock.h"
#include "diagram/control/Diagram.h"
#include "diagram/ErrorSink.h"
#include "diagram/control/Diagram.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"

namespace {

// The main window with its questions and file dialogs answered by the test.
class ScriptedForm : public TForm1 {
public:
    QStringList asked;
    QStringList errors;
    ScopedErrorSink recorder{[this](const QString& message) { errors << message; }};
    bool answer = true;
    QString openName;
    QString saveName;

    bool Close() { return FormCloseQuery(); }

protected:
    bool AskOkCancel(const QString& q) override { asked << q; return answer; }
    bool AskYesNo(const QString& q) override { asked << q; return answer; }
    QString ChooseOpenFileName() override { return openName; }
    QString ChooseSaveFileName() override { return saveName; }
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDiagramLibraries();
        ASSERT_TRUE(dir.isValid());
    }

    TDiagramBlock* InsertBlock()
    {
        TatDiagram* d = form.Diagram();
        auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(20, 20, 60, 40);
        b->SetDiagram(d);
        return b;
    }

    QTemporaryDir dir;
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
    form.acNewDiagramExecute();
    InsertBlock();
    InsertBlock();

    form.openName = dir.filePath("saved.dgr");
    form.acOpenDiagramExecute();
    EXPECT_EQ(form.asked, QStringList({"Open new diagram and discard current changes?"}));
    EXPECT_EQ(form.Diagram()->DControlCount(), 1);
    EXPECT_FALSE(form.Modified());

    InsertBlock();
    QFile bad(dir.filePath("bad.dgr"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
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
    form.openName.clear();
    form.saveName.clear();
    form.acOpenDiagramExecute();
    form.acSaveDiagramExecute();
    EXPECT_TRUE(form.asked.isEmpty());
    EXPECT_TRUE(form.Modified());
}

// The interim Edit and Insert menus: a person can draw, edit and undo with
// the keyboard and mouse alone.
TEST_F(MainWindow, MenusInsertEditTextAndUndo)
{
    ScriptedForm fresh;  // made after the libraries were registered
    auto action = [&](const QString& text) -> QAction* {
        for (QAction* a : fresh.findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    for (const char* caption : {"Decision", "Terminal", "Database", "Line"})
        EXPECT_NE(action(caption), nullptr) << caption;
    ASSERT_NE(action("Undo"), nullptr);
    EXPECT_EQ(action("Undo")->shortcut(), QKeySequence("Ctrl+Z"));
    EXPECT_EQ(action("Redo")->shortcut(), QKeySequence("Shift+Ctrl+Z"));
    EXPECT_EQ(action("Edit &text")->shortcut(), QKeySequence("F2"));

    TatDiagram* d = fresh.Diagram();
    action("Decision")->trigger();
    EXPECT_NE(d->MouseState(), msIdle);
    d->CancelInsert();
    EXPECT_EQ(d->MouseState(), msIdle);

    auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(20, 20, 60, 40);
    b->SetDiagram(d);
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
    d->CloseEditor(false);

    action("Undo")->trigger();
    EXPECT_EQ(d->DControlCount(), 0);
    ActionUpdater::UpdateAll();
    action("Redo")->trigger();
    EXPECT_EQ(d->DControlCount(), 1);
    EXPECT_TRUE(fresh.errors.isEmpty());
}

} // namespace
