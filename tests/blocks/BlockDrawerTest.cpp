// The block geometry helper: reference mapping, rotation, point lists.
#include <QImage>
#include <gtest/gtest.h>

#include "diagram/BlockDrawer.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"

namespace {

// One mapping: a point in reference units goes in with fractions and comes out as a whole point of
// the current rectangle.
struct MapCase {
    TRect reference;
    TRect current;
    TPointX in;
    TPoint expected;
};

class ReferenceToRectTest : public ::testing::TestWithParam<MapCase> {};

} // namespace

TEST_P(ReferenceToRectTest, MapsReferencePointsOntoTheCurrentRectangle)
{
    const MapCase& c = GetParam();
    TBlockDrawer d;
    d.ReferenceRect = c.reference;
    d.CurrentRect = c.current;
    EXPECT_EQ(d.ReferenceToRect(c.in.X, c.in.Y), c.expected);
}

// The first case traced: x = 10 + 50 * 200 / 100 = 110 and y = 20 + 50 * 100 / 100 = 70. The axes
// scale separately, as the 200 high reference shows: 100 * 50 / 200 = 25. In the last case the
// reference size is 0 and must not be divided by.
INSTANTIATE_TEST_SUITE_P(Cases, ReferenceToRectTest,
    ::testing::Values(
        MapCase{{0, 0, 100, 100}, {10, 20, 210, 120}, {50, 50}, {110, 70}},
        MapCase{{0, 0, 100, 100}, {10, 20, 210, 120}, {100, 100}, {210, 120}},
        // 25 % of 10 is 2.5, which rounds to the even 2.
        MapCase{{0, 0, 100, 100}, {0, 0, 10, 10}, {25, 75}, {2, 8}},
        MapCase{{0, 0, 100, 200}, {0, 0, 50, 50}, {50, 100}, {25, 25}},
        // A zero-width target maps everything onto its left edge.
        MapCase{{0, 0, 100, 100}, {30, 0, 30, 40}, {80, 50}, {30, 20}},
        // A zero-size reference maps everything onto the target's corner.
        MapCase{{5, 5, 5, 5}, {30, 40, 90, 90}, {80, 50}, {30, 40}}));

TEST(BlockDrawer, RectToReferenceIsTheInverseAndSurvivesAZeroWidthRectangle)
{
    TBlockDrawer d;
    d.CurrentRect = {10, 20, 210, 120};
    // The reference rectangle keeps its default of 100 x 100: (110 - 10) * 100 / 200 = 50 and (70
    // - 20) * 100 / 100 = 50.
    EXPECT_EQ(d.RectToReference(110, 70), (TPoint{50, 50}));
    d.CurrentRect = {30, 20, 30, 20};
    EXPECT_EQ(d.RectToReference(99, 99), (TPoint{0, 0}));
}

TEST(BlockDrawer, PositiveAnglesTurnClockwiseOnTheScreen)
{
    TBlockDrawer d;
    d.Load(nullptr, {0, 0, 100, 100}, 90);
    // The point is 50 to the right of the centre (50, 50). As y grows downwards, a quarter turn
    // clockwise puts it 50 below.
    EXPECT_EQ(d.RotatePoint(TPoint{100, 50}), (TPoint{50, 100}));
    EXPECT_EQ(d.UnrotatePoint(TPoint{50, 100}), (TPoint{100, 50}));
    TPointX f = d.RotatePoint(100.0, 50.0);
    EXPECT_NEAR(f.X, 50, 1e-9);
    EXPECT_NEAR(f.Y, 100, 1e-9);
    EXPECT_EQ(d.RotatePoints({{0, 0}, {100, 0}}), (TPointArray{{100, 0}, {100, 100}}));
}

TEST(BlockDrawer, AngleZeroLeavesPointsExactlyAlone)
{
    TBlockDrawer d;
    d.Load(nullptr, {0, 0, 7, 3}, 0);
    // The centre is at (3.5, 1.5), and the exact comparison leaves no room for the small errors a
    // sine and cosine would bring in.
    TPointX p = d.RotatePoint(1.25, 2.75);
    EXPECT_EQ(p.X, 1.25);
    EXPECT_EQ(p.Y, 2.75);
}

TEST(BlockDrawer, TurnsAboutAnExplicitCentre)
{
    TBlockDrawer d;
    d.Load(nullptr, {0, 0, 100, 100}, 180);
    // Turning about the centre of the rectangle would give (90, 80).
    d.RotationMode = rmCustomCenter;
    d.RotationCenter = {0, 0};
    EXPECT_EQ(d.RotatePoint(TPoint{10, 20}), (TPoint{-10, -20}));
}

