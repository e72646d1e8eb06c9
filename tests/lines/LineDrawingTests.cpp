// Painting lines, arrowheads, previews, crossing hops and link points.
#include <QImage>

#include "control/view/DiagramView.h"
#include "LinesFixture.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "diagram/DragInfo.h"
#include "lines/HelperLine.h"
#include "lines/LineArrow.h"
#include "support/TestSupport.h"

namespace {

class LineDrawing : public LinesTest {
protected:
    LineDrawing()
    {
        diagram->View()->SetClientArea(image.width(), image.height(), 0);
        image.fill(Qt::white);
    }

    void Paint()
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omScreen, {});
    }

    TDiagramLine* StraightLine(TPoint from, TPoint to)
    {
        TDiagramLine* l = AddLine();
        l->Handles()->Items(0)->SetOrX(from.X);
        l->Handles()->Items(0)->SetOrY(from.Y);
        l->Handles()->Items(1)->SetOrX(to.X);
        l->Handles()->Items(1)->SetOrY(to.Y);
        return l;
    }

    TColor PixelAt(int x, int y) const { return testsupport::PixelAt(image, x, y); }
    // The diagram's own colour where nothing is drawn.
    TColor Background() const { return PixelAt(image.width() - 1, image.height() - 1); }
    int MarkedInRow(int y, int from, int to) const
    {
        int n = 0;
        for (int x = from; x < to; ++x)
            n += PixelAt(x, y) != clWhite;
        return n;
    }

    QImage image{640, 420, QImage::Format_RGB32};
};

TEST_F(LineDrawing, BlocksJoinedByLinesWithEveryArrowhead)
{
    // A picture for people to look at, with a few pixels checked.
    diagram->SetAutomaticNodes(false);
    TDiagramBlock* hub = AddBlock(40, 170, 100, 60);
    hub->LinkPoints()->Items(1)->SetCollapsable(true);
    const TArrowShape shapes[] = {asSolidArrow, asLineArrow, asDiamond, asRectangle, asEllipse};
    int y = 20;
    for (TArrowShape shape : shapes) {
        TDiagramBlock* leaf = AddBlock(420, y, 120, 50);
        TDiagramLine* l = Connect(hub, 1, leaf, 3);
        l->TargetArrow()->SetShape(shape);
        l->SourceArrow()->SetShape(shape == asSolidArrow ? asEllipse : asNone);
        y += 80;
    }
    TDiagramBlock* lone = AddBlock(40, 330, 100, 50);
    TDiagramLine* plain = Connect(hub, 2, lone, 0);
    plain->Pen()->SetColor(clBlue);
    plain->Pen()->SetWidth(2);
    // A collapsed node elsewhere shows its plus.
    TDiagramBlock* folded = AddBlock(200, 330, 100, 50);
    TDiagramBlock* hidden = AddBlock(200, 400, 50, 10);
    Connect(folded, 2, hidden, 0);
    folded->LinkPoints()->Items(2)->SetCollapsable(true);
    folded->LinkPoints()->Items(2)->SetCollapsed(true);
    ASSERT_FALSE(hidden->IsShown());

    Paint();
    ASSERT_TRUE(image.save(testsupport::OutputDir() + "/lines-arrowheads.png"));

    // Solid head at the first leaf's left middle (420, 45): filled just before the tip.
    EXPECT_EQ(PixelAt(416, 47), clBlack);
    // The collapse box on the hub's right middle (140, 200): grey frame, white inside, minus.
    EXPECT_EQ(PixelAt(136, 196), clGray);
    EXPECT_EQ(PixelAt(137, 197), clWhite);
    EXPECT_EQ(PixelAt(139, 200), clBlack);
    EXPECT_EQ(PixelAt(140, 199), clWhite);
    // The folded node's box has the vertical stroke as well.
    EXPECT_EQ(PixelAt(250, 379), clBlack);
    // Plain link points are blue crosses (the lone block's left middle, (40, 355)).
    EXPECT_EQ(PixelAt(40, 355), clBlue);
    EXPECT_EQ(PixelAt(41, 354), clBlue);
}

TEST_F(LineDrawing, ArrowheadsGrowWithTheZoom)
{
    TDiagramLine* l = StraightLine({20, 50}, {120, 50});
    l->TargetArrow()->SetShape(asSolidArrow);
    Paint();
    EXPECT_EQ(PixelAt(117, 49), clBlack);
    EXPECT_EQ(PixelAt(105, 48), Background());  // beyond a 10-pixel head
    image.fill(Qt::white);
    diagram->SetZoom(200);
    Paint();
    // Twice as long and twice as wide: the tip is at (240, 100).
    EXPECT_EQ(PixelAt(225, 95), clBlack);
}

TEST_F(LineDrawing, ALineOutsideADiagramDrawsNoHeads)
{
    TDiagramLine* l = AddLine(false);
    l->TargetArrow()->SetShape(asSolidArrow);
    TCanvas canvas(&image);
    l->Draw(&canvas, {});
    EXPECT_EQ(PixelAt(50, 25), clBlack);  // the line itself
    EXPECT_EQ(PixelAt(93, 49), clWhite);  // no head near the tip
}

