// Printed pages as they come out: the recorded page pictures the preview
// shows, and the differences between a printed frame and the screen's.
#include <QPainter>
#include <QPicture>
#include <stdexcept>

#include "control/view/DiagramView.h"
#include "blocks/DiagramGradient.h"
#include "diagram/Canvas.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "control/render/ExportExtent.h"
#include "control/view/PageLines.h"
#include "control/view/DiagramBackground.h"
#include "control/view/SnapGrid.h"
#include "diagram/StretchHandle.h"
#include "lines/DiagramPolyLine.h"
#include "tests/control/render/OutputFixture.h"

using namespace outputtest;

namespace {

// Pages are 5100 x 6600 printer pixels; they are looked at a fifth of that.
constexpr int kShrink = 5;

struct PageMetafile : OutputFixture {
    QImage Render(int page) { return Render(*diagram->PageMetafile(page)); }
    static QImage Render(const QPicture& picture)
    {
        EXPECT_EQ(picture.boundingRect(), QRect(0, 0, 5100, 6600));
        QImage image(5100 / kShrink, 6600 / kShrink, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.scale(1.0 / kShrink, 1.0 / kShrink);
        painter.drawPicture(0, 0, picture);
        return image;
    }
    // A diagram point where it lands on page 1, in the shrunk picture.
    static int OnPage(int units) { return (units * 625 / 100 + 50) / kShrink; }
};

TEST_F(PageMetafile, PageIsWhiteWithTheObjectAtPrinterScale)
{
    AddBlock(Rect(100, 100, 300, 200));
    const QImage page = Render(1);
    EXPECT_EQ(PixelAt(page, 2, 2), clWhite);
    EXPECT_EQ(PixelAt(page, OnPage(200), OnPage(150)), clBlue);
    EXPECT_EQ(PixelAt(page, OnPage(320), OnPage(150)), clWhite);
    EXPECT_EQ(PixelAt(page, OnPage(200), OnPage(220)), clWhite);
}

TEST_F(PageMetafile, SecondPageShowsTheNextTile)
{
    AddBlock(Rect(100, 100, 300, 200));
    AddBlock(Rect(900, 100, 1000, 200), clRed);
    ASSERT_EQ(diagram->PageCount(), 2);
    const QImage page = Render(2);
    // Page 2 starts 800 units to the right.
    EXPECT_EQ(PixelAt(page, OnPage(150), OnPage(150)), clRed);
    EXPECT_EQ(PixelAt(page, OnPage(10), OnPage(150)), clWhite);
}

TEST_F(PageMetafile, AllPagesAtOnceAreThePagesOneByOne)
{
    // Four pages, two by two, each with something of its own.
    AddBlock(Rect(100, 100, 300, 200));
    AddBlock(Rect(900, 100, 1000, 200), clRed);
    AddBlock(Rect(100, 1100, 200, 1200), clGreen);
    AddBlock(Rect(850, 1050, 950, 1150), clYellow);
    ASSERT_EQ(diagram->PageCount(), 4);
    const std::vector<std::unique_ptr<QPicture>> pages = diagram->PageMetafiles();
    ASSERT_EQ(pages.size(), 4u);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Render(*pages[std::size_t(n - 1)]), Render(n)) << "page " << n;
    EXPECT_EQ(diagram->View()->OutputMode(), omScreen);
}

TEST_F(PageMetafile, NothingSurvivesInTheMargins)
{
    // Spills over the right edge of page 1's printable area into the margin.
    AddBlock(Rect(780, 100, 860, 200), clRed);
    const QImage page = Render(1);
    EXPECT_EQ(PixelAt(page, 5075 / kShrink, OnPage(150)), clWhite);
    EXPECT_EQ(PixelAt(page, 5040 / kShrink, OnPage(150)), clRed);
}

TEST_F(PageMetafile, ObjectInTheLastPixelsOfThePageIsPrintedThere)
{
    // Page pixels 5006 .. 5043; the printable area ends at 5050.
    AddBlock(Rect(793, 300, 799, 340), clRed);
    ASSERT_EQ(diagram->PageCount(), 1);
    const QImage page = Render(1);
    EXPECT_EQ(PixelAt(page, OnPage(796), OnPage(320)), clRed);
}

TEST_F(PageMetafile, WideLineJustBelowThePageReachesIntoIt)
{
    // A long line 18 units below page 1's printable bottom (1040 units) that
    // turns up into the page at its end. Its pen, 40 units wide, reaches two
    // units up into page 1 all along, also where its points lie off the page.
    auto* line = new TDiagramPolyLine(form.get());
    line->Pen()->SetWidth(40);
    line->Pen()->SetColor(clRed);
    line->SetDiagram(diagram);
    {
        TStretchHandles* handles = line->Handles();
        CollectionUpdate update(handles);
        handles->Clear();
        for (int x = 100; x <= 500; x += 5)
            handles->AddHandle(x, 1058);
        handles->AddHandle(500, 900);
    }
    const QImage page = Render(1);
    // Printer rows 6540 .. 6544, just above the printable bottom at 6550.
    EXPECT_EQ(PixelAt(page, OnPage(200), 6540 / kShrink), clRed);
}

TEST_F(PageMetafile, PrintedScaleIgnoresTheViewZoomAndExports)
{
    AddBlock(Rect(100, 100, 300, 200));
    diagram->SetZoom(200);
    QImage bitmap;
    diagram->CopyToBitmap(bitmap, eeNetto);
    EXPECT_EQ(bitmap.width(), 412);
    const QImage page = Render(1);
    EXPECT_EQ(PixelAt(page, OnPage(290), OnPage(150)), clBlue);
    EXPECT_EQ(PixelAt(page, OnPage(310), OnPage(150)), clWhite);
    EXPECT_EQ(diagram->Zoom(), 200);
    EXPECT_EQ(diagram->View()->OutputMode(), omScreen);
}

TEST_F(PageMetafile, PrintedFrameLeavesOutScreenAidsButKeepsTheSelectedLook)
{
    TDiagramBlock* block = AddBlock(Rect(100, 100, 300, 200));
    block->SetSelColor(clRed);
    block->SetSelected(true);
    // No outline: a printed outline is as wide as on the screen and reaches
    // half its width past the block, where handles would be.
    block->Pen()->SetStyle(psClear);
    diagram->SetColor(clSilver);
    diagram->SnapGrid()->SetVisible(true);
    diagram->SnapGrid()->Pen()->SetColor(clBlack);
    diagram->PageLines()->SetVisible(true);
    const QImage page = Render(1);
    EXPECT_EQ(PixelAt(page, OnPage(200), OnPage(150)), clRed);
    // No handles at the corner, no grid dots, no silver fill.
    for (int x = OnPage(90); x < OnPage(100); ++x)
        for (int y = OnPage(90); y < OnPage(100); ++y)
            ASSERT_EQ(PixelAt(page, x, y), clWhite) << x << "," << y;
    for (int x = OnPage(400); x < OnPage(500); ++x)
        ASSERT_EQ(PixelAt(page, x, OnPage(400)), clWhite) << x;
}

TEST_F(PageMetafile, GradientOnlyWhenItPrints)
{
    TDiagramGradient* g = diagram->Background()->Gradient();
    g->SetDirection(grLeftRight);
    g->SetStartColor(clTeal);
    g->SetEndColor(clTeal);
    g->SetVisible(true);
    diagram->Background()->SetVisible(true);
    diagram->Background()->SetPrintGradient(false);
    AddBlock(Rect(100, 100, 300, 200));
    EXPECT_EQ(PixelAt(Render(1), OnPage(500), OnPage(500)), clWhite);
    QImage bitmap;
    diagram->CopyToBitmap(bitmap, eeNetto);
    EXPECT_EQ(PixelAt(bitmap, 1, 1), clTeal);
    diagram->Background()->SetPrintGradient(true);
    const QImage page = Render(1);
    EXPECT_EQ(PixelAt(page, OnPage(500), OnPage(500)), clTeal);
    EXPECT_EQ(PixelAt(page, 2, 2), clWhite);
}

TEST_F(PageMetafile, FailedPageReturnsTheScreenMode)
{
    AddBlock(Rect(100, 100, 300, 200));
    diagram->OnAfterPaint = [](TObject*, TCanvas*) { throw EDiagramError("drawing failed"); };
    EXPECT_THROW(diagram->PageMetafile(1), EDiagramError);
    EXPECT_EQ(diagram->View()->OutputMode(), omScreen);
    EXPECT_THROW(diagram->Print(), EDiagramError);
    EXPECT_EQ(diagram->View()->OutputMode(), omScreen);
}

TEST_F(PageMetafile, PageOutsideTheDrawingIsRefused)
{
    EXPECT_THROW(diagram->PageMetafile(0), EDiagramError);
    EXPECT_THROW(diagram->PageMetafile(2), EDiagramError);
}

} // namespace
