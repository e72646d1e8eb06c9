/*
 * Draws the flowchart symbols and describes them to the registry. The shapes under TFlowchartBlock
 * write their outline in a 0 to 100 square; the drawer stretches it to the block and turns it, and
 * the same points serve both painting and the surrounding polygon. That works only after the
 * drawer has been loaded with a rectangle and an angle, because the drawer is state shared by
 * painting and geometry. The comment and list blocks derive straight from TCustomDiagramBlock and
 * do their own painting. Property lists are built once from pointers to static descriptors, and
 * RegisterFlowchartBlocks hands the finished class records over.
 */
#include "blocks/Flowchart.h"

#include "diagram/ComponentFactory.h"
#include "diagram/BlockDrawer.h"
#include "blocks/BlockShadow.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/Rounding.h"
#include "diagram/LinkPoint.h"

namespace {

using B = TCustomDiagramBlock;

// This library spells the metafile property with a capital F.
const TPropInfo& PropMetaFileSpelling()
{
    // Property lists keep the address of this descriptor, so it must be a static and not a
    // temporary. Only the name differs from the base property.
    static const TPropInfo p = [] {
        TPropInfo q = B::PropMetafile();
        q.Name = QStringLiteral("MetaFile");
        return q;
    }();
    return p;
}

// Notes and lists are yellow unless told otherwise.
const TPropInfo& PropYellowColor()
{
    // The default must stay equal to the clYellow that the comment and list constructors set, or a
    // new block would differ from its own declared default.
    static const TPropInfo p = [] {
        TPropInfo q = B::PropColor();
        q.Default = clYellow;
        return q;
    }();
    return p;
}

const TPropInfo& PropYellowSelColor()
{
    static const TPropInfo p = [] {
        TPropInfo q = B::PropSelColor();
        q.Default = clYellow;
        return q;
    }();
    return p;
}

// Everything the flowchart shapes publish after Pen, in stream order.
TPropList TextAndRest()
{
    return {&B::PropStrings(), &B::PropAlignment(), &B::PropVertAlign(), &B::PropClipText(), &B::PropWordWrap(),
            &B::PropTextCells(), &B::PropRestrictions(), &B::PropFont(), &B::PropDiagramFont(), &B::PropMinWidth(),
            &B::PropMinHeight(), &B::PropShadow(), &B::PropShowHint(), &B::PropHint(), &B::PropParentShowHint(),
            &B::PropGradient(), &B::PropBitmap(), &B::PropBitmapMode(), &B::PropBitmapTransparent(),
            &PropMetaFileSpelling(), &B::PropPicture(), &B::PropPictureMode(), &B::PropTransparent(), &B::PropCursor(),
            &B::PropStringData(), &B::PropVisible(), &B::PropLayer()};
}

// The first list comes in by value, so appending to it leaves the caller's list alone.
TPropList Concat(TPropList a, const TPropList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The shape's defaults shared by every symbol: text centred both ways.
void CentreFirstCell(TCustomDiagramBlock* block)
{
    TTextCell* cell = block->FirstTextCell();
    cell->SetAlignment(taCenter);
    cell->SetVertAlign(vaCenter);
}

} // namespace

// ---- TFlowchartBlock

const TPropList& TFlowchartBlock::PublishedProperties()
{
    // The order here is the stream order. Colour follows the brushes in this list, while the
    // comment and list blocks put their yellow colours before the angle, which is why they build
    // lists of their own.
    static const TPropList list = Concat(
        {&B::PropName(), &B::PropTag(), &B::PropLeft(), &B::PropTop(), &B::PropWidth(), &B::PropHeight(), &B::PropAngle(),
         &B::PropBrush(), &B::PropSelBrush(), &B::PropColor(), &B::PropSelColor(), &B::PropPen()},
        TextAndRest());
    return list;
}

const TClassInfo& TFlowchartBlock::StaticClassInfo()
{
    // The creator is left empty because BuildShapePoints is pure virtual, so no object of this
    // class can be made.
    static const TClassInfo info{"TFlowchartBlock", &TCustomDiagramBlock::StaticClassInfo(), {}, PublishedProperties(), {}};
    return info;
}

TFlowchartBlock::TFlowchartBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    // The reference rectangle comes first since the link points below are computed from it: the
    // middles of the sides, (50, 0), (50, 100), (0, 50) and (100, 50). They are reference
    // coordinates and do not depend on the 100 by 50 size.
    Drawer()->ReferenceRect = {0, 0, 100, 100};
    SetBounds(Left(), Top(), 100, 50);
    const TRect o = Drawer()->ReferenceRect;
    TLinkPoints* points = LinkPoints();
    points->AddLinkPoint(qm::Div(o.Right - o.Left, 2), o.Top, aoUp);
    points->AddLinkPoint(qm::Div(o.Right - o.Left, 2), o.Bottom, aoDown);
    points->AddLinkPoint(o.Left, qm::Div(o.Bottom - o.Top, 2), aoLeft);
    points->AddLinkPoint(o.Right, qm::Div(o.Bottom - o.Top, 2), aoRight);
    SetShape(bsNoShape);
    CentreFirstCell(this);
    SetShapedOutline(true);
}

