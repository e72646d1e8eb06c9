// Ruler ticks and labels, grid snapping and the background picture's tiles.
#include <gtest/gtest.h>

#include <memory>

#include "blocks/DiagramBlock.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "diagram/Graphics.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/SnapGrid.h"
#include "support/TestSupport.h"

namespace {

// Checks the rulers, the snap grid and the background tiling on one diagram by comparing computed
// positions with hand-worked numbers. The three depend on the diagram's zoom, scroll position or
// resolution, so a test sets those first and then reads ticks, snapped points or tile rectangles.
// Rulers also feed the grid: with snapping to the ruler on, the tick spacing becomes the grid
// size. The top ruler is fetched while the fixture is constructed, before SetUp would run, so the
// base class constructor must already have built the diagram.
struct RulerFixture : public testsupport::DiagramTest {
    TDiagramRuler* top = diagram->TopRuler();

    // Keeps the unit marks only: a Length of 0 stands for a tick that carries a label, while minor
    // and half-unit ticks have a positive length.
    std::vector<QString> Labels(const TRect& r, int scroll = 0) const
    {
        std::vector<QString> labels;
        for (const TRulerTick& t : top->Ticks(r, scroll))
            if (t.Length == 0)
                labels.push_back(t.Label);
        return labels;
    }
};

TEST_F(RulerFixture, TickSpacingAndLabels)
{
    struct Case {
        TRulerUnits units;
        int zoom;
        bool autoFactor;
        double spacing;
        std::vector<QString> labels;  // of a 300 pixel ruler starting at 0
    };
    // The spacing is 96 pixels per inch over the divisions, times the zoom and the automatic
    // factor. At 50 % a centimetre takes only 18.9 pixels, so a factor of 2 labels every second
    // one, 37.8 pixels apart; with the factor off the labels run from 0 to 15.
    const Case cases[] = {
        {unCenti, 100, true, 96 / 5.0 / 2.54, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {unCenti, 50, true, 96 / 5.0 * 50 / 100 / 2.54 * 2, {"0", "2", "4", "6", "8", "10", "12", "14"}},
        {unCenti, 50, false, 96 / 5.0 * 50 / 100 / 2.54, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}},
        {unCenti, 25, true, 96 / 5.0 * 25 / 100 / 2.54 * 5, {"0", "5", "10", "15", "20", "25", "30"}},
        {unCenti, 200, true, 96 / 5.0 * 200 / 100 / 2.54 * 0.5, {"0", "0.5", "1", "1.5", "2", "2.5", "3", "3.5"}},
        {unMili, 100, true, 96 / 5.0 / 2.54, {"0", "10", "20", "30", "40", "50", "60", "70"}},
        {unInch, 100, true, 96 / 8.0, {"0", "1", "2", "3"}},
        {unInch, 400, true, 96 / 8.0 * 4 * 0.25, {"0", "0.25", "0.5", "0.75"}},
        {unPixel, 100, true, 50 / 10.0, {"0", "50", "100", "150", "200", "250"}},
    };
    for (const Case& c : cases) {
        // The rows share one ruler, so each sets units, factor and zoom afresh. SetUnits also
        // restores the unit's own division count (5, 8 or 10), on which the expected spacing
        // rests.
        top->SetUnits(c.units);
        top->SetAutoFactor(c.autoFactor);
        diagram->SetZoom(c.zoom);
        SCOPED_TRACE(testing::Message() << "units " << int(c.units) << " zoom " << c.zoom << " auto " << c.autoFactor);
        EXPECT_NEAR(top->TickSpacing(), c.spacing, 1e-9);
        auto labels = Labels(Rect(0, 0, 300, 16));
        // Compares only as many labels as the row lists, so a further mark at the ruler's very
        // end, such as 300 in the pixel row, is tolerated. Too few labels still fail, because the
        // shorter list differs from the expected one.
        std::vector<QString> first(labels.begin(), labels.begin() + std::min(labels.size(), c.labels.size()));
        EXPECT_EQ(first, c.labels);
    }
}

TEST_F(RulerFixture, UnitsResetDivisionsAndTheHalfTick)
{
    top->SetUnits(unInch);
    EXPECT_EQ(top->Divisions(), 8);
    auto ticks = top->Ticks(Rect(0, 0, 100, 16), 0);
    // Stops the test before index 8 is read. That tick begins the second inch, at 8 * 12 = 96
    // pixels.
    ASSERT_GE(ticks.size(), 9u);
    EXPECT_EQ(ticks[0].Length, 0);
    EXPECT_EQ(ticks[1].Length, 5);  // minor: 4 + 1
    EXPECT_EQ(ticks[4].Length, 7);  // half inch: 6 + 1
    EXPECT_EQ(ticks[8].Length, 0);
    EXPECT_EQ(ticks[8].Pos, 96);
    top->SetUnits(unPixel);
    EXPECT_EQ(top->Divisions(), 10);
    top->SetUnits(unMili);
    EXPECT_EQ(top->Divisions(), 5);
    // Five divisions (odd) have no half-unit tick.
    for (const TRulerTick& t : top->Ticks(Rect(0, 0, 100, 16), 0))
        EXPECT_TRUE(t.Length == 0 || t.Length == 5);
}

TEST_F(RulerFixture, ReadingAStreamKeepsTheDivisionsReadBeforeTheUnits)
{
    // While csLoading is set, SetUnits leaves the divisions alone; outside loading, choosing
    // inches would turn the 4 into 8.
    diagram->SetComponentStateFlag(csLoading, true);
    top->SetDivisions(4);
    top->SetUnits(unInch);
    diagram->SetComponentStateFlag(csLoading, false);
    EXPECT_EQ(top->Divisions(), 4);
}

TEST_F(RulerFixture, TicksBeforeTheRulerAreCountedButNotListed)
{
    // Scrolled by 100 pixels at 100 %: the first listed tick is the last one
    // whose next tick would still be left of the ruler's start.
    auto ticks = top->Ticks(Rect(16, 0, 200, 16), 100);
    ASSERT_FALSE(ticks.empty());
    // The two bounds pin the first tick: it lies at or before 16, and one spacing of 7.56 pixels
    // further on is already past 16.
    EXPECT_LE(ticks.front().Pos, 16);
    EXPECT_GT(ticks.front().Pos + 7.56, 16);
    // The unit tick of 2 cm sits at 16 - 100 + 2 * 37.795 = -8.4 -> before the
    // ruler; 3 cm at 29.4 -> 29.
    std::vector<std::pair<int, QString>> units;
    for (const TRulerTick& t : ticks)
        if (t.Length == 0)
            units.emplace_back(t.Pos, t.Label);
    ASSERT_GE(units.size(), 2u);
    EXPECT_EQ(units[0], std::make_pair(29, QString("3")));
    // 4 cm: 16 - 100 + 4 * 37.795 = 67.18, placed at 67.
    EXPECT_EQ(units[1], std::make_pair(67, QString("4")));
}

TEST_F(RulerFixture, DivisionsBelowOneAreRefused)
{
    // Zero is stored as 1, not ignored. The spacing is a unit divided by the divisions, so a count
    // of at least 1 keeps it finite and the ruler still lists ticks.
    top->SetDivisions(0);
    EXPECT_EQ(top->Divisions(), 1);
    EXPECT_FALSE(top->Ticks(Rect(0, 0, 100, 16), 0).empty());
}

TEST_F(RulerFixture, IgnoreScreenDPIFixesTheInch)
{
    // With this on the diagram counts 96 pixels to the inch, so an eighth of an inch is exactly 96
    // / 8 = 12 pixels.
    diagram->SetIgnoreScreenDPI(true);
    EXPECT_EQ(diagram->ScreenDPI(), 96);
    top->SetUnits(unInch);
    EXPECT_DOUBLE_EQ(top->TickSpacing(), 12.0);
}

TEST_F(RulerFixture, AssignCopiesAllButTickColourAndAutoFactor)
{
    TDiagramRuler* left = diagram->LeftRuler();
    top->SetVisible(true);
    top->SetUnits(unInch);
    top->SetSize(22);
    // The two settings that Assign leaves out are changed on the source as well, so copying either
    // by mistake would show as clRed or false on the left ruler.
    top->SetTickColor(clRed);
    top->SetAutoFactor(false);
    top->Font()->SetHeight(-12);
    left->Assign(*top);
    EXPECT_TRUE(left->Visible());
    EXPECT_EQ(left->Units(), unInch);
    EXPECT_EQ(left->Divisions(), 8);
    EXPECT_EQ(left->Size(), 22);
    EXPECT_EQ(left->Font()->Height(), -12);
    EXPECT_EQ(left->TickColor(), clBlack);
    EXPECT_TRUE(left->AutoFactor());
}

// ---- snap grid

TEST_F(RulerFixture, SnappingRoundsTheQuotientToEven)
{
    // The coordinate is divided by the grid size, rounded with ties to even, and multiplied back.
    // So 15 gives 1.5 -> 2 -> 20, but 25 gives 2.5 -> 2 -> 20 as well, and -5 gives -0.5 -> 0.
    TSnapGrid* grid = diagram->SnapGrid();
    grid->SetSizeX(10);
    grid->SetSizeY(10);
    struct Case { TPoint in; TPoint out; };
    const Case cases[] = {
        {{15, 25}, {20, 20}},
        {{14, 26}, {10, 30}},
        {{-15, -5}, {-20, 0}},
        {{35, 45}, {40, 40}},
        {{0, 0}, {0, 0}},
    };
    EXPECT_EQ(diagram->SnapPoint(Point(15, 25)), Point(15, 25));  // not active
    grid->SetActive(true);
    for (const Case& c : cases)
        EXPECT_EQ(diagram->SnapPoint(c.in), c.out) << c.in.X << "," << c.in.Y;
    // A fractional grid rounds the product too.
    grid->SetSizeX(7.55905511811024);
    EXPECT_EQ(diagram->SnapPoint(Point(11, 0)).X, 8);   // 1.455 -> 1 -> 7.559 -> 8
    EXPECT_EQ(diagram->SnapPoint(Point(12, 0)).X, 15);  // 1.587 -> 2 -> 15.118 -> 15
}

TEST_F(RulerFixture, SnapClientPointGoesThroughDiagramCoordinates)
{
    TSnapGrid* grid = diagram->SnapGrid();
    grid->SetSizeX(10);
    grid->SetSizeY(10);
    // Both rulers take 16 pixels, so client (33, 33) is diagram (17, 17). Snapping the client
    // point directly would give 30 instead of 36.
    for (TDiagramRuler* r : {diagram->LeftRuler(), diagram->TopRuler()}) {
        r->SetVisible(true);
        r->SetSize(16);
    }
    EXPECT_EQ(diagram->View()->SnapClientPoint(Point(33, 33)), Point(33, 33));
    grid->SetActive(true);
    EXPECT_EQ(diagram->View()->SnapClientPoint(Point(33, 33)), Point(36, 36));  // (17, 17) -> (20, 20)
}

TEST_F(RulerFixture, ForcedGridMovesJoiningBlocks)
{
    TSnapGrid* grid = diagram->SnapGrid();
    grid->SetSizeX(10);
    grid->SetSizeY(10);
    // Force works without Active here. The bounds are set before the block joins, and joining
    // moves it: 13 -> 10 and 27 -> 30. With Force off the second block keeps its 13.
    grid->SetForce(true);
    auto* b = new TDiagramBlock(form.get());
    b->SetBounds(13, 27, 50, 50);
    b->SetDiagram(diagram);
    EXPECT_EQ(b->Left(), 10);
    EXPECT_EQ(b->Top(), 30);
    grid->SetForce(false);
    auto* c = new TDiagramBlock(form.get());
    c->SetBounds(13, 27, 50, 50);
    c->SetDiagram(diagram);
    EXPECT_EQ(c->Left(), 13);
}

TEST_F(RulerFixture, SnapToRulerFollowsTheMinorTicks)
{
    TSnapGrid* grid = diagram->SnapGrid();
    diagram->SetZoom(200);
    // The tick spacing is divided by the zoom again, because the grid is measured in diagram units
    // while ticks are in screen pixels.
    grid->SetSnapToRuler(true);
    // 7.559 pixels between ticks at 200 % (factor 0.5) are 3.78 diagram units.
    EXPECT_NEAR(grid->SizeX(), 96 / 5.0 * 2 / 2.54 * 0.5 / 2, 1e-9);
    EXPECT_NEAR(grid->SizeX(), 3.78, 0.005);
    EXPECT_NEAR(grid->SizeY(), grid->SizeX(), 1e-12);
    // A ruler change re-derives it.
    diagram->LeftRuler()->SetUnits(unInch);
    // The left ruler drives SizeY: an eighth of an inch at 200 % and factor 0.5 is 12 pixels, or 6
    // units. The zoom change below re-derives the sizes too.
    EXPECT_NEAR(grid->SizeY(), 96 / 8.0 * 2 * 0.5 / 2, 1e-9);
    diagram->SetZoom(100);
    EXPECT_NEAR(grid->SizeX(), 96 / 5.0 / 2.54, 1e-9);
}

TEST_F(RulerFixture, GridAssignCopiesAllButForceAndSnapToRuler)
{
    TSnapGrid other(diagram);
    other.SetActive(true);
    other.SetForce(true);
    other.SetVisible(true);
    other.SetSizeX(3);
    other.SetSizeY(4);
    other.SetStyle(gsLines);
    // This replaces the sizes 3 and 4 with ones derived from the rulers, so the check below
    // compares with the source's current SizeX and not with 3.
    other.SetSnapToRuler(true);
    diagram->SnapGrid()->Assign(other);
    TSnapGrid* grid = diagram->SnapGrid();
    EXPECT_TRUE(grid->Active());
    EXPECT_TRUE(grid->Visible());
    EXPECT_FALSE(grid->Force());
    EXPECT_FALSE(grid->SnapToRuler());
    EXPECT_EQ(grid->SizeX(), other.SizeX());
    EXPECT_EQ(grid->Style(), gsLines);
}

// ---- background tiles

TEST_F(RulerFixture, BackgroundTilesStartAtTheOriginAndScrollWithTheDrawing)
{
    diagram->View()->SetClientArea(300, 200, 0);
    auto* b = new TDiagramBlock(form.get());
    // The large block gives the scroll bar a range; without it the position of 130 set below would
    // be cut back.
    b->SetBounds(0, 0, 2000, 2000);
    b->SetDiagram(diagram);
    TDiagramBackground* bg = diagram->Background();
    const TRect clip = Rect(0, 0, 300, 200);

    auto tiles = bg->TileRects(100, 80, clip);
    // Columns start at 0, 100, 200 and 300, rows at 0, 80 and 160. The fourth column begins
    // exactly on the clip's right edge and is still listed.
    ASSERT_EQ(tiles.size(), 4u * 3u);
    EXPECT_EQ(tiles.front(), Rect(0, 0, 100, 80));
    EXPECT_EQ(tiles.back(), Rect(300, 160, 400, 240));

    diagram->HorzScrollBar()->SetPosition(130);
    tiles = bg->TileRects(100, 80, clip);
    EXPECT_EQ(tiles.front(), Rect(-30, 0, 70, 80));  // the second tile, partly in view

    // Fixed to the window: scrolling does not move it.
    bg->SetScroll(false);
    tiles = bg->TileRects(100, 80, clip);
    EXPECT_EQ(tiles.front(), Rect(0, 0, 100, 80));

    // It scales with the zoom, and biFixed draws it once.
    bg->SetScroll(true);
    // The scroll position goes back to 0 first, so that the single tile starts at the origin. At
    // 50 % the 100 x 80 picture becomes 50 x 40.
    diagram->HorzScrollBar()->SetPosition(0);
    diagram->SetZoom(50);
    bg->SetStyle(biFixed);
    tiles = bg->TileRects(100, 80, clip);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles.front(), Rect(0, 0, 50, 40));
}

TEST_F(RulerFixture, AnEmptyPictureHasNoTiles)
{
    EXPECT_TRUE(diagram->Background()->TileRects(0, 0, Rect(0, 0, 100, 100)).empty());
    // A picture zoomed below one pixel cannot tile.
    diagram->SetZoom(1);
    // 20 pixels at 1 % are 0.2, which leaves no whole pixel to step by.
    EXPECT_TRUE(diagram->Background()->TileRects(20, 20, Rect(0, 0, 100, 100)).empty());
}

} // namespace
