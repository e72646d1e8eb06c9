// Straight lines: their geometry, hit test, arrowheads, text cells and the
// object side of the move, insert and handle-drag gestures.
#include <climits>

#include "LinesFixture.h"
#include "diagram/TextCell.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "diagram/DragInfo.h"
#include "lines/LineArrow.h"

namespace {

using Lines = LinesTest;

// Keeps the order of the list, so the comparisons below fail on a reordered property as well as on
// a missing or extra one.
std::vector<QString> Names(const TPropList& list)
{
    std::vector<QString> names;
    for (const TPropInfo* p : list)
        names.push_back(p->Name);
    return names;
}

TEST_F(Lines, StreamOrderOfTheLineAndItsParts)
{
    // Published is what the class lists for streaming, in order; the extras are compared apart
    // from it through AllExtras.
    EXPECT_EQ(Names(TDiagramLine::StaticClassInfo().Published),
              (std::vector<QString>{"Name", "Tag", "Pen", "SelPen", "SourceArrow", "TargetArrow", "Cursor", "TextCells",
                                    "Font", "StringData", "Visible", "Layer"}));
    EXPECT_EQ(Names(TDiagramLine::StaticClassInfo().AllExtras()),
              (std::vector<QString>{"DControlID", "Collapsed", "Handles", "LinkPoints"}));
    EXPECT_EQ(Names(TLineArrow::StaticClassInfo().Published), (std::vector<QString>{"Shape", "Width", "Height", "Brush"}));
    EXPECT_EQ(Names(TLinkPoint::StaticClassInfo().Published),
              (std::vector<QString>{"Anchor", "AnchorIndex", "OrX", "OrY", "Orientation", "Collapsable", "Collapsed",
                                    "LinkConstraint"}));
    EXPECT_EQ(Names(TStretchHandle::StaticClassInfo().Published), (std::vector<QString>{"OrX", "OrY", "Style"}));
    // Only the ones with a declared default can be left out of a file.
    for (const TPropInfo* p : TLineArrow::StaticClassInfo().Published)
        EXPECT_FALSE(p->Default.has_value()) << p->Name.toStdString();
    // Default is an optional, so comparing it with a plain value also fails when no default is
    // declared.
    EXPECT_EQ(TLinkPoint::StaticClassInfo().FindProperty(u"AnchorIndex")->Default, -1);
    EXPECT_EQ(TLinkPoint::StaticClassInfo().FindProperty(u"Orientation")->Default, int(aoNone));
    EXPECT_FALSE(TLinkPoint::StaticClassInfo().FindProperty(u"LinkConstraint")->Default.has_value());
}

TEST_F(Lines, RegisteredAsLineInLines)
{
    RegisterDiagramLibraries();
    const TRegDControl* entry = FindDControlEntry("TDiagramLine");
    // ASSERT instead of EXPECT, because the lines below dereference the entry and must not run on
    // null.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->DControlClass, &TDiagramLine::StaticClassInfo());
    EXPECT_EQ(entry->Caption, "Line");
    EXPECT_EQ(entry->Category, "Lines");
}

TEST_F(Lines, ANewLineRunsFromTheOriginTo100By50)
{
    // Not joined to the diagram, so the values checked are those the line has before SetDiagram is
    // called on it.
    TDiagramLine* l = AddLine(false);
    // Handle() reads items 0 and 1, so the test stops here if the count is wrong.
    ASSERT_EQ(l->Handles()->Count(), 2);
    EXPECT_EQ(Handle(l, 0), (TPoint{0, 0}));
    EXPECT_EQ(Handle(l, 1), (TPoint{100, 50}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(l->Handles()->Items(i)->Style(), hsSize);
        EXPECT_EQ(l->Handles()->Items(i)->Cursor(), crSizeNWSE);
    }
    EXPECT_EQ(l->LinkPoints()->Count(), 2);
    EXPECT_EQ(l->Points(), (TPointXArray{{0, 0}, {100, 50}}));
    EXPECT_EQ(l->Pen()->Color(), clBlack);
    EXPECT_EQ(l->Pen()->Width(), 1);
    // Both sides are dereferenced to compare the settings of the pens; comparing the pointers
    // would ask whether they are one object.
    EXPECT_TRUE(*l->SelPen() == *l->Pen());
    for (TLineArrow* a : {l->SourceArrow(), l->TargetArrow()}) {
        EXPECT_EQ(a->Shape(), asNone);
        EXPECT_EQ(a->Width(), 10);
        EXPECT_EQ(a->Height(), 10);
        EXPECT_EQ(a->Brush()->Color(), clBlack);
        EXPECT_EQ(a->Brush()->Style(), bsSolid);
    }
    // The bounds are exactly the span of the two ends: the pen of width 1 adds no margin.
    EXPECT_EQ(l->GetBoundsRect(), (TRect{0, 0, 100, 50}));
}

TEST_F(Lines, TheLineKeepsTwoEndsAndTwoHandles)
{
    TDiagramLine* l = AddLine();
    // A third link point is one too many; EnsureTwoLinkPoints has to remove points as well as add
    // them.
    l->LinkPoints()->AddLinkPoint(1, 1);
    l->EnsureTwoLinkPoints();
    EXPECT_EQ(l->LinkPoints()->Count(), 2);
    l->Handles()->Clear();
    // Without handles the bounds come out inverted, left and top at the largest value and right
    // and bottom at the smallest. Merging such a rectangle with another by minimum and maximum
    // leaves the other one unchanged.
    EXPECT_EQ(l->GetBoundsRect(), (TRect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX}));
    l->EnsureTwoHandles();
    // The handles come back at the places a new line gives them, (0, 0) and (100, 50).
    EXPECT_EQ(Handle(l, 0), (TPoint{0, 0}));
    EXPECT_EQ(Handle(l, 1), (TPoint{100, 50}));
    // Handles and link points pair up by end: the first handle belongs to the source, the last to
    // the target. The lookup has to agree in both directions.
    EXPECT_EQ(l->LinkPointOfHandle(l->Handles()->Items(1)), l->TargetLinkPoint());
    EXPECT_EQ(l->HandleOfLinkPoint(l->SourceLinkPoint()), l->Handles()->Items(0));
}

// Tests PointOnPolyline on bare segments first, then the same question through a control. On the
// segment (0, 0)-(200, 100) the line is at y = 50 for x = 100, so y = 55 is 5 off and hits while
// 56 misses. Level and upright segments also accept 5 units beyond their ends, but a sloping one
// accepts none: (-1, 0) misses although it is one unit from the end.
TEST_F(Lines, HitTestTolerance)
{
    // One segment from a to b, the point p to test against it, and the expected answer.
    struct Case {
        TPointX a, b;
        TPoint p;
        bool hit;
    };
    const Case cases[] = {
        // horizontal: 5 above and below hits, 6 misses; 5 beyond the ends hits
        {{0, 100}, {200, 100}, {100, 95}, true},
        {{0, 100}, {200, 100}, {100, 105}, true},
        {{0, 100}, {200, 100}, {100, 94}, false},
        {{0, 100}, {200, 100}, {100, 106}, false},
        {{0, 100}, {200, 100}, {205, 100}, true},
        {{0, 100}, {200, 100}, {206, 100}, false},
        // vertical
        {{50, 0}, {50, 100}, {45, 50}, true},
        {{50, 0}, {50, 100}, {56, 50}, false},
        {{50, 0}, {50, 100}, {50, -5}, true},
        {{50, 0}, {50, 100}, {50, 106}, false},
        // closer to horizontal: only within its own horizontal extent
        {{0, 0}, {200, 100}, {100, 55}, true},
        {{0, 0}, {200, 100}, {100, 56}, false},
        {{0, 0}, {200, 100}, {-1, 0}, false},
        {{0, 0}, {200, 100}, {201, 100}, false},
        // closer to vertical: only within its own vertical extent
        {{0, 0}, {100, 200}, {55, 100}, true},
        {{0, 0}, {100, 200}, {56, 100}, false},
        {{0, 0}, {100, 200}, {100, 201}, false},
    };
    // The segment and point are added to the message because every row fails at the same line.
    for (const Case& c : cases)
        EXPECT_EQ(PointOnPolyline({c.a, c.b}, c.p), c.hit)
            << "(" << c.a.X << "," << c.a.Y << ")-(" << c.b.X << "," << c.b.Y << ") at " << c.p.X << "," << c.p.Y;

    // (100, 0) is a corner of the line's bounding rectangle, yet 50 away from the line itself. The
    // miss shows that the control tests the line and not its bounds.
    TDiagramLine* l = AddLine();
    EXPECT_TRUE(l->PointInControl({100, 50}));
    EXPECT_FALSE(l->PointInControl({100, 0}));
}

// Figure takes only the shape from the arrow object; the two points and the size are passed in.
// The arrow keeps its own size of 10 by 10 throughout, and still the rows with a height of 20 get
// a base 20 back from the tip.
TEST_F(Lines, ArrowFigures)
{
    TDiagramLine* l = AddLine();
    TLineArrow* a = l->TargetArrow();
    using F = TArrowFigure;
    // The box is filled in only for rectangles and ellipses; the other rows leave it empty and it
    // isn't compared for them.
    struct Case {
        TArrowShape shape;
        TPoint from, tip;
        int w, h;
        F::TKind kind;
        TPointArray points;
        TRect box;
    };
    // For the diagonal arrow, (0, 0) to (30, 40) is 50 long, so the direction is (0.6, 0.8). Going
    // back 10 from the tip gives the base centre (24, 32), and 5 to either side gives (20, 35) and
    // (28, 29). Boxes reach half the size to each side of the tip, with right and bottom one
    // further: width 10 around x = 30 gives 25 and 36. In the last row 7 / 2 rounds to 4, so top
    // and bottom are 6 and 15.
    const Case cases[] = {
        {asNone, {0, 0}, {100, 0}, 10, 10, F::afNone, {}, {}},
        // along +x: the base is h back from the tip, w/2 to either side
        {asSolidArrow, {0, 0}, {100, 0}, 10, 20, F::afPolygon, {{100, 0}, {80, 5}, {80, -5}, {100, 0}}, {}},
        {asLineArrow, {0, 0}, {100, 0}, 10, 20, F::afPolyline, {{80, 5}, {100, 0}, {80, -5}, {100, 0}}, {}},
        // straight down, and twice the size at 200 % zoom
        {asSolidArrow, {50, 0}, {50, 100}, 20, 20, F::afPolygon, {{50, 100}, {40, 80}, {60, 80}, {50, 100}}, {}},
        // on a diagonal the corners are rounded
        {asSolidArrow, {0, 0}, {30, 40}, 10, 10, F::afPolygon, {{30, 40}, {20, 35}, {28, 29}, {30, 40}}, {}},
        // a tip on its from-point degenerates instead of failing
        {asSolidArrow, {7, 7}, {7, 7}, 10, 10, F::afPolygon, {{7, 7}, {7, 7}, {7, 7}, {7, 7}}, {}},
        // diamond, rectangle and ellipse stay axis-aligned on a diagonal
        {asDiamond, {0, 0}, {30, 40}, 10, 6, F::afPolygon, {{25, 40}, {30, 37}, {35, 40}, {30, 43}, {25, 40}}, {}},
        {asRectangle, {0, 0}, {30, 40}, 10, 6, F::afRectangle, {}, {25, 37, 36, 44}},
        {asEllipse, {0, 0}, {30, 40}, 10, 6, F::afEllipse, {}, {25, 37, 36, 44}},
        // halves round to even: 5 / 2 gives 2
        {asRectangle, {0, 0}, {10, 10}, 5, 7, F::afRectangle, {}, {8, 6, 13, 15}},
    };
    for (const Case& c : cases) {
        a->SetShape(c.shape);
        F f = a->Figure(c.from, c.tip, c.w, c.h);
        EXPECT_EQ(f.Kind, c.kind) << c.shape;
        // Compared for every kind, so a rectangle, an ellipse or no arrow must also leave the
        // point list empty.
        EXPECT_EQ(f.Points, c.points) << c.shape << " tip " << c.tip.X << "," << c.tip.Y;
        if (c.kind == F::afRectangle || c.kind == F::afEllipse)
            EXPECT_EQ(f.Box, c.box) << c.shape;
    }
}

TEST_F(Lines, ArrowsSitOnTheFirstAndLastSegmentsOfNonZeroLength)
{
    // The repeated points at both ends form segments without a direction and are skipped. The
    // source arrow then points from (50, 10) to (10, 10) and the target arrow from (50, 10) to
    // (50, 60), so both tips still lie on the ends of the line.
    TArrowPlacement a = PlaceArrows({{10, 10}, {10, 10}, {50, 10}, {50, 60}, {50, 60}});
    ASSERT_TRUE(a.HasSource);
    EXPECT_EQ(a.SourceTip, (TPoint{10, 10}));
    EXPECT_EQ(a.SourceFrom, (TPoint{50, 10}));
    ASSERT_TRUE(a.HasTarget);
    EXPECT_EQ(a.TargetTip, (TPoint{50, 60}));
    EXPECT_EQ(a.TargetFrom, (TPoint{50, 10}));

    // With all points equal, or with a single point, no segment has a direction and no arrow is
    // placed.
    TArrowPlacement none = PlaceArrows({{3, 3}, {3, 3}, {3, 3}});
    EXPECT_FALSE(none.HasSource);
    EXPECT_FALSE(none.HasTarget);
    EXPECT_FALSE(PlaceArrows({{3, 3}}).HasSource);
}

TEST_F(Lines, ArrowSettingsRepaintAndCopy)
{
    TDiagramLine* l = AddLine();
    // Counted from here, because making and joining the line may have asked for redraws already.
    int before = diagram->RedrawRequests();
    l->SourceArrow()->SetShape(asDiamond);
    l->SourceArrow()->SetWidth(14);
    l->SourceArrow()->Brush()->SetColor(clRed);
    // One request for each of the three changes; the brush has to pass its change on through the
    // arrow to the diagram.
    EXPECT_EQ(diagram->RedrawRequests(), before + 3);
    // Writing the value already held must not ask for another redraw.
    l->SourceArrow()->SetWidth(14);
    EXPECT_EQ(diagram->RedrawRequests(), before + 3);
    // Assign copies the brush colour along with shape and size.
    l->TargetArrow()->Assign(*l->SourceArrow());
    EXPECT_EQ(l->TargetArrow()->Shape(), asDiamond);
    EXPECT_EQ(l->TargetArrow()->Width(), 14);
    EXPECT_EQ(l->TargetArrow()->Brush()->Color(), clRed);
    // A line drawn already gives new heads its colour.
    l->Pen()->SetColor(clGreen);
    // A separate head, neither the source nor the target arrow of the line. It takes the pen's
    // colour as it is at construction, which is why the pen is changed first.
    TLineArrow fresh(l);
    EXPECT_EQ(fresh.Brush()->Color(), clGreen);
}

TEST_F(Lines, TextCellsFollowTheSegments)
{
    TDiagramLine* l = AddLine();
    // One segment gives one cell; the test reads item 0 next, so it stops here on another count.
    ASSERT_EQ(l->TextCells()->Count(), 1);
    TTextCell* cell = l->TextCells()->Items(0);
    EXPECT_EQ(cell->VertAlign(), vaCenter);
    l->MoveBy(10, 10);
    // After the move the ends are (10, 10) and (110, 60), with the middle at x = 60. The cell
    // reaches 100 to either side, from -40 to 160, and takes its top and bottom from the ends.
    EXPECT_EQ(cell->CellRect(), (TRect{-40, 10, 160, 60}));
    // Handles pulled together: still one segment, still 200 wide.
    l->Handles()->Items(1)->SetOrX(10);
    // Both ends are now at x = 10, so the cell runs from -90 to 110.
    EXPECT_EQ(cell->CellRect(), (TRect{-90, 10, 110, 60}));
}

TEST_F(Lines, MoveByShiftsTheHandlesNotTheAnchors)
{
    TDiagramBlock* b = AddBlock(0, 0);
    TDiagramLine* l = AddLine();
    // Attaching moves the source end to the block's right middle, (100, 25), from where the move
    // below starts.
    l->SourceLinkPoint()->AttachTo(b->LinkPoints()->Items(1));
    l->MoveBy(10, 20);
    EXPECT_EQ(Handle(l, 0), (TPoint{110, 45}));
    // MoveBy leaves the attachment in place even though the end no longer lies on its anchor.
    EXPECT_EQ(l->SourceLinkPoint()->AnchorLink(), b->LinkPoints()->Items(1));
}

TEST_F(Lines, ClickInsertGivesTheDefaultLineAndAttachesTheEnds)
{
    TDiagramBlock* b = AddBlock(300, 300);
    TDiagramLine* l = AddLine(false);
    TInsertDragInfo info;
    info.Diagram = diagram;
    info.Mode = dmApply;
    info.StartPoint = {40, 30};
    info.EndPoint = {42, 31};
    // A tiny gesture counts as a click: the end point (42, 31) is ignored and the line runs 100 by
    // 50 from the start point, to (140, 80).
    info.TinyGesture = true;
    l->InsertDrag(info);
    EXPECT_EQ(Handle(l, 0), (TPoint{40, 30}));
    EXPECT_EQ(LastHandle(l), (TPoint{140, 80}));
    EXPECT_EQ(l->TargetLinkPoint()->Anchor(), nullptr);

    TDiagramLine* l2 = AddLine(false);
    // As a real drag the same info now makes the line end at the end point itself.
    info.TinyGesture = false;
    // Only the source gets an anchor, so only that end may be attached afterwards.
    info.SourceAnchor = b->LinkPoints()->Items(0);
    info.StartPoint = b->LinkPoints()->Items(0)->GetDiagramPoint();
    info.EndPoint = {500, 100};
    l2->InsertDrag(info);
    EXPECT_EQ(Handle(l2, 0), (TPoint{350, 300}));
    EXPECT_EQ(LastHandle(l2), (TPoint{500, 100}));
    EXPECT_EQ(l2->SourceLinkPoint()->AnchorLink(), b->LinkPoints()->Items(0));
    EXPECT_EQ(l2->TargetLinkPoint()->AnchorLink(), nullptr);
}

TEST_F(Lines, MovePreviewAndCommit)
{
    TDiagramBlock* stays = AddBlock(0, 0);
    TDiagramBlock* moves = AddBlock(300, 0);
    TDiagramLine* l = Connect(stays, 1, moves, 3);
    l->SetSelected(true);
    moves->SetSelected(true);
    // StartMove opens the gesture and has to come before the MoveDrag calls, which follow as draw,
    // erase and apply.
    l->StartMove();
    TControlMoveInfo info;
    info.Mode = dmDraw;
    info.Delta = {10, 20};
    l->MoveDrag(info);
    // Only the buffer moves until the gesture applies.
    EXPECT_EQ(Handle(l, 0), (TPoint{100, 25}));
    // The preview holds the shifted place, 100 + 10, while the handle itself is still at 100.
    EXPECT_EQ(l->DragBuffer()->Items(0)->OrX(), 110);
    info.Mode = dmErase;
    l->MoveDrag(info);
    info.Mode = dmApply;
    l->MoveDrag(info);
    // The delta counts from the start of the gesture. Drawing and then applying the same delta
    // moves the line once, to (110, 45), not twice.
    EXPECT_EQ(Handle(l, 0), (TPoint{110, 45}));
    EXPECT_EQ(LastHandle(l), (TPoint{310, 45}));
    // Detaching the end left behind is the diagram's part of the gesture.
    EXPECT_EQ(l->SourceLinkPoint()->AnchorLink(), stays->LinkPoints()->Items(1));
}

TEST_F(Lines, MoveSnapsAnEndOntoAnAnchor)
{
    TDiagramBlock* target = AddBlock(300, 0);
    TDiagramLine* l = AddLine();
    l->SetSelected(true);
    l->StartMove();
    TControlMoveInfo info;
    info.Mode = dmApply;
    info.Delta = {197, -22};  // the target end lands near (297, 28)
    info.OwnLinkPoint = l->TargetLinkPoint();
    info.SnapAnchor = target->LinkPoints()->Items(3);
    l->MoveDrag(info);
    // The free end moves by the plain delta. The extra (3, -3) that brings the other end onto the
    // anchor isn't added here, so the snap changes the line's length.
    EXPECT_EQ(Handle(l, 0), (TPoint{197, -22}));
    EXPECT_EQ(LastHandle(l), (TPoint{300, 25}));
}

TEST_F(Lines, DraggingAnEndHandleAttachesOrDetaches)
{
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(300, 300);
    TDiagramLine* l = Connect(a, 1, b, 3);
    l->StartResize();
    THandleDragInfo info;
    info.Handle = l->Handles()->Items(1);
    info.Mode = dmDraw;
    info.Delta = {40, -100};
    l->ResizeDrag(info);
    // The preview leaves the real handle on the anchor at (300, 325).
    EXPECT_EQ(LastHandle(l), (TPoint{300, 325}));
    info.Mode = dmErase;
    l->ResizeDrag(info);
    info.Mode = dmApply;
    l->ResizeDrag(info);
    EXPECT_EQ(LastHandle(l), (TPoint{340, 225}));
    // No anchor candidate was given, so applying the drag detaches the end. The link is dropped on
    // both sides: the line's end has no anchor and the block's point no longer lists the line.
    EXPECT_EQ(l->TargetLinkPoint()->Anchor(), nullptr);
    EXPECT_TRUE(b->LinkPoints()->Items(3)->AnchoredLinks().empty());
    EXPECT_EQ(Handle(l, 0), (TPoint{100, 25}));

    info.Handle = l->Handles()->Items(0);
    // The candidate decides where the end goes: the handle lands on the anchor at (350, 300),
    // although the delta left from the first drag would take it to (140, -75).
    info.AnchorCandidate = b->LinkPoints()->Items(0);
    info.Mode = dmDraw;
    l->ResizeDrag(info);
    info.Mode = dmApply;
    l->ResizeDrag(info);
    EXPECT_EQ(Handle(l, 0), (TPoint{350, 300}));
    EXPECT_EQ(l->SourceLinkPoint()->AnchorLink(), b->LinkPoints()->Items(0));
    // Attaching to the new anchor must also take the line off the list of the old one.
    EXPECT_TRUE(a->LinkPoints()->Items(1)->AnchoredLinks().empty());
}

TEST_F(Lines, LoadedLinesRouteToTheirAnchorsOnce)
{
    TDiagramBlock* b = AddBlock(200, 200);
    TDiagramLine* l = AddLine();
    // While this flag is set, attaching records the anchor but leaves the handle where it is.
    l->SetComponentStateFlag(csLoading, true);
    l->SourceLinkPoint()->AttachTo(b->LinkPoints()->Items(0));
    EXPECT_EQ(Handle(l, 0), (TPoint{0, 0}));
    l->SetComponentStateFlag(csLoading, false);
    // Loaded does the routing that was held back, moving the end to the block's top middle.
    l->Loaded();
    EXPECT_EQ(Handle(l, 0), (TPoint{250, 200}));

    // While the diagram shifts everything, lines wait for the final notification.
    diagram->BeginLoading();
    b->SetLeft(100);
    EXPECT_EQ(Handle(l, 0), (TPoint{250, 200}));
    diagram->EndLoading();
    // EndLoading alone doesn't move the line here; the notification does. The block's left is now
    // 100, so its top middle is at x = 150.
    b->NotifyAnchoredLinks(false);
    EXPECT_EQ(Handle(l, 0), (TPoint{150, 200}));
}

} // namespace
