// Blocks: bounds and angle rules, published properties, outline and hit test,
// the painting passes and the pictures.
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>
#include <stdexcept>

#include "diagram/BlockDrawer.h"
#include "blocks/BlockShadow.h"
#include "blocks/DiagramBlock.h"
#include "blocks/DiagramGradient.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Pictures.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"
#include "support/TestSupport.h"

namespace {

using testsupport::PixelAt;

// Checks a block from its stored values to its painted pixels. Fixture tests add a block to a bare
// diagram with AddBlock, change it through its setters, and then read back geometry, compare the
// diagram's count of redraw requests, or look at single pixels of the image that Paint returns.
// Handlers put on the diagram's events show which painting steps run, in what order and with which
// rectangle. The plain tests need no diagram: they cover the published property lists, bitmap
// rotation and the byte formats of pictures, with small metafiles built by hand.
class BlockFixture : public ::testing::Test {
protected:
    TComponent Form;
    // Declared after Form because it is constructed with Form's address; it is also destroyed
    // first.
    TatDiagram Diagram{&Form};

    TDiagramBlock* AddBlock(int left = 10, int top = 10, int width = 50, int height = 50)
    {
        auto* b = new TDiagramBlock(&Form);
        b->SetBounds(left, top, width, height);
        b->SetDiagram(&Diagram);
        return b;
    }

    // Paints one block the way the view does: on a white image, with the
    // block's rectangle in canvas coordinates (the same at 100 %).
    QImage Paint(TCustomDiagramBlock* b, int w = 80, int h = 80)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        TCanvas canvas(&img);
        b->Drawer()->Load(&canvas, b->BlockRect(), b->Angle());
        b->Draw(&canvas, b->BlockRect());
        return img;
    }
};

QStringList Names(const TPropList& list)
{
    QStringList names;
    for (const TPropInfo* p : list)
        names << p->Name;
    return names;
}

} // namespace

TEST_F(BlockFixture, StartsWithTheDocumentedDefaults)
{
    TDiagramBlock* b = AddBlock();
    // The base class is checked beside the derived one because their default shapes differ. This
    // block never joins the diagram, and the test deletes it itself.
    TCustomDiagramBlock* plain = new TCustomDiagramBlock(&Form);
    EXPECT_EQ(plain->Shape(), bsNoShape);
    EXPECT_EQ(plain->Width(), 50);
    EXPECT_EQ(plain->Height(), 50);
    EXPECT_EQ(b->Shape(), bsRectangle);
    EXPECT_EQ(b->Brush()->Style(), bsClear);
    EXPECT_EQ(b->Brush()->Color(), clBlack);
    EXPECT_EQ(b->SelBrush()->Style(), bsClear);
    EXPECT_EQ(b->Color(), clWhite);
    EXPECT_EQ(b->SelColor(), clWhite);
    EXPECT_EQ(b->Pen()->Style(), psSolid);
    EXPECT_EQ(b->Pen()->Color(), clBlack);
    EXPECT_EQ(b->MinWidth(), 40);
    EXPECT_EQ(b->MinHeight(), 40);
    EXPECT_EQ(b->BitmapMode(), bmStretch);
    EXPECT_EQ(b->PictureMode(), pmStretch);
    EXPECT_FALSE(b->Transparent());
    EXPECT_FALSE(b->ClipText());
    EXPECT_FALSE(b->Shadow()->Visible());
    EXPECT_FALSE(b->Gradient()->Visible());
    ASSERT_EQ(b->TextCells()->Count(), 1);
    // Cell rectangles are percentages of the block, so 100 by 100 means the whole of this 50 x 50
    // block.
    EXPECT_EQ(b->TextCells()->Items(0)->CellRect(), (TRect{0, 0, 100, 100}));
    EXPECT_EQ(b->Handles()->Count(), 9);
    delete plain;
}

TEST(DiagramBlockStream, PublishesEveryPropertyInStreamOrder)
{
    // The whole list is compared, so a property that is added, dropped or moved fails here. The
    // pieces need their trailing spaces: without them the last name of one line and the first of
    // the next would become one word.
    QStringList expected = QStringLiteral(
        "Name Tag Left Top Width Height Angle Brush SelBrush Color SelColor Pen Shape LinkPoints Strings Alignment "
        "VertAlign ClipText WordWrap TextCells Restrictions Font DiagramFont MinWidth MinHeight Shadow ShowHint "
        "ParentShowHint Hint Gradient Bitmap BitmapMode BitmapTransparent Metafile Picture PictureMode Transparent "
        "Cursor StringData Visible Layer").split(' ');
    EXPECT_EQ(Names(TDiagramBlock::StaticClassInfo().Published), expected);
    EXPECT_EQ(Names(TDiagramBlock::StaticClassInfo().AllExtras()),
              QStringList({"DControlID", "Collapsed", "CollapsedNodes"}));
    EXPECT_EQ(Names(TBlockShadow::StaticClassInfo().Published), QStringList({"Visible", "Color", "HOffset", "VOffset"}));
    EXPECT_EQ(Names(TDiagramGradient::StaticClassInfo().Published),
              QStringList({"Direction", "StartColor", "EndColor", "Visible"}));
    // Tag is written only when not 0; every block property is written whenever stored.
    for (const TPropInfo* p : TDiagramBlock::StaticClassInfo().Published)
        if (p->Name != QLatin1String("Tag"))
            EXPECT_FALSE(p->Default.has_value()) << p->Name.toStdString();
}

