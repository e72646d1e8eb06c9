// The background behind the objects, and a picture of a whole frame for a
// person to look at.
#include <gtest/gtest.h>

#include <QPrinter>

#include <QImage>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "blocks/DiagramGradient.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "control/render/CurrentPrinter.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/Pictures.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/SnapGrid.h"
#include "lines/DiagramLine.h"
#include "diagram/LinkPoint.h"
#include "support/TestSupport.h"

namespace {

// Paints the diagram's background into an image and checks single pixels of it. The fixture gives
// the diagram a silver frame colour and a visible background, so silver in a pixel means that
// neither a gradient nor a picture covered it. Tests set up the gradient or the picture, call
// Paint in the wanted output mode and read the shared image, which keeps its old pixels wherever a
// frame draws nothing. The last test builds a whole scene with rulers, grid, blocks and lines, and
// saves it to a file.
struct BackgroundFixture : public testsupport::DiagramTest {
    QImage image{400, 300, QImage::Format_RGB32};

    BackgroundFixture()
    {
        diagram->View()->SetClientArea(400, 300, 0);
        diagram->SetColor(clSilver);
        diagram->Background()->SetVisible(true);
    }

    void Paint(TOutputMode mode = omScreen)
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, mode, TPoint{});
    }
    TColor PixelAt(int x, int y) const { return testsupport::PixelAt(image, x, y); }
};

TEST_F(BackgroundFixture, NothingToDrawLeavesTheFrameColour)
{
    Paint();
    EXPECT_EQ(PixelAt(10, 10), clSilver);
    EXPECT_EQ(PixelAt(390, 290), clSilver);
}

TEST_F(BackgroundFixture, GradientOnScreenAndExportButOnPaperOnlyWhenAsked)
{
    // Ratios and page clip as set here, whatever printer the machine has.
    QPrinter noPrinter;
    noPrinter.setOutputFormat(QPrinter::PdfFormat);
    CurrentPrinterScope scope(&noPrinter);
    TDiagramGradient* g = diagram->Background()->Gradient();
    g->SetDirection(grLeftRight);
    g->SetStartColor(clWhite);
    g->SetEndColor(clTeal);
    g->SetVisible(true);
    Paint();
    EXPECT_EQ(PixelAt(0, 150), clWhite);
    // The far end must differ from both the start colour and the frame colour: the first shows
    // that the colour changes across the frame, the second that the gradient reaches the edge.
    EXPECT_NE(PixelAt(399, 150), clWhite);
    EXPECT_NE(PixelAt(399, 150), clSilver);
    Paint(omExport);
    EXPECT_EQ(PixelAt(0, 150), clWhite);
    // A printer frame has no fill of its own, so black that survives at the left edge shows that
    // the gradient was left out. Without this the white of the export frame would still be there.
    image.fill(Qt::black);
    Paint(omPrinter);
    EXPECT_EQ(PixelAt(0, 150), clBlack);
    diagram->Background()->SetPrintGradient(true);
    Paint(omPrinter);
    EXPECT_EQ(PixelAt(0, 150), clWhite);
}

TEST_F(BackgroundFixture, PictureScrollsWithTheDrawingUnlessFixed)
{
    auto* b = new TDiagramBlock(form.get());
    b->SetBounds(0, 0, 2000, 2000);
    b->SetColor(clBlue);
    b->SetVisible(false);  // only to give the drawing an extent
    b->SetDiagram(diagram);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    diagram->Background()->Bitmap()->SetImage(red);
    diagram->Background()->SetStyle(biFixed);
    Paint();
    EXPECT_EQ(PixelAt(5, 5), clRed);
    // The picture is 10 pixels wide and is drawn once at the top left, not tiled, so column 15
    // shows the frame colour.
    EXPECT_EQ(PixelAt(15, 5), clSilver);
    // Hidden objects do not count for the extent: give the view room to scroll.
    diagram->SetAutoScroll(false);
    diagram->HorzScrollBar()->SetRange(2000);
    diagram->HorzScrollBar()->SetPosition(5);
    Paint();
    // Scrolled by 5, the picture covers columns 0 to 4: column 2 is still red and column 6 is not.
    // With scrolling off for the background it is back at 0 to 9, so column 7 is red.
    EXPECT_EQ(PixelAt(2, 5), clRed);
    EXPECT_EQ(PixelAt(6, 5), clSilver);
    diagram->Background()->SetScroll(false);
    Paint();
    EXPECT_EQ(PixelAt(7, 5), clRed);
    // Cleared: hidden and empty.
    diagram->Clear();
    EXPECT_FALSE(diagram->Background()->Visible());
    EXPECT_TRUE(diagram->Background()->Bitmap()->Empty());
}

