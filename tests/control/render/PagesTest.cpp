// How the drawing is cut into printed pages: counts, offsets, ratios, the
// margins, and the page lines and scroll ranges that show pages on screen.
#include <QPainter>
#include <QPicture>
#include <functional>
#include <vector>

#include "control/view/DiagramView.h"
#include "diagram/Canvas.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "control/view/PageLines.h"
#include "control/view/DiagramScrollBar.h"
#include "tests/control/render/OutputFixture.h"

using namespace outputtest;

namespace {

// Checks how a drawing is cut into printed pages, using a PDF printer whose page is 5100 x 6600
// pixels with 50 pixels of margin on each side. Table rows feed parameterised tests that put
// blocks into the fixture's diagram and read back the page count, the offsets or the painted page
// lines; plain tests cover the ratios, the scroll ranges and a page with no room. The expected
// numbers follow from the printer's resolution, the screen's resolution and the far edge of the
// drawing, so a change to the fixture's printer shifts many of them.
struct PageCase {
    const char* name;
    int screenDpi;
    // When set, the count uses 96 dpi whatever the host reports. At 600 / 96 = 6.25 printer pixels
    // a unit, a page holds 800 units; at 600 / 120 = 5 it holds 1000. An object ending at 900
    // therefore takes two columns or one.
    bool ignoreScreenDpi;
    TRect object;  // empty: no object
    // Columns times rows, each being the far edge divided by the page size, rounded down, plus
    // one: 1700 / 800 gives 3 columns and 1100 / 1040 gives 2 rows, so 6 pages. An edge at exactly
    // 800 opens a second column, 799 does not.
    int pages;
    // In printer pixels, and negative because the drawing is shifted left and up to bring a tile
    // onto the page: page 6 of 3 x 2 is at (-2 * 5000, -1 * 6500).
    TPoint lastPageOffset;
};

// A 600 dpi printer with a 5100 x 6600 page: 5000 x 6500 printable pixels,
// 800 x 1040 diagram units per page on a 96 dpi screen.
const PageCase kPageCases[] = {
    {"EmptyDiagramHasOnePage", 96, false, {}, 1, {0, 0}},
    {"ObjectsToX1200TakeTwoColumns", 96, false, {100, 100, 1200, 500}, 2, {-5000, 0}},
    {"ExactMultipleAddsABlankColumn", 96, false, {100, 100, 800, 500}, 2, {-5000, 0}},
    {"JustShortOfAPageIsOnePage", 96, false, {100, 100, 799, 1039}, 1, {0, 0}},
    {"PagesGoRowByRow", 96, false, {100, 100, 1700, 1100}, 6, {-10000, -6500}},
    {"ScreenOf120DpiMakesPagesLarger", 120, false, {100, 100, 900, 500}, 1, {0, 0}},
    {"IgnoreScreenDpiCountsWith96", 120, true, {100, 100, 900, 500}, 2, {-5000, 0}},
};

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class PageCount : public OutputFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageCount, CountsAndOffsets)
{
    const PageCase& c = GetParam();
    FakeHost host(c.screenDpi);
    diagram->View()->SetHost(&host);
    diagram->SetIgnoreScreenDPI(c.ignoreScreenDpi);
    if (!c.object.IsEmpty())
        AddBlock(c.object);
    EXPECT_EQ(diagram->PageCount(), c.pages);
    EXPECT_EQ(diagram->PageOffset(1), (TPoint{0, 0}));
    EXPECT_EQ(diagram->PageOffset(c.pages), c.lastPageOffset);
    // The host is a local of this test while the diagram belongs to the fixture, so it is detached
    // before it goes out of scope.
    diagram->View()->SetHost(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageCount, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A widely spread drawing: the grid is counted in 64 bits, and past 10,000
// pages printing, the PDF and the preview are refused with the count.
struct ManyPagesCase {
    const char* name;
    // This block alone sets the grid, as the other ends at 50. Edges at 79,999 and 103,999 give
    // 100 x 100 pages; 80,100 needs a 101st column. An edge at 400,000,100 is about 2.5 billion
    // printer pixels, more than a 32-bit int holds.
    TRect far;
    int pages;  // 0: refused
    const char* refusal;
};

const ManyPagesCase kManyPagesCases[] = {
    {"TenThousandPagesPrint", {79'000, 103'000, 79'999, 103'999}, 10'000, nullptr},
    {"OneColumnMoreIsRefused", {80'000, 103'000, 80'100, 103'999}, 0, "The drawing needs 101 x 100 pages (10,100 pages)"},
    {"PastAnIntInPrinterPixels", {0, 400'000'000, 100, 400'000'100}, 0, "The drawing needs 1 x 384,616 pages"},
};

class ManyPages : public OutputFixture, public ::testing::WithParamInterface<ManyPagesCase> {};

TEST_P(ManyPages, CountedOrRefused)
{
    const ManyPagesCase& c = GetParam();
    AddBlock(Rect(10, 10, 50, 50));
    AddBlock(c.far);
    if (c.pages) {
        EXPECT_EQ(diagram->PageCount(), c.pages);
        return;
    }
    // Counting and recording the pages must both refuse, with the same message.
    for (const auto& count : std::vector<std::function<void()>>{[&] { diagram->PageCount(); },
                                                                 [&] { diagram->PageMetafiles(); }}) {
        try {
            count();
            FAIL() << "the pages were counted";
        } catch (const EDiagramError& e) {
            EXPECT_TRUE(e.Message().contains(c.refusal)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("at most 10,000 pages")) << e.Message().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManyPages, ::testing::ValuesIn(kManyPagesCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Pages = OutputFixture;

TEST_F(Pages, RatiosAndPrintableAreaComeFromThePrinter)
{
    double kx = 0, ky = 0;
    int pw = 0, ph = 0;
    ASSERT_TRUE(diagram->PrinterPageGeometry(kx, ky, pw, ph));
    EXPECT_DOUBLE_EQ(kx, 6.25);
    EXPECT_DOUBLE_EQ(ky, 6.25);
    EXPECT_EQ(pw, 5000);
    EXPECT_EQ(ph, 6500);
}

TEST_F(Pages, TilingStartsAtTheOriginWhateverLiesLeftOfTheFirstObject)
{
    // The block is just 200 units wide but crosses the boundary at 800. Tiles laid from its left
    // edge would need one page.
    AddBlock(Rect(700, 100, 900, 200));
    EXPECT_EQ(diagram->PageCount(), 2);
}

TEST_F(Pages, NoRoomInsideTheMarginsIsAClearError)
{
    // The page is 100 pixels wide and the margins take 50 on each side, so the printable width is
    // 0.
    UsePrinter(600, 100, 6600);
    AddBlock(Rect(10, 10, 50, 50));
    try {
        diagram->PageCount();
        FAIL() << "a page narrower than its margins was counted";
    } catch (const EDiagramError& e) {
        EXPECT_TRUE(e.Message().contains("leaves no room inside its margins")) << e.Message().toStdString();
    }
    EXPECT_THROW(diagram->PageMetafile(1), EDiagramError);
    double kx, ky;
    int pw, ph;
    // Here the failure is a return value, not an exception. The four results are not read
    // afterwards.
    EXPECT_FALSE(diagram->PrinterPageGeometry(kx, ky, pw, ph));
    // The screen still paints, with no page lines to draw.
    diagram->PageLines()->SetVisible(true);
    QImage image(200, 200, QImage::Format_RGB32);
    TCanvas canvas(&image);
    diagram->PaintDiagram(&canvas, omScreen, TPoint{});
}

TEST_F(Pages, AutoPageRangesEndOnWholePages)
{
    AddBlock(Rect(100, 100, 1200, 500));
    diagram->SetAutoPage(true);
    // Two pages of 800 units across and one of 1040 down, plus 5 % of a page.
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 2 * 800 + 40);
    EXPECT_EQ(diagram->VertScrollBar()->Range(), 1040 + 52);
    diagram->SetZoom(50);
    EXPECT_EQ(diagram->HorzScrollBar()->Range(), 2 * 400 + 20);
}

// Page lines: dotted, where the tiles of the printed pages meet.
struct PageLineCase {
    int zoom;
    int x;      // the vertical line's column
    int y;      // the horizontal line's row, or -1 when below the view
};

class PageLinePositions : public OutputFixture, public ::testing::WithParamInterface<PageLineCase> {};

TEST_P(PageLinePositions, FallOnPageBoundaries)
{
    const PageLineCase c = GetParam();
    AddBlock(Rect(10, 10, 40, 40), clWhite);
    diagram->SetColor(clWhite);
    diagram->View()->SetClientArea(1000, 700, 0);
    diagram->SetZoom(c.zoom);
    diagram->PageLines()->SetVisible(true);
    // A dotted line could have a gap at a sampled pixel.
    diagram->PageLines()->Pen()->SetStyle(psSolid);
    diagram->PageLines()->Pen()->SetColor(clRed);
    QImage image(1000, 700, QImage::Format_RGB32);
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omScreen, TPoint{});
    }
    // Rows 300 and 650 lie off the horizontal lines at 260 and 520, so a crossing line cannot pass
    // for a column.
    auto columnIsLine = [&](int x) { return PixelAt(image, x, 300) == clRed && PixelAt(image, x, 650) == clRed; };
    auto rowIsLine = [&](int y) { return PixelAt(image, 300, y) == clRed && PixelAt(image, 350, y) == clRed; };
    EXPECT_TRUE(columnIsLine(c.x));
    EXPECT_FALSE(columnIsLine(c.x - 1));
    EXPECT_FALSE(columnIsLine(c.x + 1));
    if (c.y >= 0) {
        EXPECT_TRUE(rowIsLine(c.y));
        EXPECT_FALSE(rowIsLine(c.y - 1));
        EXPECT_FALSE(rowIsLine(c.y + 1));
    }
    // Page lines are a screen aid only.
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omExport, TPoint{});
    }
    EXPECT_FALSE(columnIsLine(c.x));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLinePositions,
                         ::testing::Values(PageLineCase{100, 800, -1}, PageLineCase{50, 400, 520}, PageLineCase{25, 200, 260}));

} // namespace