TEST_F(BlockFixture, StoredConditionsFollowTheirSwitches)
{
    TDiagramBlock* b = AddBlock();
    const TClassInfo& info = TDiagramBlock::StaticClassInfo();
    // The result of FindProperty is used unchecked, so a misspelt name would dereference null. It
    // finds the extras too, as the check of CollapsedNodes below needs.
    auto stored = [&](const char* name) { return info.FindProperty(QString::fromLatin1(name))->IsStored(*b); };
    // These four are views of the first text cell. TextCells is published as well, so storing them
    // would write the same data twice.
    for (const char* never : {"Strings", "Alignment", "VertAlign", "WordWrap"})
        EXPECT_FALSE(stored(never)) << never;
    EXPECT_FALSE(stored("ShowHint"));
    // Setting the hint switch also ends following the diagram. From then on the block has a value
    // of its own, and that makes ShowHint stored.
    b->SetShowHint(true);
    EXPECT_FALSE(b->ParentShowHint());
    EXPECT_TRUE(stored("ShowHint"));
    EXPECT_FALSE(stored("Font"));
    b->Font()->SetName("Liberation Serif");
    EXPECT_TRUE(stored("Font"));
    EXPECT_FALSE(stored("CollapsedNodes"));
}

namespace {
// One case is a single setter call and the rectangle it must lead to. The test starts each from
// left 100, top 100, right 150, bottom 140.
struct BoundsCase {
    const char* name;
    void (TCustomDiagramBlock::*setter)(int);
    int value;
    TRect expected;
};
class BoundsTest : public BlockFixture, public ::testing::WithParamInterface<BoundsCase> {};
} // namespace

TEST_P(BoundsTest, SettingOneEdgeNormalisesTheRectangle)
{
    const BoundsCase& c = GetParam();
    TDiagramBlock* b = AddBlock(100, 100, 50, 40);
    (b->*c.setter)(c.value);
    EXPECT_EQ(b->BlockRect(), c.expected);
}

