// Text cells: their properties, how they follow their object, and how lines place them.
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

// Checks text cells on their own and inside a block on a diagram, where the block's font and angle
// flow into each cell until the cell is given its own. SetUp puts a 100 by 100 block on the
// diagram and keeps its first cell; the fixture tests then change the block or the cell and read
// the effect on the other, with the diagram's redraw count standing for repaints. The last tests
// run PlaceLineTextCells on lists without an owning object and compare the rectangles with values
// worked out by hand.
class TextCells : public testsupport::DiagramTest {
protected:
    void SetUp() override
    {
        block = static_cast<TDiagramBlock*>(diagram->CreateDControl(TDiagramBlock::StaticClassInfo(), {}));
        block->SetBounds(0, 0, 100, 100);
        // The repaint tests read the redraw count of this diagram, so the block has to be on it
        // for a cell's change to be counted.
        block->SetDiagram(diagram);
        cell = block->FirstTextCell();
    }

    TDiagramBlock* block = nullptr;
    TTextCell* cell = nullptr;
};

QStringList PropertyNames(const TClassInfo& info)
{
    QStringList names;
    for (const TPropInfo* p : info.Published)
        names << p->Name;
    return names;
}

} // namespace

TEST(TextCellClass, PublishesItsPropertiesInStreamOrder)
{
    // Lists compare by position, so a property that is added, dropped or moved fails here, not
    // just a renamed one.
    EXPECT_EQ(PropertyNames(TTextCell::StaticClassInfo()),
              (QStringList{"Font", "DControlAngle", "Angle", "Left", "Top", "Width", "Height", "Text", "Clip", "WordWrap",
                           "DControlFont", "Alignment", "VertAlign", "RotateFont", "CellFrame", "Visible"}));
    EXPECT_EQ(PropertyNames(TTextCellFrame::StaticClassInfo()),
              (QStringList{"Color", "Brush", "Pen", "Transparent", "AutoFrame", "AutoFrameMargin", "Visible"}));
}

TEST(TextCellClass, StartsWithTheDocumentedValues)
{
    TTextCell c;
    EXPECT_TRUE(c.DControlAngle());
    EXPECT_TRUE(c.DControlFont());
    EXPECT_TRUE(c.WordWrap());
    EXPECT_TRUE(c.RotateFont());
    EXPECT_TRUE(c.Visible());
    EXPECT_FALSE(c.Clip());
    EXPECT_EQ(c.Alignment(), taCenter);
    EXPECT_EQ(c.VertAlign(), vaTop);
    EXPECT_EQ(c.CellRect(), (TRect{0, 0, 0, 0}));
    TTextCellFrame* f = c.CellFrame();
    EXPECT_EQ(f->Color(), clWhite);
    EXPECT_EQ(f->Brush()->Color(), clWhite);
    EXPECT_EQ(f->Brush()->Style(), bsSolid);
    EXPECT_EQ(f->Pen()->Color(), clBlack);
    EXPECT_TRUE(f->Transparent());
    EXPECT_FALSE(f->AutoFrame());
    EXPECT_FALSE(f->Visible());
    // Without an object the rectangle maps to itself and nothing is followed.
    c.SetBounds(5, 6, 25, 36);
    EXPECT_EQ(c.CellDiagramRect(), (TRect{5, 6, 25, 36}));
    // With no object to follow, both calls must return quietly and leave the flag on.
    c.SyncControlAngle();
    c.SyncControlFont();
    EXPECT_TRUE(c.DControlFont());
}

TEST_F(TextCells, RectangleIsNormalisedAndUnchangedValuesDoNotRepaint)
{
    cell->SetBounds(100, 0, 120, 10);
    // The cell spans 100 to 120, so a width of -10 puts the right edge at 90. Normalising swaps
    // the edges to 90 and 100, which gives Left 90 and Width 10.
    cell->SetWidth(-10);
    EXPECT_EQ(cell->Left(), 90);
    EXPECT_EQ(cell->Width(), 10);
    // Taken after the setup changes, so only the setters below can move the count. Each of them is
    // handed the value the cell already has.
    int before = diagram->RedrawRequests();
    cell->SetLeft(90);
    cell->SetText(cell->Text());
    cell->SetAlignment(cell->Alignment());
    EXPECT_EQ(diagram->RedrawRequests(), before);
    // A real change as counterpart: without it the equal count above would also pass if the
    // counter never moved.
    cell->SetVertAlign(vaBottom);
    EXPECT_GT(diagram->RedrawRequests(), before);
}

