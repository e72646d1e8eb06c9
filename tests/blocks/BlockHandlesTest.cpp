// Block handles: where they sit, which cursor they show, and the geometry of
// resizing and rotating by dragging them, including the inverted preview outline.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "blocks/Electric.h"
#include "blocks/Flowchart.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/DragInfo.h"
#include "diagram/StretchHandle.h"

namespace {

std::ostream& operator<<(std::ostream& os, const TRect& r)
{
    return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

std::ostream& operator<<(std::ostream& os, const TPoint& p)
{
    return os << "(" << p.X << ", " << p.Y << ")";
}

// Fixture with a plain block that belongs to no diagram, so the tests see the geometry alone.
// Handles are addressed by number: 0 rotates, 1 to 8 run clockwise from the top left corner.
class BlockHandles : public ::testing::Test {
protected:
    std::unique_ptr<TDiagramBlock> block = std::make_unique<TDiagramBlock>();

    void Place(int l, int t, int r, int b, double angle = 0)
    {
        block->SetBounds(l, t, r - l, b - t);
        block->SetAngle(angle);
    }
    TStretchHandle* H(int index) { return block->HandleByIndex(index); }
    // Calculates the rectangle a drag would give and leaves the block as it is. The displacement
    // is measured on the screen, also for a turned block.
    TRect Resize(int index, int dx, int dy) { return block->CalcResizeRect(H(index), dx, dy); }
};

TEST_F(BlockHandles, NineHandlesOnCornersSideMiddlesAndTheRotationSpot)
{
    Place(10, 20, 110, 80);
    ASSERT_EQ(block->Handles()->Count(), 9);
    struct Case {
        int index;
        THandleStyle style;
        TPoint position;
        TCursor cursor;
    };
    // The rotation handle is at 90 percent of the width and half the height, here (10 + 90, 20 +
    // 30) = (100, 50).
    const Case cases[] = {
        {1, hsSize, {10, 20}, crSizeNWSE}, {2, hsSize, {60, 20}, crSizeNS},
        {3, hsSize, {110, 20}, crSizeNESW}, {4, hsSize, {110, 50}, crSizeWE},
        {5, hsSize, {110, 80}, crSizeNWSE}, {6, hsSize, {60, 80}, crSizeNS},
        {7, hsSize, {10, 80}, crSizeNESW}, {8, hsSize, {10, 50}, crSizeWE},
        {0, hsRotate, {100, 50}, crHandPoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TStretchHandle* h = H(c.index);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Style(), c.style);
        EXPECT_EQ(block->GetHandlePosition(h), c.position);
        EXPECT_EQ(h->Cursor(), c.cursor);
    }
}

TEST_F(BlockHandles, BuildingAgainReusesTheHandles)
{
    // OrX is a place in reference units. Building has to set the wrong 77 back to the right edge
    // at 100, and the count shows that no second set was added.
    H(3)->SetOrX(77);
    block->BuildHandles();
    EXPECT_EQ(block->Handles()->Count(), 9);
    EXPECT_EQ(H(3)->OrX(), 100);
}

// Handles are made when first asked for: whenever that is, they sit where
// and show what handles made with the block and kept up since would.
TEST(BlockHandlesMadeLate, MatchHandlesKeptUpSinceTheBlockWasMade)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TCustomDiagramBlock>()> make;
    };
    const Case cases[] = {
        {"plain", [] { return std::make_unique<TDiagramBlock>(); }},
        {"tall reference", [] { return std::make_unique<TFlowListBlock>(); }},
        {"two-pin electric", [] { return std::make_unique<TElectricBlock>(); }},
        {"own layout", [] { return std::make_unique<TLampBlock>(); }},
    };
    const double angles[] = {0, 30, 100, 215};
    for (const Case& c : cases) {
        for (double angle : angles) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << angle);
            std::unique_ptr<TCustomDiagramBlock> early = c.make();
            // Asking for the count makes the handles of this block now, before bounds and angle
            // change. Those of the other block are first asked for in the count check after the
            // changes.
            ASSERT_GT(early->Handles()->Count(), 0);
            std::unique_ptr<TCustomDiagramBlock> late = c.make();
            for (TCustomDiagramBlock* b : {early.get(), late.get()}) {
                b->SetBounds(15, 25, 120, 70);
                b->SetAngle(angle);
            }
            ASSERT_EQ(late->Handles()->Count(), early->Handles()->Count());
            for (int i = 0; i < early->Handles()->Count(); ++i) {
                SCOPED_TRACE(i);
                const TStretchHandle* e = early->Handles()->Items(i);
                const TStretchHandle* l = late->Handles()->Items(i);
                EXPECT_EQ(l->Data(), e->Data());
                EXPECT_EQ(l->Style(), e->Style());
                EXPECT_EQ(l->Cursor(), e->Cursor());
                EXPECT_EQ(late->GetHandlePosition(l), early->GetHandlePosition(e));
            }
        }
    }
}

