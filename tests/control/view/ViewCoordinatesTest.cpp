// Coordinates, zoom, the drawing's extent and the scroll ranges, checked on a
// diagram without a window (the diagram is told its client area directly).
#include <gtest/gtest.h>

#include <memory>

#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "support/TestSupport.h"

namespace {

// Checks how the view turns diagram units into client pixels and how zoom, rulers, blocks and the
// client area decide the scroll ranges. A client coordinate is the diagram coordinate times the
// zoom, plus the ruler size, minus the scroll position. Tests usually set the client area first,
// since ranges and page steps are computed from it, then add blocks to widen the extent and read
// the scroll bars. A block left of or above the origin makes the view shift the blocks and scroll
// by the same distance, so the picture stays put.
struct ViewFixture : public testsupport::DiagramTest {

    // Gives both rulers the same size, so the drawing starts at (size, size) and the expected x
    // and y offsets are equal.
    void ShowRulers(int size)
    {
        for (TDiagramRuler* r : {diagram->LeftRuler(), diagram->TopRuler()}) {
            r->SetVisible(true);
            r->SetSize(size);
        }
    }

    // The bounds are set before the block joins, so the diagram meets it at its final place. The
    // tests with negative coordinates rely on this: the shift is triggered by joining.
    TDiagramBlock* AddBlock(int left, int top, int width, int height)
    {
        auto* b = new TDiagramBlock(form.get());
        b->SetBounds(left, top, width, height);
        b->SetDiagram(diagram);
        return b;
    }
};

TEST_F(ViewFixture, ScreenConversionAt200PercentWithRulers)
{
    ShowRulers(16);
    diagram->SetZoom(200);
    // 10 * 2 + 16 = 36, and back (36 - 16) / 2 = 10.
    EXPECT_EQ(diagram->DiagramToClient(Point(10, 10)), Point(36, 36));
    EXPECT_EQ(diagram->ClientToDiagram(Point(36, 36)), Point(10, 10));
    EXPECT_EQ(diagram->View()->ViewOrigin(), Point(16, 16));
    // Double points round once, ties to even: 10.25 * 2 + 16 = 36.5 -> 36.
    EXPECT_EQ(diagram->DiagramToClient(TPointX{10.25, 10.75}), Point(36, 38));
}

TEST_F(ViewFixture, ScreenConversionFollowsScrolling)
{
    ShowRulers(16);
    diagram->View()->SetClientArea(300, 200, 0);
    AddBlock(0, 0, 2000, 2000);
    diagram->HorzScrollBar()->SetPosition(100);
    diagram->VertScrollBar()->SetPosition(40);
    // The ruler size less the scroll position: 16 - 100 = -84 and 16 - 40 = -24.
    EXPECT_EQ(diagram->View()->ViewOrigin(), Point(-84, -24));
    EXPECT_EQ(diagram->DiagramToClient(Point(100, 40)), Point(16, 16));
    EXPECT_EQ(diagram->ClientToDiagram(Point(16, 16)), Point(100, 40));
    // At 50 % a client pixel is two units; odd results round to even.
    diagram->SetZoom(50);
    // Scrolling back to 0 puts the origin at (16, 16) again, so client 17 is one pixel into the
    // drawing, which is (17 - 16) / 0.5 = 2 units.
    diagram->HorzScrollBar()->SetPosition(0);
    diagram->VertScrollBar()->SetPosition(0);
    EXPECT_EQ(diagram->ClientToDiagram(Point(17, 17)), Point(2, 2));
    EXPECT_EQ(diagram->DiagramToClient(Point(3, 3)), Point(18, 18));  // 1.5 + 16 -> 18 (17.5 ties to even)
}

TEST_F(ViewFixture, RulerAtIncludesTheRulersOuterPixel)
{
    ShowRulers(16);
    // A ruler of size 16 covers pixels 0 to 16 inclusive; 17 is the first one outside. In the
    // corner, where both strips overlap, the top ruler wins.
    EXPECT_EQ(diagram->View()->RulerAt(Point(100, 16)), diagram->TopRuler());
    EXPECT_EQ(diagram->View()->RulerAt(Point(16, 100)), diagram->LeftRuler());
    EXPECT_EQ(diagram->View()->RulerAt(Point(5, 5)), diagram->TopRuler());
    EXPECT_EQ(diagram->View()->RulerAt(Point(17, 17)), nullptr);
    diagram->TopRuler()->SetVisible(false);
    // An invisible ruler takes no strip (a visible size of 0 still counts its own line).
    EXPECT_EQ(diagram->View()->RulerAt(Point(100, 1)), nullptr);
    EXPECT_EQ(diagram->View()->RulerAt(Point(100, 0)), diagram->TopRuler());
}

TEST_F(ViewFixture, ZoomIsClampedAndTruncated)
{
    struct Case { int write; int read; };
    // Values are clamped to 1..1000. The zoom is kept as a factor and read back truncated: 0.29 *
    // 100 comes out just below 29 in floating point, so it reads 28, and 57 reads 56 likewise.
    for (Case c : {Case{0, 1}, Case{-20, 1}, Case{5000, 1000}, Case{29, 28}, Case{57, 56}, Case{100, 100}, Case{250, 250}}) {
        diagram->SetZoom(c.write);
        EXPECT_EQ(diagram->Zoom(), c.read) << "writing " << c.write;
        EXPECT_EQ(diagram->TopRuler()->Zoom(), c.read);
        EXPECT_EQ(diagram->LeftRuler()->Zoom(), c.read);
    }
}

TEST_F(ViewFixture, WritingTheCurrentZoomDoesNothing)
{
    diagram->SetZoom(29);
    int before = diagram->RedrawRequests();
    // The new value is compared with the truncated reading, so writing 28 changes nothing: no
    // redraw is requested and the factor stays 0.29 instead of becoming 0.28.
    diagram->SetZoom(28);  // what it reads back
    EXPECT_EQ(diagram->RedrawRequests(), before);
    EXPECT_DOUBLE_EQ(diagram->View()->ZoomFactor(), 0.29);
}

TEST_F(ViewFixture, ZoomStepClicksWalkTheTable)
{
    // A rectangle this small (5 x 8) counts as a click, so ZoomStep moves to the next table entry
    // instead of fitting the rectangle. At either end of the table, 1000 or 5, further clicks
    // leave the zoom as it is.
    const TRect click = Rect(100, 100, 105, 108);
    std::vector<int> up;
    for (int i = 0; i < 10; ++i) {
        diagram->ZoomStep(true, click);
        up.push_back(diagram->Zoom());
    }
    EXPECT_EQ(up, (std::vector<int>{125, 150, 200, 300, 400, 600, 800, 1000, 1000, 1000}));
    diagram->SetZoom(100);
    std::vector<int> down;
    for (int i = 0; i < 10; ++i) {
        diagram->ZoomStep(false, click);
        down.push_back(diagram->Zoom());
    }
    // 0.6667 reads 66, 0.3333 reads 33 and 0.0833 reads 8.
    EXPECT_EQ(down, (std::vector<int>{75, 66, 50, 33, 25, 12, 8, 5, 5, 5}));
    // Between two entries the next one up is taken.
    diagram->SetZoom(110);
    diagram->ZoomStep(true, click);
    EXPECT_EQ(diagram->Zoom(), 125);
}

TEST_F(ViewFixture, ZoomStepToARectangleFitsAndCentresIt)
{
    ShowRulers(16);
    diagram->View()->SetClientArea(416, 316, 0);
    AddBlock(0, 0, 3000, 3000);
    // The drawing area is 400 x 300; a 200 x 100 rectangle fits at min(2, 3).
    diagram->ZoomStep(true, Rect(1000, 1000, 1200, 1100));
    EXPECT_EQ(diagram->Zoom(), 200);
    // The scaled centre less half the drawing area: 2200 - 200 = 2000 across and 2100 - 150 = 1950
    // down. The 3000 unit block keeps these positions within the scroll range.
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 2 * 1100 - 200);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 1050 * 2 - 150);
    // The rectangle's centre is now in the middle of the drawing area.
    EXPECT_EQ(diagram->DiagramToClient(Point(1100, 1050)), Point(216, 166));
    // Zooming out to a rectangle: max(200 * 2 / 416, 100 * 2 / 316) = 0.9615...
    diagram->ZoomStep(false, Rect(1000, 1000, 1200, 1100));
    // Zooming out starts from the present factor of 2 and divides by the whole client size, rulers
    // included. The larger quotient, 0.9615, is taken and reads 96.
    EXPECT_EQ(diagram->Zoom(), 96);
}

