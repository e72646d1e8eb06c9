// The drawing rules of the canvas layer, checked pixel by pixel on small images.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QPrinter>
#include <QRegion>
#include <gtest/gtest.h>
#include <stdexcept>

#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "support/TestSupport.h"

namespace {

using testsupport::PixelAt;

// The tests start from a plain white sheet so that whatever is not white counts as drawn. Most of
// them draw through a canvas in an inner block and read the pixels after it, when the canvas is
// gone and has let go of the image.
QImage WhiteImage(int w = 20, int h = 20)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The smallest rectangle around every pixel that is not white (Right and
// Bottom just outside); empty when nothing was drawn.
TRect InkBox(const QImage& img)
{
    // The box starts inside out, so the first inked pixel sets all four sides. A single pixel at
    // (4, 5) gives {4, 5, 5, 6}.
    TRect box{img.width(), img.height(), -1, -1};
    // The mask in the comparison drops the top byte, which holds no colour in this image format.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    // Right is still -1 only if no pixel was inked, since an inked one makes it at least 1.
    return box.Right < 0 ? TRect{} : box;
}

// Counts exact matches only, so a pixel blended between two colours is not counted for either.
int CountColor(const QImage& img, TColor c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += PixelAt(img, x, y) == c;
    return n;
}

enum class Figure { Rect, Ellipse, RoundRect };

struct FigureCase {
    const char* name;
    Figure figure;
    bool pen;  // solid black pen, else clear pen with a solid red brush
    // Half open like the result of InkBox: {2, 3, 12, 15} means columns 2 to 11 and rows 3 to 14.
    TRect expectedInk;
};

class CanvasFigureTest : public ::testing::TestWithParam<FigureCase> {};

} // namespace

// A figure from (L, T, R, B) covers L..R-1 with a pen, and without a pen it is
// one pixel smaller on the right and bottom: that is why callers add 1.
TEST_P(CanvasFigureTest, CoversTheWindowSystemPixels)
{
    const FigureCase& c = GetParam();
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        // Just one of pen and brush draws in each case, so the ink box measures the outline alone
        // or the fill alone.
        canvas.Pen()->SetStyle(c.pen ? psSolid : psClear);
        canvas.Brush()->SetColor(clRed);
        canvas.Brush()->SetStyle(c.pen ? bsClear : bsSolid);
        switch (c.figure) {
        case Figure::Rect: canvas.Rectangle(2, 3, 12, 15); break;
        case Figure::Ellipse: canvas.Ellipse(2, 3, 12, 15); break;
        case Figure::RoundRect: canvas.RoundRect(2, 3, 12, 15, 4, 4); break;
        }
    }
    EXPECT_EQ(InkBox(img), c.expectedInk);
}

// The last argument names each case after its entry; the test framework accepts only letters,
// digits and underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Figures, CanvasFigureTest,
    ::testing::Values(
        FigureCase{"RectanglePen", Figure::Rect, true, {2, 3, 12, 15}},
        FigureCase{"RectangleNoPen", Figure::Rect, false, {2, 3, 11, 14}},
        FigureCase{"EllipsePen", Figure::Ellipse, true, {2, 3, 12, 15}},
        FigureCase{"EllipseNoPen", Figure::Ellipse, false, {2, 3, 11, 14}},
        FigureCase{"RoundRectPen", Figure::RoundRect, true, {2, 3, 12, 15}},
        FigureCase{"RoundRectNoPen", Figure::RoundRect, false, {2, 3, 11, 14}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, RectangleWithPenFillsInsideAndOutlinesTheEdge)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetColor(clRed);
        // The right and bottom edges are left out, so the outline's last column and row are 7, the
        // fill ends at 6, and x 8 stays white. The black outline comes from the pen a new canvas
        // starts with.
        canvas.Rectangle(2, 2, 8, 8);
    }
    testsupport::ExpectPixels(img, {
        {2, 2, clBlack},
        {7, 7, clBlack},
        {7, 4, clBlack},
        {4, 4, clRed},
        {6, 6, clRed},
        {8, 4, clWhite},
    });
}