TPoint TFlowchartBlock::Map(int x, int y) const
{
    // The result is stretched to the block but not yet turned. Outline builders collect such
    // points and pass the whole list through RotatePoints once.
    return Drawer()->ReferenceToRect(x, y);
}

TPointArray TFlowchartBlock::MappedArc(int x1, int y1, int x2, int y2, int startAngle, int endAngle, bool forward) const
{
    // The ellipse is built on the mapped corners so that it stretches with the block, and before
    // any turning, because two turned corners would no longer span the ellipse's upright box.
    TPoint a = Map(x1, y1), b = Map(x2, y2);
    return EllipsePoints(a.X, a.Y, b.X, b.Y, startAngle, endAngle, forward);
}

void TFlowchartBlock::SetLinkPoints(std::initializer_list<TLinkPointPlace> places)
{
    TLinkPoints* points = LinkPoints();
    // The base constructor has already added the four side middles by the time a derived
    // constructor calls this; without clearing, both sets would remain.
    points->Clear();
    for (const TLinkPointPlace& p : places)
        points->AddLinkPoint(p.X, p.Y, p.Orientation);
}

void TFlowchartBlock::DrawShape(TCanvas* canvas, const TRect&, double)
{
    // The drawer holds the rectangle and angle; the outline is the figure.
    TPointArray pts;
    // The rectangle and angle arguments are ignored, so the drawer must already be loaded for this
    // paint when the call arrives.
    BuildShapePoints(pts);
    canvas->Polygon(pts);
}

void TFlowchartBlock::BuildSurroundPts(TPointArray& pts) const
{
    // No canvas is needed for geometry alone. Though the method is const, it reloads the shared
    // drawer, so code that paints afterwards has to load its own rectangle again.
    Drawer()->Load(nullptr, BlockRect(), Angle());
    BuildShapePoints(pts);
}

// ---- the seven outlines

void TFlowDecisionBlock::BuildShapePoints(TPointArray& pts) const
{
    // The diamond's corners are the middles of the four sides, exactly where the default link
    // points lie. The first corner is repeated to close the figure.
    pts = Drawer()->RotatePoints({Map(50, 0), Map(100, 50), Map(50, 100), Map(0, 50), Map(50, 0)});
}

void TFlowActionBlock::BuildShapePoints(TPointArray& pts) const
{
    pts = Drawer()->RotatePoints({Map(0, 0), Map(100, 0), Map(100, 100), Map(0, 100), Map(0, 0)});
}

void TFlowTerminalBlock::BuildShapePoints(TPointArray& pts) const
{
    // Semicircular ends: the corner ellipses are as wide as the block is tall.
    TPoint a = Map(0, 0), b = Map(100, 100);
    // The height is measured before turning, so the angle does not affect it. A block 100 by 50
    // gets 50 by 50 corner ellipses, leaving a straight run of 50 along the top and bottom.
    int h = b.Y - a.Y;
    pts = Drawer()->RotatePoints(RoundRectPoints(a.X, a.Y, b.X, b.Y, h, h));
}

TFlowDataBlock::TFlowDataBlock(TComponent* owner)
    : TFlowchartBlock(owner)
{
    // These are the middles of the slanted figure's edges. The left edge runs from (0, 100) to
    // (16, 0), so at half height it is at 8; the top edge spans 16 to 100, with its middle at 58.
    SetLinkPoints({{58, 0, aoUp}, {8, 50, aoLeft}, {92, 50, aoRight}, {42, 100, aoDown}});
}

