// Side lines: the routing functions, the stored route as handles, and the
// line's reactions to edits, anchors and reading.
#include <climits>

#include "LinesFixture.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "diagram/DragInfo.h"
#include "diagram/TextCell.h"
#include "lines/DiagramSideLine.h"
#include "lines/SideLineRouting.h"

namespace {

struct RouteCase {
    const char* name;
    TRoutePoint source, target;
    TPointArray points;
    int sourceData, targetData;
    TPointArray inner;
};

class SideRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(SideRoutes, BuildsTheExpectedRoute)
{
    const RouteCase& c = GetParam();
    TSideRoute r = BuildSideRoute(c.source, c.target, 2);
    EXPECT_EQ(r.Points, c.points);
    EXPECT_EQ(r.SourceData, c.sourceData);
    EXPECT_EQ(r.TargetData, c.targetData);
    EXPECT_EQ(r.InnerHandles, c.inner);
}

INSTANTIATE_TEST_SUITE_P(Cases, SideRoutes, ::testing::Values(
    // The ends face each other off-line: the first step goes half way.
    RouteCase{"Worked", {0, 0, aoRight}, {100, 50, aoLeft},
              {{0, 0}, {50, 0}, {50, 50}, {100, 50}}, aoHorz, aoHorz, {{50, 25}}},
    RouteCase{"LeavingDownGivesAnL", {0, 0, aoDown}, {100, 50, aoLeft},
              {{0, 0}, {0, 50}, {100, 50}}, aoVert, aoHorz, {}},
    // The corner is the target itself and is dropped as a duplicate.
    RouteCase{"FacingOnOneLine", {0, 0, aoRight}, {100, 0, aoLeft}, {{0, 0}, {100, 0}}, aoHorz, aoHorz, {}},
    RouteCase{"UpTowardATargetBelowStepsUp20", {0, 0, aoUp}, {100, 100, aoLeft},
              {{0, 0}, {0, -20}, {50, -20}, {50, 100}, {100, 100}}, aoVert, aoHorz, {{25, -20}, {50, 40}}},
    RouteCase{"FreeEndLeavesAlongTheLongerDistance", {0, 0, aoNone}, {100, 10, aoNone},
              {{0, 0}, {50, 0}, {50, 10}, {100, 10}}, aoHorz, aoHorz, {{50, 5}}},
    RouteCase{"FreeEndLeavesUprightWhenFarther", {0, 0, aoNone}, {10, 100, aoNone},
              {{0, 0}, {0, 50}, {10, 50}, {10, 100}}, aoVert, aoVert, {{5, 50}}},
    RouteCase{"FreeEndLeavesUprightAtEqualDistances", {0, 0, aoNone}, {100, 100, aoNone},
              {{0, 0}, {0, 50}, {100, 50}, {100, 100}}, aoVert, aoVert, {{50, 50}}},
    // A free end meets the other at a right angle.
    RouteCase{"FreeEndTurnsAcrossAnUprightTarget", {0, 0, aoNone}, {100, 50, aoUp},
              {{0, 0}, {100, 0}, {100, 50}}, aoHorz, aoVert, {}},
    // The target must be entered from its right: the route steps past it.
    RouteCase{"TargetStepsOut", {0, 0, aoRight}, {100, 50, aoRight},
              {{0, 0}, {120, 0}, {120, 50}, {100, 50}}, aoHorz, aoHorz, {{120, 25}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SideRouteParts, DirectionsBetweenTwoPoints)
{
    EXPECT_EQ(HeadingOf({0, 0, aoHorz}, {-5, 0, aoNone}), aoLeft);
    EXPECT_EQ(HeadingOf({0, 0, aoVert}, {0, -5, aoNone}), aoUp);
    EXPECT_EQ(HeadingOf({0, 0, aoNone}, {5, 100, aoLeft}), aoDown);
    EXPECT_TRUE(FacingOffset({0, 0, aoRight}, {100, 50, aoLeft}));
    EXPECT_FALSE(FacingOffset({0, 0, aoRight}, {100, 0, aoLeft}));
    EXPECT_FALSE(HeadsToward({0, 0, aoRight}, {100, 50, aoLeft}));
    EXPECT_TRUE(HeadsToward({0, 0, aoRight}, {100, 50, aoUp}));
    EXPECT_EQ(Corner({0, 0, aoDown}, {100, 50, aoNone}), (TRoutePoint{0, 50, aoHorz}));
    EXPECT_EQ(Corner({0, 0, aoRight}, {100, 50, aoNone}), (TRoutePoint{100, 0, aoVert}));
}

TEST(SideRouteParts, StepLengths)
{
    struct Case {
        int step;
        bool negative;
        int gap;
        int dragged;
        TPoint delta;
        TPoint expected;
    };
    // The worked route's handles.
    TRouteReuse reuse;
    reuse.Handles = {{0, 0}, {50, 25}, {100, 50}};
    const Case cases[] = {
        {1, false, INT_MAX, -1, {}, {20, 20}},
        {1, true, INT_MAX, -1, {}, {-20, -20}},
        {1, false, 100, -1, {}, {50, 50}},
        {1, false, 1, -1, {}, {0, 0}},  // never reaches the other end
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepVector(c.step, c.negative, c.gap), c.expected) << c.step << " " << c.gap;
    const Case reused[] = {
        {1, false, 100, -1, {}, {50, 25}},
        {1, false, 100, 1, {30, 0}, {80, 25}},
        {1, false, 100, 1, {-80, 0}, {1, 25}},   // dragged past the source: still a step forward
        {1, false, 100, 1, {90, 0}, {99, 25}},   // and never onto the target
        {-1, true, 100, -1, {}, {-50, -25}},      // from the target, measured back from it
        {2, false, INT_MAX, -1, {}, {20, 20}},   // beyond the current route: a free step
    };
    for (const Case& c : reused) {
        reuse.DraggedIndex = c.dragged;
        reuse.Delta = c.delta;
        EXPECT_EQ(StepVector(c.step, c.negative, c.gap, &reuse), c.expected) << c.step << " " << c.delta.X;
    }
}

TEST(SideRouteParts, PointsFromHandles)
{
    std::vector<THandlePoint> z{{0, 0}, {50, 25}, {100, 50}};
    EXPECT_EQ(SideLinePoints(z, aoHorz), (TPointXArray{{0, 0}, {50, 0}, {50, 50}, {100, 50}}));
    std::vector<THandlePoint> l{{0, 0}, {100, 50}};
    EXPECT_EQ(SideLinePoints(l, aoVert), (TPointXArray{{0, 0}, {0, 50}, {100, 50}}));
    EXPECT_TRUE(SideLinePoints(std::vector<THandlePoint>{THandlePoint{1, 1}}, aoHorz).empty());
}

class SideLines : public LinesTest {
protected:
    TDiagramSideLine* AddSideLine(bool join = true)
    {
        auto* l = static_cast<TDiagramSideLine*>(diagram->CreateDControl(TDiagramSideLine::StaticClassInfo(), {}));
        if (join)
            l->SetDiagram(diagram);
        return l;
    }
    TDiagramSideLine* ConnectSide(TDiagramControl* from, int fromIndex, TDiagramControl* to, int toIndex)
    {
        TDiagramSideLine* l = AddSideLine();
        l->SourceLinkPoint()->AttachTo(from->LinkPoints()->Items(fromIndex));
        l->TargetLinkPoint()->AttachTo(to->LinkPoints()->Items(toIndex));
        return l;
    }
    static TPointArray RoundedPoints(const TCustomDiagramLine* l)
    {
        l->GetBoundsRect();  // brings the points up to date
        TPointArray out;
        for (const TPointX& p : l->Points())
            if (out.empty() || out.back() != TPoint{int(p.X), int(p.Y)})
                out.push_back({int(p.X), int(p.Y)});
        return out;
    }
    void DragHandle(TCustomDiagramLine* l, int index, TPoint delta)
    {
        l->StartResize();
        THandleDragInfo info;
        info.Handle = l->Handles()->Items(index);
        info.Delta = delta;
        info.Mode = dmDraw;
        l->ResizeDrag(info);
        info.Mode = dmApply;
        l->ResizeDrag(info);
    }
};

TEST_F(SideLines, RegisteredAfterTheStraightLineWithItsStreamOrder)
{
    RegisterDiagramLibraries();
    const TRegDControls& reg = RegisteredDControls();
    const TRegDControl* entry = FindDControlEntry("TDiagramSideLine");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Caption, "Side line");
    EXPECT_EQ(entry->Category, "Lines");
    int line = 0;
    while (line < reg.Count() && reg.Items(line).DControlClass != &TDiagramLine::StaticClassInfo())
        ++line;
    ASSERT_LT(line + 1, reg.Count());
    EXPECT_EQ(reg.Items(line + 1).DControlClass, &TDiagramSideLine::StaticClassInfo());
    std::vector<QString> names;
    for (const TPropInfo* p : TDiagramSideLine::StaticClassInfo().Published)
        names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<QString>{"Name", "Tag", "Orientation1", "Orientation2", "Pen", "SelPen", "SourceArrow",
                                           "TargetArrow", "Cursor", "Font", "TextCells", "StringData", "Visible", "Layer"}));
    // No default: a new line writes its aoNone.
    QByteArray text = (AddSideLine(), diagram->SaveToText());
    EXPECT_TRUE(text.contains("Orientation1 = aoNone")) << text.toStdString();
    EXPECT_LT(text.indexOf("Orientation1"), text.indexOf("Orientation2"));
}

TEST_F(SideLines, ANewLineTakesTheWorkedRoute)
{
    TDiagramSideLine* l = AddSideLine(false);
    EXPECT_EQ(l->Orientation1(), aoNone);
    EXPECT_EQ(l->Orientation2(), aoNone);
    ASSERT_EQ(l->Handles()->Count(), 3);
    EXPECT_EQ(Handle(l, 0), (TPoint{0, 0}));
    EXPECT_EQ(Handle(l, 1), (TPoint{50, 25}));
    EXPECT_EQ(Handle(l, 2), (TPoint{100, 50}));
    EXPECT_EQ(l->Handles()->Items(0)->Data(), 1);
    EXPECT_EQ(l->Handles()->Items(2)->Data(), 1);
    EXPECT_EQ(RoundedPoints(l), (TPointArray{{0, 0}, {50, 0}, {50, 50}, {100, 50}}));
}

TEST_F(SideLines, RoutesFollowTheLinkPointsTurnedWithTheirBlock)
{
    // Link point 0 is declared aoUp; a quarter turn makes it leave to the right.
    TDiagramBlock* a = AddBlock(0, 0, 100, 100);
    TDiagramBlock* b = AddBlock(300, 300, 100, 50);
    a->SetAngle(90);
    TDiagramSideLine* l = ConnectSide(a, 0, b, 0);
    TPointArray pts = RoundedPoints(l);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(pts[1].Y, pts[0].Y);
    EXPECT_GT(pts[1].X, pts[0].X);
    // The target is entered from above, as its point says.
    EXPECT_EQ(pts[pts.size() - 2].X, pts.back().X);
    EXPECT_LT(pts[pts.size() - 2].Y, pts.back().Y);
}

TEST_F(SideLines, DraggingTheMiddleOfAZMovesOnlyThatSegment)
{
    TDiagramBlock* a = AddBlock(0, 0);      // right point (100, 25)
    TDiagramBlock* b = AddBlock(200, 100);  // left point (200, 125)
    TDiagramSideLine* l = ConnectSide(a, 1, b, 3);
    ASSERT_EQ(RoundedPoints(l), (TPointArray{{100, 25}, {150, 25}, {150, 125}, {200, 125}}));
    DragHandle(l, 1, {30, 0});
    EXPECT_EQ(RoundedPoints(l), (TPointArray{{100, 25}, {180, 25}, {180, 125}, {200, 125}}));
    EXPECT_EQ(l->Orientation1(), aoHorz);
    EXPECT_EQ(l->Orientation2(), aoHorz);
    // A second drag goes on from there.
    DragHandle(l, 1, {-60, 0});
    EXPECT_EQ(RoundedPoints(l), (TPointArray{{100, 25}, {120, 25}, {120, 125}, {200, 125}}));

    // Moving the whole line routes from scratch.
    l->SetSelected(true);
    a->SetSelected(true);
    b->SetSelected(true);
    l->StartMove();
    TControlMoveInfo move;
    move.Delta = {10, 10};
    move.Mode = dmApply;
    l->MoveDrag(move);
    EXPECT_EQ(RoundedPoints(l), (TPointArray{{110, 35}, {160, 35}, {160, 135}, {210, 135}}));
}

TEST_F(SideLines, FollowsAMovedBlockAndTakesItsOrientationsFromTheRoute)
{
    TDiagramBlock* a = AddBlock(0, 200);
    TDiagramBlock* b = AddBlock(200, 300);
    TDiagramSideLine* l = ConnectSide(a, 2, b, 3);  // a's bottom to b's left: an L
    EXPECT_EQ(RoundedPoints(l), (TPointArray{{50, 250}, {50, 325}, {200, 325}}));
    EXPECT_EQ(l->Orientation1(), aoVert);
    EXPECT_EQ(l->Orientation2(), aoHorz);
    b->SetBounds(200, 50, 100, 50);  // now above: the route goes round
    EXPECT_EQ(RoundedPoints(l), (TPointArray{{50, 250}, {50, 270}, {125, 270}, {125, 75}, {200, 75}}));
    EXPECT_EQ(l->Orientation1(), aoVert);
    EXPECT_EQ(l->Orientation2(), aoHorz);
}

TEST_F(SideLines, WritingAnOrientationReroutesAFreeLine)
{
    TDiagramSideLine* l = AddSideLine();
    l->SetOrientation1(aoDown);
    EXPECT_EQ(RoundedPoints(l), (TPointArray{{0, 0}, {0, 50}, {100, 50}}));
}

TEST_F(SideLines, ReadingRoutesFromTheAnchorsAndKeepsADraggedMiddle)
{
    RegisterDiagramLibraries();
    TDiagramBlock* a = AddBlock(0, 0);
    TDiagramBlock* b = AddBlock(200, 100);
    TDiagramSideLine* l = ConnectSide(a, 1, b, 3);
    DragHandle(l, 1, {30, 0});
    const TPointArray dragged = RoundedPoints(l);
    QByteArray text = diagram->SaveToText();
    // A file whose handles no longer meet the blocks.
    l->Handles()->Items(0)->SetOrX(90);
    QByteArray moved = diagram->SaveToText();

    diagram->LoadFromText(text);
    auto* read = dynamic_cast<TDiagramSideLine*>(form->FindComponent("DiagramSideLine1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RoundedPoints(read), dragged);
    EXPECT_EQ(read->Handles()->Items(0)->Data(), 1);

    // The ends follow the anchors whatever the file says.
    diagram->LoadFromText(moved);
    read = dynamic_cast<TDiagramSideLine*>(form->FindComponent("DiagramSideLine1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(RoundedPoints(read).front(), (TPoint{100, 25}));
    EXPECT_EQ(RoundedPoints(read).back(), (TPoint{200, 125}));
}

// A line read without a stored route is routed at each step of reading (its
// default route, its Loaded step, each end finding its anchor), every step
// going on from the one before; objects attached to its ends follow it.
struct ReadRouteCase {
    const char* name;
    const char* text;
    const char* line;
    std::vector<TPoint> handles;
    std::vector<QString> cellTexts;
};

class ReadingSideLines : public SideLines, public ::testing::WithParamInterface<ReadRouteCase> {};

TEST_P(ReadingSideLines, EndsWithTheRouteOfEveryStep)
{
    RegisterDiagramLibraries();
    const ReadRouteCase& c = GetParam();
    diagram->LoadFromText(QByteArray(c.text));
    auto* line = dynamic_cast<TDiagramSideLine*>(form->FindComponent(c.line));
    ASSERT_NE(line, nullptr);
    std::vector<TPoint> handles;
    for (int i = 0; i < line->Handles()->Count(); ++i)
        handles.push_back(Handle(line, i));
    EXPECT_EQ(handles, c.handles);
    std::vector<QString> texts;
    for (int i = 0; i < line->TextCells()->Count(); ++i)
        texts.push_back(line->TextCells()->Items(i)->Text());
    EXPECT_EQ(texts, c.cellTexts);
    // The points are drawn from those handles, one corner between each two.
    EXPECT_EQ(line->Points().size(), handles.size() + 1);
}

// Blocks with link points 0..3 on their top, bottom, left and right.
#define QM_FLOW_BLOCK(name, left, top) \
    "  object " name ": TFlowActionBlock\n    Left = " #left "\n    Top = " #top "\n" \
    "    Width = 100\n    Height = 50\n  end\n"

INSTANTIATE_TEST_SUITE_P(Cases, ReadingSideLines, ::testing::Values(
    // The first block lies left of the origin, so the diagram moves its
    // objects while the line still has its default route. No step leaves
    // the line fewer segments than the three cells read, so all keep their text.
    ReadRouteCase{"CellsReadSurviveTheStepsAndTheShift",
        "object TatDiagram\n" QM_FLOW_BLOCK("FlowActionBlock1", -40, 0) QM_FLOW_BLOCK("FlowActionBlock2", 200, 100)
        "  object DiagramSideLine1: TDiagramSideLine\n    Orientation1 = aoUp\n"
        "    TextCells = <\n      item\n        Text = 'first'\n        DControlFont = False\n      end\n"
        "      item\n        Text = 'second'\n      end\n      item\n        Text = 'third'\n      end>\n"
        "    LinkPoints = <\n      item\n        Anchor = Form1.FlowActionBlock1\n        AnchorIndex = 1\n      end\n"
        "      item\n        Anchor = Form1.FlowActionBlock2\n        AnchorIndex = 3\n      end>\n  end\nend\n",
        "DiagramSideLine1", {{50, 50}, {205, 87}, {360, 106}, {340, 125}}, {"first", "second", "third", ""}},
    // The line takes four segments in the end, but the step that attaches
    // its start gives it fewer: the fourth cell keeps its text all the same.
    ReadRouteCase{"CellsReadOutlastAShorterRouteOnTheWay",
        "object TatDiagram\n" QM_FLOW_BLOCK("FlowActionBlock1", -40, 0) QM_FLOW_BLOCK("FlowActionBlock2", 200, 100)
        "  object DiagramSideLine1: TDiagramSideLine\n    Orientation1 = aoUp\n"
        "    TextCells = <\n      item\n        Text = 'first'\n      end\n      item\n        Text = 'second'\n      end\n"
        "      item\n        Text = 'third'\n      end\n      item\n        Text = 'fourth'\n      end>\n"
        "    LinkPoints = <\n      item\n        Anchor = Form1.FlowActionBlock1\n        AnchorIndex = 1\n      end\n"
        "      item\n        Anchor = Form1.FlowActionBlock2\n        AnchorIndex = 3\n      end>\n  end\nend\n",
        "DiagramSideLine1", {{50, 50}, {205, 87}, {360, 106}, {340, 125}}, {"first", "second", "third", "fourth"}},
    // The default route rises above the origin; once reading is over the
    // drawing is brought down to it, as after any change.
    ReadRouteCase{"AFreeLineKeepsItsDefaultRoute",
        "object TatDiagram\n  object DiagramSideLine1: TDiagramSideLine\n    Orientation1 = aoUp\n  end\nend\n",
        "DiagramSideLine1", {{0, 20}, {50, 0}, {100, 70}}, {"", "", ""}},
    // Line 2 is read before the line its start is attached to, and meets
    // that line's end where it finally is (the drawing then moves 20 right
    // and down, back to the origin).
    ReadRouteCase{"ALineOnTheEndOfALineReadLater",
        "object TatDiagram\n" QM_FLOW_BLOCK("FlowActionBlock1", 0, 0)
        "  object DiagramSideLine2: TDiagramSideLine\n"
        "    LinkPoints = <\n      item\n        Anchor = Form1.DiagramSideLine1\n        AnchorIndex = 0\n      end\n"
        "      item\n        Anchor = Form1.FlowActionBlock1\n        AnchorIndex = 0\n      end>\n  end\n"
        "  object DiagramSideLine1: TDiagramSideLine\n"
        "    LinkPoints = <\n      item\n        Anchor = Form1.FlowActionBlock1\n        AnchorIndex = 2\n      end\n"
        "      item\n      end>\n  end\nend\n",
        "DiagramSideLine2", {{20, 45}, {45, 0}, {70, 20}}, {"", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

#undef QM_FLOW_BLOCK

TEST_F(SideLines, AJoinOnALineEndFollowsItAsTheLineIsRead)
{
    RegisterDiagramLibraries();
    diagram->LoadFromText("object TatDiagram\n"
                          "  object FlowActionBlock1: TFlowActionBlock\n    Width = 100\n    Height = 50\n  end\n"
                          "  object DiagramLineJoin1: TDiagramLineJoin\n    Left = 10\n    Top = 10\n"
                          "    Anchor = Form1.DiagramSideLine1\n    AnchorIndex = 0\n  end\n"
                          "  object DiagramSideLine1: TDiagramSideLine\n"
                          "    LinkPoints = <\n      item\n        Anchor = Form1.FlowActionBlock1\n"
                          "        AnchorIndex = 2\n      end\n      item\n      end>\n  end\nend\n");
    auto* join = dynamic_cast<TCustomDiagramBlock*>(form->FindComponent("DiagramLineJoin1"));
    auto* block = dynamic_cast<TCustomDiagramBlock*>(form->FindComponent("FlowActionBlock1"));
    ASSERT_NE(join, nullptr);
    ASSERT_NE(block, nullptr);
    // The line's start went from its default place (0, 0) to the block's
    // left side (0, 25); the join moved with it. (The line leaves the block
    // to the left, and the whole drawing then moves right to the origin.)
    EXPECT_EQ(join->Left() - block->Left(), 10);
    EXPECT_EQ(join->Top() - block->Top(), 35);
}

} // namespace
