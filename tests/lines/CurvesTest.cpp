// Polylines, curves, arcs and line joins: how each reshapes when an end, an
// inner handle or the whole line moves, what it draws, and what files keep.
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

#include "control/view/DiagramView.h"
#include "app/Libraries.h"
#include "LinesFixture.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/DragInfo.h"
#include "diagram/DrawContext.h"
#include "control/view/DiagramScrollBar.h"
#include "lines/DiagramArc.h"
#include "lines/DiagramBezier.h"
#include "lines/DiagramLineJoin.h"
#include "lines/DiagramPolyLine.h"

namespace {

// Fixture for the tests below: Add puts a control into the diagram, SetHandles gives it a known
// outline, DragHandle and MoveWhole carry out a finished drag, and HandlesOf, Points or
// PaintedPixels show the result. Helpers that need no diagram are static.
class Curves : public LinesTest {
protected:
    // GoogleTest builds a new fixture for each test, so this call repeats when several tests share
    // a process. The toolbar order test compares complete lists, so a repeated call must not leave
    // a control registered twice.
    Curves() { RegisterDiagramLibraries(); }

    template <class T>
    T* Add()
    {
        // The cast is unchecked and relies on CreateDControl building the class whose info it is
        // given. The order of Add calls matters to tests that later look controls up by index.
        auto* c = static_cast<T*>(diagram->CreateDControl(T::StaticClassInfo(), {}));
        c->SetDiagram(diagram);
        return c;
    }

    // Replaces the whole outline, whatever number of handles the control had. The update guard
    // lives until the function returns, so it spans the moment when the list is empty and the
    // steps when it is only partly filled.
    static void SetHandles(TDiagramControl* c, std::initializer_list<TPointX> points)
    {
        TStretchHandles* h = c->Handles();
        CollectionUpdate update(h);
        h->Clear();
        for (TPointX p : points)
            h->AddHandle(p.X, p.Y);
    }

    static std::vector<TPointX> HandlesOf(const TDiagramControl* c)
    {
        std::vector<TPointX> out;
        for (int i = 0; i < c->Handles()->Count(); ++i)
            out.push_back({c->Handles()->Items(i)->OrX(), c->Handles()->Items(i)->OrY()});
        return out;
    }

    // Goes from StartResize directly to dmApply, with no preview step and so no canvas. The delta
    // counts from where the handle stands: a handle at (100, 50) dragged by (20, 10) ends at (120,
    // 60).
    static void DragHandle(TDiagramControl* c, int index, TPoint delta)
    {
        c->StartResize();
        THandleDragInfo info;
        info.Handle = c->Handles()->Items(index);
        info.Delta = delta;
        info.Mode = dmApply;
        c->ResizeDrag(info);
    }

    static void MoveWhole(TDiagramControl* c, TPoint delta)
    {
        c->StartMove();
        TControlMoveInfo info;
        info.Delta = delta;
        info.Mode = dmApply;
        c->MoveDrag(info);
    }

    // Counts pixels that differ from pure white after an export paint. A result of 0 means
    // "nothing drawn" only as long as omExport leaves the background white.
    int PaintedPixels()
    {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope destroys the canvas before the pixels are read, so painting on the
            // image has ended by then.
            TCanvas canvas(&image);
            diagram->PaintDiagram(&canvas, omExport, {0, 0});
        }
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }
};

// The size check comes first so that the loop cannot index past the shorter list. ASSERT_EQ leaves
// only this helper, so the calling test carries on after a mismatch.
void ExpectNear(const std::vector<TPointX>& actual, const std::vector<TPointX>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].X, expected[i].X, 0.01) << "handle " << i;
        EXPECT_NEAR(actual[i].Y, expected[i].Y, 0.01) << "handle " << i;
    }
}

double Distance(TPointX a, TPointX b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

} // namespace

