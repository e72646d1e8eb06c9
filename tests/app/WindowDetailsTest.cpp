// Small things a new user meets first: the questions before discarding
// work, the Misc tab, the buttons' status texts, and Help without a help
// file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/Help.h"
#include "app/HelpWindow.h"
#include "app/Libraries.h"
#include "app/MainWindow.h"
#include "blocks/DiagramBlock.h"
#include "commands/DiagramToolBar.h"
#include "control/Diagram.h"
#include "support/TestSupport.h"

namespace {

// Stands in for the file dialog: the open command gets openName as the chosen file, so the discard
// question is the one dialog the test has to answer.
class OpeningForm : public TForm1 {
public:
    QString openName;

protected:
    QString ChooseOpenFileName() override { return openName; }
};

// Adds a real block as well as setting the flag. The flag makes the commands ask; the block makes
// the outcome of New visible, since an empty diagram would have a count of 0 even after Cancel.
void Modify(TForm1& form)
{
    TatDiagram* d = form.Diagram();
    auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
    b->SetBounds(20, 20, 60, 40);
    b->SetDiagram(d);
    form.SetModified(true);
}

// Answers the next message box with the button of that text and tells
// what it asked and offered.
struct Answerer {
    QString question;
    QStringList buttons;
    void Answer(const QString& with)
    {
        // Has to be queued before the command runs, because a modal box keeps its caller waiting.
        // The zero timer fires from the box's own event loop. It captures this, so the Answerer
        // must live until then.
        QTimer::singleShot(0, [this, with] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no message box active the members stay empty, and the caller's comparison of
            // the question fails.
            if (!box)
                return;
            question = box->text();
            // The texts are gathered in a pass of their own, so the list is complete before a
            // click ends the box. They keep their ampersands, so an answer must be spelled "Do&n't
            // Save".
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == with)
                    b->click();
        });
    }
};

TEST(WindowDetails, EveryDiscardQuestionOffersSaveDontSaveAndCancel)
{
    RegisterDiagramLibraries();
    const QString example = testsupport::SourceDir() + "/examples/flowchart.dgr";
    struct Case {
        const char* question;
        std::function<void(OpeningForm&)> ask;
        // Don't Save lets the command go on: what is then true.
        std::function<bool(OpeningForm&)> wentOn;
    } const cases[] = {
        {"Create new diagram and discard changes?", [](OpeningForm& f) { f.acNewDiagram->trigger(); },
         [](OpeningForm& f) { return f.Diagram()->DControlCount() == 0; }},
        {"Open new diagram and discard current changes?", [](OpeningForm& f) { f.acOpenDiagram->trigger(); },
         [&](OpeningForm& f) { return f.CurrentFile().endsWith("flowchart.dgr"); }},
        {"Close program and discard changes?", [](OpeningForm& f) { f.close(); },
         [](OpeningForm& f) { return !f.isVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        for (const char* answer : {"Cancel", "Do&n't Save"}) {
            // A fresh form for each answer, six runs in all, so that nothing discarded or kept in
            // one run decides the next.
            OpeningForm form;
            form.openName = example;
            form.show();
            Modify(form);
            Answerer answerer;
            answerer.Answer(answer);
            c.ask(form);
            EXPECT_EQ(answerer.question, c.question);
            EXPECT_EQ(answerer.buttons.size(), 3);
            for (const char* button : {"&Save", "Do&n't Save", "Cancel"})
                EXPECT_TRUE(answerer.buttons.contains(button)) << button << " in " << answerer.buttons.join(", ").toStdString();
            // Cancel must leave the command undone and the other answer must let it finish. For
            // New, Cancel keeps the one block, so wentOn is false; Don't Save brings the count to
            // 0, so it is true. Save is looked for but not pressed.
            const bool cancelled = QString(answer) == "Cancel";
            EXPECT_EQ(c.wentOn(form), !cancelled) << answer;
            if (cancelled)
                EXPECT_TRUE(form.Modified());
        }
    }
}

TEST(WindowDetails, TheMiscTabHoldsThePlainShapes)
{
    RegisterDiagramLibraries();
    TForm1 form;
    // Stays -1 if no tab has that text, and the assertion then stops the test before the index is
    // used.
    int misc = -1;
    for (int i = 0; i < form.TabControl1->count(); ++i)
        if (form.TabControl1->tabText(i) == "Misc")
            misc = i;
    ASSERT_GE(misc, 0);
    form.TabControl1->setCurrentIndex(misc);
    for (const char* id : {"TDiagramBlock", "TTextBlock", "TPolygonBlock", "TWinControlBlock"})
        EXPECT_NE(form.DiagramToolBar1->FindButton(id), nullptr) << id;
    // Not the lines, which have their own tab.
    EXPECT_EQ(form.DiagramToolBar1->FindButton("TDiagramLine"), nullptr);
}

// Each shape button's status text says what the button does, beyond the
// name its tip gives.
TEST(WindowDetails, StatusTextsSayWhatTheButtonsDo)
{
    RegisterDiagramLibraries();
    TForm1 form;
    form.TabControl1->setCurrentIndex(0);
    TDiagramToolBar* bar = form.DiagramToolBar1;
    // Keeps the loop below from passing merely because the bar is empty or nearly so.
    ASSERT_GT(bar->ButtonCount(), 10);
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        const TDiagramButton* b = bar->ButtonAt(i);
        SCOPED_TRACE(b->toolTip().toStdString());
        EXPECT_NE(b->statusTip(), b->toolTip());
        EXPECT_TRUE(b->statusTip().startsWith("Draws ") || b->statusTip().startsWith("Selects")
                    || b->statusTip().startsWith("Deletes"))
            << b->statusTip().toStdString();
    }
    EXPECT_TRUE(bar->FindButton("TPolygonBlock")->statusTip().contains("double-click"));
    EXPECT_TRUE(bar->FindButton("TDiagramLine")->statusTip().contains("ends stay attached"));
}

// With no help file installed, Help shows the program's guide at once.
TEST(WindowDetails, HelpWithoutAHelpFileOpensTheGuide)
{
    RegisterDiagramLibraries();
    TForm1 form;
    QAction* topic = nullptr;
    // The first entry of the Help menu is taken by position. On an empty menu value(0) gives null,
    // which the assertion catches.
    for (QAction* menu : form.menuBar()->actions())
        if (menu->text() == "Help")
            topic = menu->menu()->actions().value(0);
    ASSERT_NE(topic, nullptr);
    // A precondition of the test: where a help file exists, the guide is not what this test can
    // expect.
    ASSERT_FALSE(QFileInfo::exists(HelpFile()));
    topic->trigger();
    THelpWindow* help = nullptr;
    // Triggering the action hands back no window, so it is looked for by type among the
    // application's top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = dynamic_cast<THelpWindow*>(w))
            help = h;
    ASSERT_NE(help, nullptr);
    const QString text = help->Browser()->toPlainText();
    EXPECT_TRUE(text.contains("Drawing shapes")) << text.toStdString();
    EXPECT_FALSE(text.contains("No help file"));
    help->close();
}

} // namespace