// A negative size swaps the edges: width -10 from left 100 puts the right edge at 90, which is
// stored as 90 to 100. Setting Left or Top moves the block and keeps its size, so Left 7 gives 7
// to 57. Width 0 stays 0: these setters do not apply the minimum size.
INSTANTIATE_TEST_SUITE_P(Edges, BoundsTest,
    ::testing::Values(
        BoundsCase{"NegativeWidth", &TCustomDiagramBlock::SetWidth, -10, {90, 100, 100, 140}},
        BoundsCase{"NegativeHeight", &TCustomDiagramBlock::SetHeight, -5, {100, 95, 150, 100}},
        BoundsCase{"Left", &TCustomDiagramBlock::SetLeft, 7, {7, 100, 57, 140}},
        BoundsCase{"Top", &TCustomDiagramBlock::SetTop, -3, {100, -3, 150, 37}},
        BoundsCase{"ZeroWidth", &TCustomDiagramBlock::SetWidth, 0, {100, 100, 100, 140}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockFixture, ChangedBoundsNotifyAndRepaintUnchangedOnesDoNothing)
{
    TDiagramBlock* b = AddBlock(0, 0, 20, 20);
    int modified = 0;
    // Installed after AddBlock, so that adding the block is not counted.
    Diagram.OnModified = [&](TObject*) { ++modified; };
    int redraws = Diagram.RedrawRequests();
    b->SetBounds(TRect{20, 20, 0, 0});  // normalises to the same rectangle
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(Diagram.RedrawRequests(), redraws);
    b->MoveBy(5, 0);
    EXPECT_EQ(b->BlockRect(), (TRect{5, 0, 25, 20}));
    // A move shifts two edges but is reported once. How many redraws it asks for is left open.
    EXPECT_EQ(modified, 1);
    EXPECT_GT(Diagram.RedrawRequests(), redraws);
}

TEST_F(BlockFixture, AngleIsKeptBetweenZeroAnd360)
{
    TDiagramBlock* b = AddBlock();
    // The range includes 0 but not 360, which becomes 0. For -720.5 three full turns must be
    // added, -720.5 + 1080 = 359.5, so a single correction by 360 would not be enough.
    struct { double set, stored; } cases[] = {{-30, 330}, {720, 0}, {359.5, 359.5}, {360, 0}, {-720.5, 359.5}};
    for (auto c : cases) {
        b->SetAngle(c.set);
        EXPECT_DOUBLE_EQ(b->Angle(), c.stored) << c.set;
    }
    b->SetAngle(45);
    int redraws = Diagram.RedrawRequests();
    b->SetAngle(45);
    EXPECT_EQ(Diagram.RedrawRequests(), redraws);
}

TEST_F(BlockFixture, SettersRepaintOnlyOnChange)
{
    TDiagramBlock* b = AddBlock();
    // The first four calls set values that are already in force, so the count must not move. After
    // that each real change must add exactly one request.
    int redraws = Diagram.RedrawRequests();
    b->SetColor(clWhite);
    b->SetShape(bsRectangle);
    b->SetTransparent(false);
    b->Pen()->SetColor(clBlack);
    EXPECT_EQ(Diagram.RedrawRequests(), redraws);
    b->SetColor(clRed);
    EXPECT_EQ(Diagram.RedrawRequests(), redraws + 1);
    // The pen is changed directly and not through a setter of the block, so the block has to learn
    // of it from the pen.
    b->Pen()->SetWidth(3);
    EXPECT_EQ(Diagram.RedrawRequests(), redraws + 2);
    TBrush hatch;
    hatch.SetStyle(bsCross);
    b->SetBrush(&hatch);
    EXPECT_EQ(b->Brush()->Style(), bsCross);
    // Assigning a whole brush counts as one change.
    EXPECT_EQ(Diagram.RedrawRequests(), redraws + 3);
}

TEST_F(BlockFixture, MinimumSizesAreAtLeastFive)
{
    TDiagramBlock* b = AddBlock();
    // Values that are too small are raised to 5 and not refused; this includes negative ones.
    b->SetMinWidth(2);
    b->SetMinHeight(-4);
    EXPECT_EQ(b->MinWidth(), 5);
    EXPECT_EQ(b->MinHeight(), 5);
}

TEST_F(BlockFixture, StringsAlignmentAndWrapAreViewsOfTheFirstCell)
{
    TDiagramBlock* b = AddBlock();
    // Without cells the getters must still answer, with centred, top-aligned, wrapped and empty
    // text. SetStrings then creates the missing cell.
    b->TextCells()->Clear();
    EXPECT_EQ(b->Alignment(), taCenter);
    EXPECT_EQ(b->VertAlign(), vaTop);
    EXPECT_TRUE(b->WordWrap());
    EXPECT_TRUE(b->Strings().isEmpty());
    b->SetStrings({"one", "two"});
    ASSERT_EQ(b->TextCells()->Count(), 1);
    // Each line is stored with its own CR LF, the last one too. Reading back must drop the final
    // break, or two lines would return as three.
    EXPECT_EQ(b->TextCells()->Items(0)->Text(), QStringLiteral("one\r\ntwo\r\n"));
    EXPECT_EQ(b->Strings(), QStringList({"one", "two"}));
    // Text from the editor ends with a break: no empty line after it.
    b->TextCells()->Items(0)->SetText("abc\r\n");
    EXPECT_EQ(b->Strings(), QStringList({"abc"}));
    b->SetAlignment(taLeftJustify);
    b->SetVertAlign(vaBottom);
    b->SetWordWrap(false);
    EXPECT_EQ(b->TextCells()->Items(0)->Alignment(), taLeftJustify);
    EXPECT_EQ(b->TextCells()->Items(0)->VertAlign(), vaBottom);
    EXPECT_FALSE(b->TextCells()->Items(0)->WordWrap());
}

TEST_F(BlockFixture, ParentShowHintFollowsTheDiagram)
{
    Diagram.SetShowHint(true);
    TDiagramBlock* b = AddBlock();
    EXPECT_TRUE(b->ShowHint());
    EXPECT_TRUE(b->ParentShowHint());
    b->SetShowHint(false);
    EXPECT_FALSE(b->ParentShowHint());
    // Following the diagram again gives up the block's own false, so ShowHint reads the diagram's
    // true.
    b->SetParentShowHint(true);
    EXPECT_TRUE(b->ShowHint());
}

// ---- outline and hit test

namespace {
struct HitCase {
    const char* name;
    TBlockShape shape;
    double angle;
    TPoint inside;
    TPoint outside;
};
class HitTest : public BlockFixture, public ::testing::WithParamInterface<HitCase> {};
} // namespace

TEST_P(HitTest, PointsInsideTheOutlineHit)
{
    const HitCase& c = GetParam();
    TDiagramBlock* b = AddBlock(0, 0, 100, 60);
    b->SetShape(c.shape);
    b->SetAngle(c.angle);
    EXPECT_TRUE(b->PointInControl(c.inside));
    EXPECT_FALSE(b->PointInControl(c.outside));
}

// The outside points lie within the block's 100 x 60 rectangle where the shape cuts its corners.
// For the ellipse at (3, 3), (47/50)² + (27/30)² is about 1.69, above 1. For the diamond at (10,
// 10), 40/50 + 20/30 is about 1.47, also above 1, while (50, 5) gives 25/30. The turned rectangle
// spans 20 to 80 across and -20 to 80 down, so it holds (50, -15) but not (5, 30).
INSTANTIATE_TEST_SUITE_P(Shapes, HitTest,
    ::testing::Values(
        HitCase{"Rectangle", bsRectangle, 0, {1, 1}, {101, 30}},
        HitCase{"NoShapeIsTheRectangle", bsNoShape, 0, {98, 58}, {50, 61}},
        HitCase{"EllipseCorner", bsEllipse, 0, {50, 30}, {3, 3}},
        HitCase{"RoundRectCorner", bsRoundRect, 0, {12, 3}, {1, 1}},
        HitCase{"DiamondCorner", bsDiamond, 0, {50, 5}, {10, 10}},
        // Turned a quarter, the 100 x 60 rectangle stands 60 x 100 about (50, 30).
        HitCase{"TurnedRectangle", bsRectangle, 90, {50, -15}, {5, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlockFixture, SurroundRectHoldsTheTurnedCorners)
{
    TDiagramBlock* b = AddBlock(0, 0, 100, 50);
    EXPECT_EQ(b->GetSurroundRect(), (TRect{0, 0, 100, 50}));
    b->SetAngle(90);
    // The centre (50, 25) stays put and the half sizes 50 and 25 change places: 50 ± 25 across and
    // 25 ± 50 down.
    EXPECT_EQ(b->GetSurroundRect(), (TRect{25, -25, 75, 75}));
}

TEST_F(BlockFixture, OutlineEventNeedsThreePointsToReplaceTheDefault)
{
    TDiagramBlock* b = AddBlock(0, 0, 100, 100);
    TPointArray fromEvent;
    Diagram.OnGetSurroundPts = [&](TObject*, TCustomDiagramBlock*, TPointArray& pts) { pts = fromEvent; };
    // Two points enclose no area, so the event's answer is dropped. The default outline is closed
    // by repeating its first corner, hence five points for a rectangle.
    fromEvent = {{0, 0}, {10, 10}};
    EXPECT_EQ(b->GetSurroundPts(), (TPointArray{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
    EXPECT_TRUE(b->PointInControl({90, 10}));
    // Three points are taken as they are, without a closing point. The hit test follows them: (90,
    // 10) is above the triangle's diagonal and misses, (10, 90) is below it and hits.
    fromEvent = {{0, 0}, {100, 100}, {0, 100}};
    EXPECT_EQ(b->GetSurroundPts(), fromEvent);
    EXPECT_FALSE(b->PointInControl({90, 10}));
    EXPECT_TRUE(b->PointInControl({10, 90}));
}

TEST_F(BlockFixture, EllipseOutlineHasAPointPerUnitOfItsLargerHalfAxis)
{
    TDiagramBlock* b = AddBlock(0, 0, 100, 40);
    b->SetShape(bsEllipse);
    // Half axes 50.5 and 20.5: Round(2 pi 50.5) = 317 steps, plus the repeated first point.
    EXPECT_EQ(b->GetSurroundPts().size(), 319u);
}

TEST_F(BlockFixture, CellsAndLinkPointsMapThroughTheBlock)
{
    TDiagramBlock* b = AddBlock(100, 50, 200, 100);
    // Half of the width of 200 is 100, so the cell runs from 100 to 200 across. It takes the full
    // height, 50 to 150.
    EXPECT_EQ(b->TranslateCellRect({0, 0, 50, 100}), (TRect{100, 50, 200, 150}));
    // Link points use the same 0 to 100 scale as cells: x is 100 + 200 and y is 50 + 50.
    TLinkPoint* lp = b->LinkPoints()->AddLinkPoint(100, 50);
    EXPECT_EQ(b->GetLinkPointPosition(lp), (TPoint{300, 100}));
    // About the centre (200, 100) the offset (100, 0) becomes (0, 100). With y pointing down, a
    // positive angle therefore turns clockwise on screen.
    b->SetAngle(90);
    // The right-middle point turns to the bottom-middle.
    EXPECT_EQ(b->GetLinkPointPosition(lp), (TPoint{200, 200}));
    // Cells map without the angle; they turn themselves.
    EXPECT_EQ(b->TranslateCellRect({0, 0, 50, 100}), (TRect{100, 50, 200, 150}));
}

TEST_F(BlockFixture, CollapsedNodesIsABitPerLinkPointModulo32)
{
    TDiagramBlock* b = AddBlock();
    // More than 32 points, so that the last two share bits with the first two.
    for (int i = 0; i < 34; ++i)
        b->LinkPoints()->AddLinkPoint(0, 0);
    EXPECT_EQ(b->CollapsedNodes(), 0);
    b->LinkPoints()->Items(0)->SetCollapsedFlag(true);
    b->LinkPoints()->Items(2)->SetCollapsedFlag(true);
    // Points 0 and 2 set bits 0 and 2: 1 + 4 = 5.
    EXPECT_EQ(b->CollapsedNodes(), 5);
    const TPropInfo* p = TDiagramBlock::StaticClassInfo().FindProperty(QStringLiteral("CollapsedNodes"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsStored(*b));

    TDiagramBlock* c = AddBlock();
    for (int i = 0; i < 34; ++i)
        c->LinkPoints()->AddLinkPoint(0, 0);
    // Point i reads bit i modulo 32. The value 3 has bits 0 and 1 set, so it collapses points 0
    // and 1 and also 32 and 33.
    p->SetOrd(*c, 3);
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(c->LinkPoints()->Items(i)->Collapsed(), i == 0 || i == 1 || i == 32 || i == 33) << i;
}

// ---- painting

TEST_F(BlockFixture, RectangleOutlineIncludesItsRightAndBottomEdges)
{
    TDiagramBlock* b = AddBlock(2, 2, 10, 10);
    // The edges fall on pixels 2 and 12, so a block of width 10 inks 11 columns and pixel 13 is
    // the first one outside.
    QImage img = Paint(b, 20, 20);
    testsupport::ExpectPixels(img, {
        {2, 2, clBlack},
        {12, 12, clBlack},
        {12, 7, clBlack},
        {13, 7, clWhite},
        {7, 13, clWhite},
    });
}

TEST_F(BlockFixture, SelectedBlocksFillWithSelColorUnlessTheyCannotBeSelected)
{
    TDiagramBlock* b = AddBlock(2, 2, 20, 20);
    b->SetColor(clYellow);
    b->SetSelColor(clAqua);
    EXPECT_EQ(PixelAt(Paint(b), 10, 10), clYellow);
    b->SetSelected(true);
    EXPECT_EQ(PixelAt(Paint(b), 10, 10), clAqua);
    // No call deselects the block in between; the restriction alone brings the normal colour back.
    b->SetRestrictions(TControlRestrictions{crNoSelect});
    EXPECT_EQ(PixelAt(Paint(b), 10, 10), clYellow);
}

TEST_F(BlockFixture, SelBrushReplacesBrushWhileSelected)
{
    TDiagramBlock* b = AddBlock(2, 2, 40, 40);
    b->SelBrush()->SetStyle(bsSolid);
    b->SelBrush()->SetColor(clRed);
    // Setting up SelBrush must not show before the block is selected.
    EXPECT_EQ(PixelAt(Paint(b), 20, 20), clWhite);
    b->SetSelected(true);
    EXPECT_EQ(PixelAt(Paint(b), 20, 20), clRed);
}

TEST_F(BlockFixture, ShadowIsTheShapeOffsetAndPaintedFirst)
{
    TDiagramBlock* b = AddBlock(4, 4, 10, 10);
    b->Shadow()->SetVisible(true);
    b->Shadow()->SetHOffset(3);
    b->Shadow()->SetVOffset(2);
    QImage img = Paint(b, 30, 30);
    // The block covers 4..14; its shadow 7..17 across and 6..16 down.
    testsupport::ExpectPixels(img, {
        {16, 10, clGray},
        {17, 10, clGray},
        {18, 10, clWhite},
        {10, 16, clGray},
        {10, 17, clWhite},
        {16, 5, clWhite},
        {10, 10, clWhite, "the block lies on the shadow"},
        {14, 14, clBlack, "the block lies on the shadow"},
    });
}

TEST_F(BlockFixture, NoShapePaintsNoOutlineShadowOrFillButItsGradientWithinTheRectangle)
{
    TDiagramBlock* b = AddBlock(5, 5, 20, 20);
    b->SetShape(bsNoShape);
    b->SetColor(clRed);
    b->Shadow()->SetVisible(true);
    QImage plain = Paint(b, 40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(PixelAt(plain, x, y), clWhite) << x << "," << y;

    b->Gradient()->SetVisible(true);
    b->Gradient()->SetStartColor(clBlue);
    b->Gradient()->SetEndColor(clBlue);
    QImage img = Paint(b, 40, 40);
    EXPECT_EQ(PixelAt(img, 5, 5), clBlue);
    // The gradient covers pixels 5 to 24 and leaves out the right and bottom edges at 25, where an
    // outline would lie.
    EXPECT_EQ(PixelAt(img, 24, 24), clBlue);
    EXPECT_EQ(PixelAt(img, 25, 15), clWhite);
    EXPECT_EQ(PixelAt(img, 4, 15), clWhite);
}

TEST_F(BlockFixture, TransparentBlocksSkipTheFill)
{
    QImage img(40, 40, QImage::Format_RGB32);
    // A coloured background is needed to tell a skipped fill from a white one. The outline is
    // still drawn, as the check at (5, 15) shows.
    img.fill(QColor(0, 128, 0));
    TDiagramBlock* b = AddBlock(5, 5, 20, 20);
    b->SetColor(clRed);
    b->SetTransparent(true);
    {
        TCanvas canvas(&img);
        b->Draw(&canvas, b->BlockRect());
    }
    EXPECT_EQ(PixelAt(img, 15, 15), clGreen);
    EXPECT_EQ(PixelAt(img, 5, 15), clBlack);
}

// The outline is the last thing a block's fill passes leave. An inverting
// pen still goes over it twice: once would leave the edge white here.
TEST_F(BlockFixture, OutlineLiesOverEveryFill)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the setups capture nothing.
        void (*setUp)(TDiagramBlock*);
    };
    const Case cases[] = {
        {"clear brush", [](TDiagramBlock*) {}},
        {"gradient",
         [](TDiagramBlock* b) {
             b->Gradient()->SetVisible(true);
             b->Gradient()->SetStartColor(clRed);
             b->Gradient()->SetEndColor(clRed);
         }},
        {"hatched brush",
         [](TDiagramBlock* b) {
             b->Brush()->SetStyle(bsCross);
             b->Brush()->SetColor(clRed);
         }},
        {"inverting pen", [](TDiagramBlock* b) { b->Pen()->SetMode(pmNot); }},
    };
    for (const Case& c : cases) {
        // Each case gets a new block, so the brush, pen or gradient of one cannot reach the next.
        TDiagramBlock* b = AddBlock(5, 5, 30, 30);
        b->SetColor(clYellow);
        c.setUp(b);
        const QImage img = Paint(b, 50, 50);
        EXPECT_EQ(PixelAt(img, 5, 20), clBlack) << c.what;
        EXPECT_EQ(PixelAt(img, 20, 5), clBlack) << c.what;
        delete b;
    }
}

TEST_F(BlockFixture, GradientIsClippedToTheShape)
{
    TDiagramBlock* b = AddBlock(0, 0, 40, 40);
    b->SetShape(bsEllipse);
    b->Gradient()->SetVisible(true);
    b->Gradient()->SetStartColor(clRed);
    b->Gradient()->SetEndColor(clRed);
    QImage img = Paint(b, 50, 50);
    EXPECT_EQ(PixelAt(img, 20, 20), clRed);
    // From the centre (20, 20) this pixel is about 25.5 away, outside the radius of 20. An
    // unclipped gradient would paint it red.
    EXPECT_EQ(PixelAt(img, 2, 2), clWhite);
}

TEST_F(BlockFixture, DrawBlockEventReplacesThePaintingAndAfterDrawStillRuns)
{
    TDiagramBlock* b = AddBlock(5, 5, 20, 20);
    b->SetColor(clRed);
    int after = 0;
    TRect afterRect;
    // Setting painted to true tells the block that the handler did the work, so its own painting
    // is skipped and the red fill never appears.
    Diagram.OnDrawBlock = [](TObject*, TCustomDiagramBlock*, TCanvas*, const TRect&, bool& painted) { painted = true; };
    Diagram.OnAfterDrawBlock = [&](TObject* sender, TCustomDiagramBlock* blk, TCanvas*, const TRect& r, bool& painted) {
        EXPECT_EQ(sender, &Diagram);
        EXPECT_EQ(blk, b);
        EXPECT_TRUE(painted);
        afterRect = r;
        ++after;
    };
    QImage img = Paint(b, 40, 40);
    EXPECT_EQ(PixelAt(img, 15, 15), clWhite);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(afterRect, (TRect{5, 5, 25, 25}));

    // A handler that leaves painted alone lets the block paint itself. The after-draw handler is
    // still installed, so its checks apply to this painting too.
    Diagram.OnDrawBlock = [](TObject*, TCustomDiagramBlock*, TCanvas*, const TRect&, bool&) {};
    EXPECT_EQ(PixelAt(Paint(b, 40, 40), 15, 15), clRed);
}

TEST_F(BlockFixture, DrawShapeEventReplacesEveryShapePass)
{
    TDiagramBlock* b = AddBlock(5, 5, 20, 20);
    b->SetColor(clRed);
    b->Shadow()->SetVisible(true);
    std::vector<TRect> rects;
    Diagram.OnDrawShape = [&](TObject*, TCustomDiagramBlock*, TCanvas*, const TRect& r, double, bool& painted) {
        rects.push_back(r);
        painted = true;
    };
    QImage img = Paint(b, 40, 40);
    EXPECT_EQ(PixelAt(img, 15, 15), clWhite);
    // Shadow, fill and outline passes, the shadow one offset.
    ASSERT_EQ(rects.size(), 3u);
    // The default shadow offset is 2 both ways, so 5 to 25 becomes 7 to 27. It comes first because
    // the later passes must lie over it.
    EXPECT_EQ(rects[0], (TRect{7, 7, 27, 27}));
    EXPECT_EQ(rects[1], (TRect{5, 5, 25, 25}));
    EXPECT_EQ(rects[2], (TRect{5, 5, 25, 25}));
}

TEST_F(BlockFixture, PenAndBrushComeBackAlsoWhenAShapeFailsToDraw)
{
    TDiagramBlock* b = AddBlock(5, 5, 20, 20);
    b->SetColor(clRed);
    Diagram.OnDrawShape = [](TObject*, TCustomDiagramBlock*, TCanvas*, const TRect&, double, bool&) {
        throw std::runtime_error("shape failed");
    };
    QImage img(40, 40, QImage::Format_RGB32);
    TCanvas canvas(&img);
    // Values unlike those the block paints with, so that a pen or brush left behind by the failed
    // drawing would show.
    canvas.Pen()->SetColor(clLime);
    canvas.Brush()->SetStyle(bsDiagCross);
    EXPECT_THROW(b->Draw(&canvas, b->BlockRect()), std::runtime_error);
    EXPECT_EQ(canvas.Pen()->Color(), clLime);
    EXPECT_EQ(canvas.Brush()->Style(), bsDiagCross);
    EXPECT_FALSE(canvas.HasClip());
}

TEST_F(BlockFixture, BlockOffADiagramPaintsItsShapeButNoPictures)
{
    // SetDiagram is not called here. On a diagram the stretched bitmap would cover the centre in
    // blue, so red there shows that the picture pass was skipped.
    auto* b = new TDiagramBlock(&Form);
    b->SetBounds(2, 2, 20, 20);
    b->SetColor(clRed);
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    b->Bitmap()->SetImage(bmp);
    QImage img = Paint(b, 30, 30);
    EXPECT_EQ(PixelAt(img, 12, 12), clRed);
}

// ---- pictures

TEST_F(BlockFixture, StretchedBitmapFillsTheBlock)
{
    TDiagramBlock* b = AddBlock(0, 0, 20, 20);
    // Stretched to 20 columns, each of the two source pixels becomes 10 wide: red for 0 to 9, lime
    // for 10 to 19.
    QImage bmp(2, 1, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(255, 0, 0));
    bmp.setPixel(1, 0, qRgb(0, 255, 0));
    b->Bitmap()->SetImage(bmp);
    QImage img = Paint(b, 30, 30);
    EXPECT_EQ(PixelAt(img, 5, 10), clRed);
    EXPECT_EQ(PixelAt(img, 15, 10), clLime);
    EXPECT_EQ(PixelAt(img, 25, 10), clWhite);
}

TEST_F(BlockFixture, TurnedOpaqueBitmapLosesItsPureBluePixels)
{
    TDiagramBlock* b = AddBlock(10, 10, 20, 20);
    // No fill and no outline, so any colour counted below comes from the bitmap.
    b->SetTransparent(true);
    b->Pen()->SetStyle(psClear);
    QImage bmp(2, 1, QImage::Format_RGB32);
    bmp.setPixel(0, 0, qRgb(0, 0, 255));  // pure blue, the corner fill
    bmp.setPixel(1, 0, qRgb(255, 0, 0));
    b->Bitmap()->SetImage(bmp);
    b->SetAngle(90);
    QImage img = Paint(b, 40, 40);
    int blue = 0, red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            blue += PixelAt(img, x, y) == clBlue;
            red += PixelAt(img, x, y) == clRed;
        }
    EXPECT_EQ(blue, 0);
    // Red is half of the 20 x 20 area, about 200 pixels. The lower bound allows for losses at the
    // edges but not for a missing picture.
    EXPECT_GT(red, 100);
}

TEST(RotateBitmap, GrowsToHoldTheTurnedImageAndReturnsTheFillColour)
{
    TBitmap src;
    QImage img(10, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    src.SetImage(img);
    TBitmap dest;
    EXPECT_EQ(RotateBitmap(src, dest, 90), clBlue);
    EXPECT_EQ(dest.Width(), 4);
    EXPECT_EQ(dest.Height(), 10);
    RotateBitmap(src, dest, 45);
    // At 45 degrees the sides project to 4 x 0.707 = 2.83 and 10 x 0.707 = 7.07, which round to 3
    // and 7. Pixel (0, 0) then lies outside the turned image and shows the fill, while (5, 5) is
    // near its centre.
    EXPECT_EQ(dest.Width(), 3 + 7);
    EXPECT_EQ(FromQColor(QColor(dest.Image().pixel(0, 0))), clBlue);
    EXPECT_EQ(FromQColor(QColor(dest.Image().pixel(5, 5))), clRed);
    // A transparent bitmap brings its own colour for the corners, so that is returned in place of
    // blue.
    src.SetTransparent(true);
    src.SetTransparentColor(clLime);
    EXPECT_EQ(RotateBitmap(src, dest, 30), clLime);
}

TEST(Pictures, BitmapDataIsACountAndABmpFile)
{
    TBitmap bmp;
    EXPECT_TRUE(bmp.Data().isEmpty());
    EXPECT_FALSE(bmp.IsDataStored());
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::green);
    bmp.SetImage(img);
    QByteArray data = bmp.Data();
    ASSERT_GT(data.size(), 6);
    // The count is four bytes, little-endian, and does not include itself.
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData()), quint32(data.size() - 4));
    EXPECT_EQ(data.mid(4, 2), QByteArray("BM"));
    TBitmap copy;
    copy.SetData(data);
    // The loaded image may have another pixel format, which would make the comparison fail even
    // with equal colours.
    EXPECT_EQ(copy.Image().convertToFormat(QImage::Format_RGB32), img);
    // The count promises 10 bytes but two follow, so loading must fail and not accept a cut-off
    // bitmap.
    EXPECT_THROW(copy.LoadData(QByteArray::fromHex("0a000000424d")), EReadError);
}

namespace {
// A minimal enhanced metafile: the header record, then the end record.
QByteArray TinyEmf()
{
    // 88 bytes for the header and 20 for the end record. Fields that are not put below stay zero.
    QByteArray emf(88 + 20, '\0');
    auto put = [&](int at, qint32 v) { qToLittleEndian<qint32>(v, emf.data() + at); };
    put(0, 1);        // EMR_HEADER
    put(4, 88);       // record size
    put(8, 0);        // bounds
    put(16, 99);
    put(20, 49);
    put(24, 0);       // frame in 0.01 mm: 2540 x 1270 is one inch by half an inch
    put(28, 0);
    put(32, 2540);
    put(36, 1270);
    put(40, 0x464D4520);
    put(44, 0x10000);
    put(48, emf.size());
    put(52, 2);       // records
    put(88, 14);      // EMR_EOF
    put(92, 20);
    return emf;
}
} // namespace

TEST(Pictures, MetafileIsKeptByteForByte)
{
    QByteArray emf = TinyEmf();
    TMetafile mf;
    mf.SetBytes(emf);
    EXPECT_TRUE(mf.Enhanced());
    // The size comes from the frame at 96 pixels per inch: 2540 x 1270 hundredths of a millimetre
    // give 96 x 48. The bounds would have given 100 x 50.
    EXPECT_EQ(mf.Width(), 96);
    EXPECT_EQ(mf.Height(), 48);
    QByteArray data = mf.Data();
    // Unlike the bitmap's count, this one includes its own four bytes.
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData()), quint32(emf.size() + 4));
    TMetafile back;
    back.SetData(data);
    EXPECT_EQ(back.Bytes(), emf);
    EXPECT_EQ(back.Data(), data);
    EXPECT_THROW(back.SetBytes("not a metafile"), EReadError);

    TPicture pic;
    pic.SetGraphic(&mf);
    QByteArray picData = pic.Data();
    // Picture data starts with a length byte and the class name of the graphic: 9, then the nine
    // letters of TMetafile. That name decides which kind of graphic is created on loading.
    EXPECT_EQ(picData.mid(0, 10), QByteArray("\x09TMetafile"));
    TPicture pic2;
    pic2.SetData(picData);
    ASSERT_NE(dynamic_cast<TMetafile*>(pic2.Graphic()), nullptr);
    EXPECT_EQ(pic2.Data(), picData);
}

TEST(Pictures, PngPictureRoundTripsAndUnknownKindsFail)
{
    QImage img(5, 3, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    TRasterImage raster("png");
    raster.LoadData(testsupport::PngGraphicData(img));
    TPicture pic;
    pic.SetGraphic(&raster);
    EXPECT_EQ(pic.Width(), 5);
    EXPECT_EQ(pic.Height(), 3);
    TPicture back;
    back.SetData(pic.Data());
    EXPECT_EQ(back.Data(), pic.Data());
    EXPECT_EQ(back.Width(), 5);
    // The length 5 takes TFoo1 as the class name, which no graphic has.
    EXPECT_THROW(back.SetData(QByteArray("\x05TFoo1234")), EReadError);
    // The length byte says 32 but nine characters follow, so the name would run past the end of
    // the data.
    EXPECT_THROW(back.SetData(QByteArray("\x20TMetafile")), EReadError);
}

TEST_F(BlockFixture, PictureStretchesIntoTheBlockAndTilesWhenAsked)
{
    TDiagramBlock* b = AddBlock(0, 0, 20, 20);
    b->SetTransparent(true);
    b->Pen()->SetStyle(psClear);
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.setPixel(1, 1, qRgb(0, 0, 255));
    TRasterImage raster("png");
    raster.LoadData(testsupport::PngGraphicData(img));
    b->Picture()->SetGraphic(&raster);
    // Each source pixel grows to 10 x 10, so the single blue one covers 10 to 19 both ways.
    QImage stretched = Paint(b, 30, 30);
    EXPECT_EQ(PixelAt(stretched, 5, 5), clRed);
    EXPECT_EQ(PixelAt(stretched, 15, 15), clBlue);
    b->SetPictureMode(pmTile);
    // Tiles repeat every two pixels, which puts blue where both coordinates are odd. The last tile
    // ends at 19, and nothing is drawn beyond the block.
    QImage tiled = Paint(b, 30, 30);
    testsupport::ExpectPixels(tiled, {
        {0, 0, clRed},
        {1, 1, clBlue},
        {3, 3, clBlue},
        {19, 19, clBlue},
        {20, 20, clWhite},
    });
}

// ---- handles

TEST_F(BlockFixture, HandlesAreDrawnByStyleAndRestriction)
{
    TDiagramBlock* b = AddBlock(10, 10, 40, 40);
    QImage img(60, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        TCanvas canvas(&img);
        for (int i = 0; i < b->Handles()->Count(); ++i)
            b->DrawHandle(&canvas, b->Handles()->Items(i));
    }
    // Size handle 1 at the top-left corner: a 5 x 5 black square.
    EXPECT_EQ(PixelAt(img, 8, 8), clBlack);
    EXPECT_EQ(PixelAt(img, 12, 12), clBlack);
    EXPECT_EQ(PixelAt(img, 13, 13), clWhite);
    EXPECT_EQ(PixelAt(img, 7, 7), clWhite);
    // The rotation handle at (90, 50) of the reference: (46, 30), an outline only.
    EXPECT_EQ(PixelAt(img, 44, 30), clBlack);
    // The handle reaches two pixels to each side of its centre, so its line is at 44 while the
    // centre keeps the background.
    EXPECT_EQ(PixelAt(img, 46, 30), clWhite);

    b->SetRestrictions(TControlRestrictions{crNoResize, crNoRotation});
    img.fill(Qt::white);
    {
        TCanvas canvas(&img);
        for (int i = 0; i < b->Handles()->Count(); ++i)
            b->DrawHandle(&canvas, b->Handles()->Items(i));
    }
    // The two restrictions act differently: size handles stay but turn grey, while the rotation
    // handle is not drawn.
    EXPECT_EQ(PixelAt(img, 10, 10), clGray);
    EXPECT_EQ(PixelAt(img, 44, 30), clWhite);
}

namespace {
// An enhanced metafile that fills a red rectangle over its whole 100 x 50 frame.
QByteArray RedRectangleEmf()
{
    QByteArray emf;
    // Appends one record as little-endian 32-bit words. The second word is the record's length in
    // bytes and must be four times the number of words given, such as 24 for the six words of the
    // rectangle.
    auto rec = [&](std::initializer_list<qint32> words) {
        for (qint32 w : words) {
            char b[4];
            qToLittleEndian<qint32>(w, b);
            emf.append(b, 4);
        }
    };
    // Header: bounds, frame (0.01 mm), signature, version, size and record
    // count (patched below), handles, description, palette, device size.
    rec({1, 88, 0, 0, 99, 49, 0, 0, 2646, 1323, 0x464D4520, 0x10000, 0, 5, 2, 0, 0, 0, 1024, 768, 271, 203});
    // Red is the lowest byte of a metafile colour, so 0x0000FF is pure red.
    rec({39, 24, 1, 0, 0x0000FF, 0});  // create a solid red brush as object 1
    rec({37, 12, 1});                  // select it
    rec({43, 24, 0, 0, 100, 50});      // rectangle
    rec({14, 20, 0, 16, 20});          // end of file
    // The total size is known only after the last record. It replaces the zero given as the
    // header's thirteenth word, at byte 48.
    qToLittleEndian<qint32>(emf.size(), emf.data() + 48);
    return emf;
}
} // namespace

TEST_F(BlockFixture, EnhancedMetafileDrawsWhereAConverterIsInstalled)
{
    TDiagramBlock* b = AddBlock(0, 0, 40, 20);
    // With neither fill nor outline the block leaves white, so red can come only from the
    // metafile, and white stays where it cannot be drawn.
    b->SetTransparent(true);
    b->Pen()->SetStyle(psClear);
    b->Metafile()->SetBytes(RedRectangleEmf());
    // The frame gives 2646 / 2540 x 96, about 100. Reading the size needs no converter, so this is
    // checked in both builds.
    EXPECT_EQ(b->Metafile()->Width(), 100);
    QImage img = Paint(b, 60, 40);
#ifdef QUILLMAP_HAVE_EMF2SVG
    EXPECT_EQ(PixelAt(img, 20, 10), clRed);
    EXPECT_EQ(PixelAt(img, 45, 10), clWhite);
#else
    EXPECT_EQ(PixelAt(img, 20, 10), clWhite);
#endif
}