TEST_F(Curves, TheEngineRegistersItsObjectsInToolbarOrder)
{
    QStringList ids, captions, categories;
    const QStringList engine{"TDiagramBlock", "TDiagramLineJoin", "TTextBlock", "TDiagramLine", "TDiagramPolyLine",
                             "TPolygonBlock", "TDiagramArc", "TDiagramBezier"};
    const TRegDControls& reg = RegisteredDControls();
    // The registry may hold controls of other libraries too, so only the engine's own are
    // collected, in registry order. A missing, repeated or misplaced control then shows up as a
    // difference between ids and engine.
    for (int i = 0; i < reg.Count(); ++i)
        if (engine.contains(reg.Items(i).DControlID)) {
            ids << reg.Items(i).DControlID;
            captions << reg.Items(i).Caption;
            categories << reg.Items(i).Category;
        }
    EXPECT_EQ(ids, engine);
    EXPECT_EQ(captions, (QStringList{"TDiagramBlock", "TDiagramLineJoin", "Text", "Line", "Poly line", "Polygon", "Arc", "Bezier"}));
    EXPECT_EQ(categories, (QStringList{"", "", "", "Lines", "Lines", "", "Lines", "Lines"}));
}

TEST_F(Curves, APolylineMovesItsEndsAloneAndAllVerticesWithTheLine)
{
    auto* p = Add<TDiagramPolyLine>();
    EXPECT_TRUE(p->InsertsPointByPoint());
    SetHandles(p, {{0, 0}, {50, 0}, {50, 50}, {100, 50}});
    // The cases build on one another, because the polyline is not reset between them. The inner
    // vertex still stands at (50, 50) when its case adds (5, 5), and the final move starts from
    // the ends that the first two cases left. Reordering them breaks the expected values.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<TPointX> handles;
    } cases[] = {
        {"end dragged", [&] { DragHandle(p, 3, {20, 10}); }, {{0, 0}, {50, 0}, {50, 50}, {120, 60}}},
        {"start dragged", [&] { DragHandle(p, 0, {-10, 0}); }, {{-10, 0}, {50, 0}, {50, 50}, {120, 60}}},
        {"inner vertex dragged", [&] { DragHandle(p, 2, {5, 5}); }, {{-10, 0}, {50, 0}, {55, 55}, {120, 60}}},
        {"whole line moved", [&] { MoveWhole(p, {10, 20}); }, {{0, 20}, {60, 20}, {65, 75}, {130, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        ExpectNear(HandlesOf(p), c.handles);
    }
    // A vertex is drawn at every handle.
    EXPECT_EQ(p->Points().size(), 4u);
}

TEST_F(Curves, APolylineIsInsertedPointByPoint)
{
    // Add is not used here because the control must stay outside the diagram while it is being
    // inserted. Until SetDiagram is called near the end, it knows the diagram only through
    // info.Diagram.
    auto* p = static_cast<TDiagramPolyLine*>(diagram->CreateDControl(TDiagramPolyLine::StaticClassInfo(), {}));
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage blank = image;
    TCanvas canvas(&image);
    TInsertDragInfo info;
    info.Diagram = diagram;
    info.Canvas = &canvas;
    info.Mode = dmFirstPoint;
    info.StartPoint = {10, 10};
    p->PointInsertDrag(info);
    // The rubber segment is drawn and taken off again.
    info.Mode = dmDraw;
    info.EndPoint = {150, 10};
    p->PointInsertDrag(info);
    EXPECT_NE(image, blank);
    // EndPoint keeps its value from the draw step, so the erase covers the same segment and the
    // image must match the blank copy exactly.
    info.Mode = dmErase;
    p->PointInsertDrag(info);
    EXPECT_EQ(image, blank);
    for (TPoint at : {TPoint{150, 10}, TPoint{150, 120}}) {
        info.Mode = dmAddPoint;
        info.EndPoint = at;
        p->PointInsertDrag(info);
    }
    // Committed edges stay on the screen.
    EXPECT_NE(image.pixel(150, 60), qRgb(255, 255, 255));
    // Finishing adds no vertex of its own: EndPoint still holds (150, 120), yet the handles are
    // just the first point and the two added ones. The canvas is null, so this step has to work
    // without drawing.
    info.Mode = dmFinish;
    info.Canvas = nullptr;
    p->PointInsertDrag(info);
    p->SetDiagram(diagram);
    ExpectNear(HandlesOf(p), {{10, 10}, {150, 10}, {150, 120}});
    EXPECT_EQ(p->LinkPoints()->Count(), 2);
    EXPECT_EQ(p->SourceLinkPoint()->Anchor(), nullptr);
}

TEST_F(Curves, ANewCurveIsAnSAndKeepsItsShapeWhenAnEndMoves)
{
    {
        // Control points 20 % of the chord to either side of it.
        TDiagramBezier fresh;
        EXPECT_EQ(fresh.TextCellMode(), 1);
        // The chord is (100, 50), and a quarter turn makes it (50, -100). A fifth of that, (10,
        // -20), is added to the start and subtracted from the end, which gives (10, -20) and (90,
        // 70).
        ExpectNear(HandlesOf(&fresh), {{0, 0}, {10, -20}, {90, 70}, {100, 50}});
    }
    auto* b = Add<TDiagramBezier>();
    // Doubling the chord doubles the control points' offsets from the ends.
    SetHandles(b, {{0, 100}, {10, 80}, {90, 170}, {100, 150}});
    // The end goes from (100, 150) to (200, 200), so the chord grows from (100, 50) to (200, 100).
    // The first offset (10, -20) becomes (20, -40), and the second, (-10, 20) from the end,
    // becomes (-20, 40).
    DragHandle(b, 3, {100, 50});
    ExpectNear(HandlesOf(b), {{0, 100}, {20, 60}, {180, 240}, {200, 200}});
    // Turning the chord a quarter turns them with it.
    SetHandles(b, {{100, 100}, {110, 80}, {190, 120}, {200, 100}});
    // The chord turns from (100, 0) to (0, 100) at the same length. The offset (10, -20) turns
    // into (20, 10), so the first control point lands on (120, 110).
    DragHandle(b, 3, {-100, 100});
    ExpectNear(HandlesOf(b), {{100, 100}, {120, 110}, {80, 190}, {100, 200}});
    // A control handle moves alone; the whole curve moves everything.
    DragHandle(b, 1, {5, 0});
    ExpectNear(HandlesOf(b), {{100, 100}, {125, 110}, {80, 190}, {100, 200}});
    MoveWhole(b, {10, 10});
    ExpectNear(HandlesOf(b), {{110, 110}, {135, 120}, {90, 200}, {110, 210}});
}

TEST_F(Curves, TheCurveRunsFromEndToEndAndBulgesTowardItsControlPoints)
{
    auto* b = Add<TDiagramBezier>();
    SetHandles(b, {{0, 100}, {20, 60}, {180, 60}, {200, 100}});
    const TPointXArray& pts = b->Points();
    // (|P0P1| + |P1P3| + |P3P2|) div 10 = (44.7 + 184.4 + 44.7) div 10.
    ASSERT_EQ(pts.size(), 27u);
    EXPECT_NEAR(pts.front().X, 0, 1e-9);
    EXPECT_NEAR(pts.front().Y, 100, 1e-9);
    EXPECT_NEAR(pts.back().X, 200, 1e-6);
    EXPECT_NEAR(pts.back().Y, 100, 1e-6);
    // Tangents ten times the legs: halfway the curve reaches y = 0, where a
    // Bezier curve of the same points would stop at y = 70.
    double top = 100;
    for (const TPointX& p : pts)
        top = std::min(top, p.Y);
    // With end tangents (200, -400) and (200, 400), the halfway point is the mean of the ends plus
    // an eighth of the tangents' difference: y = 100 + (-400 - 400) / 8 = 0.
    EXPECT_NEAR(top, 0, 1);
    // The first point is on the curve, the second in the middle of its chord. The area between
    // curve and chord does not count as a hit.
    EXPECT_TRUE(b->PointInControl({100, 0}));
    EXPECT_FALSE(b->PointInControl({100, 100}));
}

TEST_F(Curves, ACurveShorterThanTwentyUnitsDrawsNothing)
{
    auto* b = Add<TDiagramBezier>();
    // The measured length is 5 + 7.07 + 5 = 17.07, and div 10 leaves 1. One point makes no
    // segment, so there is nothing to paint or hit.
    SetHandles(b, {{100, 100}, {105, 100}, {105, 105}, {100, 105}});
    EXPECT_LE(b->Points().size(), 1u);
    EXPECT_EQ(PaintedPixels(), 0);
    EXPECT_FALSE(b->PointInControl({102, 102}));
}

TEST_F(Curves, TheArcsMiddleHandleFollowsItsType)
{
    auto* a = Add<TDiagramArc>();
    EXPECT_EQ(a->ArcType(), atParabolic);
    // A new arc from (50, 50) to (100, 100) rises a quarter of its chord.
    const double q = std::hypot(50, 50) / 4 / std::sqrt(2.0);
    ExpectNear(HandlesOf(a), {{50, 50}, {75 + q, 75 - q}, {100, 100}});

    // Each case starts from fresh handles, so the order is free. In the mixed case, (10, 0) splits
    // into (5, 5) along the chord and (5, -5) across it, and the parabola keeps only the second
    // part.
    struct Case {
        const char* name;
        TArcType type;
        TPoint delta;
        TPointX middle;
    } cases[] = {
        // Along the chord nothing changes; across it the height follows.
        {"parabolic along the chord", atParabolic, {10, 10}, {75 + q, 75 - q}},
        {"parabolic across the chord", atParabolic, {10, -10}, {85 + q, 65 - q}},
        {"parabolic in both", atParabolic, {10, 0}, {80 + q, 70 - q}},
        {"circular moves freely", atCircular, {10, 10}, {85 + q, 85 - q}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetHandles(a, {{50, 50}, {75 + q, 75 - q}, {100, 100}});
        a->SetArcType(c.type);
        DragHandle(a, 1, c.delta);
        ExpectNear(HandlesOf(a), {{50, 50}, c.middle, {100, 100}});
    }
}

TEST_F(Curves, MovingAnArcsEndKeepsItsHeightOrItsShape)
{
    auto* a = Add<TDiagramArc>();
    // Parabolic: the same height over the middle of the new chord.
    SetHandles(a, {{0, 100}, {100, 60}, {200, 100}});
    DragHandle(a, 2, {100, 0});
    ExpectNear(HandlesOf(a), {{0, 100}, {150, 60}, {300, 100}});
    // Circular: the middle is carried with the chord, off-centre as it was.
    a->SetArcType(atCircular);
    SetHandles(a, {{0, 100}, {40, 60}, {200, 100}});
    // The chord changes from (200, 0) to (200, 200), an eighth of a turn and a stretch by the root
    // of 2. The middle's offset (40, -40) from the start becomes (80, 0), hence (80, 100).
    DragHandle(a, 2, {0, 200});
    ExpectNear(HandlesOf(a), {{0, 100}, {80, 100}, {200, 300}});
}

TEST_F(Curves, ArcPointsFollowTheCircleOrTheParabola)
{
    auto* a = Add<TDiagramArc>();
    a->SetArcType(atCircular);
    // All three middles lie on the circle of radius 100 around (100, 100), the last one an eighth
    // of a turn from the start. The arc is therefore the same half circle, above or below the
    // chord, and sideY flips the sign for the lower one.
    struct Case {
        const char* name;
        TPointX middle;
        double sideY;  // a point of the arc lies on this side of y = 100
    } cases[] = {{"over the top", {100, 0}, -1}, {"under the bottom", {100, 200}, 1}, {"off-centre above", {29.289321881345245, 29.289321881345245}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetHandles(a, {{0, 100}, c.middle, {200, 100}});
        const TPointXArray& pts = a->Points();
        // A half circle of radius 100: about one point per unit of its length.
        EXPECT_EQ(pts.size(), 314u);
        EXPECT_NEAR(Distance(pts.front(), {0, 100}), 0, 1e-6);
        EXPECT_NEAR(Distance(pts.back(), {200, 100}), 0, 1e-6);
        for (const TPointX& p : pts)
            EXPECT_NEAR(Distance(p, {100, 100}), 100, 1e-6);
        EXPECT_GT((pts[157].Y - 100) * c.sideY, 99);
    }
    // The sweep through the middle handle goes the long way round when it must.
    SetHandles(a, {{0, 100}, {100, 200}, {100, 0}});
    // From the left through the bottom to the top is three quarters of the circle: 1.5 * pi * 100
    // = 471.2, cut to 471.
    EXPECT_EQ(a->Points().size(), 471u);

    a->SetArcType(atParabolic);
    SetHandles(a, {{0, 100}, {100, 0}, {200, 100}});
    const TPointXArray& pts = a->Points();
    ASSERT_EQ(pts.size(), 100u);
    EXPECT_NEAR(Distance(pts.front(), {0, 100}), 0, 1e-9);
    EXPECT_NEAR(Distance(pts.back(), {200, 100}), 0, 1e-9);
    // y = 100 - x (200 - x) / 100 at x = 200 * 50 / 99.
    const double x = 200.0 * 50 / 99;
    // A hundred points leave 99 steps, so index 50 lies just past the middle, at x = 101.01 rather
    // than 100.
    EXPECT_NEAR(pts[50].X, x, 1e-9);
    EXPECT_NEAR(pts[50].Y, 100 - x * (200 - x) / 100, 1e-9);
}

TEST_F(Curves, AnArcOnItsChordIsInvisibleAndCannotBeHit)
{
    auto* a = Add<TDiagramArc>();
    for (TArcType type : {atParabolic, atCircular}) {
        SCOPED_TRACE(int(type));
        a->SetArcType(type);
        // The middle handle is exactly on the chord: the parabola has no height, and no circle
        // passes through three points in a line.
        SetHandles(a, {{50, 50}, {75, 75}, {100, 100}});
        EXPECT_TRUE(a->Points().empty());
        EXPECT_FALSE(a->PointInControl({75, 75}));
        EXPECT_EQ(PaintedPixels(), 0);
    }
    // Switching the type leaves the handles alone.
    SetHandles(a, {{0, 100}, {40, 60}, {200, 100}});
    a->SetArcType(atParabolic);
    ExpectNear(HandlesOf(a), {{0, 100}, {40, 60}, {200, 100}});
    EXPECT_EQ(a->Points().size(), 100u);
}

TEST_F(Curves, ANearlyStraightArcKeepsItsPointCountBounded)
{
    auto* a = Add<TDiagramArc>();
    a->SetArcType(atCircular);
    // The middle just beside the chord's extension: a circle of enormous radius.
    SetHandles(a, {{0, 0}, {300, 0.001}, {100, 0}});
    EXPECT_LE(a->Points().size(), 50000u);
    EXPECT_GE(a->Points().size(), 2u);
}

// A frame draws only the pieces of a long arc near the view; what shows must
// be exactly what drawing every segment gives.
TEST_F(Curves, AHugeArcSeenUpCloseDrawsWhatItsWholeOutlineWould)
{
    struct Case {
        const char* name;
        std::initializer_list<TPointX> handles;
        TPointX shown;  // scrolled to the view's left side
    } cases[] = {
        {"both ends in view, the rest far away", {{15000, 60}, {15010, 30060}, {15020, 60}}, {15000, 60}},
        {"a flat middle crossing the view", {{0, 60}, {20000, 40}, {40000, 60}}, {20000, 40}},
    };
    diagram->View()->SetClientArea(400, 800, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = Add<TDiagramArc>();
        a->SetArcType(atCircular);
        a->Pen()->SetWidth(3);
        SetHandles(a, c.handles);
        ASSERT_GT(a->Points().size(), 10000u);
        diagram->SetZoom(1000);
        const int x = diagram->DrawContext().Transform.ToDevice(c.shown).X;
        // Scrolls by the distance that brings the shown point 50 pixels from the left edge. The
        // zoom must be set before, as the device position depends on it. Starting from the current
        // position lets the second case work from where the first one scrolled.
        diagram->HorzScrollBar()->SetPosition(diagram->HorzScrollBar()->Position() + x - 50);
        auto paint = [&] {
            QImage image(400, 800, QImage::Format_RGB32);
            image.fill(Qt::white);
            TCanvas canvas(&image);
            diagram->PaintDiagram(&canvas, omScreen, {});
            return image;
        };
        const QImage culled = paint();
        // A clear pen leaves just the background, on which the full outline is then drawn by hand.
        // The style must be set back to solid on the canvas, because Assign copies the clear one.
        a->Pen()->SetStyle(psClear);
        QImage whole = paint();
        {
            TCanvas canvas(&whole);
            canvas.Pen()->Assign(*a->Pen());
            canvas.Pen()->SetStyle(psSolid);
            const TViewTransform view = diagram->DrawContext().Transform;
            const TPointXArray& pts = a->Points();
            canvas.MoveTo(view.ToDevice(pts[0]).X, view.ToDevice(pts[0]).Y);
            for (const TPointX& p : pts)
                canvas.LineTo(view.ToDevice(p).X, view.ToDevice(p).Y);
        }
        // Guards the comparison that follows: if the arc were out of view, two empty pictures
        // would also be equal.
        EXPECT_NE(culled, paint()) << "the arc shows in the view";
        EXPECT_EQ(culled, whole);
        // Takes the arc away so that the next case's pictures show only their own.
        delete a;
    }
}

TEST_F(Curves, ALineJoinFollowsItsAnchorWithoutAddingUpMoves)
{
    TDiagramLine* line = AddLine();
    auto* join = Add<TDiagramLineJoin>();
    EXPECT_EQ(join->BlockRect(), (TRect{0, 0, 20, 20}));
    EXPECT_EQ(join->Restrictions(), (TControlRestrictions{crNoResize, crNoRotation, crNoEdit}));
    ASSERT_EQ(join->LinkPoints()->Count(), 1);
    join->SetBounds(90, 40, 20, 20);
    EXPECT_EQ(join->GetLinkPointPosition(join->LinkPoints()->Items(0)), (TPoint{100, 50}));
    // Another line hangs from the join.
    TDiagramLine* branch = AddLine();
    branch->SourceLinkPoint()->AttachTo(join->LinkPoints()->Items(0));

    join->SetAnchor(line);
    // Index 1 picks the line's target end, as the next check confirms. The join's single link
    // point sits at the centre of its 20 by 20 box.
    join->SetAnchorIndex(1);
    ASSERT_EQ(join->LinkPoints()->Items(0)->AnchorLink(), line->TargetLinkPoint());
    // Two steps are needed to expose moves that add up. After each one the join is compared with
    // the line's actual end, and the branch must follow through the join.
    for (TPoint step : {TPoint{50, 0}, TPoint{0, 30}}) {
        DragHandle(line, 1, step);
        const TPoint end = LastHandle(line);
        EXPECT_EQ(join->GetLinkPointPosition(join->LinkPoints()->Items(0)), end);
        EXPECT_EQ(Handle(branch, 0), end);
    }
    // Moving the join by hand does not attach or detach it.
    join->MoveBy(5, 5);
    EXPECT_EQ(join->Anchor(), line);
}

TEST_F(Curves, EachKindSurvivesSaveLoadUndoAndRedo)
{
    // The order of creation fixes the indexes used on the copy: polyline, curve, arc and anchor
    // line are Lines(0) to Lines(3), while the join counts as a block.
    auto* p = Add<TDiagramPolyLine>();
    SetHandles(p, {{10, 10}, {60, 10}, {60, 60}, {120, 80}});
    auto* b = Add<TDiagramBezier>();
    SetHandles(b, {{10, 100}, {40, 70}, {120, 160}, {150, 100}});
    auto* a = Add<TDiagramArc>();
    a->SetArcType(atCircular);
    SetHandles(a, {{10, 200}, {80, 150}, {150, 200}});
    TDiagramLine* anchor = AddLine();
    auto* join = Add<TDiagramLineJoin>();
    join->SetBounds(90, 40, 20, 20);
    join->SetAnchor(anchor);
    join->SetAnchorIndex(1);
    diagram->PushUndoStack("curves");
    const QByteArray saved = diagram->SaveToText();
    // Sums up each line by its point count and its middle point, leaving out the middle of an
    // empty outline. For the polyline that is Points()[2], the vertex dragged later, so the change
    // shows although its count stays 4. The points are compared exactly, without tolerance.
    auto pointsOf = [](TatDiagram* d) {
        std::vector<std::size_t> sizes;
        std::vector<TPointX> firsts;
        for (int i = 0; i < d->LineCount(); ++i) {
            sizes.push_back(d->Lines(i)->Points().size());
            if (!d->Lines(i)->Points().empty())
                firsts.push_back(d->Lines(i)->Points()[d->Lines(i)->Points().size() / 2]);
        }
        return std::make_pair(sizes, firsts);
    };
    const auto before = pointsOf(diagram);

    testsupport::FormAndDiagram second;
    TatDiagram* copy = second.diagram;
    copy->LoadFromText(saved);
    EXPECT_EQ(copy->SaveToText(), saved);
    EXPECT_EQ(pointsOf(copy), before);
    auto* arc = dynamic_cast<TDiagramArc*>(copy->Lines(2));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->ArcType(), atCircular);
    ASSERT_EQ(copy->BlockCount(), 1);
    auto* j = dynamic_cast<TDiagramLineJoin*>(copy->Blocks(0));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->Anchor(), copy->Lines(3));
    EXPECT_EQ(j->AnchorIndex(), 1);
    EXPECT_EQ(j->BlockRect(), (TRect{90, 40, 110, 60}));

    DragHandle(a, 1, {0, -30});
    DragHandle(b, 3, {40, 0});
    DragHandle(p, 2, {10, 0});
    // The state before the drags was pushed earlier, so this second push makes the three drags a
    // single step for Undo and Redo.
    diagram->PushUndoStack("reshape");
    const auto after = pointsOf(diagram);
    diagram->Undo();
    EXPECT_EQ(pointsOf(diagram), before);
    diagram->Redo();
    EXPECT_EQ(pointsOf(diagram), after);
}