TEST(Canvas, PolygonFillsByTheAlternateRule)
{
    // A square traced twice in opposite directions around an inner square:
    // the inner square lies inside two windings, so it stays empty.
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetStyle(psClear);
        canvas.Brush()->SetColor(clBlue);
        // Both squares run the same way round, so a fill by nonzero winding would paint the inner
        // one too; only counting crossings as odd or even leaves (10, 10) white. The step from (0,
        // 0) to (5, 5) is cancelled by the closing edge back.
        canvas.Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}});
    }
    EXPECT_EQ(PixelAt(img, 2, 2), clBlue);
    EXPECT_EQ(PixelAt(img, 10, 10), clWhite);
}

TEST(Canvas, LinesLeaveOutTheirLastPixel)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.MoveTo(2, 5);
        canvas.LineTo(8, 5);
        // The corner (8, 10) is black although the first segment leaves it out, because the second
        // segment starts there. Only the end of the whole line, (8, 16), stays white.
        canvas.Polyline({{2, 10}, {8, 10}, {8, 16}});
        // The position is still the end of LineTo: Polyline neither starts from it nor moves it.
        EXPECT_EQ(canvas.PenPos(), (TPoint{8, 5}));
    }
    testsupport::ExpectPixels(img, {
        {2, 5, clBlack},
        {7, 5, clBlack},
        {8, 5, clWhite},
        {8, 10, clBlack},
        {8, 15, clBlack},
        {8, 16, clWhite},
    });
}

TEST(Canvas, DottedPenLeavesGaps)
{
    QImage img = WhiteImage(40, 4);
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetStyle(psDot);
        canvas.MoveTo(0, 1);
        canvas.LineTo(40, 1);
    }
    // A solid line would ink all 40 pixels. The wide bounds ask for real gaps and real dots
    // without fixing the exact pattern.
    int ink = CountColor(img, clBlack);
    EXPECT_GT(ink, 10);
    EXPECT_LT(ink, 30);
}

TEST(Canvas, ClearPenAndClearBrushDrawNothing)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetStyle(psClear);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(2, 2, 18, 18);
        canvas.Ellipse(2, 2, 18, 18);
        canvas.Polygon({{1, 1}, {18, 1}, {10, 18}});
    }
    EXPECT_EQ(InkBox(img), TRect{});
}

TEST(Canvas, InsideFramePenStaysInsideTheBox)
{
    QImage img = WhiteImage(30, 30);
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetStyle(psInsideFrame);
        // A pen this wide centred on the edge would reach about two pixels outside the box. Kept
        // inside, the left side covers x 5 to 9, and the check at (7, 15) hits its middle.
        canvas.Pen()->SetWidth(5);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(5, 5, 25, 25);
    }
    TRect ink = InkBox(img);
    EXPECT_GE(ink.Left, 5);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Right, 25);
    EXPECT_LE(ink.Bottom, 25);
    EXPECT_EQ(PixelAt(img, 7, 15), clBlack);
}

// Previews are drawn twice: the second drawing must give back every pixel.
TEST(Canvas, InvertingModesEraseWhatTheyDrewOnTheSecondPass)
{
    for (TPenMode mode : {pmNot, pmXor, pmNotXor}) {
        QImage img = WhiteImage(30, 30);
        {
            TCanvas setup(&img);
            setup.Brush()->SetColor(clRed);
            setup.Rectangle(5, 5, 20, 25);
        }
        // Taken after the red figure is drawn, so the test covers restoring both white and
        // coloured pixels.
        const QImage before = img.copy();
        TCanvas canvas(&img);
        canvas.Pen()->SetMode(mode);
        canvas.Pen()->SetStyle(psDot);
        canvas.Pen()->SetColor(clBlue);
        canvas.Brush()->SetStyle(bsClear);
        canvas.Rectangle(2, 2, 28, 18);
        canvas.Polyline({{0, 0}, {29, 29}, {0, 29}});
        // Without this check the test would also pass if the mode drew nothing at all.
        EXPECT_NE(img, before) << "mode " << mode;
        // The second pass repeats the same calls with the same coordinates, so that the dots fall
        // on the same pixels and undo the first pass one by one.
        canvas.Rectangle(2, 2, 28, 18);
        canvas.Polyline({{0, 0}, {29, 29}, {0, 29}});
        EXPECT_EQ(img, before) << "mode " << mode;
    }
}

