// The arrow library: registration, the nine outlines, the shaft limits, the
// yellow handle's drag and what the stream keeps.
#include <QImage>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "app/Libraries.h"
#include "blocks/Arrows.h"
#include "diagram/BlockDrawer.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/DragInfo.h"
#include "lines/DiagramLine.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

namespace {

// Fixture for the arrow tests. Blocks are made through the registry, put on the diagram of
// DiagramTest and checked by their outline, handle and link point positions. Most tests use a
// block of 100 x 100 at (0, 0), because there the units in which the shaft is measured equal
// diagram units.
class Arrows : public testsupport::DiagramTest {
protected:
    // Goes from the id to the registry entry, and from its class to a block the diagram creates.
    // The cast is unchecked, so the id must name an arrow class.
    TCustomArrowBlock* Add(const QString& id, int width = 100, int height = 100)
    {
        const TRegDControl* entry = FindDControlEntry(id);
        EXPECT_NE(entry, nullptr) << id.toStdString();
        auto* b = static_cast<TCustomArrowBlock*>(diagram->CreateDControl(*entry->DControlClass, id));
        b->SetBounds(0, 0, width, height);
        b->SetDiagram(diagram);
        return b;
    }

    static std::vector<TPoint> LinkPositions(TCustomDiagramBlock* b)
    {
        std::vector<TPoint> out;
        for (int i = 0; i < b->LinkPoints()->Count(); ++i)
            out.push_back(b->GetLinkPointPosition(b->LinkPoints()->Items(i)));
        return out;
    }

    // Drags the yellow handle by a displacement in diagram units through the
    // three phases the window uses.
    static void DragShaftHandle(TCustomArrowBlock* b, TPoint delta)
    {
        THandleDragInfo info;
        info.Handle = b->ShaftHandle();
        info.Delta = delta;
        // The same displacement goes into all four calls, since it counts from the start of the
        // drag and not from the last call. If a draw or erase call already changed the shaft, the
        // later calls would start from the changed value and the sums in the tests would come out
        // wrong.
        for (TDragMode mode : {dmDraw, dmErase, dmDraw, dmApply}) {
            info.Mode = mode;
            b->ResizeDrag(info);
        }
    }
};

// Turns the points into text so that a failed comparison prints both outlines. The number and
// order of the points count too.
std::string Show(const TPointArray& pts)
{
    std::string s;
    for (const TPoint& p : pts)
        s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    return s;
}

} // namespace

TEST_F(Arrows, RegistersNineClassesInTableOrderUnderArrows)
{
    QStringList ids, captions;
    const TRegDControls& reg = RegisteredDControls();
    for (int i = 0; i < reg.Count(); ++i)
        if (reg.Items(i).Category == "Arrows") {
            ids << reg.Items(i).DControlID;
            captions << reg.Items(i).Caption;
        }
    EXPECT_EQ(ids, (QStringList{"TStandardArrowBlock", "TDoubleArrowBlock", "TQuadArrowBlock", "TTripleArrowBlock",
                                "TChevronArrowBlock", "TBlockSingleArrowBlock", "TBlockDoubleArrowBlock",
                                "TCornerSingleArrowBlock", "TCornerDoubleArrowBlock"}));
    EXPECT_EQ(captions, (QStringList{"Standard Arrow", "Double Arrow", "Quad Arrow", "Triple Arrow", "Chevron Arrow",
                                     "BlockSingle Arrow", "BlockDouble Arrow", "CornerSingle Arrow", "CornerDouble Arrow"}));
    EXPECT_EQ(FindDControlEntry("TCustomArrowBlock"), nullptr);
    for (const QString& id : ids)
        EXPECT_TRUE(FindClass(id) && FindClass(id)->Create) << id.toStdString();

    QStringList names;
    // The list is compared in order. ShaftLength and ShaftWidth stand before the four limits, and
    // the stream tests below depend on values being read before limits.
    for (const TPropInfo* p : TCornerDoubleArrowBlock::StaticClassInfo().Published)
        names << p->Name;
    EXPECT_EQ(names, (QStringList{"Name", "Tag", "Left", "Top", "Width", "Height", "Angle", "Brush", "SelBrush", "Color",
                                  "SelColor", "Pen", "Strings", "Alignment", "VertAlign", "ClipText", "WordWrap",
                                  "TextCells", "Restrictions", "Font", "DiagramFont", "MinWidth", "MinHeight", "Shadow",
                                  "ShowHint", "Hint", "ParentShowHint", "Gradient", "Bitmap", "BitmapMode", "Cursor",
                                  "StringData", "Visible", "Layer", "ShaftLength", "ShaftWidth", "MaxShaftLength",
                                  "MinShaftLength", "MaxShaftWidth", "MinShaftWidth"}));
}