void TFlowDataBlock::BuildShapePoints(TPointArray& pts) const
{
    pts = Drawer()->RotatePoints({Map(0, 100), Map(16, 0), Map(100, 0), Map(84, 100)});
}

TFlowDocumentBlock::TFlowDocumentBlock(TComponent* owner)
    : TFlowchartBlock(owner)
{
    // The straight sides end at 90, so their middle is 45. The two halves of the wave meet at (50,
    // 90), which puts the lower link point on the line.
    SetLinkPoints({{50, 0, aoUp}, {0, 45, aoLeft}, {100, 45, aoRight}, {50, 90, aoDown}});
}

void TFlowDocumentBlock::BuildShapePoints(TPointArray& pts) const
{
    // The points must run in one direction round the figure. These four end at (100, 90), so the
    // right arc is taken backwards, from 360 to 180 degrees, to start there and finish at (50,
    // 90). The left arc then goes forward from (50, 90) to (0, 90), back at the first point.
    TPointArray p{Map(0, 90), Map(0, 0), Map(100, 0), Map(100, 90)};
    // The wavy lower edge: up over the right half, down under the left half.
    TPointArray right = MappedArc(50, 80, 100, 100, 180, 360, false);
    TPointArray left = MappedArc(0, 80, 50, 100, 0, 180, true);
    p.insert(p.end(), right.begin(), right.end());
    p.insert(p.end(), left.begin(), left.end());
    pts = Drawer()->RotatePoints(p);
}

TFlowInputBlock::TFlowInputBlock(TComponent* owner)
    : TFlowchartBlock(owner)
{
    // The top edge slopes from (0, 30) to (100, 0), which gives 15 at its middle. The left side
    // spans 30 to 100, so its middle is 65, while the full right side has 50.
    SetLinkPoints({{50, 15, aoUp}, {0, 65, aoLeft}, {100, 50, aoRight}, {50, 100, aoDown}});
}

void TFlowInputBlock::BuildShapePoints(TPointArray& pts) const
{
    pts = Drawer()->RotatePoints({Map(0, 100), Map(0, 30), Map(100, 0), Map(100, 100), Map(0, 100)});
}

TDatabaseBlock::TDatabaseBlock(TComponent* owner)
    : TFlowchartBlock(owner)
{
    SetShape(bsNoShape);
    // Its text is not edited in place.
    SetRestrictions({crNoEdit});
    // Replaces the base size of 100 by 50. The inherited link points still fit, since the lid's
    // highest point is (50, 0) and the bottom's lowest is (50, 100).
    SetBounds(Left(), Top(), 50, 50);
}

void TDatabaseBlock::BuildShapePoints(TPointArray& pts) const
{
    // The path goes over the back of the lid from left to right, down the right side, along the
    // bottom arc from right to left and up the left side. The front of the lid is not part of the
    // outline; DrawBlock adds it.
    TPointArray p = MappedArc(0, 0, 100, 20, 180, 360, true);
    p.push_back(Map(100, 10));
    p.push_back(Map(100, 90));
    TPointArray bottom = MappedArc(0, 80, 100, 100, 0, 180, true);
    p.insert(p.end(), bottom.begin(), bottom.end());
    p.push_back(Map(0, 90));
    p.push_back(Map(0, 10));
    pts = Drawer()->RotatePoints(p);
}

void TDatabaseBlock::DrawBlock(TCanvas* canvas, const TRect& r)
{
    // The body goes first, otherwise its fill would cover the front edge of the lid.
    TCustomDiagramBlock::DrawBlock(canvas, r);
    // The front edge of the lid.
    PenBrushGuard saved(canvas);
    canvas->Pen()->Assign(*Pen());
    // Loaded again because the drawer is shared and the arc must be mapped into the rectangle
    // being painted. The arc is the lower half of the lid's ellipse, from y 10 down to 20 and
    // back, drawn as a polyline so that it is not filled.
    Drawer()->Load(canvas, r, Angle());
    canvas->Polyline(Drawer()->RotatePoints(MappedArc(0, 0, 100, 20, 0, 180, true)));
}

// ---- TFlowCommentBlock