// Whatever pen the canvas held, a preview is the thin dotted inverting one,
// and the pen is back as it was when the preview is done.
TEST(Canvas, PreviewPenErasesOnTheSecondPassAndGivesThePenBack)
{
    QImage img = WhiteImage(30, 30);
    TCanvas canvas(&img);
    canvas.Pen()->SetWidth(5);
    canvas.Pen()->SetColor(clRed);
    canvas.Brush()->SetColor(clBlue);
    const QImage before = img.copy();
    auto preview = [&] {
        // The guard lives until the lambda returns, so each preview sets the pen up and gives it
        // back by itself. The canvas outlives both, which lets the checks below look at what was
        // restored.
        PreviewPenGuard pen(&canvas);
        canvas.Rectangle(2, 2, 28, 18);
    };
    preview();
    EXPECT_EQ(PixelAt(img, 2, 2), clBlack);
    EXPECT_EQ(PixelAt(img, 10, 10), clWhite) << "a preview has no fill";
    EXPECT_EQ(PixelAt(img, 3, 2), clBlack);
    EXPECT_EQ(PixelAt(img, 6, 2), clWhite) << "a preview pen is dotted";
    // The second call finds the wide red pen back in place and must still hit exactly the pixels
    // of the first.
    preview();
    EXPECT_EQ(img, before);
    EXPECT_EQ(canvas.Pen()->Width(), 5);
    EXPECT_EQ(canvas.Pen()->Mode(), pmCopy);
    EXPECT_EQ(canvas.Pen()->Style(), psSolid);
    EXPECT_EQ(canvas.Brush()->Style(), bsSolid);
}

TEST(Canvas, NotModeInvertsThePixelsUnderThePen)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetMode(pmNot);
        canvas.MoveTo(0, 3);
        canvas.LineTo(10, 3);
    }
    // White turned over is black, so a black pixel here is the inverse of the sheet.
    EXPECT_EQ(PixelAt(img, 4, 3), clBlack);
}

TEST(Canvas, HatchedBrushLeavesTheBackgroundBetweenItsLines)
{
    QImage img = WhiteImage(40, 40);
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetStyle(psClear);
        canvas.Brush()->SetColor(clGreen);
        canvas.Brush()->SetStyle(bsCross);
        // Without a pen the figure loses a pixel on the right and bottom, so 41 is what fills the
        // image up to column and row 39.
        canvas.Rectangle(0, 0, 41, 41);
    }
    int green = CountColor(img, clGreen);
    EXPECT_GT(green, 100);
    EXPECT_GT(CountColor(img, clWhite), 600);
    // The two counts must add up to all 40 x 40 pixels, so the hatch may not leave any blended
    // colour at its lines.
    EXPECT_EQ(green + CountColor(img, clWhite), 1600);
}

TEST(Canvas, ArcRunsCounterClockwiseFromStartRayToEndRay)
{
    QImage img = WhiteImage(40, 40);
    {
        TCanvas canvas(&img);
        // From the ray to the right, counter-clockwise, to the ray upwards.
        canvas.Arc(0, 0, 40, 40, 40, 20, 20, 0);
    }
    // The centre is (20, 20), so this quarter lies above and to the right of it, with one pixel
    // allowed for rounding. Run clockwise, the arc would take the other three quarters and reach
    // the left edge.
    TRect ink = InkBox(img);
    EXPECT_GE(ink.Left, 19);
    EXPECT_LE(ink.Bottom, 21);
    EXPECT_GT(CountColor(img, clBlack), 20);
}

TEST(Canvas, ClipRegionsReplaceEachOther)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetColor(clRed);
        canvas.SelectClipRect({0, 0, 5, 5});
        // The two rectangles do not meet, so if the second were intersected with the first,
        // nothing at all would be drawn.
        canvas.SelectClipRect({10, 10, 15, 15});
        EXPECT_TRUE(canvas.HasClip());
        EXPECT_EQ(canvas.ClipRect(), (TRect{10, 10, 15, 15}));
        canvas.FillRect({0, 0, 20, 20});
    }
    EXPECT_EQ(PixelAt(img, 2, 2), clWhite);
    EXPECT_EQ(InkBox(img), (TRect{10, 10, 15, 15}));
}