TEST_F(Arrows, NewBlocksStartWithTheirClassesLimitsAndValues)
{
    struct Case {
        const char* id;
        // Upper limit before lower one, length before width, then the two start values, which lie
        // within their limits.
        double maxL, minL, maxW, minW, l, w;
    } cases[] = {
        {"TStandardArrowBlock", 95, 0, 100, 5, 60, 40},
        {"TDoubleArrowBlock", 90, 0, 100, 5, 60, 40},
        {"TQuadArrowBlock", 70, 0, 100, 5, 60, 40},
        {"TTripleArrowBlock", 70, 0, 100, 5, 60, 40},
        {"TChevronArrowBlock", 95, 10, 100, 5, 60, 40},
        {"TBlockSingleArrowBlock", 95, 10, 100, 5, 60, 40},
        {"TBlockDoubleArrowBlock", 90, 20, 80, 5, 40, 20},
        {"TCornerSingleArrowBlock", 95, 0, 100, 5, 60, 40},
        {"TCornerDoubleArrowBlock", 90, 0, 69, 5, 60, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* b = static_cast<TCustomArrowBlock*>(FindClass(QString(c.id))->Create(nullptr));
        std::unique_ptr<TComponent> owned(b);
        EXPECT_EQ(b->BlockRect(), (TRect{0, 0, 100, 50}));
        EXPECT_EQ(b->Shape(), bsNoShape);
        EXPECT_TRUE(b->ShapedOutline());
        EXPECT_EQ(b->MaxShaftLength(), c.maxL);
        EXPECT_EQ(b->MinShaftLength(), c.minL);
        EXPECT_EQ(b->MaxShaftWidth(), c.maxW);
        EXPECT_EQ(b->MinShaftWidth(), c.minW);
        EXPECT_EQ(b->ShaftLength(), c.l);
        EXPECT_EQ(b->ShaftWidth(), c.w);
        // Eight size handles, the rotation handle, then the yellow one.
        ASSERT_EQ(b->Handles()->Count(), 10);
        EXPECT_EQ(b->ShaftHandle(), b->Handles()->Items(9));
        EXPECT_EQ(b->ShaftHandle()->Style(), hsCustom);
        // HandleByIndex goes by the handle's own number and not by its place in the list: number 0
        // is the rotation handle, although the size handles come first there.
        EXPECT_EQ(b->HandleByIndex(0)->Style(), hsRotate);
    }
}

TEST_F(Arrows, OutlinesHandlesAndLinkPointsAtTheStartValues)
{
    struct Case {
        const char* id;
        // The points follow from length L and width W in percent of the block. Standard arrow, L
        // 60 and W 40: the shaft runs from x = 0 to 60 between y = 50 - 20 and 50 + 20, and the
        // head from x = 60 to the tip at 100. Double arrow: L is centred, so the heads begin at 20
        // and 80. Quad arrow: the arms are W / 2 = 20 thick, from 40 to 60. All outlines but the
        // standard one repeat their first point at the end.
        TPointArray outline;
        // The yellow handle sits where shaft and head meet, on the upper shaft edge, or on the
        // lower one for the two corner arrows. That decides the sign of a width change when it is
        // dragged.
        TPoint handle;
        std::vector<TPoint> links;
    } cases[] = {
        {"TStandardArrowBlock", {{0, 30}, {60, 30}, {60, 0}, {100, 50}, {60, 100}, {60, 70}, {0, 70}}, {60, 30},
         {{0, 50}, {100, 50}}},
        {"TDoubleArrowBlock",
         {{0, 50}, {20, 0}, {20, 30}, {80, 30}, {80, 0}, {100, 50}, {80, 100}, {80, 70}, {20, 70}, {20, 100}, {0, 50}},
         {80, 30}, {{0, 50}, {100, 50}}},
        {"TQuadArrowBlock",
         {{0, 50}, {20, 30}, {20, 40}, {40, 40}, {40, 20}, {30, 20}, {50, 0}, {70, 20}, {60, 20}, {60, 40}, {80, 40},
          {80, 30}, {100, 50}, {80, 70}, {80, 60}, {60, 60}, {60, 80}, {70, 80}, {50, 100}, {30, 80}, {40, 80},
          {40, 60}, {20, 60}, {20, 70}, {0, 50}},
         {80, 40}, {{50, 0}, {50, 100}, {0, 50}, {100, 50}}},
        {"TTripleArrowBlock",
         {{0, 80}, {20, 60}, {20, 70}, {40, 70}, {40, 20}, {30, 20}, {50, 0}, {70, 20}, {60, 20}, {60, 70}, {80, 70},
          {80, 60}, {100, 80}, {80, 100}, {80, 90}, {20, 90}, {20, 100}, {0, 80}},
         {80, 70}, {{50, 0}, {0, 80}, {100, 80}}},
        {"TChevronArrowBlock", {{0, 30}, {70, 30}, {100, 50}, {70, 70}, {0, 70}, {30, 50}, {0, 30}}, {70, 30},
         {{30, 50}, {100, 50}}},
        {"TBlockSingleArrowBlock",
         {{0, 0}, {40, 0}, {40, 30}, {70, 30}, {70, 7}, {100, 50}, {70, 93}, {70, 70}, {40, 70}, {40, 100}, {0, 100},
          {0, 0}},
         {70, 30}, {{20, 0}, {20, 100}, {0, 50}, {100, 50}}},
        {"TBlockDoubleArrowBlock",
         {{20, 0}, {80, 0}, {80, 40}, {87, 40}, {87, 30}, {100, 50}, {87, 70}, {87, 60}, {80, 60}, {80, 100}, {20, 100},
          {20, 60}, {13, 60}, {13, 70}, {0, 50}, {13, 30}, {13, 40}, {20, 40}, {20, 0}},
         {87, 40}, {{50, 0}, {50, 100}, {0, 50}, {100, 50}}},
        {"TCornerSingleArrowBlock",
         {{0, 10}, {60, 10}, {60, 0}, {100, 30}, {60, 60}, {60, 50}, {40, 50}, {40, 100}, {0, 100}, {0, 10}}, {60, 50},
         {{20, 100}, {100, 30}}},
        {"TCornerDoubleArrowBlock",
         {{10, 10}, {60, 10}, {60, 0}, {100, 20}, {60, 40}, {60, 30}, {30, 30}, {30, 60}, {40, 60}, {20, 100}, {0, 60},
          {10, 60}, {10, 10}},
         {60, 30}, {{20, 100}, {100, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TCustomArrowBlock* b = Add(c.id);
        EXPECT_EQ(Show(b->GetSurroundPts()), Show(c.outline));
        EXPECT_EQ(b->GetHandlePosition(b->ShaftHandle()), c.handle);
        EXPECT_EQ(LinkPositions(b), c.links);
    }
}

TEST_F(Arrows, OutlinesAtTheLimits)
{
    struct Case {
        const char* id;
        bool atMax;  // both values at their upper limits, else at their lower ones
        // Points that fall together at a limit stay in the list: the standard arrow still has
        // seven when shaft edge and head corner are both at (95, 0).
        TPointArray outline;
    } cases[] = {
        // L 95, W 100: the shaft fills the height.
        {"TStandardArrowBlock", true, {{0, 0}, {95, 0}, {95, 0}, {100, 50}, {95, 100}, {95, 100}, {0, 100}}},
        // L 0, W 5: a head only, the shaft a thin line.
        // 52.5 rounds to the even 52.
        {"TStandardArrowBlock", false, {{0, 48}, {0, 48}, {0, 0}, {100, 50}, {0, 100}, {0, 52}, {0, 52}}},
        // L 10, W 5: the point and the notch are 5 deep.
        {"TChevronArrowBlock", false, {{0, 48}, {95, 48}, {100, 50}, {95, 52}, {0, 52}, {5, 50}, {0, 48}}},
        // L 90, W 69.
        {"TCornerDoubleArrowBlock", true,
         {{10, 10}, {90, 10}, {90, 0}, {100, 44}, {90, 89}, {90, 79}, {79, 79}, {79, 90}, {89, 90}, {44, 100}, {0, 90},
          {10, 90}, {10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.atMax ? " at max" : " at min"));
        TCustomArrowBlock* b = Add(c.id);
        // Values far outside are sent in, so the setters have to clamp them. For the corner double
        // arrow at L 90 and W 69 the shaft spans 10 to 79, its centre 44.5 rounds to the even 44,
        // and the head ends at 89, one short of where the other head begins.
        b->SetShaftLength(c.atMax ? 1000 : -1000);
        b->SetShaftWidth(c.atMax ? 1000 : -1000);
        EXPECT_EQ(b->ShaftLength(), c.atMax ? b->MaxShaftLength() : b->MinShaftLength());
        EXPECT_EQ(b->ShaftWidth(), c.atMax ? b->MaxShaftWidth() : b->MinShaftWidth());
        EXPECT_EQ(Show(b->GetSurroundPts()), Show(c.outline));
    }
}

TEST_F(Arrows, ANewStandardArrowHasItsShaftOverTheLeftSixtyPercent)
{
    TCustomArrowBlock* b = Add("TStandardArrowBlock");
    b->SetBounds(0, 0, 100, 50);
    EXPECT_EQ(Show(b->GetSurroundPts()), Show({{0, 15}, {60, 15}, {60, 0}, {100, 25}, {60, 50}, {60, 35}, {0, 35}}));
    EXPECT_TRUE(b->PointInControl({30, 25}));
    EXPECT_FALSE(b->PointInControl({30, 10}));  // beside the shaft
    // The head's upper edge runs from (60, 0) to (100, 25) and is at y = 6.25 for x = 70, so y =
    // 10 is inside here although it is outside over the shaft.
    EXPECT_TRUE(b->PointInControl({70, 10}));   // in the head
}

TEST_F(Arrows, ValuesStayWithinTheirLimitsAndLimitsPullThemAlong)
{
    struct Case {
        const char* name;
        // Applied to a new standard arrow, length 60 within 0 to 95 and width 40 within 5 to 100.
        // Setting a limit stores it and also clamps the present value: 200 becomes 95, and a
        // maximum of 50 then takes it down to 50. With the limits crossed at 90 and 80, setting 85
        // gives 80 by the maximum and then 90 by the minimum, and both limits keep what was set.
        std::function<void(TCustomArrowBlock*)> change;
        double l, w, maxL, minL;
    } cases[] = {
        {"length above the maximum", [](TCustomArrowBlock* b) { b->SetShaftLength(200); }, 95, 40, 95, 0},
        {"then a lower maximum", [](TCustomArrowBlock* b) { b->SetShaftLength(200); b->SetMaxShaftLength(50); }, 50, 40, 50, 0},
        {"a maximum above the value leaves it", [](TCustomArrowBlock* b) { b->SetMaxShaftLength(80); }, 60, 40, 80, 0},
        {"a minimum above the value", [](TCustomArrowBlock* b) { b->SetMinShaftLength(70); }, 70, 40, 95, 70},
        {"width below its minimum", [](TCustomArrowBlock* b) { b->SetShaftWidth(1); }, 60, 5, 95, 0},
        {"width above its maximum", [](TCustomArrowBlock* b) { b->SetShaftWidth(101); }, 60, 100, 95, 0},
        {"a lower width maximum", [](TCustomArrowBlock* b) { b->SetMaxShaftWidth(30); }, 60, 30, 95, 0},
        // Crossed limits: the lower one wins because it is applied last.
        {"crossed limits", [](TCustomArrowBlock* b) { b->SetMinShaftLength(90); b->SetMaxShaftLength(80); b->SetShaftLength(85); },
         90, 40, 80, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomArrowBlock* b = Add("TStandardArrowBlock");
        c.change(b);
        EXPECT_EQ(b->ShaftLength(), c.l);
        EXPECT_EQ(b->ShaftWidth(), c.w);
        EXPECT_EQ(b->MaxShaftLength(), c.maxL);
        EXPECT_EQ(b->MinShaftLength(), c.minL);
        // The block leaves the diagram before it is deleted, so the next case starts without it.
        b->SetDiagram(nullptr);
        delete b;
    }
}

TEST_F(Arrows, DraggingTheYellowHandleChangesLengthAndWidth)
{
    struct Case {
        const char* id;
        int height;
        double angle;
        // Measured on the screen, so it has to be turned back by the block's angle and scaled to
        // reference units: on a block 50 high, 5 down is 10 units. Then it is weighted by how the
        // handle's place depends on the value. On a centred shaft the upper edge is at 50 - W / 2,
        // so 10 units down take 20 off the width. On the block double arrow the handle is at 100 -
        // L / 3, so 10 to the left turn a length of 40 into 70.
        TPoint delta;  // diagram units
        double l, w;
    } cases[] = {
        // 10 reference units down and 10 right.
        {"TStandardArrowBlock", 100, 0, {10, 10}, 70, 20},
        {"TStandardArrowBlock", 50, 0, {10, 5}, 70, 20},
        // 40 down would give 40 - 80; the minimum holds.
        {"TStandardArrowBlock", 100, 0, {0, 40}, 60, 5},
        // Far to the right stops at the maximum.
        {"TStandardArrowBlock", 100, 0, {200, 0}, 95, 40},
        // Turned a quarter, the shaft runs down the screen: a drag down lengthens it.
        {"TStandardArrowBlock", 100, 90, {0, 10}, 70, 40},
        // The handle sits at 100 - L/2: dragging it right shortens the chevron.
        {"TChevronArrowBlock", 100, 0, {10, 0}, 40, 40},
        {"TBlockDoubleArrowBlock", 100, 0, {-10, 0}, 70, 20},
        {"TDoubleArrowBlock", 100, 0, {5, -5}, 70, 50},
        // The corner arrows grow their width downwards.
        {"TCornerSingleArrowBlock", 100, 0, {-10, 10}, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " by " + std::to_string(c.delta.X) + "," + std::to_string(c.delta.Y));
        TCustomArrowBlock* b = Add(c.id, 100, c.height);
        b->SetAngle(c.angle);
        DragShaftHandle(b, c.delta);
        EXPECT_EQ(b->ShaftLength(), c.l);
        EXPECT_EQ(b->ShaftWidth(), c.w);
        EXPECT_EQ(b->BlockRect(), (TRect{0, 0, 100, c.height}));
        b->SetDiagram(nullptr);
        delete b;
    }
}

TEST_F(Arrows, TheHandlePreviewShowsTheNewShapeAndErasesItself)
{
    TCustomArrowBlock* b = Add("TStandardArrowBlock");
    b->SetBounds(20, 20, 100, 100);
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage blank = image;
    TCanvas canvas(&image);
    THandleDragInfo info;
    info.Canvas = &canvas;
    info.Handle = b->ShaftHandle();
    info.Delta = {0, 15};  // W 40 -> 10
    info.Mode = dmDraw;
    b->ResizeDrag(info);
    // Nothing is applied while previewing.
    EXPECT_EQ(b->ShaftWidth(), 40);
    // The first outline point is still at 20 + 30 = 50, the upper shaft edge for width 40.
    EXPECT_EQ(b->GetSurroundPts()[0], (TPoint{20, 50}));
    // The dotted outline runs along the narrowed shaft (y = 20 + 45), not the old one (y = 50).
    int onNew = 0, onOld = 0;
    // The range from 25 to 74 stays clear of the left end at 20 and the head at 80, so just the
    // long shaft edges can be hit. More than 10 of these 50 pixels is enough, because the line is
    // dotted.
    for (int x = 25; x < 75; ++x) {
        onNew += image.pixel(x, 65) != blank.pixel(x, 65);
        onOld += image.pixel(x, 50) != blank.pixel(x, 50);
    }
    EXPECT_GT(onNew, 10);
    EXPECT_EQ(onOld, 0);
    // Erasing inverts the same pixels again, so it needs the same displacement and block state as
    // the draw call.
    info.Mode = dmErase;
    b->ResizeDrag(info);
    EXPECT_EQ(image, blank);
    info.Mode = dmApply;
    // Applying gets by without a canvas; it turns width 40 into 40 - 2 * 15 = 10.
    info.Canvas = nullptr;
    b->ResizeDrag(info);
    EXPECT_EQ(b->ShaftWidth(), 10);
}

TEST_F(Arrows, OtherHandlesStillResizeAndTurnTheBlock)
{
    TCustomArrowBlock* b = Add("TStandardArrowBlock");
    THandleDragInfo info;
    info.Handle = b->HandleByIndex(4);  // right side
    info.Delta = {50, 0};
    info.Mode = dmApply;
    b->ResizeDrag(info);
    EXPECT_EQ(b->BlockRect(), (TRect{0, 0, 150, 100}));
    EXPECT_EQ(b->ShaftLength(), 60);
    // The yellow handle moved with the shape.
    EXPECT_EQ(b->GetHandlePosition(b->ShaftHandle()), (TPoint{90, 30}));
}

TEST_F(Arrows, LinkPointsAndAttachedLinesFollowTheShaft)
{
    TCustomArrowBlock* b = Add("TCornerSingleArrowBlock");
    auto* line = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
    line->SetDiagram(diagram);
    // Link point 1 is at the arrow tip, level with the middle of the shaft that spans 10 to 10 +
    // W: y = 30 for W 40 and y = 20 for W 20.
    line->TargetLinkPoint()->AttachTo(b->LinkPoints()->Items(1));
    ASSERT_EQ(line->Points().back().Y, 30);
    // No move or resize happens here, so the width setter itself has to bring the link points and
    // the attached line up to date.
    b->SetShaftWidth(20);
    EXPECT_EQ(LinkPositions(b), (std::vector<TPoint>{{10, 100}, {100, 20}}));
    EXPECT_EQ(line->Points().back().Y, 20);
}

TEST_F(Arrows, AStoredLengthIsClampedToTheClassLimitsWhileReading)
{
    // The values come before the limits, so the limits of a new block apply.
    const QByteArray text = "object TatDiagram\r\n"
                            "  object StandardArrowBlock1: TStandardArrowBlock\r\n"
                            "    Left = 10\r\n    Top = 20\r\n    Width = 100\r\n    Height = 50\r\n"
                            "    ShaftLength = 99\r\n    ShaftWidth = 2\r\n"
                            "    MaxShaftLength = 100\r\n    MinShaftLength = 0\r\n"
                            "    MaxShaftWidth = 100\r\n    MinShaftWidth = 0\r\n"
                            "  end\r\n"
                            "end\r\n";
    // When 99 is read the maximum is still 95, and when 2 is read the minimum is still 5. The
    // wider limits that follow are stored but do not bring the cut values back.
    diagram->LoadFromText(text);
    ASSERT_EQ(diagram->BlockCount(), 1);
    auto* b = dynamic_cast<TStandardArrowBlock*>(diagram->Blocks(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ShaftLength(), 95);
    EXPECT_EQ(b->ShaftWidth(), 5);
    EXPECT_EQ(b->MaxShaftLength(), 100);
    EXPECT_EQ(b->MinShaftWidth(), 0);
}

TEST_F(Arrows, EachClassKeepsItsShapeThroughASaveLoadUndoAndRedo)
{
    const QStringList ids{"TStandardArrowBlock", "TDoubleArrowBlock", "TQuadArrowBlock", "TTripleArrowBlock",
                          "TChevronArrowBlock", "TBlockSingleArrowBlock", "TBlockDoubleArrowBlock",
                          "TCornerSingleArrowBlock", "TCornerDoubleArrowBlock"};
    for (int i = 0; i < ids.size(); ++i) {
        TCustomArrowBlock* b = Add(ids[i]);
        b->SetBounds(i * 120, 100, 100, 80);
        b->SetAngle(i * 10);
        // 60 is below the start maximum of each class, so the changed limit has to be written and
        // read back too.
        b->SetMaxShaftWidth(60);
        // The half puts a fraction into the stream. The lengths run from 25.5 to 45.5, within the
        // start limits of the classes, so reading does not clamp them.
        b->SetShaftLength(b->MinShaftLength() + 25.5);
        b->SetShaftWidth(33);
        b->SetStrings({ids[i]});
    }
    diagram->PushUndoStack("shapes");
    const QByteArray saved = diagram->SaveToText();
    auto outlines = [](TatDiagram* d) {
        std::vector<std::string> out;
        for (int i = 0; i < d->BlockCount(); ++i)
            out.push_back(d->Blocks(i)->ClassName().toStdString() + Show(d->Blocks(i)->GetSurroundPts()));
        return out;
    };
    const auto before = outlines(diagram);

    testsupport::FormAndDiagram second;
    TatDiagram* copy = second.diagram;
    copy->LoadFromText(saved);
    EXPECT_EQ(outlines(copy), before);
    EXPECT_EQ(copy->SaveToText(), saved);
    auto* first = dynamic_cast<TCustomArrowBlock*>(copy->Blocks(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ShaftLength(), 25.5);
    EXPECT_EQ(first->MaxShaftWidth(), 60);

    // A value at 0, where no new arrow starts, is written too.
    auto* zero = static_cast<TCustomArrowBlock*>(diagram->Blocks(0));
    zero->SetShaftLength(0);
    // The minimum must go down first; with the start minimum of 5 the next line would store 5 and
    // not 0.
    zero->SetMinShaftWidth(0);
    zero->SetShaftWidth(0);
    copy->LoadFromText(diagram->SaveToText());
    auto* zeroCopy = static_cast<TCustomArrowBlock*>(copy->Blocks(0));
    EXPECT_EQ(zeroCopy->ShaftLength(), 0);
    EXPECT_EQ(zeroCopy->ShaftWidth(), 5) << "clamped by the class's minimum while reading";
    EXPECT_EQ(zeroCopy->MinShaftWidth(), 0);

    // The changes to block 0 above were not pushed on their own, so they fall into the same undo
    // step as these widths. Undo must take back both to match the outlines from before.
    for (int i = 0; i < diagram->BlockCount(); ++i)
        static_cast<TCustomArrowBlock*>(diagram->Blocks(i))->SetShaftWidth(10);
    diagram->PushUndoStack("narrow");
    diagram->Undo();
    EXPECT_EQ(outlines(diagram), before);
    diagram->Redo();
    EXPECT_EQ(static_cast<TCustomArrowBlock*>(diagram->Blocks(3))->ShaftWidth(), 10);
}
