// The polygon block (points in their own coordinates, vertex handles and
// drags, the Polygon list in files) and the text block.
#include <QImage>
#include <gtest/gtest.h>
#include <memory>

#include "app/Libraries.h"
#include "diagram/BlockDrawer.h"
#include "blocks/DiagramBlock.h"
#include "blocks/PolygonBlock.h"
#include "blocks/TextBlock.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/DragInfo.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

namespace {

// Checks a polygon block through two views of its vertices: the coordinates it stores and the
// places where its vertex handles stand on the screen. The fixture builds a block by sending drag
// steps straight to it, with no mouse events, and the tests then stretch, turn or drag it and
// compare both views. Stretching and turning must change just the screen view, while applying a
// vertex drag changes the stored points too. Later tests carry the same comparison through saved
// text, undo and redo, and the last one turns to the text block, judged by its handles and painted
// pixels.
class PolygonBlock : public testsupport::DiagramTest {
protected:
    // Draws a polygon through the insertion steps the window takes.
    TPolygonBlock* Draw(std::initializer_list<TPoint> points)
    {
        auto* b = static_cast<TPolygonBlock*>(diagram->CreateDControl(TPolygonBlock::StaticClassInfo(), {}));
        TInsertDragInfo info;
        info.Diagram = diagram;
        TPoint last{};
        bool first = true;
        for (TPoint p : points) {
            // The first step starts and ends on the same point; later ones run from the previous
            // point, so {110, 10} after {10, 10} is sent as start {10, 10}, end {110, 10}.
            info.Mode = first ? dmFirstPoint : dmAddPoint;
            info.StartPoint = first ? p : last;
            info.EndPoint = p;
            b->PointInsertDrag(info);
            first = false;
            last = p;
        }
        // The finishing step still carries the last point's start and end. The block joins the
        // diagram after this, once its outline is complete.
        info.Mode = dmFinish;
        b->PointInsertDrag(info);
        b->SetDiagram(diagram);
        return b;
    }

    // Reads the vertices in the block's own coordinates, which stay the same when the block is
    // stretched or turned.
    static std::vector<TPoint> Stored(const TCustomPolygonBlock* b)
    {
        std::vector<TPoint> out;
        for (int i = 0; i < b->Points()->Count(); ++i)
            out.push_back({b->Points()->Items(i)->X(), b->Points()->Items(i)->Y()});
        return out;
    }

    // Reads the vertices where their handles stand, so the block's bounds and angle are already
    // applied. For a freshly drawn polygon this equals Stored.
    static std::vector<TPoint> OnScreen(const TCustomPolygonBlock* b)
    {
        std::vector<TPoint> out;
        for (int i = 0; i < b->Points()->Count(); ++i)
            out.push_back(b->GetHandlePosition(b->Points()->Items(i)->VertexHandle()));
        return out;
    }

    // Applies a whole drag in one step, with no preview before it and no canvas set; delta is the
    // total movement on the screen, not in the block's own coordinates.
    static void DragHandle(TCustomDiagramBlock* b, TStretchHandle* h, TPoint delta)
    {
        THandleDragInfo info;
        info.Handle = h;
        info.Delta = delta;
        info.Mode = dmApply;
        b->ResizeDrag(info);
    }
};

// Trimming removes the indentation and the carriage return left by splitting at the line feed, so
// tests can compare lines whatever their depth in the file.
QStringList ObjectLines(const QByteArray& text)
{
    QStringList lines;
    for (const QByteArray& raw : text.split('\n'))
        lines << QString::fromLatin1(raw).trimmed();
    return lines;
}

} // namespace

