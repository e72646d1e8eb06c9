// The new shapes under the mouse: the arrow's yellow handle, a polygon drawn
// point by point and its vertices dragged, each one undo step.
#include <gtest/gtest.h>

#include "blocks/Arrows.h"
#include "blocks/PolygonBlock.h"
#include "diagram/Canvas.h"
#include "diagram/DragInfo.h"
#include "control/input/InputTestSupport.h"
#include "diagram/StretchHandle.h"

using namespace inputtest;

namespace {

class ShapeGestures : public ::testing::Test, public DiagramFixture {
protected:
    ShapeGestures() { diagram->ClearUndoStack(); }
};

} // namespace

TEST_F(ShapeGestures, TheYellowHandleReshapesAnArrowInOneUndoStep)
{
    auto* b = static_cast<TCustomArrowBlock*>(diagram->CreateDControl(TStandardArrowBlock::StaticClassInfo(), {}));
    b->SetBounds(50, 50, 100, 100);
    b->SetDiagram(diagram);
    diagram->PushUndoStack("insert");
    b->SetSelected(true);
    const TPoint h = b->GetHandlePosition(b->ShaftHandle());
    ASSERT_EQ(h, (TPoint{110, 80}));
    const QImage before = overlay.Frame;
    Press(h.X, h.Y);
    EXPECT_EQ(diagram->MouseState(), msHandleDrag);
    Move(h.X + 5, h.Y + 5);
    Move(h.X + 10, h.Y + 10);
    // The preview is on the screen, the block not yet changed.
    EXPECT_NE(overlay.Frame, before);
    EXPECT_EQ(b->ShaftWidth(), 40);
    Release(h.X + 10, h.Y + 10);
    EXPECT_EQ(overlay.Frame, before);
    EXPECT_EQ(b->ShaftWidth(), 20);
    EXPECT_EQ(b->ShaftLength(), 70);
    EXPECT_EQ(b->BlockRect(), (TRect{50, 50, 150, 150}));
    EXPECT_EQ(log.afterResize, 1);
    EXPECT_EQ(diagram->NextUndoAction(), "resize");
    diagram->Undo();
    EXPECT_EQ(static_cast<TCustomArrowBlock*>(diagram->Blocks(0))->ShaftWidth(), 40);
}

TEST_F(ShapeGestures, APolygonIsDrawnClickByClickAndReshapedByItsVertices)
{
    ASSERT_EQ(diagram->StartInsert("TPolygonBlock", false), msPointWait);
    for (TPoint p : {TPoint{10, 10}, TPoint{110, 10}, TPoint{110, 60}}) {
        Press(p.X, p.Y);
        Move(p.X, p.Y);
        Release(p.X, p.Y);
    }
    Press(110, 60, {ssDouble});
    Release(110, 60);
    ASSERT_EQ(diagram->BlockCount(), 1);
    auto* b = dynamic_cast<TPolygonBlock*>(diagram->Blocks(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->BlockRect(), (TRect{10, 10, 110, 60}));
    EXPECT_EQ(b->Points()->Count(), 3);
    EXPECT_TRUE(b->Selected());
    EXPECT_EQ(diagram->NextUndoAction(), "insert");

    Drag(110, 60, 130, 60);
    EXPECT_EQ(b->Points()->Items(2)->X(), 130);
    EXPECT_EQ(b->BlockRect(), (TRect{10, 10, 130, 60}));
    EXPECT_EQ(diagram->NextUndoAction(), "resize");
    // A vertex moved inside the box leaves the bounds alone but is still a step.
    Drag(110, 10, 100, 20);
    EXPECT_EQ(b->Points()->Items(1)->X(), 100);
    EXPECT_EQ(log.afterResize, 2);
    diagram->Undo();
    auto* u = static_cast<TPolygonBlock*>(diagram->Blocks(0));
    EXPECT_EQ(u->Points()->Items(1)->X(), 110);
}

// Each step of a vertex drag redraws only the edges at the vertex; the frame
// must still show the whole moved outline, and nothing once the drag is over.
TEST_F(ShapeGestures, AVertexDragShowsTheWholeMovedOutlineAndLeavesNothingBehind)
{
    ASSERT_EQ(diagram->StartInsert("TPolygonBlock", false), msPointWait);
    for (TPoint p : {TPoint{20, 20}, TPoint{150, 30}, TPoint{160, 120}, TPoint{40, 140}}) {
        Press(p.X, p.Y);
        Move(p.X, p.Y);
        Release(p.X, p.Y);
    }
    Press(40, 140, {ssDouble});
    Release(40, 140);
    auto* b = dynamic_cast<TPolygonBlock*>(diagram->Blocks(0));
    ASSERT_NE(b, nullptr);
    const QImage before = overlay.Frame;
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "released");
        Press(160, 120);
        ASSERT_EQ(diagram->MouseState(), msHandleDrag);
        for (TPoint p : {TPoint{170, 125}, TPoint{190, 160}, TPoint{130, 90}, TPoint{180, 150}})
            Move(p.X, p.Y);
        QImage whole = before;
        {
            TCanvas canvas(&whole);
            THandleDragInfo info;
            info.Canvas = &canvas;
            info.Handle = b->Points()->Items(2)->VertexHandle();
            info.Delta = {20, 30};
            info.Mode = dmDraw;
            b->ResizeDrag(info);
        }
        ASSERT_NE(whole, before);
        EXPECT_EQ(overlay.Frame, whole);
        if (cancel)
            Key(Qt::Key_Escape);
        else
            Release(180, 150);
        EXPECT_EQ(overlay.Frame, before);
    }
    EXPECT_EQ(b->Points()->Items(2)->X(), 180);
}