TEST_F(ViewFixture, EmptyDiagramRangesEqualTheClientSize)
{
    ShowRulers(16);
    // The third argument is the room a shown scroll bar takes. With no blocks neither bar is
    // shown, so the full 500 x 400 remains.
    diagram->View()->SetClientArea(500, 400, 17);
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 500);
    EXPECT_EQ(diagram->VertScrollBar()->Range(), 400);
    EXPECT_FALSE(diagram->HorzScrollBar()->IsShown());
    EXPECT_FALSE(diagram->VertScrollBar()->IsShown());
    EXPECT_EQ(diagram->ClientWidth(), 500);
}

TEST_F(ViewFixture, AutoScrollRangeFollowsTheRightmostObject)
{
    ShowRulers(16);
    diagram->View()->SetClientArea(500, 400, 0);
    AddBlock(1400, 10, 100, 50);  // right edge at 1500
    // The ruler, the right edge and one extra pixel: 16 + 1500 + 1 = 1517.
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 16 + 1501);
    EXPECT_EQ(diagram->VertScrollBar()->Range(), 400);
    EXPECT_EQ(diagram->HorzScrollBar()->ScrollRange(), 1517 - 500);
    EXPECT_TRUE(diagram->HorzScrollBar()->IsShown());
    // Zoom scales the extent.
    diagram->SetZoom(200);
    // Only the edge is scaled: 1500 * 2 = 3000, while the ruler's 16 and the extra pixel stay
    // unscaled.
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 16 + 3001);
}