TEST(BlockHandlesMadeLate, AreNoChangeOfTheBlock)
{
    TComponent form;
    TatDiagram diagram(&form);
    auto* block = new TDiagramBlock(&form);
    block->SetDiagram(&diagram);
    block->SetSelected(true);
    // After the push the block must be unmarked, whatever attaching and selecting did before.
    // Otherwise the last check could not tell whether making the handles marked it.
    diagram.PushUndoStack("select");
    ASSERT_FALSE(block->ChangeMarked());
    block->Handles();
    EXPECT_FALSE(block->ChangeMarked());
}

TEST_F(BlockHandles, HandlePositionsTurnWithTheBlock)
{
    Place(0, 0, 100, 60, 90);
    // Turned a quarter clockwise about (50, 30): the right middle is at the bottom middle.
    EXPECT_EQ(block->GetHandlePosition(H(4)), (TPoint{50, 80}));
    // Handle 1 is offset from the centre by (-50, -30). A quarter turn makes that (30, -50), so it
    // ends up at (80, -20).
    EXPECT_EQ(block->GetHandlePosition(H(1)), (TPoint{80, -20}));
}

TEST_F(BlockHandles, SizeCursorsShiftOnePlaceEvery45Degrees)
{
    struct Case {
        double angle;
        TCursor handle1;
        TCursor handle2;
    };
    // In effect 22.5 is added to the angle, the sum is divided by 45, and the whole part counts
    // the places: 22.4 gives 0, 22.5 gives 1, 90 gives 2. There are four cursors, so the pattern
    // repeats after 180 degrees.
    const Case cases[] = {
        {0, crSizeNWSE, crSizeNS},
        {22.4, crSizeNWSE, crSizeNS},
        {22.5, crSizeNS, crSizeNESW},
        {90, crSizeNESW, crSizeWE},
        {180, crSizeNWSE, crSizeNS},
        {337.5, crSizeNWSE, crSizeNS},  // a = 8 wraps to the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        block->SetAngle(c.angle);
        EXPECT_EQ(H(1)->Cursor(), c.handle1);
        EXPECT_EQ(H(2)->Cursor(), c.handle2);
        EXPECT_EQ(H(0)->Cursor(), crHandPoint);
    }
}