TEST_F(TextCells, FollowTheObjectsFontUntilGivenTheirOwn)
{
    block->Font()->SetName("DejaVu Sans");
    EXPECT_EQ(cell->Font()->Name(), QString("DejaVu Sans"));
    // A cell added later starts with the block's present font, not with the default one.
    TTextCell* second = block->TextCells()->AddItem();
    EXPECT_EQ(second->Font()->Name(), QString("DejaVu Sans"));

    // Changing the cell's own font object is enough to end the following; no call to
    // SetDControlFont is needed.
    cell->Font()->SetSize(20);
    EXPECT_FALSE(cell->DControlFont());
    block->Font()->SetName("Liberation Sans");
    EXPECT_EQ(cell->Font()->Name(), QString("DejaVu Sans"));
    EXPECT_EQ(second->Font()->Name(), QString("Liberation Sans"));

    // Switching the flag back on takes over the block's font at once, without waiting for the
    // block's next font change. A followed font is then not reported as stored.
    cell->SetDControlFont(true);
    EXPECT_EQ(cell->Font()->Name(), QString("Liberation Sans"));
    EXPECT_TRUE(cell->DControlFont());
    EXPECT_FALSE(cell->IsFontStored());
}

TEST_F(TextCells, FollowTheObjectsAngleUntilGivenTheirOwn)
{
    block->SetAngle(30);
    EXPECT_EQ(cell->Angle(), 30);
    TTextCell* second = block->TextCells()->AddItem();
    EXPECT_EQ(second->Angle(), 30);

    cell->SetAngle(30);  // the same value changes nothing
    EXPECT_TRUE(cell->DControlAngle());
    // A different angle ends the following by itself, so the block's later turn to 60 reaches only
    // the second cell.
    cell->SetAngle(10);
    EXPECT_FALSE(cell->DControlAngle());
    EXPECT_TRUE(cell->IsAngleStored());
    block->SetAngle(60);
    EXPECT_EQ(cell->Angle(), 10);
    EXPECT_EQ(second->Angle(), 60);

    cell->SetDControlAngle(true);
    EXPECT_EQ(cell->Angle(), 60);
}

TEST_F(TextCells, ReadingDControlAngleOffResetsTheAngle)
{
    block->SetAngle(45);
    // The flag is set on the block, not on the cell: the cell goes by the reading state of its
    // object.
    block->SetComponentStateFlag(csReading, true);
    cell->SetDControlAngle(false);
    EXPECT_EQ(cell->Angle(), 0);
    block->SetComponentStateFlag(csReading, false);

    TTextCell* other = block->TextCells()->AddItem();
    other->SetDControlAngle(false);  // outside a read the angle stays
    EXPECT_EQ(other->Angle(), 45);
}

TEST_F(TextCells, AssignCopiesAllButDControlFontAndFrame)
{
    TTextCell source;
    source.SetBounds(1, 2, 31, 42);
    source.SetText("hello");
    source.SetClip(true);
    source.SetWordWrap(false);
    source.SetAlignment(taRightJustify);
    source.SetVertAlign(vaCenter);
    source.SetRotateFont(false);
    source.SetVisible(false);
    source.Font()->SetName("DejaVu Sans");
    source.SetAngle(15);
    // A new cell's frame is invisible, so making the source's frame visible lets the last check
    // show that the frame was not copied.
    source.CellFrame()->SetVisible(true);

    // The cell follows the block to 90 first. That keeps the copied 15 apart from a followed
    // angle, and the 90 at the end shows that following has resumed.
    block->SetAngle(90);
    cell->Assign(source);
    EXPECT_EQ(cell->CellRect(), (TRect{1, 2, 31, 42}));
    EXPECT_EQ(cell->Text(), QString("hello"));
    EXPECT_TRUE(cell->Clip());
    EXPECT_FALSE(cell->WordWrap());
    EXPECT_EQ(cell->Alignment(), taRightJustify);
    EXPECT_EQ(cell->VertAlign(), vaCenter);
    EXPECT_FALSE(cell->RotateFont());
    EXPECT_FALSE(cell->Visible());
    EXPECT_EQ(cell->Font()->Name(), QString("DejaVu Sans"));
    EXPECT_FALSE(cell->DControlFont());
    EXPECT_EQ(cell->Angle(), 15);
    EXPECT_FALSE(cell->DControlAngle());
    EXPECT_FALSE(cell->CellFrame()->Visible());

    // A source that follows its object's angle makes the copy follow its own.
    TTextCell follower;
    cell->Assign(follower);
    EXPECT_TRUE(cell->DControlAngle());
    EXPECT_EQ(cell->Angle(), 90);
}