const TClassInfo& TFlowCommentBlock::StaticClassInfo()
{
    static const TClassInfo info{"TFlowCommentBlock", &TCustomDiagramBlock::StaticClassInfo(), CreateComponent<TFlowCommentBlock>,
        Concat({&B::PropName(), &B::PropTag(), &B::PropLeft(), &B::PropTop(), &B::PropWidth(), &B::PropHeight(),
                &PropYellowColor(), &PropYellowSelColor(), &B::PropAngle(), &B::PropBrush(), &B::PropSelBrush(), &B::PropPen()},
               TextAndRest()),
        {}};
    return info;
}

TFlowCommentBlock::TFlowCommentBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    Drawer()->ReferenceRect = {0, 0, 100, 100};
    SetBounds(Left(), Top(), 100, 50);
    // Both colours repeat the default in the yellow property descriptors; change them together.
    SetColor(clYellow);
    SetSelColor(clYellow);
    Shadow()->SetVisible(true);
    SetShape(bsNoShape);
    CentreFirstCell(this);
    SetShapedOutline(true);
}

void TFlowCommentBlock::DrawShape(TCanvas* canvas, const TRect&, double)
{
    TBlockDrawer* d = Drawer();
    // Map belongs to TFlowchartBlock, which this class does not derive from, so the mapping is
    // repeated here.
    auto map = [d](int x, int y) { return d->ReferenceToRect(x, y); };
    // The cut corner runs from (90, 0) to (100, 20), which is 10 by 10 in a block of 100 by 50.
    // The fold drawn next shares that edge and goes on top of the body.
    canvas->Polygon(d->RotatePoints({map(0, 0), map(90, 0), map(100, 20), map(100, 100), map(0, 100), map(0, 0)}));
    // The folded corner.
    canvas->Polygon(d->RotatePoints({map(90, 20), map(90, 0), map(100, 20)}));
}

// ---- TFlowListBlock

namespace {

const TPropInfo& PropCaptionColor()
{
    // Unlike the caption and its font, this value is a field of the block and no cell holds it, so
    // it is left storable.
    static const TPropInfo p = props::Color<TFlowListBlock>("CaptionColor", &TFlowListBlock::CaptionColor, &TFlowListBlock::SetCaptionColor);
    return p;
}

// Caption and its font live in the caption cell, which TextCells stores.
const TPropInfo& PropCaption()
{
    static const TPropInfo p = props::NeverStored(props::String<TFlowListBlock>("Caption", &TFlowListBlock::Caption, &TFlowListBlock::SetCaption));
    return p;
}

const TPropInfo& PropCaptionFont()
{
    // There is no setter here: the getter hands out the caption cell's own font, to be changed in
    // place.
    static const TPropInfo p = props::NeverStored(props::Object<TFlowListBlock, TFont>("CaptionFont", &TFlowListBlock::CaptionFont));
    return p;
}

} // namespace

const TClassInfo& TFlowListBlock::StaticClassInfo()
{
    static const TClassInfo info{"TFlowListBlock", &TCustomDiagramBlock::StaticClassInfo(), CreateComponent<TFlowListBlock>,
        Concat({&B::PropName(), &B::PropTag(), &B::PropLeft(), &B::PropTop(), &B::PropWidth(), &B::PropHeight(),
                &PropYellowColor(), &PropYellowSelColor(), &PropCaptionColor(), &PropCaption(), &PropCaptionFont(),
                &B::PropAngle(), &B::PropBrush(), &B::PropSelBrush(), &B::PropPen()},
               TextAndRest()),
        {}};
    return info;
}

TFlowListBlock::TFlowListBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    Drawer()->ReferenceRect = {0, 0, 100, 200};
    SetBounds(Left(), Top(), 100, 200);
    // The handles are rebuilt after the reference rectangle has changed to 100 by 200.
    BuildHandles();
    SetColor(clYellow);
    SetSelColor(clYellow);
    Shadow()->SetVisible(true);
    SetShape(bsRectangle);
    CentreFirstCell(this);
    SetShapedOutline(true);
    FirstTextCell()->SetBounds(0, 20, 100, 200);
    // This call normally creates the caption cell. It has to follow CentreFirstCell, since the new
    // cell takes its settings from the body. White text goes with the navy default of the band.
    CaptionCell()->Font()->SetColor(clWhite);
}

