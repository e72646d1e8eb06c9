// The nine arrows, a polygon, a text block, and the polyline, curve, arcs and
// line join, painted into a picture for a person to look at
// (test-output/new-shapes.png).
#include <QImage>
#include <gtest/gtest.h>

#include "app/Libraries.h"
#include "blocks/Arrows.h"
#include "blocks/PolygonBlock.h"
#include "blocks/TextBlock.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/DragInfo.h"
#include "lines/DiagramArc.h"
#include "lines/DiagramBezier.h"
#include "lines/DiagramLineJoin.h"
#include "lines/DiagramPolyLine.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

namespace {

using testsupport::SetHandles;

using NewShapesPicture = testsupport::DiagramTest;

} // namespace

TEST_F(NewShapesPicture, ArrowsPolygonTextCurvesAndJoin)
{
    diagram->Font()->SetName("DejaVu Sans");
    diagram->Font()->SetSize(8);

    // The order matters below: the index decides the place in the grid, which arrows are taller
    // and which are selected.
    const char* arrows[] = {"TStandardArrowBlock", "TDoubleArrowBlock", "TQuadArrowBlock", "TTripleArrowBlock",
                            "TChevronArrowBlock", "TBlockSingleArrowBlock", "TBlockDoubleArrowBlock",
                            "TCornerSingleArrowBlock", "TCornerDoubleArrowBlock"};
    for (int i = 0; i < 9; ++i) {
        const TRegDControl* entry = FindDControlEntry(arrows[i]);
        ASSERT_NE(entry, nullptr);
        auto* b = static_cast<TCustomArrowBlock*>(diagram->CreateDControl(*entry->DControlClass, arrows[i]));
        const int col = i % 5, row = i / 5;
        // The quad, triple and two corner arrows, at indexes 2, 3, 7 and 8, get a height of 100,
        // and the others 70. With five to a row the last column ends at 20 + 600 + 120 = 740,
        // inside the 780 wide image.
        const bool square = i == 2 || i == 3 || i >= 7;
        b->SetBounds(20 + col * 150, 20 + row * 130, 120, square ? 100 : 70);
        b->SetColor(TColor(0x80D0FF));
        // The text is the caption from the registry, so each arrow in the picture is labelled with
        // its registered name.
        b->SetStrings({entry->Caption});
        b->SetDiagram(diagram);
        // Every other one shows its handles, the yellow diamond among them.
        b->SetSelected(i % 2 == 0);
    }
    // One arrow turned and reshaped.
    auto* turned = static_cast<TCustomArrowBlock*>(diagram->Blocks(0));
    // Block 0 has an even index and is therefore selected, so its handles are painted. The check
    // at the end depends on that.
    turned->SetShaftWidth(15);
    turned->SetShaftLength(80);

    auto* polygon = static_cast<TPolygonBlock*>(diagram->CreateDControl(TPolygonBlock::StaticClassInfo(), {}));
    TInsertDragInfo info;
    // One info object serves the whole sequence: the first call reads its start point, each later
    // point goes in as the end point, and dmFinish ends the shape. The first point and the four
    // from the loop make five corners.
    info.Diagram = diagram;
    info.Mode = dmFirstPoint;
    info.StartPoint = {630, 160};
    polygon->PointInsertDrag(info);
    for (TPoint p : {TPoint{740, 180}, TPoint{700, 250}, TPoint{680, 200}, TPoint{620, 240}}) {
        info.Mode = dmAddPoint;
        info.EndPoint = p;
        polygon->PointInsertDrag(info);
    }
    info.Mode = dmFinish;
    polygon->PointInsertDrag(info);
    polygon->SetColor(TColor(0x90EE90));
    polygon->SetStrings({"Polygon"});
    polygon->SetDiagram(diagram);
    polygon->SetSelected(true);

    auto* text = static_cast<TTextBlock*>(diagram->CreateDControl(TTextBlock::StaticClassInfo(), {}));
    text->SetBounds(20, 290, 120, 40);
    text->SetDiagram(diagram);

    auto* poly = static_cast<TDiagramPolyLine*>(diagram->CreateDControl(TDiagramPolyLine::StaticClassInfo(), {}));
    poly->SetDiagram(diagram);
    // The number of points differs by kind: four for the polyline and the curve, three for each
    // arc. The first and last are the ends.
    SetHandles(poly, {{170, 300}, {230, 280}, {260, 360}, {310, 300}});
    poly->SetSelected(true);

    auto* curve = static_cast<TDiagramBezier*>(diagram->CreateDControl(TDiagramBezier::StaticClassInfo(), {}));
    curve->SetDiagram(diagram);
    SetHandles(curve, {{340, 330}, {360, 300}, {440, 360}, {460, 330}});
    curve->SetSelected(true);

    auto* parabola = static_cast<TDiagramArc*>(diagram->CreateDControl(TDiagramArc::StaticClassInfo(), {}));
    parabola->SetDiagram(diagram);
    SetHandles(parabola, {{490, 360}, {540, 290}, {590, 360}});
    parabola->SetSelected(true);

    auto* circle = static_cast<TDiagramArc*>(diagram->CreateDControl(TDiagramArc::StaticClassInfo(), {}));
    circle->SetDiagram(diagram);
    // The arc type is chosen before the handles are placed. The arc above keeps its default type,
    // so the picture shows both kinds.
    circle->SetArcType(atCircular);
    SetHandles(circle, {{620, 360}, {650, 290}, {720, 340}});
    circle->SetSelected(true);

    // A join on the curve's end with a branch hanging from it.
    auto* join = static_cast<TDiagramLineJoin*>(diagram->CreateDControl(TDiagramLineJoin::StaticClassInfo(), {}));
    // The 20 x 20 box is centred on (460, 330), the last handle of the curve, so the join already
    // lies where its anchor will hold it.
    join->SetBounds(450, 320, 20, 20);
    join->SetDiagram(diagram);
    join->SetAnchor(curve);
    join->SetAnchorIndex(1);
    auto* branch = static_cast<TCustomDiagramLine*>(diagram->CreateDControl(*FindDControlEntry("TDiagramLine")->DControlClass, {}));
    branch->SetDiagram(diagram);
    // The branch takes its start from the join's first link point. Its other end is then moved by
    // hand to (470, 390), and Reroute comes last so that it works with both final ends.
    branch->SourceLinkPoint()->AttachTo(join->LinkPoints()->Items(0));
    branch->Handles()->Items(1)->SetOrX(470);
    branch->Handles()->Items(1)->SetOrY(390);
    branch->Reroute();

    QImage image(780, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omScreen, {0, 0});
        // The handles are drawn in a separate pass after the whole diagram, so no shape painted
        // later can cover them.
        for (int i = 0; i < diagram->DControlCount(); ++i) {
            TDiagramControl* c = diagram->DControls(i);
            if (c->Selected())
                for (int h = 0; h < c->Handles()->Count(); ++h)
                    c->DrawHandle(&canvas, c->Handles()->Items(h));
        }
    }
    ASSERT_TRUE(image.save(testsupport::OutputDir() + "/new-shapes.png"));

    // The yellow diamond of the first arrow sits on its shaft corner.
    const TPoint h = turned->GetHandlePosition(turned->ShaftHandle());
    const TPoint c = diagram->DiagramToClient(h);
    // The match is exact, so the pixel at the handle's position must be pure yellow, with no
    // blending from the arrow's fill or outline.
    EXPECT_EQ(QColor(image.pixel(c.X, c.Y)), QColor(Qt::yellow));
}
