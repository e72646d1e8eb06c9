// The flowchart library: registration, defaults, outlines and link points.
#include <QImage>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "diagram/BlockDrawer.h"
#include "blocks/BlockShadow.h"
#include "blocks/Flowchart.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Graphics.h"
#include "app/Libraries.h"
#include "diagram/Registry.h"
#include "lines/DiagramLine.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

namespace {

class Flowchart : public testsupport::DiagramTest {
protected:
    // A negative width or height keeps the size the constructor gave the block, so Add<T>() shows
    // the defaults while Add<T>(0, 0, 200, 40) forces a size. The bounds are set before the block
    // joins the diagram.
    template <class T>
    T* Add(int left = 0, int top = 0, int width = -1, int height = -1)
    {
        auto* b = static_cast<T*>(diagram->CreateDControl(T::StaticClassInfo(), {}));
        b->SetBounds(left, top, width < 0 ? b->Width() : width, height < 0 ? b->Height() : height);
        b->SetDiagram(diagram);
        return b;
    }

    // The result follows link point index order. The tests compare whole vectors, so reordering a
    // block's link points fails them even when the positions stay the same.
    std::vector<TPoint> LinkPositions(TCustomDiagramBlock* b)
    {
        std::vector<TPoint> out;
        for (int i = 0; i < b->LinkPoints()->Count(); ++i)
            out.push_back(b->GetLinkPointPosition(b->LinkPoints()->Items(i)));
        return out;
    }
};

// Keeps the order of the Published list, since the order is what the caller compares, not just the
// set of names.
QStringList Names(const TClassInfo& info)
{
    QStringList names;
    for (const TPropInfo* p : info.Published)
        names << p->Name;
    return names;
}

} // namespace

TEST_F(Flowchart, RegistersNineClassesInOrderUnderFlowchart)
{
    QStringList ids, captions;
    const TRegDControls& reg = RegisteredDControls();
    // The registry is walked from front to back and other categories are skipped, so the two lists
    // show the registration order within Flowchart even if other libraries register in between.
    for (int i = 0; i < reg.Count(); ++i)
        if (reg.Items(i).Category == "Flowchart") {
            ids << reg.Items(i).DControlID;
            captions << reg.Items(i).Caption;
        }
    EXPECT_EQ(ids, (QStringList{"TFlowDecisionBlock", "TFlowActionBlock", "TFlowTerminalBlock", "TFlowDataBlock",
                                "TFlowDocumentBlock", "TFlowInputBlock", "TFlowCommentBlock", "TFlowListBlock",
                                "TDatabaseBlock"}));
    EXPECT_EQ(captions, (QStringList{"Decision", "Action", "Terminal", "Data", "Document", "Input", "Comment", "List", "Database"}));
    // The common base is not registered as a control of its own, so looking it up must give null.
    EXPECT_EQ(FindDControlEntry("TFlowchartBlock"), nullptr);
    // The reader can create every one of them by class name.
    for (const QString& id : ids) {
        const TClassInfo* cls = FindClass(id);
        ASSERT_NE(cls, nullptr) << id.toStdString();
        // Finding the class is not enough: its Create function must also be set, or nothing could
        // be built from the name.
        EXPECT_TRUE(bool(cls->Create)) << id.toStdString();
    }
}

