// Gradient bands and colours, shadow settings.
#include <QImage>
#include <gtest/gtest.h>

#include "blocks/BlockShadow.h"
#include "blocks/DiagramBlock.h"
#include "blocks/DiagramGradient.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "support/TestSupport.h"

namespace {

// Paints a gradient into a fresh magenta image at (2, 3) so that any pixel
// it should not touch stays magenta.
QImage PaintGradient(TGradientDirection dir, TColor start, TColor end, int w, int h, double angle = 0)
{
    // The extra 4 columns and 6 rows leave a margin of 2 on the left and right and 3 above and
    // below, so overruns on any side can be seen.
    QImage img(w + 4, h + 6, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    TCanvas canvas(&img);
    TDiagramGradient g;
    g.SetDirection(dir);
    g.SetStartColor(start);
    g.SetEndColor(end);
    g.Paint(&canvas, Bounds(2, 3, w, h), angle);
    // Each painted gradient also checks the pen Paint leaves behind, since a visible pen would
    // outline whatever is drawn next.
    EXPECT_EQ(canvas.Pen()->Style(), psClear);
    return img;
}

// Grey level of the pixel at (x, y) of the painted rectangle.
int Grey(const QImage& img, int x, int y)
{
    // Red and green must agree, so a magenta pixel that was never painted fails here, although its
    // red of 255 alone would look like white. Use it only for white to black gradients.
    QRgb p = img.pixel(2 + x, 3 + y);
    EXPECT_EQ(qRed(p), qGreen(p));
    return qRed(p);
}

const TColor kMagenta = RGB(255, 0, 255);

// Coordinates count from the painted rectangle, so -1 or the full width reaches into the magenta
// margin.
TColor At(const QImage& img, int x, int y)
{
    return testsupport::PixelAt(img, 2 + x, 3 + y);
}

} // namespace

TEST(DiagramGradient, TopBottomOnA100x50BlockPaintsFiftyOneUnitBands)
{
    // Fifty rows give fifty bands of one row each. Row 24 is 24 * 255 / 49 = 124.9, rounded to
    // 125, so the grey is 255 - 125 = 130.
    QImage img = PaintGradient(grTopBottom, clWhite, clBlack, 100, 50);
    // Band i: 255 + MulDiv(i, -255, 49).
    struct { int row, grey; } cases[] = {{0, 255}, {1, 250}, {24, 130}, {25, 125}, {48, 5}, {49, 0}};
    for (auto c : cases) {
        EXPECT_EQ(Grey(img, 0, c.row), c.grey) << "row " << c.row;
        EXPECT_EQ(Grey(img, 99, c.row), c.grey) << "row " << c.row;
    }
    // Nothing outside the rectangle.
    EXPECT_EQ(At(img, -1, 10), kMagenta);
    EXPECT_EQ(At(img, 100, 10), kMagenta);
    EXPECT_EQ(At(img, 10, 50), kMagenta);
    EXPECT_EQ(At(img, 10, -1), kMagenta);
}

TEST(DiagramGradient, ThinBandsShareRowsAndOnlyBandsThatReachARowPaintIt)
{
    // 100 x 10: 50 bands of 0.2 rows. A band whose truncated edges coincide
    // covers no row; row 0 is band 4's (edges 0 and 1), row 1 band 9's.
    QImage img = PaintGradient(grTopBottom, clWhite, clBlack, 100, 10);
    // Band 4 reaches from 0.8 to 1.0, cut to 0 and 1, and is the first to cover row 0. Its grey is
    // 255 - 4 * 255 / 49, about 255 - 21. Band 9 ends at 2.0 and gives 255 - 47 in the same way.
    EXPECT_EQ(Grey(img, 50, 0), 255 - 21);
    EXPECT_EQ(Grey(img, 50, 1), 255 - 47);
    EXPECT_EQ(Grey(img, 50, 9), 0);
}

TEST(DiagramGradient, OneByOneHasNoBandsOnlyTheLastColour)
{
    // The start colour is white and the end colour red, so the one pixel tells which of them is
    // used when there is no room for bands.
    QImage img = PaintGradient(grTopBottom, clWhite, clRed, 1, 1);
    EXPECT_EQ(At(img, 0, 0), clRed);
    EXPECT_EQ(At(img, 1, 0), kMagenta);
    EXPECT_EQ(At(img, 0, 1), kMagenta);
}

// One row per direction. Both points count from the painted 40 x 20 rectangle, so the last column
// is 39 and the last row 19.
struct DirectionCase {
    const char* name;
    TGradientDirection direction;
    TPoint startColourAt;  // where StartColor (white) shows
    TPoint endColourAt;    // where EndColor (black) shows
};

class GradientDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(GradientDirectionTest, PutsTheColoursWhereTheDirectionSays)
{
    const DirectionCase& c = GetParam();
    QImage img = PaintGradient(c.direction, clWhite, clBlack, 40, 20);
    // Thin bands may leave the very edge to the next band: near is enough.
    EXPECT_GE(Grey(img, c.startColourAt.X, c.startColourAt.Y), 240);
    EXPECT_LE(Grey(img, c.endColourAt.X, c.endColourAt.Y), 15);
    // Diagonal and nested bands could leave gaps at corners or seams, so every pixel is checked
    // for leftover magenta. The assertion stops at the first gap instead of reporting hundreds.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_NE(At(img, x, y), kMagenta) << x << "," << y;
}

// The lambda turns each name into the test's suffix, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Directions, GradientDirectionTest,
    ::testing::Values(
        DirectionCase{"TopBottom", grTopBottom, {20, 0}, {20, 19}},
        DirectionCase{"BottomTop", grBottomTop, {20, 19}, {20, 0}},
        DirectionCase{"LeftRight", grLeftRight, {0, 10}, {39, 10}},
        DirectionCase{"RightLeft", grRightLeft, {39, 10}, {0, 10}},
        DirectionCase{"LeftTop", grLeftTop, {0, 0}, {39, 19}},
        DirectionCase{"RightTop", grRightTop, {39, 0}, {0, 19}},
        DirectionCase{"LeftBottom", grLeftBottom, {0, 19}, {39, 0}},
        DirectionCase{"RightBottom", grRightBottom, {39, 19}, {0, 0}},
        DirectionCase{"InOut", grInOut, {20, 10}, {0, 0}},
        DirectionCase{"OutIn", grOutIn, {0, 0}, {20, 10}},
        DirectionCase{"HorzInOut", grHorzInOut, {5, 10}, {5, 0}},
        DirectionCase{"HorzOutIn", grHorzOutIn, {5, 0}, {5, 10}},
        DirectionCase{"VertInOut", grVertInOut, {20, 5}, {0, 5}},
        DirectionCase{"VertOutIn", grVertOutIn, {0, 5}, {20, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiagramGradient, LeftRightStepsColoursEvenlyAcrossBands)
{
    // 10 x 4: five bands of two columns, red stepping 0, 64, 128, 191, 255.
    QImage img = PaintGradient(grLeftRight, clBlack, clRed, 10, 4);
    // Each step is a quarter of 255: 63.75 becomes 64, 127.5 becomes 128 and 191.25 becomes 191.
    // Both ends are exact, and each value fills two columns.
    int expected[] = {0, 0, 64, 64, 128, 128, 191, 191, 255, 255};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(qRed(img.pixel(2 + x, 3 + 2)), expected[x]) << "column " << x;
}

TEST(DiagramGradient, TurnedGradientStaysInsideItsTurnedRectangle)
{
    // A 40 x 20 rectangle turned a quarter covers 20 x 40 about the same centre.
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    {
        TCanvas canvas(&img);
        TDiagramGradient g;
        g.SetDirection(grTopBottom);
        g.SetStartColor(clWhite);
        g.SetEndColor(clBlack);
        g.Paint(&canvas, {10, 20, 50, 40}, 90);
    }
    // The centre is (30, 30), so the turned shape covers x from 20 to 40 and y from 10 to 50.
    // Point (15, 30) lies only in the unturned rectangle and must stay magenta, while (30, 12)
    // lies only in the turned one.
    EXPECT_EQ(FromQColor(QColor(img.pixel(15, 30))), kMagenta);
    EXPECT_NE(FromQColor(QColor(img.pixel(30, 12))), kMagenta);
    // Turned clockwise, the top band (white) faces right.
    EXPECT_GT(qRed(img.pixel(38, 30)), 200);
    // The bottom band, black, faces left after the turn. Together with the bright right side this
    // fixes the direction, which the covered area alone would not.
    EXPECT_LT(qRed(img.pixel(22, 30)), 60);
}

TEST(DiagramGradient, AssignTakesOnlyGradients)
{
    TDiagramGradient a, b;
    b.SetDirection(grOutIn);
    b.SetStartColor(clRed);
    b.SetEndColor(clBlue);
    b.SetVisible(true);
    a.Assign(b);
    EXPECT_EQ(a.Direction(), grOutIn);
    EXPECT_EQ(a.StartColor(), clRed);
    EXPECT_EQ(a.EndColor(), clBlue);
    EXPECT_TRUE(a.Visible());
    TBlockShadow shadow;
    a.Assign(shadow);  // ignored without error
    // The values taken from b must survive the call with a shadow, so a source of another type
    // leaves the target unchanged.
    EXPECT_EQ(a.Direction(), grOutIn);
}

TEST(DiagramGradient, BlockGradientRepaintsThroughItsBlockAndBackgroundThroughTheDiagram)
{
    testsupport::FormAndDiagram fd;
    TatDiagram& diagram = *fd.diagram;
    auto* block = new TDiagramBlock(fd.form.get());
    block->SetDiagram(&diagram);
    // Redraws are measured as differences in the counter, because attaching the block may already
    // have asked for some.
    int before = diagram.RedrawRequests();
    block->Gradient()->SetVisible(true);
    EXPECT_GT(diagram.RedrawRequests(), before);

    TDiagramGradient background;
    // This gradient belongs to no block, so it needs the diagram itself to report to. A change
    // then asks for exactly one redraw, and the same colour again for none.
    background.SetDiagram(&diagram);
    before = diagram.RedrawRequests();
    background.SetStartColor(clRed);
    EXPECT_EQ(diagram.RedrawRequests(), before + 1);
    before = diagram.RedrawRequests();
    background.SetStartColor(clRed);
    EXPECT_EQ(diagram.RedrawRequests(), before);
}

TEST(BlockShadow, StartsHiddenGreyTwoByTwoAndAssignsAllFourOnce)
{
    TBlockShadow s;
    EXPECT_FALSE(s.Visible());
    EXPECT_EQ(s.Color(), clGray);
    EXPECT_EQ(s.HOffset(), 2);
    EXPECT_EQ(s.VOffset(), 2);

    testsupport::FormAndDiagram fd;
    TatDiagram& diagram = *fd.diagram;
    auto* block = new TDiagramBlock(fd.form.get());
    block->SetDiagram(&diagram);
    TBlockShadow other;
    other.SetVisible(true);
    other.SetColor(clRed);
    // A negative offset is a valid setting and must be copied with its sign.
    other.SetHOffset(-3);
    other.SetVOffset(7);
    int before = diagram.RedrawRequests();
    block->Shadow()->Assign(other);
    // Four values change, but only one redraw may follow. An Assign that went through four
    // setters, each asking for its own redraw, would fail here.
    EXPECT_EQ(diagram.RedrawRequests(), before + 1);
    EXPECT_TRUE(block->Shadow()->Visible());
    EXPECT_EQ(block->Shadow()->Color(), clRed);
    EXPECT_EQ(block->Shadow()->HOffset(), -3);
    EXPECT_EQ(block->Shadow()->VOffset(), 7);
}