TEST_F(TextCells, FrameChangesRepaintAndAssignCopiesAllSeven)
{
    TTextCellFrame* frame = cell->CellFrame();
    int before = diagram->RedrawRequests();
    // The pen is changed directly, not through the frame, and the change must still travel up to
    // the diagram.
    frame->Pen()->SetWidth(3);
    EXPECT_GT(diagram->RedrawRequests(), before);

    TTextCellFrame source;
    // The colours and flags all differ from those of a new frame, so a value that Assign skipped
    // would show.
    source.SetColor(clRed);
    source.Brush()->SetColor(clBlue);
    source.Pen()->SetColor(clGreen);
    source.SetTransparent(false);
    source.SetAutoFrame(true);
    source.SetAutoFrameMargin(4);
    source.SetVisible(true);
    frame->Assign(source);
    EXPECT_EQ(frame->Color(), clRed);
    EXPECT_EQ(frame->Brush()->Color(), clBlue);
    EXPECT_EQ(frame->Pen()->Color(), clGreen);
    // The width of 3 set above is gone: the pen is copied whole, including values the source never
    // touched.
    EXPECT_EQ(frame->Pen()->Width(), 1);
    EXPECT_FALSE(frame->Transparent());
    EXPECT_TRUE(frame->AutoFrame());
    EXPECT_EQ(frame->AutoFrameMargin(), 4);
    EXPECT_TRUE(frame->Visible());
}

TEST(LineTextCells, OneCellPerSegmentAtLeast200Wide)
{
    TTextCells cells(nullptr);
    // The last argument 0 asks for one cell per segment, so three points give two cells. The first
    // segment is 300 wide, above the minimum of 200, and keeps its own extent.
    PlaceLineTextCells(&cells, {{0, 0}, {300, 0}, {300, 100}}, 0);
    ASSERT_EQ(cells.Count(), 2);
    EXPECT_EQ(cells.Items(0)->CellRect(), (TRect{0, 0, 300, 0}));
    // Upright segment: 200 wide, centred on it.
    EXPECT_EQ(cells.Items(1)->CellRect(), (TRect{200, 0, 400, 100}));
    EXPECT_EQ(cells.Items(1)->VertAlign(), vaCenter);
    EXPECT_TRUE(cells.Items(1)->WordWrap());
    EXPECT_TRUE(cells.Items(1)->RotateFont());

    cells.Items(0)->SetText("kept");
    // Going from two segments to one removes the surplus cell but reuses the first with its text.
    // The segment is 51 wide and 200 - 51 = 149; half of that in whole numbers is 74, so the edges
    // become 0 - 74 = -74 and 51 + 74 = 125.
    PlaceLineTextCells(&cells, {{0, 0}, {51, 0}}, 0);
    ASSERT_EQ(cells.Count(), 1);
    EXPECT_EQ(cells.Items(0)->Text(), QString("kept"));
    // 149 to grow: div 2 on both sides.
    EXPECT_EQ(cells.Items(0)->CellRect(), (TRect{-74, 0, 125, 0}));
}

TEST(LineTextCells, OneCellOnTheMiddleOfACurve)
{
    struct Case {
        TPointXArray points;
        TRect rect;
    } cases[] = {
        {{{0, 0}, {400, 40}}, {0, 0, 400, 40}},
        {{{0, 0}, {400, 40}, {500, 300}}, {0, 0, 500, 300}},  // n = 3: points 0 and 2
        {{{0, 0}, {100, 10}, {400, 40}, {500, 300}}, {100, 10, 400, 40}},  // n = 4: points 1 and 2
        {{{0, 0}, {100, 10}, {400, 40.4}, {450, 50.6}, {500, 300}}, {100, 10, 450, 51}},  // n = 5: points 1 and 3
    };
    for (const Case& c : cases) {
        TTextCells cells(nullptr);
        // The last argument 1 asks for a single cell whatever the number of points. It spans
        // points n / 2 - 1 and n - n / 2 in whole numbers, so n = 5 gives 1 and 3. Coordinates are
        // rounded to the nearest, as 50.6 to 51.
        PlaceLineTextCells(&cells, c.points, 1);
        ASSERT_EQ(cells.Count(), 1);
        EXPECT_EQ(cells.Items(0)->CellRect(), c.rect) << c.points.size() << " points";
    }
}