TEST(BlockDrawer, DrawsNothingWithoutACanvas)
{
    // Without a canvas the calls must simply return; the test passes if they come back.
    TBlockDrawer d;
    d.DrawRect(0, 0, 10, 10);
    d.DrawPolygon({{0, 0}, {5, 5}, {0, 5}});
}

TEST(BlockDrawer, DrawRectIncludesRightAndBottomAndTurnsWithTheAngle)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetStyle(bsClear);
        TBlockDrawer d;
        d.Load(&canvas, {2, 2, 7, 7}, 0);
        d.DrawRect(2, 2, 7, 7);
    }
    EXPECT_EQ(img.pixel(7, 7) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(8, 7) & 0xFFFFFF, 0xFFFFFFu);

    img.fill(Qt::white);
    {
        TCanvas canvas(&img);
        // Without a pen line just the filled bar counts, so no border adds to its measured width.
        canvas.Pen()->SetStyle(psClear);
        canvas.Brush()->SetColor(clRed);
        TBlockDrawer d;
        // A 16 x 2 bar turned a quarter about its centre stands upright.
        d.Load(&canvas, {2, 9, 18, 11}, 90);
        d.DrawRect(2, 9, 18, 11);
    }
    // The box starts inside out. If nothing is painted, bottom - top is -21 and the height check
    // fails, although the width check alone would pass.
    int top = 20, bottom = -1, left = 20, right = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(bottom - top, 12);
    EXPECT_LE(right - left, 3);
}

TEST(EllipsePoints, HasOnePointPerStepOfTheLargerHalfAxisAndRepeatsTheFirst)
{
    // Half axes 50 and 25: 2 pi 50 rounds to 314 steps for a full turn.
    TPointArray full = EllipsePoints(0, 0, 99, 49, 0, 360, true);
    // Steps 0 to 314 are 315 points, and the start point is put in twice, which makes 316.
    ASSERT_EQ(full.size(), 316u);
    EXPECT_EQ(full[0], full[1]);
    EXPECT_EQ(full[0], (TPoint{100, 24}));  // (49.5 + 50, 24.5 + 0), halves to even
    EXPECT_EQ(full.back(), full[0]);

    // A quarter: steps Round(90 * 314.16 / 360) = 79 to Round(180 * ...) = 157.
    TPointArray quarter = EllipsePoints(0, 0, 99, 49, 90, 180, true);
    EXPECT_EQ(quarter.size(), std::size_t(157 - 79 + 2));
}

TEST(EllipsePoints, BackwardStartsAtTheEndAngle)
{
    // Both directions give the same number of points; going backward, the doubled point is the one
    // at the end angle.
    TPointArray fwd = EllipsePoints(0, 0, 40, 40, 0, 180, true);
    TPointArray bwd = EllipsePoints(0, 0, 40, 40, 0, 180, false);
    ASSERT_EQ(fwd.size(), bwd.size());
    EXPECT_EQ(bwd[0], fwd.back());
    EXPECT_EQ(bwd[1], fwd.back());
    EXPECT_EQ(bwd.back(), fwd[0]);
    // 180 degrees clockwise from the right end passes below the centre.
    EXPECT_GT(fwd[fwd.size() / 2].Y, 20);
}

// With a half width of 0 there is no arc to step along. The corners come back as passed, not
// reordered.
TEST(EllipsePoints, ZeroHalfAxisGivesTheTwoCorners)
{
    // X2 - X1 + 1 = 0: a zero half width.
    EXPECT_EQ(EllipsePoints(10, 5, 9, 30, 0, 360, true), (TPointArray{{10, 5}, {9, 30}}));
}

TEST(RoundRectPoints, FourCornerArcsClosedOnTheFirstPoint)
{
    TPointArray pts = RoundRectPoints(0, 0, 100, 60, 25, 15);
    ASSERT_GT(pts.size(), 8u);
    EXPECT_EQ(pts.back(), pts.front());
    // One unit of slack on each side allows for the rounding of the arc points.
    for (const TPoint& p : pts) {
        EXPECT_GE(p.X, -1);
        EXPECT_LE(p.X, 101);
        EXPECT_GE(p.Y, -1);
        EXPECT_LE(p.Y, 61);
    }
    // A narrow rectangle has degenerate corner arcs but still a closed outline.
    TPointArray thin = RoundRectPoints(0, 0, 3, 3, 0, 0);
    EXPECT_EQ(thin.back(), thin.front());
}

TEST(NormalizeRect, OrdersTheCorners)
{
    EXPECT_EQ(NormalizeRect(10, 40, 0, 20), (TRect{0, 20, 10, 40}));
    EXPECT_EQ(NormalizeRect(TRect{5, 5, 5, 5}), (TRect{5, 5, 5, 5}));
}