TEST_F(Flowchart, PublishedPropertiesFollowEachClassesStreamOrder)
{
    // The classes share this tail and the head below, and differ in the middle part. Comments and
    // lists put Color and SelColor before Angle, the others after SelBrush, and the list adds its
    // three caption properties.
    const QStringList rest{"Strings", "Alignment", "VertAlign", "ClipText", "WordWrap", "TextCells", "Restrictions", "Font",
                           "DiagramFont", "MinWidth", "MinHeight", "Shadow", "ShowHint", "Hint", "ParentShowHint",
                           "Gradient", "Bitmap", "BitmapMode", "BitmapTransparent", "MetaFile", "Picture", "PictureMode",
                           "Transparent", "Cursor", "StringData", "Visible", "Layer"};
    const QStringList head{"Name", "Tag", "Left", "Top", "Width", "Height"};
    EXPECT_EQ(Names(TFlowDecisionBlock::StaticClassInfo()),
              (head + QStringList{"Angle", "Brush", "SelBrush", "Color", "SelColor", "Pen"} + rest));
    EXPECT_EQ(Names(TDatabaseBlock::StaticClassInfo()), Names(TFlowDecisionBlock::StaticClassInfo()));
    EXPECT_EQ(Names(TFlowCommentBlock::StaticClassInfo()),
              (head + QStringList{"Color", "SelColor", "Angle", "Brush", "SelBrush", "Pen"} + rest));
    EXPECT_EQ(Names(TFlowListBlock::StaticClassInfo()),
              (head + QStringList{"Color", "SelColor", "CaptionColor", "Caption", "CaptionFont", "Angle", "Brush", "SelBrush", "Pen"} + rest));

    // Notes and lists declare yellow as their colours' default; the others none.
    const TPropInfo* commentColor = TFlowCommentBlock::StaticClassInfo().FindProperty(u"Color");
    // The assertion has to stop the test here, because the next line dereferences the optional
    // default.
    ASSERT_TRUE(commentColor->Default.has_value());
    EXPECT_EQ(*commentColor->Default, clYellow);
    EXPECT_FALSE(TFlowActionBlock::StaticClassInfo().FindProperty(u"Color")->Default.has_value());
    TFlowListBlock* list = Add<TFlowListBlock>();
    // Caption and CaptionFont are published but not stored under their own names. The setters
    // write to the caption's text cell, and the save and load test further down still expects both
    // values back.
    EXPECT_FALSE(TFlowListBlock::StaticClassInfo().FindProperty(u"Caption")->IsStored(*list));
    EXPECT_FALSE(TFlowListBlock::StaticClassInfo().FindProperty(u"CaptionFont")->IsStored(*list));
}

TEST_F(Flowchart, NewBlocksHaveTheirDefaults)
{
    struct Case {
        const char* name;
        // The blocks are created while the table is being built, so all nine stand in the same
        // diagram before the first check runs.
        TCustomDiagramBlock* block;
        int width, height, linkPoints;
        bool shadow;
        TColor color;
    } cases[] = {
        {"decision", Add<TFlowDecisionBlock>(), 100, 50, 4, false, clWhite},
        {"action", Add<TFlowActionBlock>(), 100, 50, 4, false, clWhite},
        {"terminal", Add<TFlowTerminalBlock>(), 100, 50, 4, false, clWhite},
        {"data", Add<TFlowDataBlock>(), 100, 50, 4, false, clWhite},
        {"document", Add<TFlowDocumentBlock>(), 100, 50, 4, false, clWhite},
        {"input", Add<TFlowInputBlock>(), 100, 50, 4, false, clWhite},
        {"comment", Add<TFlowCommentBlock>(), 100, 50, 0, true, clYellow},
        {"list", Add<TFlowListBlock>(), 100, 200, 0, true, clYellow},
        {"database", Add<TDatabaseBlock>(), 50, 50, 4, false, clWhite},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.block->Width(), c.width) << c.name;
        EXPECT_EQ(c.block->Height(), c.height) << c.name;
        EXPECT_EQ(c.block->LinkPoints()->Count(), c.linkPoints) << c.name;
        EXPECT_EQ(c.block->Shadow()->Visible(), c.shadow) << c.name;
        EXPECT_EQ(c.block->Color(), c.color) << c.name;
        // The selected colour starts equal to the normal one, so one expected value serves for
        // both.
        EXPECT_EQ(c.block->SelColor(), c.color) << c.name;
        EXPECT_TRUE(c.block->ShapedOutline()) << c.name;
        EXPECT_EQ(c.block->FirstTextCell()->Alignment(), taCenter) << c.name;
        EXPECT_EQ(c.block->FirstTextCell()->VertAlign(), vaCenter) << c.name;
    }
    TDatabaseBlock* db = Add<TDatabaseBlock>();
    EXPECT_TRUE(db->Restrictions().Contains(crNoEdit));
    EXPECT_EQ(Add<TFlowListBlock>()->Shape(), bsRectangle);
    // The list reports a rectangle as its shape, while the decision reports bsNoShape although
    // both have a shaped outline. Shape alone therefore does not tell whether a block has an
    // outline of its own.
    EXPECT_EQ(Add<TFlowDecisionBlock>()->Shape(), bsNoShape);
}

