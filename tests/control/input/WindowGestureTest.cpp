// Gestures on the real diagram window, driven with Qt's test mouse and keys
// on the offscreen platform: what a person does with the mouse.
#include <gtest/gtest.h>

#include <functional>

#include "WindowTestSupport.h"
#include "diagram/UndoStack.h"
#include "control/view/DiagramRuler.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

using namespace inputtest;

namespace {

// Sends mouse and key events to a real diagram window and checks what they do to the blocks, the
// selection, the cursor, the drawn frame and the undo steps. The tests put blocks at known places,
// perform a gesture through the fixture's helpers, then read the diagram and the event counts in
// log. At 100 % zoom a client pixel is one diagram unit, so press points can be read straight off
// the block rectangles. A whole drag is a press, two moves and a release; tests that interrupt a
// gesture send these parts one by one.
std::ostream& operator<<(std::ostream& os, const TRect& r)
{
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

// GoogleTest builds a new object of this class for each test, so blocks and selections made in one
// test don't reach the next.
class WindowGestures : public ::testing::Test, public WindowFixture {};

TEST_F(WindowGestures, ClickShiftClickAndMoveTheSelection)
{
    TDiagramBlock* a = AddBlock(20, 20);
    TDiagramBlock* b = AddBlock(120, 20);
    TDiagramBlock* c = AddBlock(220, 20);
    QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(a->Selected());
    QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, QPoint(140, 40));
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(c->Selected());
    // The press lands on b, which is already selected, and has no modifier. It must keep the
    // selection as it is, or a would stay behind.
    DragBy(QPoint(140, 40), QPoint(30, 50));
    EXPECT_EQ(a->BlockRect(), (TRect{50, 70, 100, 120}));
    EXPECT_EQ(b->BlockRect(), (TRect{150, 70, 200, 120}));
    // Two blocks moved, but the gesture reports itself once.
    EXPECT_EQ(log.afterMove, 1);
}

TEST_F(WindowGestures, GridSnapsTheDisplacementNotThePosition)
{
    ActiveGrid(7.55905511811024);
    struct Case {
        int by;
        int moved;
    };
    // 3 pixels round to no grid step; 5 pixels to one step of 7.56, which is 8 units.
    const Case cases[] = {{3, 0}, {5, 8}, {-5, -8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        // 101 and 53 lie off the grid on purpose. Moved by 5, the left edge would be at 106, and
        // snapping that position would leave it at 106 (14 steps of 7.56). Snapping the
        // displacement gives 101 + 8 = 109.
        TDiagramBlock* a = AddBlock(101, 53);
        // Reset after the block is added, so that the counts cover the drag alone.
        log = {};
        DragBy(QPoint(120, 70), QPoint(c.by, c.by));
        EXPECT_EQ(a->Left(), 101 + c.moved);
        EXPECT_EQ(a->Top(), 53 + c.moved);
        EXPECT_EQ(log.afterMove, c.moved != 0 ? 1 : 0);
        EXPECT_EQ(log.modified > 0, c.moved != 0);
        // The next case puts its block at the same place, where the press must not meet this one.
        delete a;
    }
}

TEST_F(WindowGestures, EscapeDuringAMoveLeavesEverythingInPlace)
{
    TDiagramBlock* a = AddBlock(60, 60, 100, 80);
    window->RenderFrame();
    const QImage before = window->Frame().copy();
    MousePress(QPoint(80, 80));
    window->RenderFrame();
    // The reference is taken after the press, because pressing may already change the picture by
    // selecting the block. Escape takes back the move, not the press. The deep copy keeps later
    // drawing out of the reference.
    const QImage pressed = window->Frame().copy();
    MouseMove(QPoint(120, 100));
    MouseMove(QPoint(180, 160));
    EXPECT_NE(window->Frame(), pressed);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(window->Frame(), pressed);
    // The button is still down after Escape, so its release arrives as usual and must not apply
    // the cancelled move.
    MouseRelease(QPoint(180, 160));
    EXPECT_EQ(a->BlockRect(), (TRect{60, 60, 160, 140}));
    EXPECT_EQ(log.afterMove, 0);
    EXPECT_EQ(diagram->MouseState(), msIdle);
    (void)before;
}

TEST_F(WindowGestures, CtrlArrowNudgesByTheGridAndShiftArrowDoesNothing)
{
    TDiagramBlock* a = AddBlock(40, 40);
    a->SetSelected(true);
    // Keys go to the window itself, while the mouse events go to its viewport.
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(a->Left(), 41);
    ActiveGrid(7.55905511811024);
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::ControlModifier);
    // With the grid active a nudge is one grid step, 7.56 rounded to 8: 41 + 8 = 49. The block is
    // not pulled onto a grid line, the nearest of which are at about 45 and 53.
    EXPECT_EQ(a->Left(), 49);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(a->Top(), 48);
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(window.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(a->BlockRect(), (TRect{49, 48, 99, 98}));
}

TEST_F(WindowGestures, ArrowKeysSelectTheNeighbour)
{
    // With blocks of 50 x 50 the centres are (125, 225) here, (135, 125) for the expected
    // neighbour and (525, 185) for the third. The third is only 40 units higher against 100, so
    // choosing by height alone would pick the wrong block.
    TDiagramBlock* a = AddBlock(100, 200);
    TDiagramBlock* up = AddBlock(110, 100);
    AddBlock(500, 160);  // above, but far outside the cone
    a->SetSelected(true);
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_TRUE(up->Selected());
    EXPECT_FALSE(a->Selected());
    EXPECT_EQ(diagram->SelectedCount(), 1);
}

TEST_F(WindowGestures, ClickInsertAndDragInsert)
{
    diagram->StartInsert("", false);
    QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(70, 90));
    ASSERT_EQ(diagram->BlockCount(), 1);
    // A click gives no size, so the block gets the default 50 x 50 with its top-left corner at the
    // click.
    EXPECT_EQ(diagram->Blocks(0)->BlockRect(), (TRect{70, 90, 120, 140}));
    EXPECT_TRUE(diagram->Blocks(0)->Selected());

    diagram->StartInsert("", false);
    DragBy(QPoint(200, 100), QPoint(100, 80));
    ASSERT_EQ(diagram->BlockCount(), 2);
    // A drag gives both corners: pressed at (200, 100), released at (300, 180).
    EXPECT_EQ(diagram->Blocks(1)->BlockRect(), (TRect{200, 100, 300, 180}));
    EXPECT_FALSE(diagram->Blocks(0)->Selected());
}

TEST_F(WindowGestures, ZoomScalesTheGestures)
{
    TDiagramBlock* a = AddBlock(20, 20, 100, 60);
    diagram->SetZoom(200);
    // Lets the window handle whatever the zoom change has queued before the mouse goes down.
    QApplication::processEvents();
    // The block spans client (40, 40)-(240, 160); 30 pixels are 15 units.
    DragBy(QPoint(60, 60), QPoint(30, 30));
    EXPECT_EQ(a->BlockRect(), (TRect{35, 35, 135, 95}));
    // Its bottom-right handle is at client (270, 190); within 5 pixels it is hit,
    // and the drag counts from the handle: (43, 23) pixels are (21.5, 11.5)
    // units, rounded to even.
    a->SetSelected(true);
    DragBy(QPoint(273, 193), QPoint(40, 20));
    // The displacement is rounded, not the new edge: 135 + 22 = 157 and 95 + 12 = 107. Rounding
    // the edges 156.5 and 106.5 to even would give 156 and 106.
    EXPECT_EQ(a->BlockRect(), (TRect{35, 35, 157, 107}));
}

TEST_F(WindowGestures, TheWindowShowsTheCursorOfWhatIsUnderTheMouse)
{
    TDiagramBlock* a = AddBlock(50, 50, 100, 60);
    a->SetSelected(true);
    // The bottom-right corner of the selected block, then the middle of its top side, then empty
    // space.
    MouseMove(QPoint(150, 110));
    EXPECT_EQ(View()->cursor().shape(), Qt::SizeFDiagCursor);
    MouseMove(QPoint(100, 50));
    EXPECT_EQ(View()->cursor().shape(), Qt::SizeVerCursor);
    MouseMove(QPoint(300, 300));
    EXPECT_EQ(View()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WindowGestures, PressesOnARulerAreIgnored)
{
    diagram->TopRuler()->SetVisible(true);
    diagram->LeftRuler()->SetVisible(true);
    QApplication::processEvents();
    TDiagramBlock* a = AddBlock(0, 0, 100, 100);
    // Selected and lying under the press point, the block would follow the drag if the ruler let
    // the press through.
    a->SetSelected(true);
    // On the top ruler, over the block.
    DragBy(QPoint(60, 5), QPoint(40, 40));
    EXPECT_EQ(a->BlockRect(), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(diagram->MouseState(), msIdle);
}

TEST_F(WindowGestures, EachGestureThatChangesSomethingRecordsOneNamedStep)
{
    // A block at (100, 100)-(200, 160): its bottom-right handle is at (200, 160),
    // its rotation handle at (190, 130), its centre at (150, 130).
    struct Case {
        const char* what;
        // Whether the block is selected before the gesture; the cases that grab a handle set it.
        bool selected;
        std::function<void()> gesture;
        // The expected name of the undo step; empty means that no step is recorded and the
        // document is unchanged. For the rotations, (190, 130) moved by (-40, 50) ends at (150,
        // 180), straight below the centre and so a quarter turn, while (3, 1) turns by little more
        // than one degree and snaps back.
        QString step;
    };
    auto escape = [&] { QTest::keyClick(window.get(), Qt::Key_Escape); };
    const Case cases[] = {
        {"a move", false, [&] { DragBy(QPoint(120, 120), QPoint(30, 20)); }, "move"},
        {"a click without moving", false, [&] { QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(120, 120)); }, ""},
        {"a move back to the start before the release", false,
         [&] {
             MousePress(QPoint(120, 120));
             MouseMove(QPoint(170, 150));
             // Back at the press point the total displacement is zero, so the release has nothing
             // to record although the preview did move.
             MouseMove(QPoint(120, 120));
             MouseRelease(QPoint(120, 120));
         },
         ""},
        {"Escape during a move", false,
         [&] {
             MousePress(QPoint(120, 120));
             MouseMove(QPoint(170, 150));
             escape();
             MouseRelease(QPoint(170, 150));
         },
         ""},
        {"a resize", true, [&] { DragBy(QPoint(200, 160), QPoint(20, 10)); }, "resize"},
        {"a press and release on a handle", true, [&] { QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(200, 160)); }, ""},
        {"a resize back to the same rectangle", true,
         [&] {
             MousePress(QPoint(200, 160));
             MouseMove(QPoint(240, 200));
             MouseMove(QPoint(200, 160));
             MouseRelease(QPoint(200, 160));
         },
         ""},
        {"Escape during a resize", true,
         [&] {
             MousePress(QPoint(200, 160));
             MouseMove(QPoint(240, 200));
             escape();
             MouseRelease(QPoint(240, 200));
         },
         ""},
        // Turning is a handle drag too.
        {"a rotation", true, [&] { DragBy(QPoint(190, 130), QPoint(-40, 50)); }, "resize"},
        {"a rotation that snaps back to the same angle", true, [&] { DragBy(QPoint(190, 130), QPoint(3, 1)); }, ""},
        {"a click insert", false,
         [&] {
             diagram->StartInsert("", false);
             QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(300, 250));
         },
         "insert"},
        {"a drag insert", false,
         [&] {
             diagram->StartInsert("", false);
             DragBy(QPoint(250, 200), QPoint(80, 60));
         },
         "insert"},
        {"Escape during an insertion", false,
         [&] {
             diagram->StartInsert("", false);
             MousePress(QPoint(250, 200));
             MouseMove(QPoint(330, 260));
             escape();
             MouseRelease(QPoint(330, 260));
         },
         ""},
        {"a rubber band", false, [&] { DragBy(QPoint(300, 250), QPoint(-150, -100)); }, ""},
        {"a Shift+click", false, [&] { QTest::mouseClick(View(), Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 120)); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        diagram->Clear();
        TDiagramBlock* a = AddBlock(100, 100, 100, 60);
        a->SetSelected(c.selected);
        // Comes after the setup, so that Current() counts from 0 and only the gesture can raise
        // it.
        diagram->ClearUndoStack();
        // The saved text stands for the whole document. It must not depend on the selection: a
        // Shift+click selects the block, and yet its case expects equal texts.
        const QByteArray before = diagram->SaveToText();
        c.gesture();
        EXPECT_EQ(diagram->MouseState(), msIdle);
        EXPECT_EQ(diagram->NextUndoAction(), c.step);
        EXPECT_EQ(diagram->UndoStack()->Current(), c.step.isEmpty() ? 0 : 1);
        const QByteArray after = diagram->SaveToText();
        // Checked in both directions: a change without a step fails, and so does a step without a
        // change.
        EXPECT_EQ(after != before, !c.step.isEmpty());
        if (!c.step.isEmpty()) {
            // The step holds the result of the gesture.
            diagram->Undo();
            // Undo must restore the document byte for byte, not just the block that was touched.
            EXPECT_EQ(diagram->SaveToText(), before);
            diagram->Redo();
            EXPECT_EQ(diagram->SaveToText(), after);
        }
    }

    // A keyboard nudge moves the selection and records nothing.
    diagram->Clear();
    TDiagramBlock* a = AddBlock(100, 100, 100, 60);
    a->SetSelected(true);
    diagram->ClearUndoStack();
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(a->Left(), 101);
    EXPECT_TRUE(diagram->NextUndoAction().isEmpty());
}

TEST_F(WindowGestures, ScreenshotOfAResizeInProgress)
{
    diagram->TopRuler()->SetVisible(true);
    diagram->LeftRuler()->SetVisible(true);
    diagram->SnapGrid()->SetVisible(true);
    QApplication::processEvents();
    AddBlock(40, 40, 120, 70);
    TDiagramBlock* b = AddBlock(220, 60, 100, 100);
    b->SetAngle(30);
    AddBlock(90, 200, 160, 60);
    b->SetSelected(true);
    window->RenderFrame();
    // Taken with the block already selected, so its handles are part of the picture that Escape
    // must bring back.
    const QImage before = window->Frame().copy();
    // Drag the bottom-right handle of the turned block outwards and hold it there.
    TStretchHandle* h = b->HandleByIndex(5);
    // The block is turned by 30 degrees, so the handle is not at a corner of its rectangle. Its
    // place is asked for in diagram units and converted to the client point the mouse needs.
    TPoint hp = diagram->DiagramToClient(b->GetHandlePosition(h));
    const QPoint start(hp.X, hp.Y);
    MousePress(start);
    MouseMove(start + QPoint(20, 10));
    MouseMove(start + QPoint(40, 30));
    EXPECT_EQ(diagram->MouseState(), msHandleDrag);
    const QString path = testsupport::OutputDir() + "/input-resize-preview.png";
    // Saved while the button is still down, so the picture shows the preview.
    EXPECT_TRUE(window->grab().save(path));
    EXPECT_NE(window->Frame(), before);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    MouseRelease(start + QPoint(40, 30));
    window->RenderFrame();
    EXPECT_EQ(window->Frame(), before);
    // A cancelled resize must not be reported as a finished one.
    EXPECT_EQ(log.afterResize, 0);
}

} // namespace