TEST_F(ViewFixture, ShownBarsTakeRoomFromTheClientArea)
{
    diagram->View()->SetClientArea(500, 400, 17);
    AddBlock(0, 0, 1000, 100);  // wider than the area only
    EXPECT_TRUE(diagram->HorzScrollBar()->IsShown());
    EXPECT_FALSE(diagram->VertScrollBar()->IsShown());
    // The horizontal bar lies along the bottom, so it costs height: 400 - 17 = 383. The block is
    // only 100 high and still fits, so no vertical bar appears.
    EXPECT_EQ(diagram->ClientHeight(), 383);
    EXPECT_EQ(diagram->ClientWidth(), 500);
    EXPECT_EQ(diagram->HorzScrollBar()->ScrollRange(), 1001 - 500);
    // The bar's view size less a tenth makes a page; the line step is left alone.
    EXPECT_EQ(diagram->HorzScrollBar()->PageIncrement(), 450);
    EXPECT_EQ(diagram->HorzScrollBar()->Increment(), 8);
}

TEST_F(ViewFixture, WithAutoScrollOffTheRangesAreTheUsers)
{
    diagram->View()->SetClientArea(500, 400, 0);
    // With automatic ranges off, adding a block no longer touches the range. A negative range
    // becomes 0, and positions are held between 0 and the range less the view, 2000 - 500 = 1500.
    diagram->SetAutoScroll(false);
    diagram->HorzScrollBar()->SetRange(-5);
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 0);
    diagram->HorzScrollBar()->SetRange(2000);
    AddBlock(0, 0, 100, 100);
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 2000);
    diagram->HorzScrollBar()->SetPosition(5000);
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 1500);
    diagram->HorzScrollBar()->SetPosition(-3);
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 0);
    // An invisible bar cannot scroll.
    diagram->HorzScrollBar()->SetPosition(700);
    diagram->HorzScrollBar()->SetVisible(false);
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 0);
}

TEST_F(ViewFixture, AnObjectLeftOfTheOriginShiftsEverythingWithoutMovingThePicture)
{
    ShowRulers(16);
    diagram->View()->SetClientArea(400, 300, 0);
    TDiagramBlock* other = AddBlock(200, 100, 50, 50);
    TDiagramBlock* moved = AddBlock(50, 50, 60, 40);
    TPoint otherOnScreen = diagram->DiagramToClient(Point(other->Left(), other->Top()));
    // Both screen points are taken before the move, while the origin is unshifted, so they record
    // where the picture has to stay.
    TPoint movedOnScreen = diagram->DiagramToClient(Point(-30, 50));

    {
        MovingGuard moving(*diagram);
        moved->SetBounds(-30, 50, 60, 40);
    }
    // The block at -30 is brought to 0, so the other goes from 200 to 230 and the view scrolls by
    // 30. On screen 230 - 30 + 16 = 216, the same as 200 + 16 before.
    EXPECT_EQ(moved->Left(), 0);
    EXPECT_EQ(other->Left(), 230);
    EXPECT_EQ(other->Top(), 100);
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 30);
    EXPECT_EQ(diagram->DiagramToClient(Point(other->Left(), other->Top())), otherOnScreen);
    EXPECT_EQ(diagram->DiagramToClient(Point(moved->Left(), moved->Top())), movedOnScreen);
    EXPECT_EQ(diagram->LoadDepth(), 0);
}

TEST_F(ViewFixture, ShiftAtZoomMovesByDiagramUnits)
{
    diagram->View()->SetClientArea(400, 300, 0);
    diagram->SetZoom(200);
    // The shift is 15 in diagram units but 30 in scroll pixels, because the zoom is 2. Left is
    // already positive and stays at 10.
    TDiagramBlock* b = AddBlock(10, -15, 20, 20);  // scaled top edge -30
    EXPECT_EQ(b->Top(), 0);
    EXPECT_EQ(b->Left(), 10);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 30);
}

