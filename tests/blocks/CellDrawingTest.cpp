// Drawing cells on a canvas: frames, clipping and what DrawCells leaves out.
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "blocks/DiagramBlock.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "support/TestSupport.h"

namespace {

// Draws text cells of one block on an off-screen image and judges the result by which pixels are
// no longer white. SetUp makes a 100 x 100 block and a canvas over a white 240 x 240 image, so
// there is room to see ink outside the block. A test fetches cells with Cell, sets them up, calls
// DrawCells and then asks Ink or InkInColumns about places worked out from the cells' own
// rectangles. The canvas paints through a pointer to the image, so TearDown releases it before the
// diagram goes.
class CellDrawing : public testsupport::DiagramTest {
protected:
    void SetUp() override
    {
        diagram->Font()->SetName("DejaVu Sans");
        diagram->Font()->SetSize(10);
        block = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        block->SetBounds(0, 0, 100, 100);
        block->SetDiagram(diagram);
        image = QImage(240, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&image);
    }
    void TearDown() override
    {
        canvas.reset();
        DeleteDiagram();
    }

    TTextCell* Cell(int index)
    {
        // Adds cells until the index exists, so asking again for the same cell returns it
        // unchanged.
        while (block->TextCells()->Count() <= index)
            block->TextCells()->AddItem();
        return block->TextCells()->Items(index);
    }

    // The mask drops the unused top byte of an RGB32 pixel. Any shade but pure white counts, so
    // the background must be white.
    bool Ink(int x, int y) const { return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
    bool InkInColumns(int fromX, int toX, int top, int bottom) const
    {
        for (int y = top; y < bottom; ++y)
            for (int x = fromX; x < toX; ++x)
                if (Ink(x, y))
                    return true;
        return false;
    }

    TDiagramBlock* block = nullptr;
    QImage image;
    std::unique_ptr<TCanvas> canvas;
};

} // namespace

TEST_F(CellDrawing, AutoFrameSurroundsTheTextAtItsMargin)
{
    TTextCell* cell = Cell(0);
    // Cell bounds are percentages of the block. Starting at 20 leaves space above the text for the
    // frame.
    cell->SetBounds(0, 20, 100, 100);
    cell->SetText("Hello");
    cell->SetAlignment(taCenter);
    cell->CellFrame()->SetVisible(true);
    cell->CellFrame()->SetAutoFrame(true);
    cell->CellFrame()->SetAutoFrameMargin(4);

    TCellTextInfo info;
    info.Rect = CellRectToCanvas(diagram, cell->CellDiagramRect());
    info.Text = cell->Text();
    info.Alignment = taCenter;
    TRect e = block->MeasureCellText(canvas.get(), cell->Font(), info);
    // The pixel checks below assume text at the cell's top and a real width, so both are asserted
    // first.
    ASSERT_EQ(e.Top, info.Rect.Top);
    ASSERT_GT(e.Width(), 10);
    const TRect fr{e.Left - 4, e.Top - 4, e.Right + 4, e.Bottom + 4};

    block->DrawCells(canvas.get());
    const int midY = (fr.Top + fr.Bottom) / 2, midX = (fr.Left + fr.Right) / 2;
    EXPECT_TRUE(Ink(fr.Left, midY));
    EXPECT_FALSE(Ink(fr.Left - 1, midY));
    EXPECT_TRUE(Ink(fr.Right, midY));
    EXPECT_FALSE(Ink(fr.Right + 1, midY));
    EXPECT_TRUE(Ink(midX, fr.Top));
    EXPECT_FALSE(Ink(midX, fr.Top - 1));
    EXPECT_TRUE(Ink(midX, fr.Bottom));
    // The text itself sits inside the margin.
    EXPECT_TRUE(InkInColumns(e.Left, e.Right, e.Top, e.Bottom));
    EXPECT_FALSE(InkInColumns(fr.Left + 1, e.Left, fr.Top + 1, fr.Bottom));
}

TEST_F(CellDrawing, ACellClipReplacesTheBlocksClipForTheCellsAfterIt)
{
    // A clip set by a cell takes the place of the one set below, and neither is in force when cell
    // 1 is drawn. Its text then runs past column 50.
    struct Case {
        const char* name;
        bool firstCellClips;
        bool textBeyondOldClip;
    } cases[] = {
        {"first cell clips: the old clip is gone afterwards", true, true},
        {"no cell clips: the old clip stays in force", false, false},
    };
    for (const Case& c : cases) {
        image.fill(Qt::white);
        Cell(0)->SetBounds(0, 0, 40, 20);
        Cell(0)->SetText("x");
        Cell(0)->SetClip(c.firstCellClips);
        Cell(1)->SetBounds(0, 50, 100, 80);
        Cell(1)->SetText("WWWWWWWWWW");
        Cell(1)->SetWordWrap(false);
        Cell(1)->SetAlignment(taLeftJustify);
        // As a block with ClipText would before drawing its cells.
        canvas->SelectClipRect(TRect{0, 0, 50, 240});
        block->DrawCells(canvas.get());
        TRect r1 = CellRectToCanvas(diagram, Cell(1)->CellDiagramRect());
        // Ink inside the old clip proves the text was drawn, so blank columns from 50 on are the
        // clip's work.
        EXPECT_TRUE(InkInColumns(r1.Left, 50, r1.Top, r1.Bottom)) << c.name;
        EXPECT_EQ(InkInColumns(50, 240, r1.Top, r1.Bottom), c.textBeyondOldClip) << c.name;
        canvas->RemoveClip();
    }
    EXPECT_FALSE(canvas->HasClip());
}

TEST_F(CellDrawing, DrawCellsSkipsInvisibleCellsAndKeepsTheBrush)
{
    TTextCell* hidden = Cell(0);
    hidden->SetBounds(0, 0, 100, 100);
    hidden->SetText("hidden");
    hidden->SetVisible(false);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clRed);
    block->DrawCells(canvas.get());
    EXPECT_FALSE(InkInColumns(0, 240, 0, 240));
    EXPECT_EQ(canvas->Brush()->Style(), bsSolid);

    // A visible cell draws over what is below, never its background.
    hidden->SetVisible(true);
    block->DrawCells(canvas.get());
    TRect r = CellRectToCanvas(diagram, hidden->CellDiagramRect());
    EXPECT_TRUE(InkInColumns(r.Left, r.Right, r.Top, r.Bottom));
    // Centred text does not reach this corner, so ink here would be a fill with the red brush.
    EXPECT_FALSE(Ink(r.Left + 1, r.Top + 1));
}