TEST_F(PolygonBlock, DrawnPointByPointItCoversItsPointsWithAHandleOnEach)
{
    TPolygonBlock* b = Draw({{10, 10}, {110, 10}, {110, 60}});
    EXPECT_TRUE(b->InsertsPointByPoint());
    EXPECT_EQ(b->BlockRect(), (TRect{10, 10, 110, 60}));
    EXPECT_EQ(Stored(b), (std::vector<TPoint>{{10, 10}, {110, 10}, {110, 60}}));
    EXPECT_EQ(b->LinkPoints()->Count(), 0);
    // Eight size handles on the bounding box, the rotation handle, one per vertex.
    ASSERT_EQ(b->Handles()->Count(), 12);
    EXPECT_EQ(b->GetHandlePosition(b->HandleByIndex(5)), (TPoint{110, 60}));
    EXPECT_EQ(b->HandleByIndex(0)->Style(), hsRotate);
    EXPECT_EQ(OnScreen(b), Stored(b));
    // The nine fixed handles come first in the list, so vertex 1 has handle 9 + 1 = 10. A size
    // handle belongs to no vertex and gives null.
    EXPECT_EQ(b->Points()->PointOfHandle(b->Handles()->Items(10)), b->Points()->Items(1));
    EXPECT_EQ(b->Points()->PointOfHandle(b->HandleByIndex(1)), nullptr);
    // The outline is closed: the first point comes again at the end.
    EXPECT_EQ(b->GetSurroundPts(), (TPointArray{{10, 10}, {110, 10}, {110, 60}, {10, 10}}));
    // The slanted edge from (110, 60) back to (10, 10) decides both checks. At x = 100 it lies at
    // y = 55, so y = 20 is inside; at x = 20 it lies at y = 15, so y = 50 is outside.
    EXPECT_TRUE(b->PointInControl({100, 20}));
    EXPECT_FALSE(b->PointInControl({20, 50}));  // the other half of the box

    // The points go to the file after the published properties, in order.
    const QStringList lines = ObjectLines(diagram->SaveToText());
    const int at = lines.indexOf("Polygon = <");
    ASSERT_GE(at, 0) << diagram->SaveToText().toStdString();
    // Three points take four lines each. The closing bracket sits on the last "end", so a fourth
    // point in the list would fail the comparison.
    EXPECT_EQ(lines.mid(at + 1, 12), (QStringList{"item", "X = 10", "Y = 10", "end", "item", "X = 110", "Y = 10", "end",
                                                  "item", "X = 110", "Y = 60", "end>"}));
}

TEST_F(PolygonBlock, StretchingMapsThePointsWithoutChangingThem)
{
    TPolygonBlock* b = Draw({{10, 10}, {110, 10}, {110, 60}});
    // Handle 4 moves the right edge from 110 to 210. The width doubles from 100 to 200, so a
    // stored x of 110 shows at 10 + 100 * 2 = 210.
    DragHandle(b, b->HandleByIndex(4), {100, 0});
    EXPECT_EQ(b->BlockRect(), (TRect{10, 10, 210, 60}));
    EXPECT_EQ(OnScreen(b), (std::vector<TPoint>{{10, 10}, {210, 10}, {210, 60}}));
    EXPECT_EQ(Stored(b), (std::vector<TPoint>{{10, 10}, {110, 10}, {110, 60}}));
    EXPECT_TRUE(ObjectLines(diagram->SaveToText()).contains("X = 110"));

    // Turned by the rotation handle, the polygon turns about the block's centre.
    b->SetAngle(90);
    // The centre of the stretched block is (110, 35). A quarter turn takes an offset (dx, dy) to
    // (-dy, dx), so (10, 10), at offset (-100, -25), lands at (110 + 25, 35 - 100) = (135, -65).
    EXPECT_EQ(OnScreen(b), (std::vector<TPoint>{{135, -65}, {135, 135}, {85, 135}}));
    EXPECT_EQ(Stored(b), (std::vector<TPoint>{{10, 10}, {110, 10}, {110, 60}}));
}

