// The diagram as a bitmap: which part it covers at each zoom, where the
// drawing lands, and that exporting leaves the view as it was.
#include <QClipboard>
#include <QGuiApplication>

#include "control/view/DiagramView.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "control/render/ExportExtent.h"
#include "control/view/DiagramScrollBar.h"
#include "tests/control/render/OutputFixture.h"

using namespace outputtest;

namespace {

// Measures the picture of a diagram with GetExportExtent, draws it with CopyToBitmap or through
// the clipboard, and checks single pixels of the result. One table covers small pictures, where
// the place of the drawing is checked to the pixel. Another covers far-apart objects, where mostly
// the size and the zoom that fits are computed and only the refused cases try to draw. The tests
// in between cover the canvas extent, an empty diagram and the view state that an export must
// leave alone.
struct ExtentCase {
    const char* name;
    TExportExtent kind;
    int zoom;
    int width;
    int height;
    TPoint corner;  // where the object's top-left corner is drawn
};

// One object spanning (100, 50) to (300, 250), NettoExportOffset 3.
const ExtentCase kExtentCases[] = {
    {"NettoAt100", eeNetto, 100, 206, 206, {3, 3}},
    {"NettoAt200", eeNetto, 200, 412, 412, {6, 6}},
    // Below 100 % the size is not scaled; Round(1.5) is 2.
    {"NettoAt50", eeNetto, 50, 206, 206, {2, 2}},
    {"FromOriginAt100", eeFromOrigin, 100, 400, 300, {100, 50}},
    {"FromOriginAt200", eeFromOrigin, 200, 800, 600, {200, 100}},
};

// OutputFixture has to bring in the GoogleTest base class, since WithParamInterface adds only
// access to the parameter.
class ExportExtent : public OutputFixture, public ::testing::WithParamInterface<ExtentCase> {};

TEST_P(ExportExtent, SizeAndPlaceOfTheDrawing)
{
    const ExtentCase& c = GetParam();
    AddBlock(Rect(100, 50, 300, 250));
    diagram->SetZoom(c.zoom);
    const TExportArea area = diagram->GetExportExtent(c.kind);
    // The object is 200 units wide and has a margin of 3 on both sides: 206 at 100 %, 412 at 200
    // %.
    EXPECT_EQ(area.Width, c.width);
    EXPECT_EQ(area.Height, c.height);
    QImage bitmap;
    diagram->CopyToBitmap(bitmap, c.kind);
    // A hard stop, because the pixels read below exist only in a bitmap of this size.
    ASSERT_EQ(bitmap.size(), QSize(c.width, c.height));
    EXPECT_NE(PixelAt(bitmap, c.corner.X, c.corner.Y), clWhite);
    // One pixel diagonally outside the corner is still background, which together with the line
    // above pins the drawing to the exact pixel. The smallest corner is (2, 2), so this never
    // leaves the bitmap.
    EXPECT_EQ(PixelAt(bitmap, c.corner.X - 1, c.corner.Y - 1), clWhite);
    EXPECT_EQ(PixelAt(bitmap, c.corner.X + 10, c.corner.Y + 10), clBlue);
}

// The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Export, ExportExtent, ::testing::ValuesIn(kExtentCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Export = OutputFixture;

TEST_F(Export, CanvasCoversTheClientAreaOrTheScrollRange)
{
    AddBlock(Rect(10, 10, 100, 100));
    TExportArea area = diagram->GetExportExtent(eeCanvas);
    EXPECT_EQ(area.Width, diagram->ClientWidth());
    EXPECT_EQ(area.Height, diagram->ClientHeight());
    EXPECT_EQ(area.Offset, (TPoint{0, 0}));
    // Values other than the three known ones are the canvas.
    EXPECT_EQ(diagram->GetExportExtent(TExportExtent(7)).Width, area.Width);
    diagram->SetZoom(200);
    area = diagram->GetExportExtent(eeCanvas);
    EXPECT_EQ(area.Width, 2 * std::max(diagram->ClientWidth(), diagram->HorzScrollBar()->Range()));
    AddBlock(Rect(10, 10, 900, 100));
    // A block reaching to 900 makes the scroll range larger than the client area, so the range
    // alone now decides the width.
    EXPECT_EQ(diagram->GetExportExtent(eeCanvas).Width, 2 * diagram->HorzScrollBar()->Range());
}

TEST_F(Export, EmptyDiagramGivesTheMarginOnlyOrAWhitePixel)
{
    const TExportArea netto = diagram->GetExportExtent(eeNetto);
    // Nothing but the margin, 3 on each side.
    EXPECT_EQ(netto.Width, 6);
    EXPECT_EQ(netto.Height, 6);
    EXPECT_EQ(netto.Offset, (TPoint{3, 3}));
    const TExportArea origin = diagram->GetExportExtent(eeFromOrigin);
    EXPECT_EQ(origin.Width, 0);
    EXPECT_EQ(origin.Height, 0);
    QImage bitmap;
    diagram->CopyToBitmap(bitmap, eeFromOrigin);
    // A QImage of 0 x 0 would be a null image; the export gives one white pixel instead, so the
    // caller still gets a picture.
    EXPECT_EQ(bitmap.size(), QSize(1, 1));
    EXPECT_EQ(PixelAt(bitmap, 0, 0), clWhite);
}

TEST_F(Export, WhiteSelectedLookNoHandlesAndTheViewUnchanged)
{
    TDiagramBlock* block = AddBlock(Rect(100, 50, 300, 250));
    block->SetSelColor(clRed);
    block->SetSelected(true);
    diagram->SetColor(clSilver);
    // A client area smaller than the object leaves the scroll bar something to scroll.
    diagram->View()->SetClientArea(150, 150, 16);
    diagram->SetZoom(150);
    diagram->HorzScrollBar()->SetPosition(40);
    // Read back instead of assuming 40, since the scroll bar may limit what it is given.
    const int position = diagram->HorzScrollBar()->Position();
    int modified = 0;
    // Set after the setup, so that only changes made by the export are counted.
    diagram->OnModified = [&](TObject*) { ++modified; };
    const QString undo = diagram->NextUndoAction();

    QImage bitmap;
    diagram->CopyToBitmap(bitmap, eeNetto);
    // The diagram is silver, but the picture is white. At 150 % the margin of 3 is 4.5 pixels, so
    // this pixel and the four by four checked below lie inside it.
    EXPECT_EQ(PixelAt(bitmap, 1, 1), clWhite);
    EXPECT_EQ(PixelAt(bitmap, bitmap.width() / 2, bitmap.height() / 2), clRed);
    // Handles would reach outside the object, into the white margin.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            ASSERT_EQ(PixelAt(bitmap, x, y), clWhite) << x << "," << y;
    EXPECT_EQ(diagram->Zoom(), 150);
    EXPECT_EQ(diagram->HorzScrollBar()->Position(), position);
    EXPECT_EQ(diagram->SelectedCount(), 1);
    EXPECT_EQ(diagram->View()->OutputMode(), omScreen);
    EXPECT_EQ(diagram->NextUndoAction(), undo);
    EXPECT_EQ(modified, 0);
}

TEST_F(Export, ClipboardReceivesThePicture)
{
    AddBlock(Rect(100, 50, 300, 250));
    diagram->SetZoom(200);
    diagram->CopyBitmapToClipboard(eeNetto);
    const QImage pasted = QGuiApplication::clipboard()->image();
    // The clipboard gets the same zoomed size as a bitmap export: 206 x 2.
    ASSERT_EQ(pasted.size(), QSize(412, 412));
    EXPECT_EQ(PixelAt(pasted, 1, 1), clWhite);
    EXPECT_EQ(PixelAt(pasted, 206, 206), clBlue);
}

// Far-apart objects at a high zoom: the size is measured in 64 bits, and a
// bitmap past the limits is refused before any memory is taken, naming its
// size, the limits and the zoom that fits.
struct LargeCase {
    const char* name;
    TRect far;  // the second object; the first spans (0, 0) to (90, 40)
    int zoom;
    // Wider than an int on purpose: one case is 3,000,000,460 pixels high, past the 2,147,483,647
    // an int can hold.
    std::int64_t width;
    std::int64_t height;
    // The highest whole percentage at which the picture stays within both limits, or 0 if there is
    // none.
    int fittingZoom;
    // Copy as image is tried where that is cheap even without the limit.
    const char* refusal;
};

// Sizes are the span plus 6, times the zoom: (6090 + 6) x 10 = 60,960. The side case has fewer
// than 1,000,000,000 pixels and fails on its width alone; 1,000,000 / 199,096 gives 502 %. Sizes
// don't shrink below 100 %, so a side already over 1,000,000 there fits at no zoom and gives 0.
const LargeCase kLargeCases[] = {
    {"Fits", {900, 500, 990, 540}, 1000, 9960, 5460, 1000, nullptr},
    {"PastThePixelLimit", {6000, 6000, 6090, 6040}, 1000, 60960, 60460, 520, nullptr},
    {"PastTheSideLimit", {199'000, 0, 199'090, 40}, 1000, 1'990'960, 460, 502, nullptr},
    {"TallerThanAnInt", {0, 300'000'000, 90, 300'000'040}, 1000, 960, 3'000'000'460, 0,
     "The picture of 960 x 3,000,000,460 pixels (2,880,000,441,600 pixels, 11,520,001 MB)"},
    {"TooLargeAtAnyZoom", {1'000'000, 1'000'000, 1'000'090, 1'000'040}, 100, 1'000'096, 1'000'046, 0,
     "The picture of 1,000,096 x 1,000,046 pixels"},
};

class LargePicture : public OutputFixture, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargePicture, SizeInSixtyFourBitsAndTheLimit)
{
    const LargeCase& c = GetParam();
    AddBlock(Rect(0, 0, 90, 40));
    AddBlock(c.far);
    diagram->SetZoom(c.zoom);
    const TExportArea area = diagram->GetExportExtent(eeNetto);
    EXPECT_EQ(area.Width, c.width);
    EXPECT_EQ(area.Height, c.height);
    EXPECT_EQ(FittingPictureZoom(area, c.zoom), c.fittingZoom);
    if (!c.refusal)
        return;
    QImage bitmap;
    try {
        diagram->CopyToBitmap(bitmap, eeNetto);
        // Returns from the test at once, so the checks after the handler run only when the picture
        // was refused.
        FAIL() << "a picture past the limits was drawn";
    } catch (const EDiagramError& e) {
        const QString m = e.Message();
        EXPECT_TRUE(m.contains(c.refusal)) << m.toStdString();
        EXPECT_TRUE(m.contains("at most 1,000,000,000 pixels (4,000 MB) and 1,000,000 pixels a side")) << m.toStdString();
        // A fitting zoom of 0 changes the expected advice from a percentage to the words for none.
        EXPECT_TRUE(m.contains(c.fittingZoom ? QStringLiteral("zoom of %1 %").arg(c.fittingZoom) : QStringLiteral("no zoom")))
            << m.toStdString();
    }
    // The refusal comes before the caller's image is touched, so it is still null.
    EXPECT_TRUE(bitmap.isNull());
}

INSTANTIATE_TEST_SUITE_P(Export, LargePicture, ::testing::ValuesIn(kLargeCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