TEST(Canvas, RemovingTheClipRegionFreesTheWholeCanvas)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetColor(clRed);
        canvas.SelectClipEllipse({0, 0, 20, 20});
        canvas.FillRect({0, 0, 20, 20});
        // Read while the canvas is still open, because the fill after RemoveClip paints over this
        // corner.
        EXPECT_EQ(PixelAt(img, 0, 0), clWhite);
        EXPECT_EQ(PixelAt(img, 10, 10), clRed);
        canvas.RemoveClip();
        EXPECT_FALSE(canvas.HasClip());
        // With no clip selected, the clip rectangle is the whole image.
        EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 20, 20}));
        canvas.FillRect({0, 0, 20, 20});
    }
    EXPECT_EQ(PixelAt(img, 0, 0), clRed);
}

TEST(Canvas, PolygonAndRoundRectClipRegions)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetColor(clRed);
        // The slanted side runs along x + y = 20, so (2, 2) lies inside and (17, 17) outside.
        canvas.SelectClipPolygon({{0, 0}, {20, 0}, {0, 20}});
        canvas.FillRect({0, 0, 20, 20});
    }
    EXPECT_EQ(PixelAt(img, 2, 2), clRed);
    EXPECT_EQ(PixelAt(img, 17, 17), clWhite);

    // A fresh sheet, so that red left by the triangle cannot pass for the next fill. The first
    // canvas is already gone here, and the image may be replaced.
    img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetColor(clRed);
        canvas.SelectClipRoundRect({0, 0, 20, 20}, 10, 10);
        canvas.FillRect({0, 0, 20, 20});
    }
    EXPECT_EQ(PixelAt(img, 0, 0), clWhite);
    // The corners are 10 wide, 5 on each side, so the top edge is straight from about x 5 to 15
    // and (10, 0) is inside, while the corner (0, 0) is cut away.
    EXPECT_EQ(PixelAt(img, 10, 0), clRed);
}

TEST(Canvas, BaseClipLimitsEveryClipRegion)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetColor(clRed);
        canvas.SetBaseClip({0, 0, 10, 20});
        // What remains is the overlap: x 5 to 20 within x 0 to 10 leaves 5 to 10.
        canvas.SelectClipRect({5, 0, 20, 20});
        canvas.FillRect({0, 0, 20, 20});
        EXPECT_EQ(InkBox(img), (TRect{5, 0, 10, 20}));
        // This takes away the selected region only. The base clip still holds, so the second fill
        // reaches x 0 but not x 10.
        canvas.RemoveClip();
        canvas.FillRect({0, 0, 20, 20});
    }
    EXPECT_EQ(InkBox(img), (TRect{0, 0, 10, 20}));
}

TEST(Canvas, ClipRegionIgnoresTheWorldTransform)
{
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        canvas.Brush()->SetColor(clRed);
        canvas.SetWorldTransform({1, 0, 0, 1, 10, 0});
        // If the clip moved with the drawing it would cover x 10 to 25, and the whole figure up to
        // x 20 would show.
        canvas.SelectClipRect({0, 0, 15, 20});
        canvas.FillRect({0, 0, 10, 10});
    }
    // Drawn at x 10..19 by the transform, clipped at 15 in canvas coordinates.
    EXPECT_EQ(InkBox(img), (TRect{10, 0, 15, 10}));
}

TEST(Canvas, WorldTransformTurnsTheDrawing)
{
    QImage img = WhiteImage(40, 40);
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetStyle(psClear);
        canvas.Brush()->SetColor(clRed);
        // Made before the transform is set, and destroyed before the canvas it refers to, because
        // it was declared later.
        WorldTransformGuard guard(&canvas);
        // A quarter turn clockwise about (20, 20).
        canvas.SetWorldTransform({0, 1, -1, 0, 20, 20});
        // The matrix takes (x, y) to (20 - y, 20 + x), so (16, 0) lands on (20, 36). The wide,
        // flat figure becomes a tall, narrow one starting at y 20; the checks leave a pixel or so
        // for rounding.
        canvas.Rectangle(0, -2, 16, 3);
    }
    TRect ink = InkBox(img);
    EXPECT_LE(ink.Width(), 6);
    EXPECT_GE(ink.Height(), 14);
    EXPECT_GE(ink.Top, 19);
}