TTextCell* TFlowListBlock::CaptionCell()
{
    TTextCells* cells = TextCells();
    // The caption is found by position alone, so whatever cell stands at index 1 is the caption.
    // Keep that order when adding cells.
    if (cells->Count() > 1)
        return cells->Items(1);
    TTextCell* body = FirstTextCell();
    TTextCell* caption = cells->AddItem();
    caption->Assign(*body);
    // Set after Assign so that the caption ends up on its own band, whatever was taken over from
    // the body.
    caption->SetBounds(0, 0, 100, 20);
    return caption;
}

QString TFlowListBlock::Caption() const
{
    // The cast is needed because looking up the caption may add its cell, so even a read can
    // change the block.
    return const_cast<TFlowListBlock*>(this)->CaptionCell()->Text();
}

void TFlowListBlock::SetCaption(const QString& value)
{
    CaptionCell()->SetText(value);
}

TFont* TFlowListBlock::CaptionFont() const
{
    return const_cast<TFlowListBlock*>(this)->CaptionCell()->Font();
}

void TFlowListBlock::SetCaptionFont(const TFont* value)
{
    // A null font leaves the caption's font as it is.
    if (value)
        CaptionCell()->Font()->Assign(*value);
}

void TFlowListBlock::SetCaptionColor(TColor value)
{
    // The comparison keeps setting the same colour from reporting a change.
    if (value != FCaptionColor) {
        FCaptionColor = value;
        Changed();
    }
}

void TFlowListBlock::DrawBlock(TCanvas* canvas, const TRect& r)
{
    TCustomDiagramBlock::DrawBlock(canvas, r);
    // A transparent block gets no band, as its solid fill would hide what lies behind.
    if (Transparent())
        return;
    // The band keeps the pen the canvas had before the block was painted.
    PenBrushGuard saved(canvas);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FCaptionColor);
    TBlockDrawer* d = Drawer();
    d->Load(canvas, r, Angle());
    // The band is 20 of 200 reference units, a tenth of the height: 20 at the default size, 30 in
    // a block 300 high. The corners are passed unturned, as the drawer received the angle in Load.
    TPoint a = d->ReferenceToRect(0, 0), b = d->ReferenceToRect(100, 20);
    d->DrawRect(a.X, a.Y, b.X, b.Y);
}

// ---- classes and registration

#define QM_FLOWCHART_CLASS(Cls)                                                                                    \
    const TClassInfo& Cls::StaticClassInfo()                                                                       \
    {                                                                                                              \
        static const TClassInfo info{#Cls, &TFlowchartBlock::StaticClassInfo(), CreateComponent<Cls>, PublishedProperties(), {}}; \
        return info;                                                                                               \
    }

// The macro turns the class name itself into the registered name, so renaming a class renames its
// type there too. A property added to PublishedProperties reaches every class listed here.
QM_FLOWCHART_CLASS(TFlowDecisionBlock)
QM_FLOWCHART_CLASS(TFlowActionBlock)
QM_FLOWCHART_CLASS(TFlowTerminalBlock)
QM_FLOWCHART_CLASS(TFlowDataBlock)
QM_FLOWCHART_CLASS(TFlowDocumentBlock)
QM_FLOWCHART_CLASS(TFlowInputBlock)
QM_FLOWCHART_CLASS(TDatabaseBlock)

#undef QM_FLOWCHART_CLASS

void RegisterFlowchartBlocks()
{
    // Asking for each class record here also builds it, since the records are function statics, so
    // registration does not depend on the order in which source files are initialised.
    const QString category = QStringLiteral("Flowchart");
    RegisterDControl(&TFlowDecisionBlock::StaticClassInfo(), {}, "Decision", category);
    RegisterDControl(&TFlowActionBlock::StaticClassInfo(), {}, "Action", category);
    RegisterDControl(&TFlowTerminalBlock::StaticClassInfo(), {}, "Terminal", category);
    RegisterDControl(&TFlowDataBlock::StaticClassInfo(), {}, "Data", category);
    RegisterDControl(&TFlowDocumentBlock::StaticClassInfo(), {}, "Document", category);
    RegisterDControl(&TFlowInputBlock::StaticClassInfo(), {}, "Input", category);
    RegisterDControl(&TFlowCommentBlock::StaticClassInfo(), {}, "Comment", category);
    RegisterDControl(&TFlowListBlock::StaticClassInfo(), {}, "List", category);
    RegisterDControl(&TDatabaseBlock::StaticClassInfo(), {}, "Database", category);
}