TEST_F(BackgroundFixture, ScreenshotOfAFrame)
{
    for (TDiagramRuler* r : {diagram->LeftRuler(), diagram->TopRuler()}) {
        r->SetVisible(true);
        r->SetSize(16);
    }
    TSnapGrid* grid = diagram->SnapGrid();
    grid->SetSizeX(7.55905511811024);
    grid->SetSizeY(7.55905511811024);
    grid->Pen()->SetColor(clGray);
    grid->SetVisible(true);
    TDiagramGradient* g = diagram->Background()->Gradient();
    g->SetDirection(grLeftRight);
    g->SetStartColor(clWhite);
    g->SetEndColor(clTeal);
    g->SetVisible(true);

    auto block = [&](int l, int t, int w, int h, TColor color) {
        auto* b = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        b->SetBounds(l, t, w, h);
        b->SetColor(color);
        // Positions are in percent of the block, and the order fixes the indexes used by connect:
        // 0 top, 1 right, 2 bottom, 3 left.
        b->LinkPoints()->AddLinkPoint(50, 0, aoUp);
        b->LinkPoints()->AddLinkPoint(100, 50, aoRight);
        b->LinkPoints()->AddLinkPoint(50, 100, aoDown);
        b->LinkPoints()->AddLinkPoint(0, 50, aoLeft);
        b->SetDiagram(diagram);
        return b;
    };
    TDiagramBlock* a = block(40, 40, 120, 60, clYellow);
    TDiagramBlock* c = block(240, 140, 100, 70, clAqua);
    TDiagramBlock* d = block(60, 170, 90, 50, clLime);
    auto connect = [&](TDiagramBlock* from, int i, TDiagramBlock* to, int j) {
        auto* l = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
        l->SetDiagram(diagram);
        l->SourceLinkPoint()->AttachTo(from->LinkPoints()->Items(i));
        l->TargetLinkPoint()->AttachTo(to->LinkPoints()->Items(j));
    };
    // From the right side of the first block to the top of the second, then from its bottom to the
    // top of the third.
    connect(a, 1, c, 0);
    connect(a, 2, d, 0);
    c->SetSelected(true);

    QImage shot(480, 320, QImage::Format_RGB32);
    // The view must have the size of the new image, as the fixture set it to 400 x 300.
    diagram->View()->SetClientArea(480, 320, 0);
    {
        TCanvas canvas(&shot);
        diagram->PaintDiagram(&canvas, omScreen, TPoint{});
    }
    const QString path = testsupport::OutputDir() + "/view-frame.png";
    // Saved before the pixel checks, so the picture is there to look at when one of them fails.
    ASSERT_TRUE(shot.save(path));
    // PixelAt reads the fixture's image, so the frame is handed over to it.
    image = shot;
    EXPECT_EQ(PixelAt(5, 5), clWhite);                 // ruler corner
    // The rulers push the drawing 16 pixels right and down. The point (60, 70) lies in the block
    // that spans 40 to 160 and 40 to 100.
    EXPECT_EQ(PixelAt(16 + 60, 16 + 70), clYellow);    // inside the first block
    EXPECT_NE(PixelAt(470, 300), clSilver);            // gradient reaches the far side
}

} // namespace