TEST(Canvas, PenBrushGuardRestoresAlsoWhenDrawingFails)
{
    QImage img = WhiteImage();
    TCanvas canvas(&img);
    canvas.Pen()->SetColor(clRed);
    canvas.Brush()->SetStyle(bsCross);
    try {
        PenBrushGuard guard(&canvas);
        canvas.Pen()->SetColor(clBlue);
        canvas.Pen()->SetMode(pmNot);
        canvas.Brush()->SetStyle(bsClear);
        // The exception leaves the block without any call that restores the tools, so only the
        // guard's destructor can do it.
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(canvas.Pen()->Color(), clRed);
    EXPECT_EQ(canvas.Pen()->Mode(), pmCopy);
    EXPECT_EQ(canvas.Brush()->Style(), bsCross);
}

TEST(Canvas, ClipGuardRemovesTheClipAlsoWhenDrawingFails)
{
    QImage img = WhiteImage();
    TCanvas canvas(&img);
    try {
        ClipGuard guard(&canvas);
        // The clip is selected after the guard was made, and it is gone once the exception has
        // left the block.
        canvas.SelectClipRect({0, 0, 2, 2});
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(canvas.HasClip());
}

TEST(Canvas, FontHeightIsNegativePixelsAndKeepsItsPointSizeAtOtherResolutions)
{
    QImage img = WhiteImage();
    TCanvas canvas(&img);
    canvas.Font()->SetName("Liberation Sans");
    canvas.Font()->SetHeight(-20);
    EXPECT_EQ(canvas.FontPixelHeight(), 20);
    TSize small = canvas.TextExtent("Hello");
    canvas.SetFontPixelsPerInch(192);
    // -20 pixels at 96 per inch is 15 points, which is 40 pixels at 192.
    EXPECT_EQ(canvas.FontPixelHeight(), 40);
    TSize big = canvas.TextExtent("Hello");
    // Only a near doubling is asked for, as glyph sizes are rounded to pixels at each resolution.
    EXPECT_NEAR(double(big.cx) / small.cx, 2.0, 0.15);
    EXPECT_NEAR(double(big.cy) / small.cy, 2.0, 0.15);
    EXPECT_EQ(canvas.TextWidth(""), 0);
}

// Widths are remembered per font: every change of the font must measure anew.
TEST(Canvas, TextWidthsFollowEveryChangeOfTheFont)
{
    struct Case {
        const char* what;
        void (*change)(TFont&);
    };
    const Case cases[] = {
        {"height", [](TFont& f) { f.SetHeight(-30); }},
        {"name", [](TFont& f) { f.SetName("DejaVu Sans Mono"); }},
        {"bold", [](TFont& f) { f.SetStyle(TFontStyles{fsBold}); }},
    };
    const QString text = QStringLiteral("Wide awake, milling 1234");
    for (const Case& c : cases) {
        // Two images, because a device can be painted on by only one painter at a time and both
        // canvases are open together.
        QImage used = WhiteImage(), fresh = WhiteImage();
        TCanvas canvas(&used);
        canvas.Font()->SetName("Liberation Sans");
        canvas.Font()->SetHeight(-16);
        // This measurement must come before the change: it is what gives the canvas old widths to
        // remember. Without it a stale width could never show up.
        const TSize before = canvas.TextExtent(text);
        c.change(*canvas.Font());
        TCanvas reference(&fresh);
        // The reference canvas has the changed font but has measured nothing yet, so its answer
        // cannot come from an earlier font.
        reference.Font()->Assign(*canvas.Font());
        const TSize after = canvas.TextExtent(text);
        EXPECT_EQ(after, reference.TextExtent(text)) << c.what;
        // Makes sure the change does alter the size; otherwise an old width would match the
        // reference as well.
        EXPECT_NE(after, before) << c.what;
    }
}

// A picture or metafile drawn through the painter may leave its own font.
TEST(Canvas, TextKeepsTheCanvasFontAfterTheRawPainterChangedIt)
{
    QImage img = WhiteImage(200, 60);
    TRect first, second;
    {
        TCanvas canvas(&img);
        canvas.Font()->SetName("Liberation Sans");
        canvas.Font()->SetHeight(-12);
        canvas.Brush()->SetStyle(bsClear);
        canvas.TextOut(5, 5, "HHH");
        // Measured now, while the first text is the only ink on the image.
        first = InkBox(img);
        QFont huge(QStringLiteral("Liberation Sans"));
        huge.setPixelSize(40);
        // Changes the font behind the canvas's back. If the canvas took its font to be still set,
        // the second text would come out 40 pixels high.
        canvas.Painter()->setFont(huge);
        canvas.TextOut(105, 5, "HHH");
    }
    // The second text starts 100 pixels right of the first, so cutting off the left half leaves it
    // alone in the box.
    QImage right = img.copy(100, 0, 100, 60);
    second = InkBox(right);
    EXPECT_EQ(second.Width(), first.Width());
    EXPECT_EQ(second.Height(), first.Height());
}

TEST(Canvas, TextIsDrawnBelowAndRightOfItsReferencePoint)
{
    QImage img = WhiteImage(100, 40);
    TSize extent;
    {
        TCanvas canvas(&img);
        canvas.Font()->SetName("Liberation Sans");
        canvas.Font()->SetHeight(-16);
        // A solid brush would fill the text's background, and the box should measure the glyphs
        // alone.
        canvas.Brush()->SetStyle(bsClear);
        canvas.TextOut(10, 10, "HHH");
        extent = canvas.TextExtent("HHH");
    }
    TRect ink = InkBox(img);
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Right, 10 + extent.cx + 1);
    EXPECT_LE(ink.Bottom, 10 + extent.cy);
}

TEST(Canvas, SolidBrushFillsTheTextBackground)
{
    QImage img = WhiteImage(100, 40);
    {
        TCanvas canvas(&img);
        canvas.Font()->SetName("Liberation Sans");
        canvas.Brush()->SetColor(clYellow);
        canvas.TextOut(5, 5, "ab");
    }
    // The reference point is the top left corner of the text's cell, above the small letters, so
    // this pixel shows the background and not a glyph.
    EXPECT_EQ(PixelAt(img, 5, 5), clYellow);
}

TEST(Canvas, OrientationTurnsTextCounterClockwiseAboutItsReferencePoint)
{
    QImage img = WhiteImage(60, 120);
    {
        TCanvas canvas(&img);
        canvas.Font()->SetName("Liberation Sans");
        canvas.Font()->SetHeight(-16);
        // The angle is in tenths of a degree, so 900 is a quarter turn.
        canvas.Font()->SetOrientation(900);
        canvas.Brush()->SetStyle(bsClear);
        canvas.TextOut(10, 110, "HHHHH");
    }
    TRect ink = InkBox(img);
    // Reads upwards from (10, 110), the glyphs standing to the right.
    EXPECT_GT(ink.Height(), ink.Width());
    EXPECT_LE(ink.Bottom, 111);
    EXPECT_GE(ink.Left, 9);
}

TEST(Canvas, BitmapsAreStretchedAndTransparentColourLeftOut)
{
    // Red lies on one diagonal and blue on the other, so every neighbour differs and a shifted or
    // blended pixel would show.
    QImage bmp(2, 2, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(255, 0, 0));
    bmp.setPixel(1, 0, qRgb(0, 0, 255));
    bmp.setPixel(0, 1, qRgb(0, 0, 255));
    bmp.setPixel(1, 1, qRgb(255, 0, 0));
    QImage img = WhiteImage();
    {
        TCanvas canvas(&img);
        // Each pixel grows to 5 x 5, so red ends at x 4 and blue begins at x 5 with no mixed
        // colour between them.
        canvas.StretchDraw({0, 0, 10, 10}, bmp);
        // Drawn at its own size: the red pixel lands on (12, 12), and the blue one at (13, 12) is
        // skipped, which leaves the white sheet there.
        canvas.DrawTransparent(12, 12, bmp, clBlue);
    }
    testsupport::ExpectPixels(img, {
        {4, 4, clRed},
        {5, 4, clBlue},
        {9, 9, clRed},
        {10, 10, clWhite},
        {12, 12, clRed},
        {13, 12, clWhite},
    });
}

TEST(Canvas, SystemColoursTakeTheDesktopPalette)
{
    EXPECT_EQ(FromQColor(ToQColor(clBtnFace)), RGB(240, 240, 240));
    EXPECT_EQ(FromQColor(ToQColor(clWindow)), clWhite);
    // Three different values, so that swapped red and blue channels would be noticed.
    EXPECT_EQ(ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
}

namespace {
// Leaves the canvas with a clear brush and a red pen. A second call on the same canvas would
// therefore outline its rectangle in red instead of black, so pictures to be compared each need a
// new canvas.
void DrawSample(TCanvas& canvas)
{
    canvas.Brush()->SetColor(clAqua);
    canvas.Rectangle(1, 1, 15, 12);
    canvas.Brush()->SetStyle(bsClear);
    canvas.Pen()->SetColor(clRed);
    canvas.Ellipse(4, 4, 19, 19);
    canvas.Polygon({{0, 19}, {10, 14}, {19, 19}});
}
} // namespace

TEST(Canvas, DrawsAlikeOnImagesPixmapsAndPictures)
{
    QImage onImage = WhiteImage();
    {
        TCanvas canvas(&onImage);
        DrawSample(canvas);
    }
    QPixmap pixmap(20, 20);
    // A new pixmap has undefined contents, so it must be filled before it can match the white
    // image.
    pixmap.fill(Qt::white);
    {
        TCanvas canvas(&pixmap);
        DrawSample(canvas);
    }
    QPicture picture;
    {
        TCanvas canvas(&picture);
        DrawSample(canvas);
    }
    QImage replayed = WhiteImage();
    {
        // The recording is played only after its canvas is gone, and onto a white sheet, since the
        // picture holds the drawing but no background.
        QPainter p(&replayed);
        picture.play(&p);
    }
    // Images are equal only if their formats match too, hence the conversion.
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_RGB32), onImage);
    EXPECT_EQ(replayed, onImage);
}

