// The window's tool bar boxes tell the truth: the zoom box shows the zoom
// after every zoom change, the font boxes the selected object's font; and
// the View menu sets the snap grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "app/DiagramActionList.h"
#include "app/Libraries.h"
#include "blocks/DiagramBlock.h"
#include "commands/ActionUpdater.h"
#include "commands/DgrComboSelectors.h"
#include "commands/EditActions.h"
#include "commands/ViewActions.h"
#include "diagram/Graphics.h"
#include "control/Diagram.h"
#include "control/view/DiagramWindow.h"
#include "control/view/SnapGrid.h"
#include "tests/app/ScriptedForm.h"

namespace {

// Drives a real, shown main window and checks that its tool bar boxes and View menu agree with the
// diagram. Each test changes the state by key, wheel, mouse, action or direct call, gives the
// update pass a chance to run, then compares box texts or check marks with the diagram's own
// values. The boxes are looked up once per test in SetUp, so the tests work on the window's own
// widgets. Checking before an update pass has run would read stale text.
class ToolBarBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDiagramLibraries();
        form = std::make_unique<ScriptedForm>();
        form->resize(900, 600);
        form->show();
        QApplication::setActiveWindow(form.get());
        // Simulated keys and focus depend on an active window, so a test stops here if activation
        // times out.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // findChild returns null for an unknown object name or another type; the assertion below
        // ends the test before a null box is used.
        zoom = form->findChild<TDgrZoomSelector*>("DgrZoomSelector1");
        fontName = form->findChild<TDgrFontSelector*>("DgrFontSelector1");
        fontSize = form->findChild<TDgrFontSizeSelector*>("DgrFontSizeSelector1");
        ASSERT_TRUE(zoom && fontName && fontSize);
    }

    // Lets the idle update pass that follows an event run.
    static void Settle()
    {
        // One round of events can post further ones, so several rounds are run.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The block covers 40..140 by 40..100 in diagram coordinates, so its centre is (90, 70), the
    // point the font test clicks.
    TDiagramBlock* AddBlock(const QString& font, int size)
    {
        TatDiagram* d = form->Diagram();
        auto* b = static_cast<TDiagramBlock*>(d->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(40, 40, 100, 60);
        b->SetDiagram(d);
        b->Font()->SetName(font);
        b->Font()->SetSize(size);
        return b;
    }

    // Owns the window and, through it, the boxes below; those pointers are valid only while it
    // lives.
    std::unique_ptr<ScriptedForm> form;
    TDgrZoomSelector* zoom = nullptr;
    TDgrFontSelector* fontName = nullptr;
    TDgrFontSizeSelector* fontSize = nullptr;
};

TEST_F(ToolBarBoxes, TheZoomBoxFollowsEveryZoomChange)
{
    TatDiagram* d = form->Diagram();
    QWidget* viewport = form->DiagramWindow()->viewport();
    const struct Case {
        const char* how;
        std::function<void()> change;
    } cases[] = {
        {"Ctrl+Plus", [&] { QTest::keyClick(form->DiagramWindow(), Qt::Key_Plus, Qt::ControlModifier); }},
        {"Ctrl+Minus", [&] { QTest::keyClick(form->DiagramWindow(), Qt::Key_Minus, Qt::ControlModifier); }},
        {"Ctrl+wheel",
         [&] {
             // An angle delta of 120 is one wheel notch away from the user.
             QWheelEvent event(QPointF(200, 150), viewport->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(viewport, &event);
         }},
        {"the View > Zoom menu", [&] { form->DiagramActions()->DiagramSetZoom[4]->trigger(); }},
        {"Ctrl+0", [&] { QTest::keyClick(form->DiagramWindow(), Qt::Key_0, Qt::ControlModifier); }},
    };
    // The cases run on one window and build on each other: each starts at the zoom the previous
    // one left, so reordering them can make a step change nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const int before = d->Zoom();
        ActionUpdater::UpdateAll();
        c.change();
        Settle();
        // Without a real change, the text comparison below would pass even for a box that never
        // follows.
        EXPECT_NE(d->Zoom(), before);
        EXPECT_EQ(zoom->text(), QString("%1%").arg(d->Zoom()));
    }
}

// What the user is typing stays until Enter applies it or Escape drops it.
TEST_F(ToolBarBoxes, TypingInTheZoomBoxIsNotOverwritten)
{
    zoom->setFocus();
    // With the old text selected, the typed digits replace it instead of being added to it.
    zoom->selectAll();
    QTest::keyClicks(zoom, "250");
    // Gives the update pass its chance to overwrite the unfinished entry.
    Settle();
    EXPECT_EQ(zoom->text(), "250");
    QTest::keyClick(zoom, Qt::Key_Return);
    Settle();
    EXPECT_EQ(form->Diagram()->Zoom(), 250);
    EXPECT_EQ(zoom->text(), "250%");
}

TEST_F(ToolBarBoxes, TheFontBoxesShowTheSelectedObjectsFont)
{
    TatDiagram* d = form->Diagram();
    // A family this machine has, other than the diagram's own.
    QString family;
    // A family different from the diagram's makes the later name check prove that the box switched
    // to the block.
    for (const QString& f : fontName->Items())
        if (f != d->Font()->Name() && !f.isEmpty()) {
            family = f;
            break;
        }
    ASSERT_FALSE(family.isEmpty());
    TDiagramBlock* block = AddBlock(family, 14);
    QTest::mouseClick(form->DiagramWindow()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    Settle();
    const QString diagramSize = QString::number(d->Font()->Size());
    EXPECT_EQ(fontSize->text(), diagramSize);

    // Mouse events take viewport coordinates, so the block's centre is converted first.
    const TPoint centre = d->DiagramToClient(Point(90, 70));
    QTest::mouseClick(form->DiagramWindow()->viewport(), Qt::LeftButton, {}, QPoint(centre.X, centre.Y));
    Settle();
    ASSERT_TRUE(block->Selected());
    EXPECT_EQ(fontName->text(), family);
    EXPECT_EQ(fontSize->text(), "14");

    // A click on an empty spot selects nothing: the diagram's font again.
    QTest::mouseClick(form->DiagramWindow()->viewport(), Qt::LeftButton, {}, QPoint(600, 400));
    Settle();
    ASSERT_EQ(d->SelectedCount(), 0);
    EXPECT_EQ(fontSize->text(), diagramSize);
}

// The component's own boxes show the value when bound and what the user
// applies, as before; following is the window's choice.
TEST_F(ToolBarBoxes, AComponentBoxFollowsOnlyWhenAsked)
{
    TatDiagram* d = form->Diagram();
    TDgrZoomSelector own;
    EXPECT_FALSE(own.FollowsDiagram());
    own.SetDiagram(d);
    EXPECT_EQ(own.text(), QString("%1%").arg(d->Zoom()));
    // Picks a zoom that surely differs: 300 becomes 150, anything else becomes 300.
    d->SetZoom(d->Zoom() == 300 ? 150 : 300);
    ActionUpdater::UpdateAll();
    EXPECT_NE(own.text(), QString("%1%").arg(d->Zoom()));
    own.SetFollowsDiagram(true);
    ActionUpdater::UpdateAll();
    EXPECT_EQ(own.text(), QString("%1%").arg(d->Zoom()));
}

TEST_F(ToolBarBoxes, ViewSetsSnappingAndTheGridSize)
{
    TatDiagram* d = form->Diagram();
    TDiagramActionList& da = *form->DiagramActions();
    ASSERT_FALSE(d->SnapGrid()->Active());
    da.DiagramSnapToGrid1->trigger();
    EXPECT_TRUE(d->SnapGrid()->Active());
    EXPECT_TRUE(da.DiagramSnapToGrid1->isChecked());
    EXPECT_TRUE(form->Modified());

    // 2 mm is the window's start; each size checks only itself.
    ActionUpdater::UpdateAll();
    EXPECT_TRUE(da.DiagramSetGridSize[1]->isChecked());
    da.DiagramSetGridSize[2]->trigger();
    // 5 mm at 96 pixels per inch is about 18.898 pixels; the tight tolerance rules out rounding to
    // whole pixels.
    EXPECT_NEAR(d->SnapGrid()->SizeX(), 5 * 96 / 25.4, 1e-9);
    EXPECT_NEAR(d->SnapGrid()->SizeY(), 5 * 96 / 25.4, 1e-9);
    ActionUpdater::UpdateAll();
    EXPECT_TRUE(da.DiagramSetGridSize[2]->isChecked());
    EXPECT_FALSE(da.DiagramSetGridSize[1]->isChecked());

    // Both are undone step by step.
    da.DiagramUndoAction1->trigger();
    // The latest change goes first: the size returns to 2 mm, about 7.559 pixels, while snapping
    // is undone by the second step.
    EXPECT_NEAR(d->SnapGrid()->SizeX(), 2 * 96 / 25.4, 1e-9);
    da.DiagramUndoAction1->trigger();
    EXPECT_FALSE(d->SnapGrid()->Active());

}

} // namespace
