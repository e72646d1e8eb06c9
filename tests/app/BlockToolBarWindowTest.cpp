// The main window offers the flowchart shapes on the block toolbar above
// the diagram, bound to its diagram.
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/Libraries.h"
#include "commands/ActionUpdater.h"
#include "commands/DiagramToolBar.h"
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

} // namespace
