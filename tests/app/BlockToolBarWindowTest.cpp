// The main window offers the flowchart shapes on the block toolbar above
// the diagram, bound to its diagram.
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Libraries.h"
#include <QAction>
#include <QTabBar>

#include "commands/ActionUpdater.h"
#include "commands/DiagramToolBar.h"
#include "lines/DiagramLine.h"
#include "lines/LineArrow.h"
#include "control/Diagram.h"
#include "control/view/DiagramWindow.h"
#include "tests/app/ScriptedForm.h"

namespace {

TEST(BlockToolBarWindow, ShowsTheFlowchartShapesAboveTheDiagram)
{
    RegisterDiagramLibraries();
    ScriptedForm form;
    form.show();
    auto* bar = dynamic_cast<TDiagramToolBar*>(form.findChild<QWidget*>("DiagramToolBar1"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Category(), "Flowchart");
    EXPECT_EQ(bar->Diagram(), form.Diagram());
    EXPECT_EQ(bar->KeepInsertingMode(), kmNever);
    EXPECT_TRUE(bar->isVisible());
    const QPoint barBottom = bar->mapTo(&form, QPoint(0, bar->height()));
    const QPoint diagramTop = form.DiagramWindow()->mapTo(&form, QPoint(0, 0));
    EXPECT_LE(barBottom.y(), diagramTop.y());

    TDiagramButton* decision = bar->FindButton("TFlowDecisionBlock");
    ASSERT_NE(decision, nullptr);
    QTest::mouseClick(decision, Qt::LeftButton);
    ASSERT_NE(form.Diagram()->InsertingControl(), nullptr);
    EXPECT_EQ(form.Diagram()->InsertingControl()->DControlID(), "TFlowDecisionBlock");
    // The window closes with the insertion still armed: that must not crash.
}

// A line drawn from the window's buttons, dragged out from one empty spot to another.
TCustomDiagramLine* DrawLineFromTheButtons(TForm1& form)
{
    for (int i = 0; i < form.TabControl1->count(); ++i)
        if (form.TabControl1->tabText(i) == "Lines")
            form.TabControl1->setCurrentIndex(i);
    TDiagramButton* button = form.DiagramToolBar1->FindButton("TDiagramLine");
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget* view = form.DiagramWindow()->viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(60, 60));
    QTest::mouseMove(view, QPoint(120, 90));
    QTest::mouseMove(view, QPoint(200, 120));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 120));
    TatDiagram* d = form.Diagram();
    return d->DControlCount() == 1 ? dynamic_cast<TCustomDiagramLine*>(d->DControls(0)) : nullptr;
}

// Lines from the window point at their target; the choice of ends is the
// user's and outlives the window.
TEST(BlockToolBarWindow, NewLinesGetTheRememberedArrowheads)
{
    RegisterDiagramLibraries();
    struct Case {
        const char* name;
        bool source, target;
    } const cases[] = {
        {"by default an arrowhead at the end", false, true},
        {"none", false, false},
        {"both ends", true, true},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScriptedForm chooser;
            if (!first) {
                chooser.acNewLineSourceArrow->setChecked(c.source);
                chooser.acNewLineTargetArrow->setChecked(c.target);
            }
            first = false;
        }
        ScriptedForm form;
        form.resize(700, 500);
        form.show();
        EXPECT_EQ(form.acNewLineSourceArrow->isChecked(), c.source);
        EXPECT_EQ(form.acNewLineTargetArrow->isChecked(), c.target);
        TCustomDiagramLine* line = DrawLineFromTheButtons(form);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->SourceArrow()->Shape(), c.source ? asSolidArrow : asNone);
        EXPECT_EQ(line->TargetArrow()->Shape(), c.target ? asSolidArrow : asNone);
        EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
    }
    ScriptedForm restore;
    restore.acNewLineSourceArrow->setChecked(false);
    restore.acNewLineTargetArrow->setChecked(true);
}

// The block toolbar on its own keeps a line's own ends, as files and other
// hosts expect.
TEST(BlockToolBarWindow, TheToolBarItselfLeavesLinesTheirOwnEnds)
{
    RegisterDiagramLibraries();
    ScriptedForm form;
    TDiagramToolBar bar;
    bar.SetDiagram(form.Diagram());
    EXPECT_EQ(bar.NewLineTargetArrow(), asNone);
    TDiagramButton* button = bar.FindButton("TDiagramLine");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    auto* line = dynamic_cast<TCustomDiagramLine*>(form.Diagram()->InsertingControl());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->SourceArrow()->Shape(), asNone);
    EXPECT_EQ(line->TargetArrow()->Shape(), asNone);
    form.Diagram()->CancelInsert();
}

} // namespace