TEST_F(BlockHandles, ResizeClampsToTheMinimumSizeAndKeepsTheFixedCorner)
{
    struct Case {
        const char* what;
        int handle, dx, dy;
        TRect expected;
    };
    // Neither side goes below 40: 100 - 90 = 10 becomes 40. A side handle ignores movement across
    // its own direction, which the 999 values would expose. After clamping, a corner is put back
    // on the anchor, but not necessarily the one that was there before.
    const Case cases[] = {
        {"plain corner drag", 5, 20, 10, {0, 0, 120, 70}},
        {"width clamped, top-left stays", 5, -90, 0, {0, 0, 40, 60}},
        {"past the fixed corner: bottom-left lands on the anchor", 1, 90, 50, {100, 20, 140, 60}},
        {"right side", 4, 30, 999, {0, 0, 130, 60}},
        {"top side", 2, 999, -15, {0, -15, 100, 60}},
        {"left side", 8, -10, 0, {-10, 0, 100, 60}},
        {"bottom side", 6, 0, 5, {0, 0, 100, 65}},
        {"height clamped grows upwards, its bottom-left then lands on the anchor", 6, 0, -50, {0, -40, 100, 0}},
        {"top-right corner", 3, 10, -10, {0, -10, 110, 60}},
        {"bottom-left corner", 7, -10, 10, {-10, 0, 100, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place(0, 0, 100, 60);
        EXPECT_EQ(Resize(c.handle, c.dx, c.dy), c.expected);
    }
}

TEST_F(BlockHandles, KeepRatioFollowsTheSmallerSide)
{
    // The ratio is that of the block before the drag. At 100 x 50, widening by 100 asks for 200 x
    // 50; the height of 50 leads and gives a width of 100 again. At 50 x 100, taking 10 off the
    // width leaves 40, so the height becomes 80 and the top moves to 20.
    block->SetRestrictions({crKeepRatio});
    Place(0, 0, 100, 50);
    // w >= h: the height drives, so widening alone changes nothing.
    EXPECT_EQ(Resize(5, 100, 0), (TRect{0, 0, 100, 50}));
    // Growing both: height 100 gives width 200.
    EXPECT_EQ(Resize(5, 100, 50), (TRect{0, 0, 200, 100}));
    // A tall block narrowed from the left: the width drives, the bottom stays,
    // and the right side is put back on its anchor.
    Place(0, 0, 50, 100);
    EXPECT_EQ(Resize(8, 10, 0), (TRect{10, 20, 50, 100}));
}

TEST_F(BlockHandles, KeepRatioOnABlockWithoutWidthDoesNotDivideByZero)
{
    block->SetRestrictions({crKeepRatio});
    // The width is 0 and the height 50, so there is no ratio to keep. The drag is taken as it
    // comes: 0 + 50 wide and still 50 high.
    Place(10, 10, 10, 60);
    EXPECT_EQ(Resize(5, 50, 0), (TRect{10, 10, 60, 60}));
}

TEST_F(BlockHandles, ResizingATurnedBlockKeepsItsFixedSideOnTheScreen)
{
    Place(0, 0, 100, 60, 90);
    const TPoint leftTopBefore = block->GetHandlePosition(H(1));
    const TPoint leftBottomBefore = block->GetHandlePosition(H(7));
    // Handle 4 sits at the bottom middle on the screen; pulling it down widens the block.
    TRect r = Resize(4, 0, 20);
    // Turned back by 90 degrees, 20 down the screen is 20 along the width, which becomes 120. For
    // the other end to stay put, the centre moves by half of that, from (50, 30) to (50, 40). The
    // unturned rectangle around it spans 50 - 60 to 50 + 60 and 40 - 30 to 40 + 30, so Top changes
    // although the height does not.
    EXPECT_EQ(r, (TRect{-10, 10, 110, 70}));
    block->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    EXPECT_EQ(block->GetHandlePosition(H(1)), leftTopBefore);
    EXPECT_EQ(block->GetHandlePosition(H(7)), leftBottomBefore);
}

TEST_F(BlockHandles, ClampedResizeOfATurnedBlockStillPinsTheAnchor)
{
    Place(0, 0, 100, 60, 30);
    const TPoint anchor = block->GetHandlePosition(H(1));
    const TPoint corner = block->GetHandlePosition(H(5));
    // Dragged almost onto the opposite corner: both sides fall below the minimum.
    TRect r = Resize(5, anchor.X - corner.X + 3, anchor.Y - corner.Y + 3);
    EXPECT_EQ(r.Width(), 40);
    EXPECT_EQ(r.Height(), 40);
    // One corner of the clamped block (whichever is nearest) sits on the anchor.
    block->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    int onAnchor = 0;
    for (int corner : {1, 3, 5, 7}) {
        TPoint p = block->GetHandlePosition(H(corner));
        // Rounding after the turn can shift a corner by one pixel. Two corners cannot both match,
        // as the sides are 40 long, so the count must be exactly 1.
        onAnchor += std::abs(p.X - anchor.X) <= 1 && std::abs(p.Y - anchor.Y) <= 1;
    }
    EXPECT_EQ(onAnchor, 1);
}

TEST_F(BlockHandles, NoResizeKeepsTheRectangle)
{
    block->SetRestrictions({crNoResize});
    Place(0, 0, 100, 60);
    EXPECT_EQ(Resize(5, 50, 50), (TRect{0, 0, 100, 60}));
}

TEST_F(BlockHandles, RotationSnapsToFiveDegrees)
{
    Place(0, 0, 100, 100);  // centre (50, 50); rotation handle at (90, 50)
    struct Case {
        const char* what;
        int dx, dy;
        double expected;
    };
    // The angle is that of the line from the centre to the dragged handle. Left of the centre 180
    // is added to the arctangent, so an offset of (-100, -100) gives 45 + 180 = 225 and not -135.
    // On the centre itself there is no direction, and the result is 0.
    const Case cases[] = {
        {"straight below the centre", -40, 40, 90},
        {"upper left at 45 degrees", -140, -100, 225},
        {"straight above", -40, -40, -90},
        {"on the centre itself", -40, 0, 0},
        {"atan(1/2) = 26.6 snaps to 25", 0, 20, 25},
        {"atan(2) = 63.4 snaps to 65", -20, 40, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(block->CalcRotationAngle(H(0), c.dx, c.dy), c.expected);
    }
}

TEST_F(BlockHandles, RotationTiesRoundToAnEvenMultipleOfTheStep)
{
    Place(0, 0, 100, 100);
    struct Case {
        int step;
        int dy;
        double expected;
    };
    // Straight below or above the centre the raw angle is exactly 90 or -90.
    const Case cases[] = {{20, 40, 80}, {60, 40, 120}, {20, -40, -80}, {0, 40, 90}};
    // 90 / 20 = 4.5 goes to the even 4, which gives 80; 90 / 60 = 1.5 goes to 2, which gives 120;
    // -4.5 goes to -4, which gives -80. A step of 0 means no snapping and must not become a
    // divisor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        block->SetRotationStep(c.step);
        EXPECT_DOUBLE_EQ(block->CalcRotationAngle(H(0), -40, c.dy), c.expected);
    }
}

TEST_F(BlockHandles, NoRotationHidesTheHandleAndKeepsTheAngle)
{
    Place(0, 0, 100, 100, 30);
    block->SetRestrictions({crNoRotation});
    // NoPoint stands for a handle that is not shown. The angle set before the restriction is kept:
    // a drag that would otherwise give 90 returns 30.
    EXPECT_EQ(block->GetHandlePosition(H(0)), NoPoint);
    EXPECT_DOUBLE_EQ(block->CalcRotationAngle(H(0), -40, 40), 30);
}

TEST_F(BlockHandles, RotationDragCommitsTheSnappedAngle)
{
    Place(0, 0, 100, 100);
    THandleDragInfo info;
    // The handle decides what ResizeDrag does: number 0 turns the block about its centre, so the
    // rectangle stays the same.
    info.Handle = H(0);
    info.Mode = dmApply;
    info.Delta = {-40, 40};
    block->ResizeDrag(info);
    EXPECT_DOUBLE_EQ(block->Angle(), 90);
    EXPECT_EQ(block->BlockRect(), (TRect{0, 0, 100, 100}));
    // The handle now sits below the centre at (50, 90). Straight above the
    // centre is -90, which the block stores as 270.
    info.Delta = {0, -80};
    // The displacement counts from the handle's new place: (50, 90) moved by -80 is (50, 10), 40
    // above the centre.
    block->ResizeDrag(info);
    EXPECT_DOUBLE_EQ(block->Angle(), 270);
}

TEST_F(BlockHandles, ResizeDragChangesNothingUntilApplied)
{
    Place(0, 0, 100, 60);
    THandleDragInfo info;
    info.Handle = H(5);
    info.Delta = {20, 20};
    info.Mode = dmDraw;
    block->ResizeDrag(info);
    EXPECT_EQ(block->BlockRect(), (TRect{0, 0, 100, 60}));
    info.Mode = dmApply;
    block->ResizeDrag(info);
    EXPECT_EQ(block->BlockRect(), (TRect{0, 0, 120, 80}));
}

TEST_F(BlockHandles, InsertDragSizes)
{
    struct Case {
        const char* what;
        TControlRestrictions restrictions;
        TPoint start, end;
        // This flag, not the distance, tells a click from a drag. That is why 12 x 11 is kept as
        // dragged, although resizing would not go below 40.
        bool tiny;
        TRect expected;
    };
    // The default size is 50 x 50. With crNoResize the direction of the drag still counts: going
    // up and left from (100, 100) puts the box at 50 to 100, so the start point stays one of its
    // corners.
    const Case cases[] = {
        {"a click gives the default size at the click point", {}, {30, 40}, {32, 41}, true, {30, 40, 80, 90}},
        {"a drag of 100 x 80", {}, {30, 40}, {130, 120}, false, {30, 40, 130, 120}},
        {"a drag up and left is normalised", {}, {130, 120}, {30, 40}, false, {30, 40, 130, 120}},
        {"no resize, dragged up and left: default size above and left", {crNoResize}, {100, 100}, {20, 30}, false, {50, 50, 100, 100}},
        {"no resize, dragged down and right", {crNoResize}, {100, 100}, {300, 300}, false, {100, 100, 150, 150}},
        {"no minimum size applies", {}, {0, 0}, {12, 11}, false, {0, 0, 12, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDiagramBlock b;
        b.SetRestrictions(c.restrictions);
        TInsertDragInfo info;
        info.Mode = dmApply;
        info.StartPoint = c.start;
        info.EndPoint = c.end;
        info.TinyGesture = c.tiny;
        b.InsertDrag(info);
        EXPECT_EQ(b.BlockRect(), c.expected);
    }
}

TEST_F(BlockHandles, MoveDragAppliesOnlyTheLastPhase)
{
    Place(10, 10, 60, 60);
    TControlMoveInfo info;
    info.Delta = {5, -3};
    info.Mode = dmDraw;
    block->MoveDrag(info);
    EXPECT_EQ(block->BlockRect(), (TRect{10, 10, 60, 60}));
    info.Mode = dmApply;
    block->MoveDrag(info);
    EXPECT_EQ(block->BlockRect(), (TRect{15, 7, 65, 57}));
}

TEST_F(BlockHandles, OutlineIsDottedAndInvertsSoDrawingTwiceErases)
{
    for (double angle : {0.0, 30.0}) {
        SCOPED_TRACE(angle);
        QImage img(120, 120, QImage::Format_RGB32);
        // The inverse of this fill is (55, 35, 15), which cannot be mistaken for the fill itself
        // or for the red pen.
        img.fill(QColor(200, 220, 240));
        const QImage before = img.copy();
        {
            TCanvas canvas(&img);
            canvas.Pen()->SetColor(clRed);
            block->DrawOutline(&canvas, TRect{20, 20, 100, 90}, angle);
            // The canvas pen and brush are put back.
            EXPECT_EQ(canvas.Pen()->Mode(), pmCopy);
            EXPECT_EQ(canvas.Pen()->Style(), psSolid);
            EXPECT_EQ(canvas.Brush()->Style(), bsSolid);
        }
        int inverted = 0, other = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The top byte is masked off because the inversion with ~ flips it as well.
                QRgb p = img.pixel(x, y) & 0xFFFFFF;
                if (p == (~before.pixel(x, y) & 0xFFFFFF))
                    ++inverted;
                else if (p != (before.pixel(x, y) & 0xFFFFFF))
                    ++other;
            }
        EXPECT_GT(inverted, 60);
        EXPECT_EQ(other, 0);  // only inverted pixels, never the pen colour
        if (angle == 0) {
            // Dotted: along the top edge not every pixel is inverted.
            int onTop = 0;
            // The edge from 20 to 100 has 81 pixels; fewer than that means gaps, and more than 20
            // means the line is there.
            for (int x = 20; x <= 100; ++x)
                onTop += img.pixel(x, 20) != before.pixel(x, 20);
            EXPECT_GT(onTop, 20);
            EXPECT_LT(onTop, 81);
        }
        {
            // A new canvas has to hit the same dots, so the dot pattern must start at the same
            // place each time.
            TCanvas canvas(&img);
            block->DrawOutline(&canvas, TRect{20, 20, 100, 90}, angle);
        }
        EXPECT_EQ(img, before);
    }
}

} // namespace
