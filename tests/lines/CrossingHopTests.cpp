// Crossing hops of side lines: a 4-pixel bump where a line crosses a side
// line below it, none where two lines only touch.
#include <QImage>

#include "control/view/DiagramView.h"
#include "LinesFixture.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "lines/CrossingIndex.h"
#include "lines/DiagramSideLine.h"
#include "support/TestSupport.h"

namespace {

class SideLineHops : public LinesTest {
protected:
    SideLineHops() { diagram->View()->SetClientArea(image.width(), image.height(), 0); }

    // A free side line; level or upright ends give a single straight segment.
    TDiagramSideLine* Straight(TPoint from, TPoint to)
    {
        auto* l = static_cast<TDiagramSideLine*>(diagram->CreateDControl(TDiagramSideLine::StaticClassInfo(), {}));
        l->SetDiagram(diagram);
        TStretchHandles* h = l->Handles();
        while (h->Count() > 2)
            h->Delete(1);
        h->Items(0)->SetOrX(from.X);
        h->Items(0)->SetOrY(from.Y);
        h->Items(0)->SetData(from.X == to.X ? aoVert : aoHorz);
        h->Items(1)->SetOrX(to.X);
        h->Items(1)->SetOrY(to.Y);
        return l;
    }
    void Paint()
    {
        image.fill(Qt::white);
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omScreen, {});
    }
    // Lines are drawn black; the diagram's own colour is light.
    bool Marked(TPoint p) const { return qGray(image.pixel(p.X, p.Y)) < 100; }
    TPoint Client(TPoint p) const { return diagram->DiagramToClient(p); }

    QImage image{400, 300, QImage::Format_RGB32};
};

TEST_F(SideLineHops, OnlyWhereALineCrossesOneBelow)
{
    Straight({20, 60}, {160, 60});   // below
    Straight({90, 20}, {90, 120});   // above: crosses at (90, 60)
    Straight({100, 100}, {100, 140}); // below, its end touches the next one
    Straight({60, 100}, {140, 100}); // above: only touches
    diagram->SetShowCrossIndicators(true);
    for (int zoom : {100, 200}) {
        diagram->SetZoom(zoom);
        Paint();
        if (zoom == 100)
            ASSERT_TRUE(image.save(testsupport::OutputDir() + "/lines-crossing-hops.png"));
        // The hop of the upright segment bulges 4 pixels right, at any zoom.
        const TPoint cross = Client({90, 60});
        EXPECT_TRUE(Marked({cross.X + 4, cross.Y})) << zoom;
        EXPECT_TRUE(Marked({cross.X + 2, cross.Y - 2})) << zoom;
        EXPECT_FALSE(Marked({cross.X + 6, cross.Y - 6})) << zoom;
        // No bump above the touching point.
        const TPoint touch = Client({100, 100});
        EXPECT_FALSE(Marked({touch.X, touch.Y - 4})) << zoom;
        EXPECT_FALSE(Marked({touch.X - 2, touch.Y - 2})) << zoom;
    }
    diagram->SetShowCrossIndicators(false);
    diagram->SetZoom(100);
    Paint();
    const TPoint cross = Client({90, 60});
    EXPECT_FALSE(Marked({cross.X + 2, cross.Y - 2}));
}

TEST_F(SideLineHops, TheIndexFollowsChangesAndFindsOnlyLinesBelow)
{
    TDiagramSideLine* low = Straight({20, 60}, {160, 60});
    TDiagramSideLine* high = Straight({90, 20}, {90, 120});
    const TCrossingIndex* index = &TCrossingIndex::Of(*diagram);
    EXPECT_EQ(index->OrderOf(low), 0);
    EXPECT_EQ(index->OrderOf(high), 1);
    std::vector<const TCrossingIndex::TSegment*> found;
    index->SegmentsBelow(1, {90, 20}, {90, 120}, found);
    EXPECT_EQ(found.size(), 1u);
    found.clear();
    index->SegmentsBelow(0, {20, 60}, {160, 60}, found);
    EXPECT_TRUE(found.empty());
    // Moved away: the next look-up sees the change.
    high->MoveBy(200, 0);
    index = &TCrossingIndex::Of(*diagram);
    found.clear();
    index->SegmentsBelow(1, {290, 20}, {290, 120}, found);
    EXPECT_TRUE(found.empty());
    // Far apart in a large diagram, lines share no cells.
    found.clear();
    index->SegmentsBelow(1, {5000, 5000}, {5000, 6000}, found);
    EXPECT_TRUE(found.empty());
}

} // namespace