TEST_F(ViewFixture, UpdateExtentWaitsForTheOutermostUpdate)
{
    diagram->View()->SetClientArea(400, 300, 0);
    TDiagramBlock* b = nullptr;
    {
        // While the guard is alive the extent is not recomputed, so the block keeps -20. Leaving
        // the scope ends the outermost update and the shift brings it to 0.
        UpdateGuard update(*diagram);
        b = AddBlock(-20, 0, 10, 10);
        EXPECT_EQ(b->Left(), -20);
    }
    EXPECT_EQ(b->Left(), 0);
}

TEST_F(ViewFixture, MouseWheelScrollsOnlyWhenAModeIsSet)
{
    diagram->View()->SetClientArea(400, 300, 0);
    AddBlock(0, 0, 2000, 2000);
    diagram->VertScrollBar()->SetPosition(100);
    diagram->HorzScrollBar()->SetPosition(100);
    // No mode has been set yet, so the wheel does nothing. Once one is set, a notch of 120 moves
    // that bar by one line step of 8, and a negative value scrolls forward: 100 -> 108, then two
    // notches back give 92.
    diagram->View()->MouseWheel(-120);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 100);
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 100);
    diagram->SetMouseWheelMode(mwVertical);
    diagram->View()->MouseWheel(-120);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 108);
    diagram->View()->MouseWheel(120);
    diagram->View()->MouseWheel(120);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 92);
    diagram->SetMouseWheelMode(mwHorizontal);
    diagram->View()->MouseWheel(-120);
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), 108);
    EXPECT_EQ(diagram->VertScrollBar()->Position(), 92);
}

TEST_F(ViewFixture, ScrollBarStepsAndSmoothIncrement)
{
    diagram->View()->SetClientArea(400, 300, 0);
    // The block leaves plenty of range, so no step before the jump to the end is cut short.
    AddBlock(0, 0, 3000, 3000);
    TDiagramScrollBar* bar = diagram->VertScrollBar();
    bar->LineBy(1);
    EXPECT_EQ(bar->Position(), 8);
    // Without Smooth a page is the whole view height: 8 + 300 = 308.
    bar->PageBy(1);
    EXPECT_EQ(bar->Position(), 308);
    bar->ScrollTo(100000);
    EXPECT_EQ(bar->Position(), bar->ScrollRange());
    bar->ScrollTo(0);
    // Smooth: the line step follows the view (300 * 9 div 10 div 10 = 27), made
    // in four parts of 6 plus the remainder 3; a page is 270 in twelve parts.
    bar->SetSmooth(true);
    EXPECT_EQ(bar->Increment(), 27);
    bar->LineBy(1);
    EXPECT_EQ(bar->Position(), 27);
    // 270 in twelve parts is 12 * 22 = 264 with 6 left over; the remainder has to be scrolled too,
    // or the bar would stop at 291 instead of 297.
    bar->PageBy(1);
    EXPECT_EQ(bar->Position(), 297);
    // The same steps backwards must land exactly on 0, so the remainder has to count for negative
    // moves as well.
    bar->PageBy(-1);
    bar->LineBy(-1);
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ViewFixture, ResetSettingsRestoresTheView)
{
    diagram->SetZoom(300);
    diagram->View()->SetPrintZoomFactor(2);
    diagram->SetShowLinkPoints(false);
    diagram->SetPageMargins(Rect(1, 2, 3, 4));
    // Clear puts the view settings changed above back to their defaults, and the ruler's own zoom
    // has to follow the diagram's back to 100.
    diagram->Clear();
    EXPECT_EQ(diagram->Zoom(), 100);
    EXPECT_EQ(diagram->View()->PrintZoomFactor(), 1.0);
    EXPECT_TRUE(diagram->ShowLinkPoints());
    EXPECT_EQ(diagram->PageMargins(), Rect(50, 50, 50, 50));
    EXPECT_EQ(diagram->TopRuler()->Zoom(), 100);
}

TEST_F(ViewFixture, RulerVisibilityChangesTheRanges)
{
    diagram->View()->SetClientArea(400, 300, 0);
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 400);
    // Empty diagram: a drawing area of 400 - 20 = 380 plus the ruler's 20 gives 400 again. Once
    // the block's extent of 501 exceeds that area, the ruler adds to it: 521.
    ShowRulers(20);
    // The drawing area shrinks by the ruler, the range keeps covering the client.
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 400);
    AddBlock(0, 0, 500, 10);
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 20 + 501);
}

} // namespace