TEST_F(PolygonBlock, DraggingAVertexMovesOnlyThatVertexOnTheScreen)
{
    struct Case {
        const char* name;
        double angle;
        bool stretched;
    } cases[] = {{"unturned", 0, false}, {"turned a quarter", 90, false}, {"turned and stretched", 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPolygonBlock* b = Draw({{10, 10}, {110, 10}, {110, 60}});
        if (c.stretched)
            b->SetBounds(10, 10, 300, 150);
        b->SetAngle(c.angle);
        const std::vector<TPoint> before = OnScreen(b);
        // The movement is given on the screen, so it has to be turned back for the stored point:
        // with a quarter turn, 20 to the right is 20 up in the block's own coordinates.
        DragHandle(b, b->Points()->Items(2)->VertexHandle(), {20, 0});
        const std::vector<TPoint> after = OnScreen(b);
        // Moving a vertex can change the bounds and with them the centre the block turns about,
        // yet the other two vertices must stay where they were, within a pixel of rounding.
        for (int i : {0, 1}) {
            EXPECT_NEAR(after[i].X, before[i].X, 1) << i;
            EXPECT_NEAR(after[i].Y, before[i].Y, 1) << i;
        }
        EXPECT_NEAR(after[2].X, before[2].X + 20, 2);
        EXPECT_NEAR(after[2].Y, before[2].Y, 2);
        // Exact values are compared just for the block that is neither turned nor stretched, where
        // screen and stored movement agree: 110 + 20 = 130.
        if (c.angle == 0) {
            EXPECT_EQ(Stored(b), (std::vector<TPoint>{{10, 10}, {110, 10}, {130, 60}}));
            EXPECT_EQ(b->BlockRect(), (TRect{10, 10, 130, 60}));
        }
        // Still a handle on every vertex, and nothing else was added.
        EXPECT_EQ(b->Handles()->Count(), 12);
        // The polygon leaves the diagram before it is deleted, so the next case starts without it.
        b->SetDiagram(nullptr);
        delete b;
    }
}

TEST_F(PolygonBlock, TheVertexPreviewShowsTheMovedVertexAndErasesItself)
{
    TPolygonBlock* b = Draw({{10, 10}, {110, 10}, {110, 60}});
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    // QImage copies share their pixels until one is painted on, so this stays white while the
    // canvas draws on the other.
    const QImage blank = image;
    TCanvas canvas(&image);
    THandleDragInfo info;
    info.Canvas = &canvas;
    info.Handle = b->Points()->Items(2)->VertexHandle();
    info.Delta = {0, 40};
    info.Mode = dmDraw;
    b->ResizeDrag(info);
    // Drawing the preview must leave the stored vertex alone; a change there is for dmApply to
    // make.
    EXPECT_EQ(Stored(b)[2], (TPoint{110, 60}));
    // The dotted edge runs down to (110, 100).
    int below = 0;
    // The polygon itself ends at y = 60, so marks in these 36 rows can come only from the moved
    // edge. It is dotted, hence a threshold well below 36.
    for (int y = 65; y <= 100; ++y)
        below += image.pixel(110, y) != blank.pixel(110, y);
    EXPECT_GT(below, 10);
    // Erasing gets the same handle and delta as drawing did, so it covers the same lines; the
    // image must then match the blank one pixel for pixel.
    info.Mode = dmErase;
    b->ResizeDrag(info);
    EXPECT_EQ(image, blank);
}

TEST_F(PolygonBlock, TextCoversTheWholeBlockCentredBothWays)
{
    TPolygonBlock* b = Draw({{10, 10}, {110, 10}, {110, 60}});
    b->SetBounds(10, 10, 200, 100);
    TTextCell* cell = b->FirstTextCell();
    EXPECT_EQ(cell->Alignment(), taCenter);
    EXPECT_EQ(cell->VertAlign(), vaCenter);
    // The cell fills the stretched bounds, 10 + 200 by 10 + 100, and not the rectangle the points
    // were drawn in. Asking for it must not leave the drawer's reference rectangle changed, which
    // the next check confirms.
    EXPECT_EQ(b->TranslateCellRect(cell->CellRect()), (TRect{10, 10, 210, 110}));
    // The points' reference rectangle is back for everything else.
    EXPECT_EQ(b->Drawer()->ReferenceRect, (TRect{10, 10, 110, 60}));
}

TEST_F(PolygonBlock, APolygonSurvivesSaveLoadUndoAndRedo)
{
    TPolygonBlock* b = Draw({{30, 40}, {130, 20}, {170, 90}, {60, 120}});
    b->SetBounds(30, 60, 280, 200);
    b->SetAngle(15);
    b->SetStrings({"free shape"});
    diagram->PushUndoStack("polygon");
    const QByteArray saved = diagram->SaveToText();
    const TPointArray outline = b->GetSurroundPts();

    testsupport::FormAndDiagram second;
    TatDiagram* copy = second.diagram;
    copy->LoadFromText(saved);
    ASSERT_EQ(copy->BlockCount(), 1);
    auto* c = dynamic_cast<TPolygonBlock*>(copy->Blocks(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Stored(c), Stored(b));
    EXPECT_EQ(c->GetSurroundPts(), outline);
    // Eight size handles, the rotation handle and four vertices.
    EXPECT_EQ(c->Handles()->Count(), 13);
    EXPECT_EQ(OnScreen(c), OnScreen(b));
    EXPECT_EQ(copy->SaveToText(), saved);

    DragHandle(b, b->Points()->Items(0)->VertexHandle(), {-20, 10});
    diagram->PushUndoStack("vertex");
    const std::vector<TPoint> moved = Stored(diagram->Blocks(0) ? static_cast<TPolygonBlock*>(diagram->Blocks(0)) : b);
    diagram->Undo();
    // Fetched from the diagram again, so the check does not depend on b still being the block
    // there after the undo.
    auto* u = dynamic_cast<TPolygonBlock*>(diagram->Blocks(0));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->GetSurroundPts(), outline);
    diagram->Redo();
    EXPECT_EQ(Stored(static_cast<TPolygonBlock*>(diagram->Blocks(0))), moved);
}

TEST_F(PolygonBlock, ABlockReadWithoutPointsShowsItsRectangle)
{
    diagram->LoadFromText("object TatDiagram\r\n"
                          "  object PolygonBlock1: TPolygonBlock\r\n"
                          "    Left = 10\r\n    Top = 10\r\n    Width = 60\r\n    Height = 40\r\n"
                          "    Polygon = <>\r\n"
                          "  end\r\n"
                          "end\r\n");
    ASSERT_EQ(diagram->BlockCount(), 1);
    TCustomDiagramBlock* b = diagram->Blocks(0);
    EXPECT_TRUE(b->PointInControl({40, 30}));
    // With an empty list there are no vertex handles, just the eight for size and the one for
    // rotation.
    EXPECT_EQ(b->Handles()->Count(), 9);
}

TEST_F(PolygonBlock, ATextBlockShowsOnlyItsTextAndCannotTurn)
{
    auto* t = static_cast<TTextBlock*>(diagram->CreateDControl(TTextBlock::StaticClassInfo(), {}));
    t->SetBounds(20, 20, 120, 40);
    t->SetDiagram(diagram);
    EXPECT_EQ(t->Strings(), QStringList{"Text block"});
    EXPECT_EQ(t->Shape(), bsNoShape);
    EXPECT_EQ(t->Restrictions(), TControlRestrictions{crNoRotation});
    EXPECT_EQ(t->LinkPoints()->Count(), 0);
    // The rotation handle still exists at index 0 but has no position, and asking it for an angle
    // gives 0.
    EXPECT_EQ(t->GetHandlePosition(t->HandleByIndex(0)), NoPoint);
    EXPECT_EQ(t->CalcRotationAngle(t->HandleByIndex(0), 0, 50), 0);
    EXPECT_EQ(TTextBlock::StaticClassInfo().Published, TDiagramBlock::StaticClassInfo().Published);

    diagram->Font()->SetName("DejaVu Sans");
    // Selected while it is exported, so a selection mark on the scanned part of the top edge would
    // also count as a frame.
    t->SetSelected(true);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        diagram->PaintDiagram(&canvas, omExport, {0, 0});
    }
    // No frame along the top edge, but text in the middle.
    int frame = 0, text = 0;
    // The block spans x 20 to 140 and y 20 to 60. The scan keeps clear of the left and right
    // edges, and the text count starts at y = 22 so that a top frame could not pass for text.
    for (int x = 25; x < 135; ++x) {
        frame += image.pixel(x, 20) != qRgb(255, 255, 255);
        for (int y = 22; y < 60; ++y)
            text += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_EQ(frame, 0);
    image.save(testsupport::OutputDir() + "/text-block.png");
    EXPECT_GT(text, 20);
}