TEST(Canvas, DrawsOnAPrinterPage)
{
    QString file = testsupport::OutputDir() + "/canvas-printer.pdf";
    // Removes the output of an earlier run, which could otherwise satisfy the size check.
    QFile::remove(file);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Declared after the printer and so destroyed before it, which ends the painting while the
        // printer still exists. The file is measured only after both are gone.
        TCanvas canvas(&printer);
        EXPECT_EQ(canvas.FontPixelsPerInch(), printer.logicalDpiY());
        canvas.Font()->SetHeight(-16);
        DrawSample(canvas);
        canvas.TextOut(100, 100, "Printed");
    }
    EXPECT_GT(QFile(file).size(), 500);
}

TEST(Canvas, WrapsAnActivePainterAndGivesItBack)
{
    QImage img = WhiteImage();
    QPainter painter(&img);
    painter.setClipRect(0, 0, 10, 20);
    painter.setPen(Qt::green);
    {
        TCanvas canvas(&painter);
        canvas.Brush()->SetColor(clRed);
        canvas.FillRect({0, 0, 20, 20});
        // The clip set by the caller on the painter acts as a limit here: removing the canvas's
        // clip does not open the area right of x 9, as the final box shows.
        canvas.RemoveClip();
        canvas.FillRect({0, 0, 20, 20});
    }
    // The canvas used its own tools on this painter, and the caller must find the green pen and
    // the clip again afterwards.
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    EXPECT_TRUE(painter.hasClipping());
    painter.end();
    EXPECT_EQ(InkBox(img), (TRect{0, 0, 10, 20}));
}