TEST_F(LineDrawing, APreviewDrawnTwiceLeavesNoTrace)
{
    TDiagramLine* l = AddLine();
    l->SetSelected(true);
    l->StartMove();
    const QImage before = image.copy();
    TCanvas canvas(&image);
    TControlMoveInfo info;
    info.Canvas = &canvas;
    info.Mode = dmDraw;
    info.Delta = {30, 40};
    l->MoveDrag(info);
    EXPECT_NE(image, before);
    info.Mode = dmErase;
    l->MoveDrag(info);
    EXPECT_EQ(image, before);
    // The canvas keeps its own pen and brush.
    EXPECT_EQ(canvas.Pen()->Mode(), pmCopy);
    EXPECT_EQ(canvas.Pen()->Style(), psSolid);
}

TEST_F(LineDrawing, InsertionPreviewUsesClientPositions)
{
    diagram->SetZoom(200);
    TDiagramLine* l = AddLine(false);
    TCanvas canvas(&image);
    TInsertDragInfo info;
    info.Diagram = diagram;
    info.Canvas = &canvas;
    info.Mode = dmDraw;
    info.StartPoint = {10, 10};
    info.EndPoint = {100, 10};
    l->InsertDrag(info);
    EXPECT_EQ(l->DragBuffer()->Items(1)->OrX(), 200);
    EXPECT_GT(MarkedInRow(20, 30, 190), 20);
    info.Mode = dmErase;
    l->InsertDrag(info);
    EXPECT_EQ(MarkedInRow(20, 0, image.width()), 0);
}

TEST_F(LineDrawing, TheLinkPointHandlerCanTakeOver)
{
    TDiagramBlock* b = AddBlock(100, 100);
    std::vector<TPoint> asked;
    diagram->OnDrawLinkPoint = [&](TObject*, TCanvas*, TLinkPoint* p, const TPoint& at, bool& done) {
        asked.push_back(at);
        done = p->Index() != 0;
    };
    Paint();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], (TPoint{150, 100}));
    EXPECT_EQ(PixelAt(150, 100), clBlue);   // point 0 still drawn by the diagram
    EXPECT_NE(PixelAt(201, 124), clBlue);   // point 1 left to the handler
    diagram->OnDrawLinkPoint = nullptr;
}

TEST(CrossingHops, BumpsWhereALevelSegmentCrossesAnUprightOne)
{
    const std::vector<TPointArray> below{{{50, 0}, {50, 100}}, {{80, 0}, {80, 100}}};
    // Level segment left to right: the nearer crossing first.
    EXPECT_EQ(CrossingHops({0, 40}, {100, 40}, below),
              (TPointArray{{46, 40}, {50, 36}, {54, 40}, {76, 40}, {80, 36}, {84, 40}}));
    // Right to left: sorted from A.
    EXPECT_EQ(CrossingHops({100, 40}, {0, 40}, below),
              (TPointArray{{84, 40}, {80, 36}, {76, 40}, {54, 40}, {50, 36}, {46, 40}}));
    // Upright segment over a level one.
    EXPECT_EQ(CrossingHops({30, 0}, {30, 100}, {{{0, 60}, {100, 60}}}), (TPointArray{{30, 56}, {34, 60}, {30, 64}}));
    // Touching at a segment end is no crossing.
    EXPECT_TRUE(CrossingHops({0, 40}, {50, 40}, below).empty());
    EXPECT_TRUE(CrossingHops({0, 0}, {100, 0}, below).empty());
}

// A line that takes part in crossing indicators, as side lines do.
class THoppingLine : public TDiagramLine {
public:
    using TDiagramLine::TDiagramLine;

protected:
    bool DrawsCrossIndicators() const override { return true; }
};

TEST_F(LineDrawing, HopsOnlyOverLinesBelowAndOnlyWhenShown)
{
    auto place = [&](TDiagramLine* l, TPoint a, TPoint b) {
        l->SetDiagram(diagram);
        l->Handles()->Items(0)->SetOrX(a.X);
        l->Handles()->Items(0)->SetOrY(a.Y);
        l->Handles()->Items(1)->SetOrX(b.X);
        l->Handles()->Items(1)->SetOrY(b.Y);
    };
    place(new THoppingLine(form.get()), {100, 20}, {100, 200});
    place(new THoppingLine(form.get()), {20, 100}, {200, 100});
    Paint();
    EXPECT_EQ(PixelAt(98, 98), Background());  // no indicators yet
    diagram->SetShowCrossIndicators(true);
    image.fill(Qt::white);
    Paint();
    EXPECT_EQ(PixelAt(98, 98), clBlack);    // rising to the top of the hop
    EXPECT_EQ(PixelAt(102, 98), clBlack);   // and down again
    EXPECT_EQ(PixelAt(110, 100), clBlack);  // the line goes on after it
    // The line below draws no hop.
    EXPECT_EQ(PixelAt(98, 102), Background());
}

} // namespace