TEST_F(Flowchart, OutlinesAtAGivenSize)
{
    struct Case {
        const char* name;
        TCustomDiagramBlock* block;
        // Points are compared exactly, including start, direction and closing point. The decision
        // at (10, 20) sized 100 x 50 has its middle at x = 10 + 50 = 60 and y = 20 + 25 = 45. The
        // data outline stops at its fourth corner while the others repeat the first one. Its slant
        // is 32 of 200, or 16 percent of the width, and the input's left side starts at 15 of 50,
        // or 30 percent of the height.
        TPointArray outline;
    } cases[] = {
        {"decision", Add<TFlowDecisionBlock>(10, 20, 100, 50), {{60, 20}, {110, 45}, {60, 70}, {10, 45}, {60, 20}}},
        {"action", Add<TFlowActionBlock>(10, 20, 100, 50), {{10, 20}, {110, 20}, {110, 70}, {10, 70}, {10, 20}}},
        {"data", Add<TFlowDataBlock>(0, 0, 200, 100), {{0, 100}, {32, 0}, {200, 0}, {168, 100}}},
        {"input", Add<TFlowInputBlock>(0, 0, 100, 50), {{0, 50}, {0, 15}, {100, 0}, {100, 50}, {0, 50}}},
        // The note is hit-tested as its rectangle, fold or not.
        {"comment", Add<TFlowCommentBlock>(0, 0, 100, 50), {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.block->GetSurroundPts(), c.outline) << c.name;
}

TEST_F(Flowchart, TerminalEndsAreHalfCirclesOfTheBlocksHeight)
{
    TFlowTerminalBlock* t = Add<TFlowTerminalBlock>(0, 0, 200, 40);
    TPointArray pts = t->GetSurroundPts();
    // More than 20 points shows that the ends are made of many short steps and not a few corners.
    // It also guarantees that the loop below has something to measure.
    ASSERT_GT(pts.size(), 20u);
    int minX = 1000, maxX = -1000;
    for (const TPoint& p : pts) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        // Every point of an end lies on a circle of radius 20 about its centre.
        if (p.X < 20 || p.X > 180) {
            // With a height of 40 the radius is 20, so the centres lie at x = 20 and x = 180, both
            // at y = 20. The tolerance of 1.5 leaves room for rounding to whole pixels.
            double cx = p.X < 20 ? 20 : 180;
            double r = std::hypot(p.X - cx, p.Y - 20.0);
            EXPECT_NEAR(r, 20, 1.5) << p.X << "," << p.Y;
        }
    }
    // The circle check alone would pass if the ends were cut short, so the outline must also come
    // within a pixel of both sides of the block.
    EXPECT_LE(minX, 1);
    EXPECT_GE(maxX, 199);
}

TEST_F(Flowchart, DocumentWaveFollowsTheBlockWhenTurned)
{
    TFlowDocumentBlock* doc = Add<TFlowDocumentBlock>(0, 0, 100, 100);
    // Unturned: the right half of the lower edge arches up, the left half sags.
    EXPECT_FALSE(doc->PointInControl({75, 86}));
    // At x = 25 the shape still contains y = 95, although at x = 75 it has already ended at y =
    // 86. The pair tells the sagging half from the arched one.
    EXPECT_TRUE(doc->PointInControl({25, 95}));
    EXPECT_TRUE(doc->PointInControl({50, 40}));
    // A quarter turn clockwise puts the wave on the left side.
    doc->SetAngle(90);
    // These are the earlier points turned about the centre (50, 50), where an offset (dx, dy)
    // becomes (-dy, dx). Point (75, 86) has offset (25, 36), which becomes (-36, 25) and gives
    // (14, 75). In the same way (25, 95) becomes (5, 25).
    EXPECT_FALSE(doc->PointInControl({14, 75}));
    EXPECT_TRUE(doc->PointInControl({5, 25}));
    EXPECT_TRUE(doc->PointInControl({60, 50}));
}

TEST_F(Flowchart, LinkPointsAtSizesAndTurned)
{
    TFlowDecisionBlock* decision = Add<TFlowDecisionBlock>(10, 20, 100, 50);
    // The decision's order is top, bottom, left, right, each in the middle of the bounds: 10 + 100
    // / 2 = 60 across and 20 + 50 / 2 = 45 down.
    EXPECT_EQ(LinkPositions(decision), (std::vector<TPoint>{{60, 20}, {60, 70}, {10, 45}, {110, 45}}));
    decision->SetBounds(0, 0, 200, 80);
    EXPECT_EQ(LinkPositions(decision), (std::vector<TPoint>{{100, 0}, {100, 80}, {0, 40}, {200, 40}}));
    // Kept clear of the origin: the diagram shifts everything that turns above it.
    decision->SetBounds(0, 100, 100, 50);
    // Turned, the block reaches from y = 75 to y = 175, still below the origin, so no shift
    // disturbs the numbers. The left point, 50 to the left of the centre, ends up 50 above it at
    // (50, 75).
    decision->SetAngle(90);
    // Turned clockwise about (50, 125): the top point goes to the right.
    EXPECT_EQ(LinkPositions(decision), (std::vector<TPoint>{{75, 125}, {25, 125}, {50, 75}, {50, 175}}));

    struct Case {
        const char* name;
        TCustomDiagramBlock* block;
        // Points sit in the middle of the drawn edges, not of the bounds. For data at 100 x 50 the
        // slant is 16, so the top middle is (16 + 100) / 2 = 58, the left (0 + 16) / 2 = 8 and the
        // bottom 84 / 2 = 42. For input at 100 x 100 the top edge falls from 30 to 0, so its
        // middle is 15, and the left side's is (30 + 100) / 2 = 65.
        std::vector<TPoint> at;
        // The order differs between classes: the database lists up, down, left, right, the other
        // three up, left, right, down. Code that picks a link point by index cannot assume one
        // order for the whole library.
        std::vector<TAnchorOrientation> orientation;
    } cases[] = {
        {"data", Add<TFlowDataBlock>(0, 0, 100, 50), {{58, 0}, {8, 25}, {92, 25}, {42, 50}}, {aoUp, aoLeft, aoRight, aoDown}},
        {"document", Add<TFlowDocumentBlock>(0, 0, 100, 100), {{50, 0}, {0, 45}, {100, 45}, {50, 90}}, {aoUp, aoLeft, aoRight, aoDown}},
        {"input", Add<TFlowInputBlock>(0, 0, 100, 100), {{50, 15}, {0, 65}, {100, 50}, {50, 100}}, {aoUp, aoLeft, aoRight, aoDown}},
        {"database", Add<TDatabaseBlock>(0, 0, 50, 50), {{25, 0}, {25, 50}, {0, 25}, {50, 25}}, {aoUp, aoDown, aoLeft, aoRight}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkPositions(c.block), c.at) << c.name;
        for (std::size_t i = 0; i < c.orientation.size(); ++i)
            EXPECT_EQ(c.block->LinkPoints()->Items(int(i))->Orientation(), c.orientation[i]) << c.name << " " << i;
    }
}

TEST_F(Flowchart, ListBlockHasACaptionCellOverItsBody)
{
    TFlowListBlock* list = Add<TFlowListBlock>(0, 0, 100, 200);
    ASSERT_EQ(list->TextCells()->Count(), 2);
    // The positions are fixed: the body is cell 0 and the caption cell 1. Together their
    // rectangles cover the full 100 x 200 without overlapping.
    TTextCell* body = list->TextCells()->Items(0);
    TTextCell* caption = list->TextCells()->Items(1);
    EXPECT_EQ(body->CellRect(), (TRect{0, 20, 100, 200}));
    EXPECT_EQ(caption->CellRect(), (TRect{0, 0, 100, 20}));
    EXPECT_EQ(caption->Font()->Color(), clWhite);
    EXPECT_EQ(list->CaptionColor(), clNavy);
    EXPECT_EQ(list->CaptionCell(), caption);

    // The reference rectangle is 100 x 200: at 100 x 400 the band is 40 tall.
    list->SetBounds(0, 0, 100, 400);
    // CellDiagramRect gives the scaled rectangle: 20 of the 200 reference units is a tenth, and a
    // tenth of 400 is 40.
    EXPECT_EQ(caption->CellDiagramRect(), (TRect{0, 0, 100, 40}));

    list->SetCaption("Items");
    EXPECT_EQ(caption->Text(), QString("Items"));
    TFont f;
    f.SetName("DejaVu Sans");
    list->SetCaptionFont(&f);
    EXPECT_EQ(caption->Font()->Name(), QString("DejaVu Sans"));
    // The caption is already navy, so setting navy again must leave the counter alone. Only a real
    // change, as to red below, may ask for a redraw.
    int before = diagram->RedrawRequests();
    list->SetCaptionColor(clNavy);
    EXPECT_EQ(diagram->RedrawRequests(), before);
    list->SetCaptionColor(clRed);
    EXPECT_GT(diagram->RedrawRequests(), before);

    // A list that lost its caption cell gets a copy of the body back.
    list->TextCells()->Delete(1);
    // The body text is set before CaptionCell is called, because that call makes the missing cell.
    // The new caption takes the body's text but gets the caption band's rectangle, not the body's.
    body->SetText("body");
    TTextCell* fresh = list->CaptionCell();
    EXPECT_EQ(list->TextCells()->Count(), 2);
    EXPECT_EQ(fresh->CellRect(), (TRect{0, 0, 100, 20}));
    EXPECT_EQ(fresh->Text(), QString("body"));
}

TEST_F(Flowchart, TransparentListHidesFillAndCaptionBand)
{
    TFlowListBlock* list = Add<TFlowListBlock>(10, 10, 100, 200);
    // A new list has a visible shadow, which would add another colour around and behind the block,
    // so it is switched off before single pixels are compared.
    list->Shadow()->SetVisible(false);
    struct Case {
        bool transparent;
        bool band, fill;
    } cases[] = {{false, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        list->SetTransparent(c.transparent);
        // Each pass paints on a fresh white image; otherwise the band and fill of the opaque pass
        // would still show in the transparent one.
        QImage image(140, 240, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        TRect r = diagram->DiagramToClient(list->BlockRect());
        // The block is drawn directly, without PaintDiagram, so the drawer has to be loaded with
        // the canvas and rectangle before Draw uses it.
        list->Drawer()->Load(&canvas, r, 0);
        list->Draw(&canvas, r);
        // The block starts at (10, 10) and its band is 20 tall, so y = 15 lies in the band and y =
        // 150 in the body. The list has no text set that could cover either point.
        TPoint band = diagram->DiagramToClient(TPoint{60, 15});
        TPoint fill = diagram->DiagramToClient(TPoint{20, 150});
        EXPECT_EQ(FromQColor(image.pixelColor(band.X, band.Y)) == clNavy, c.band) << c.transparent;
        EXPECT_EQ(FromQColor(image.pixelColor(fill.X, fill.Y)) == clYellow, c.fill) << c.transparent;
    }
}

TEST_F(Flowchart, EachClassKeepsItsSettingsThroughASaveAndLoad)
{
    using Hook = std::function<void(TCustomDiagramBlock*)>;
    const Hook none = [](TCustomDiagramBlock*) {};
    // Notes and lists default to yellow, so white is stored.
    const Hook noteColors = [](TCustomDiagramBlock* b) {
        // Runs after the common settings, so white replaces the aqua given to every block. A white
        // that was wrongly left out of the stream would come back as yellow.
        b->SetColor(clWhite);
        b->SetSelColor(clSilver);
    };
    const Hook checkNoteColors = [](TCustomDiagramBlock* b) {
        EXPECT_EQ(b->Color(), clWhite);
        EXPECT_EQ(b->SelColor(), clSilver);
    };
    // Captures the other hooks by reference, which holds because they all live until the end of
    // this test.
    const Hook setList = [&](TCustomDiagramBlock* b) {
        noteColors(b);
        auto* list = static_cast<TFlowListBlock*>(b);
        list->SetCaption("Items");
        list->SetCaptionColor(clMaroon);
        TFont f;
        f.SetName("DejaVu Sans");
        f.SetSize(14);
        f.SetColor(clYellow);
        f.SetStyle({fsBold});
        list->SetCaptionFont(&f);
    };
    const Hook checkList = [&](TCustomDiagramBlock* b) {
        checkNoteColors(b);
        auto* list = dynamic_cast<TFlowListBlock*>(b);
        // A failed ASSERT inside a lambda leaves only the lambda. It protects the uses of list
        // below, but the calling loop goes on.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->TextCells()->Count(), 2);
        EXPECT_EQ(list->Caption(), QString("Items"));
        EXPECT_EQ(list->CaptionColor(), clMaroon);
        EXPECT_EQ(list->CaptionFont()->Name(), QString("DejaVu Sans"));
        EXPECT_EQ(list->CaptionFont()->Size(), 14);
        EXPECT_EQ(list->CaptionFont()->Color(), clYellow);
        EXPECT_EQ(list->CaptionFont()->Style(), TFontStyles({fsBold}));
        // The block is 120 x 80 here, yet the caption's rectangle stays 100 x 20, since it is kept
        // in reference units and not in the block's size.
        EXPECT_EQ(list->CaptionCell()->CellRect(), (TRect{0, 0, 100, 20}));
    };
    struct Case {
        const char* className;
        Hook setOwn, checkOwn;
        // The colour expected after setOwn has run: aqua where the hook does nothing, white where
        // it replaced the common value.
        TColor color;
    };
    const Case cases[] = {
        {"TFlowDecisionBlock", none, none, clAqua}, {"TFlowActionBlock", none, none, clAqua},
        {"TFlowTerminalBlock", none, none, clAqua}, {"TFlowDataBlock", none, none, clAqua},
        {"TFlowDocumentBlock", none, none, clAqua}, {"TFlowInputBlock", none, none, clAqua},
        {"TFlowCommentBlock", noteColors, checkNoteColors, clWhite}, {"TFlowListBlock", setList, checkList, clWhite},
        {"TDatabaseBlock", none, none, clAqua},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Removes the previous case's block and line, so that the saved text holds one block and
        // the counts below can be exact.
        diagram->Clear();
        const TClassInfo* cls = FindClass(QString(c.className));
        ASSERT_NE(cls, nullptr);
        auto* b = static_cast<TCustomDiagramBlock*>(diagram->CreateDControl(*cls, {}));
        b->SetBounds(200, 150, 120, 80);
        b->SetDiagram(diagram);
        b->SetAngle(30);
        b->SetColor(clAqua);
        b->Pen()->SetColor(clRed);
        b->Pen()->SetWidth(2);
        b->SetStrings({"first", "second"});
        b->SetAlignment(taLeftJustify);
        b->SetVertAlign(vaBottom);
        b->SetWordWrap(false);
        b->SetRestrictions({crKeepRatio});
        b->SetMinWidth(30);
        // Comes after the common settings and before the save, so a hook can override them and its
        // values still reach the stream.
        c.setOwn(b);
        // Lines keep to the link point they were attached to by its index.
        const int linkPoints = b->LinkPoints()->Count();
        // Comments and lists have no link points, so they get no line. For the others the last
        // index is used, because a loader that fell back to the first point would then be noticed.
        if (linkPoints > 0) {
            auto* l = static_cast<TDiagramLine*>(diagram->CreateDControl(TDiagramLine::StaticClassInfo(), {}));
            l->SetDiagram(diagram);
            l->TargetLinkPoint()->AttachTo(b->LinkPoints()->Items(linkPoints - 1));
        }
        // Taken before saving and with the block already turned by 30 degrees, so the loaded copy
        // must reproduce the angle as well as the bounds to match.
        std::vector<TPoint> points = LinkPositions(b);
        const QByteArray saved = diagram->SaveToText();

        testsupport::FormAndDiagram second;
        TatDiagram* copy = second.diagram;
        copy->LoadFromText(saved);
        ASSERT_EQ(copy->BlockCount(), 1);
        TCustomDiagramBlock* r = copy->Blocks(0);
        EXPECT_EQ(r->ClassName(), QString(c.className));
        // The stored rectangle is the unturned one: 200 + 120 = 320 and 150 + 80 = 230, whatever
        // the angle.
        EXPECT_EQ(r->BlockRect(), (TRect{200, 150, 320, 230}));
        EXPECT_DOUBLE_EQ(r->Angle(), 30);
        // The angle was set on the block alone, and the text cell has to follow it in the copy
        // too.
        EXPECT_DOUBLE_EQ(r->FirstTextCell()->Angle(), 30);
        EXPECT_EQ(r->Color(), c.color);
        EXPECT_EQ(r->Pen()->Color(), clRed);
        EXPECT_EQ(r->Pen()->Width(), 2);
        EXPECT_EQ(r->Strings(), (QStringList{"first", "second"}));
        EXPECT_EQ(r->Alignment(), taLeftJustify);
        EXPECT_EQ(r->VertAlign(), vaBottom);
        EXPECT_FALSE(r->WordWrap());
        EXPECT_EQ(r->Restrictions(), TControlRestrictions({crKeepRatio}));
        EXPECT_EQ(r->MinWidth(), 30);
        EXPECT_EQ(LinkPositions(r), points);
        if (linkPoints > 0) {
            ASSERT_EQ(copy->LineCount(), 1);
            TCustomDiagramLine* l = copy->Lines(0);
            // Compares pointers inside the copy: the line must hold the copied block's own link
            // point, found again by its index.
            EXPECT_EQ(l->TargetLinkPoint()->AnchorLink(), r->LinkPoints()->Items(linkPoints - 1));
            const TStretchHandle* end = l->Handles()->Items(l->Handles()->Count() - 1);
            // The line's end must also lie on that link point. Its coordinates are cut to whole
            // numbers and compared with the last position, the one the line was attached to.
            EXPECT_EQ((TPoint{int(end->OrX()), int(end->OrY())}), points.back());
        }
        c.checkOwn(r);
        // Saving the copy must give the same bytes, which also catches lost or reordered settings
        // that have no check of their own above.
        EXPECT_EQ(copy->SaveToText(), saved);
        second.DeleteDiagram();
    }
}