// A block paints several clipped passes one after another on one canvas.
TEST(Canvas, AClipSelectedAfterAnotherWasRemovedStillClips)
{
    QImage img = WhiteImage(60, 60);
    {
        TCanvas canvas(&img);
        canvas.Pen()->SetStyle(psClear);
        canvas.Brush()->SetColor(clBlue);
        canvas.SelectClipRect({0, 0, 30, 30});
        // Without a pen each rectangle covers only row i, so the loop makes 30 separate clipped
        // drawings before the clip is removed.
        for (int i = 0; i < 30; ++i)
            canvas.Rectangle(0, i, 31, i + 2);
        canvas.RemoveClip();
        canvas.Pen()->SetStyle(psSolid);
        // An unclipped drawing between the two clips. It ends at pixel 30, so it cannot touch (31,
        // 31), which is checked below.
        canvas.Rectangle(0, 0, 31, 31);
        canvas.SelectClipEllipse({30, 30, 60, 60});
        canvas.Brush()->SetColor(clRed);
        // Fills the whole box around the ellipse. The ellipse has its centre at (45, 45) and a
        // radius of 15, and the points (31, 31) and (58, 58) are more than 18 away, so they turn
        // red only if the clip is ignored.
        canvas.FillRect({30, 30, 60, 60});
    }
    EXPECT_EQ(PixelAt(img, 45, 45), clRed);
    EXPECT_EQ(PixelAt(img, 31, 31), clWhite);
    EXPECT_EQ(PixelAt(img, 58, 58), clWhite);
}
