/*
 * Implements the common behaviour of diagram blocks: property descriptors, bounds and angle,
 * appearance, joining a diagram, hit testing and painting. Most setters store a value and end in
 * Changed, while the pen, brushes and picture objects reach it through OnChange hooks. Geometry
 * goes through a drawer that has to be loaded with a rectangle and angle before it converts or
 * rotates points, and a later load replaces that state. GetSurroundPts supplies the outline for
 * hit tests and for most clip regions. Painting starts in Draw, which lets a diagram handler
 * replace DrawBlock and then adds the text cells.
 */
#include "blocks/CustomDiagramBlock.h"

#include <QImage>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "diagram/BlockDrawer.h"
#include "blocks/BlockShadow.h"
#include "blocks/DiagramGradient.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Pictures.h"
#include "diagram/Angles.h"
#include "diagram/Rounding.h"
#include "diagram/LinkPoint.h"

const TEnumInfo& BlockShapeInfo()
{
    // Built on the first call, so the descriptors that refer to it do not depend on the
    // initialisation order of static objects.
    static const TEnumInfo info{"TBlockShape", {"bsNoShape", "bsRectangle", "bsEllipse", "bsRoundRect", "bsDiamond"}};
    return info;
}

const TEnumInfo& BitmapModeInfo()
{
    static const TEnumInfo info{"TBitmapMode", {"bmStretch", "bmCenter", "bmTile"}};
    return info;
}

const TEnumInfo& PictureModeInfo()
{
    static const TEnumInfo info{"TPictureMode", {"pmStretch", "pmCenter", "pmTile"}};
    return info;
}

// ---- property descriptors

using B = TCustomDiagramBlock;

const TPropInfo& B::PropLeft()
{
    static const TPropInfo p = props::Int<B>("Left", &B::Left, &B::SetLeft);
    return p;
}

const TPropInfo& B::PropTop()
{
    static const TPropInfo p = props::Int<B>("Top", &B::Top, &B::SetTop);
    return p;
}

const TPropInfo& B::PropWidth()
{
    static const TPropInfo p = props::Int<B>("Width", &B::Width, &B::SetWidth);
    return p;
}

const TPropInfo& B::PropHeight()
{
    static const TPropInfo p = props::Int<B>("Height", &B::Height, &B::SetHeight);
    return p;
}

const TPropInfo& B::PropAngle()
{
    // A zero angle is never written (floating-point rule of the stream).
    static const TPropInfo p = props::Float<TDiagramControl>("Angle", &TDiagramControl::Angle, &TDiagramControl::SetAngle);
    return p;
}

const TPropInfo& B::PropBrush()
{
    static const TPropInfo p = props::Object<B, TBrush>("Brush", &B::Brush);
    return p;
}

const TPropInfo& B::PropSelBrush()
{
    static const TPropInfo p = props::Object<B, TBrush>("SelBrush", &B::SelBrush);
    return p;
}

const TPropInfo& B::PropColor()
{
    static const TPropInfo p = props::Color<B>("Color", &B::Color, &B::SetColor);
    return p;
}

const TPropInfo& B::PropSelColor()
{
    static const TPropInfo p = props::Color<B>("SelColor", &B::SelColor, &B::SetSelColor);
    return p;
}

const TPropInfo& B::PropPen()
{
    static const TPropInfo p = props::Object<B, TPen>("Pen", &B::Pen);
    return p;
}

const TPropInfo& B::PropShape()
{
    static const TPropInfo p = props::Enum<B, TBlockShape>("Shape", BlockShapeInfo(), &B::Shape, &B::SetShape);
    return p;
}

const TPropInfo& B::PropStrings()
{
    // Strings, Alignment, VertAlign and WordWrap are views of the first text cell, not fields of
    // the block, and all four descriptors are wrapped in NeverStored.
    static const TPropInfo p = props::NeverStored(props::StringList<B>("Strings", &B::Strings, &B::SetStrings));
    return p;
}

const TPropInfo& B::PropAlignment()
{
    static const TPropInfo p = props::NeverStored(props::Enum<B, TAlignment>("Alignment", AlignmentInfo(), &B::Alignment, &B::SetAlignment));
    return p;
}

const TPropInfo& B::PropVertAlign()
{
    static const TPropInfo p = props::NeverStored(props::Enum<B, TVertAlign>("VertAlign", VertAlignInfo(), &B::VertAlign, &B::SetVertAlign));
    return p;
}

const TPropInfo& B::PropWordWrap()
{
    static const TPropInfo p = props::NeverStored(props::Bool<B>("WordWrap", &B::WordWrap, &B::SetWordWrap));
    return p;
}

const TPropInfo& B::PropClipText()
{
    static const TPropInfo p = props::Bool<B>("ClipText", &B::ClipText, &B::SetClipText);
    return p;
}

const TPropInfo& B::PropMinWidth()
{
    static const TPropInfo p = props::Int<B>("MinWidth", &B::MinWidth, &B::SetMinWidth);
    return p;
}

const TPropInfo& B::PropMinHeight()
{
    static const TPropInfo p = props::Int<B>("MinHeight", &B::MinHeight, &B::SetMinHeight);
    return p;
}

const TPropInfo& B::PropShadow()
{
    static const TPropInfo p = props::Object<B, TBlockShadow>("Shadow", &B::Shadow);
    return p;
}

const TPropInfo& B::PropShowHint()
{
    static const TPropInfo p = props::StoredIf(
        props::Bool<TDiagramControl>("ShowHint", &TDiagramControl::ShowHint, &TDiagramControl::SetShowHint), &B::IsShowHintStored);
    return p;
}

const TPropInfo& B::PropGradient()
{
    static const TPropInfo p = props::Object<B, TDiagramGradient>("Gradient", &B::Gradient);
    return p;
}

const TPropInfo& B::PropBitmap()
{
    static const TPropInfo p = props::Object<B, TBitmap>("Bitmap", &B::Bitmap);
    return p;
}

const TPropInfo& B::PropBitmapMode()
{
    static const TPropInfo p = props::Enum<B, TBitmapMode>("BitmapMode", BitmapModeInfo(), &B::BitmapMode, &B::SetBitmapMode);
    return p;
}

const TPropInfo& B::PropBitmapTransparent()
{
    static const TPropInfo p = props::Bool<B>("BitmapTransparent", &B::BitmapTransparent, &B::SetBitmapTransparent);
    return p;
}

const TPropInfo& B::PropMetafile()
{
    static const TPropInfo p = props::Object<B, TMetafile>("Metafile", &B::Metafile);
    return p;
}

const TPropInfo& B::PropPicture()
{
    static const TPropInfo p = props::Object<B, TPicture>("Picture", &B::Picture);
    return p;
}

const TPropInfo& B::PropPictureMode()
{
    static const TPropInfo p = props::Enum<B, TPictureMode>("PictureMode", PictureModeInfo(), &B::PictureMode, &B::SetPictureMode);
    return p;
}

const TPropInfo& B::PropTransparent()
{
    static const TPropInfo p = props::Bool<B>("Transparent", &B::Transparent, &B::SetTransparent);
    return p;
}

const TPropInfo& B::PropExtraCollapsedNodes()
{
    static const TPropInfo p = props::StoredIf(
        props::Int<B>("CollapsedNodes", &B::CollapsedNodes, &B::SetCollapsedNodes), &B::IsCollapsedNodesStored);
    return p;
}

const TClassInfo& TCustomDiagramBlock::StaticClassInfo()
{
    // The class's own table holds the name, tag and bounds, with CollapsedNodes in a separate
    // list. The other descriptors defined above are not part of it.
    static const TClassInfo info{"TCustomDiagramBlock", &TDiagramControl::StaticClassInfo(), {},
        {&PropName(), &PropTag(), &PropLeft(), &PropTop(), &PropWidth(), &PropHeight()},
        {&PropExtraCollapsedNodes()}};
    return info;
}

// ---- life

TCustomDiagramBlock::TCustomDiagramBlock(TComponent* owner)
    : TDiagramControl(owner)
    , FShadow(this)
    , FGradient(this)
{
    // One handler serves the brushes, pen, bitmap, metafile and picture, so editing any of them in
    // place can repaint the block without going through a block setter. It captures this, so it
    // must not be called after the block is gone.
    auto redraw = [this](TObject*) { Changed(); };
    for (TBrush* b : {FBrush.get(), FSelBrush.get()}) {
        // Colour and style are set before OnChange is attached, so these initial values cannot
        // call Changed on a block still under construction.
        b->SetColor(clBlack);
        b->SetStyle(bsClear);
        b->SetOwner(this);
        b->OnChange = redraw;
    }
    FPen->SetOwner(this);
    FPen->OnChange = redraw;
    FBitmap->SetOwner(this);
    FBitmap->OnChange = redraw;
    FMetafile->SetOwner(this);
    FMetafile->OnChange = redraw;
    FPicture->SetOwner(this);
    FPicture->OnChange = redraw;
    // One text cell over the whole reference rectangle.
    FirstTextCell()->SetBounds(0, 0, 100, 100);
    BuildHandles();
}

TCustomDiagramBlock::~TCustomDiagramBlock()
{
    // This has to happen here, while the block's members still exist: once the base destructor
    // runs, virtual calls no longer reach this class.
    ReleaseFromDiagram();
}

// ---- bounds and angle

void TCustomDiagramBlock::SetBounds(const TRect& rect)
{
    // The comparison below uses the normalised rectangle, so input that normalises to the current
    // bounds ends without any notification.
    TRect r = NormalizeRect(rect);
    if (r == BlockRect())
        return;
    FLeft = r.Left;
    FTop = r.Top;
    FWidth = r.Width();
    FHeight = r.Height();
    // A block outside a diagram just keeps its new bounds; there are no links, modified state or
    // view to tell.
    TDiagramDocument* d = Diagram();
    if (!d)
        return;
    // A move of the whole selection tells attached lines once it is done.
    if (!d->Moving())
        NotifyAnchoredLinks(false);
    d->NotifyModified();
    // The BoundsChanged hook is held back while reading or loading, but the Changed call after it
    // is not.
    if (!IsReading() && !IsLoading())
        BoundsChanged();
    Changed();
}

void TCustomDiagramBlock::SetAngle(double value)
{
    // Checked before anything is stored, so NaN or infinity leaves the old angle in place. NaN
    // would also slip past the equality test, since it equals nothing.
    if (!std::isfinite(value))
        throw EConvertError("Invalid floating point operation");
    // Compares the value as given, before normalising. Passing 370 to a block at 10 degrees
    // therefore still goes on to AngleChanged and Changed.
    if (value == FAngle)
        return;
    FAngle = qm::NormalizeDegrees(value);
    AngleChanged();
    Changed();
}

void TCustomDiagramBlock::MoveBy(int dx, int dy)
{
    // Going through SetBounds changes both coordinates in one step, with one round of
    // notifications, and a move by 0, 0 does nothing.
    SetBounds(Bounds(FLeft + dx, FTop + dy, FWidth, FHeight));
}

TRect TCustomDiagramBlock::GetSurroundRect() const
{
    // Rotates the four corners of the block rectangle and takes their smallest and largest
    // coordinates, giving the upright box round the turned block. A block 100 wide and 40 high,
    // turned by 90 degrees, gives a box about 40 wide and 100 high. The corners are those of the
    // rectangle, not of the shape, so the box round a turned ellipse can be larger than the
    // ellipse itself.
    TBlockDrawer* d = Drawer();
    d->Load(nullptr, BlockRect(), Angle());
    TRect b = BlockRect();
    TPointArray corners = d->RotatePoints({{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}});
    TRect r{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (const TPoint& p : corners) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

TRect TCustomDiagramBlock::TranslateCellRect(const TRect& cellRect) const
{
    TBlockDrawer* d = Drawer();
    // Loaded with angle 0 on purpose of the result: a TRect can only describe an upright cell, so
    // the block's rotation is left out here.
    d->Load(nullptr, BlockRect(), 0);
    TPoint a = d->ReferenceToRect(cellRect.Left, cellRect.Top);
    TPoint b = d->ReferenceToRect(cellRect.Right, cellRect.Bottom);
    return {a.X, a.Y, b.X, b.Y};
}

TPoint TCustomDiagramBlock::GetLinkPointPosition(const TLinkPoint* linkPoint) const
{
    TBlockDrawer* d = Drawer();
    d->Load(nullptr, BlockRect(), Angle());
    // The link point is kept in reference coordinates. It is first scaled into the block rectangle
    // and only then rotated, because the rotation works on diagram coordinates; the other order
    // would distort the position in blocks that are not square.
    TPoint p = d->ReferenceToRect(linkPoint->OrX(), linkPoint->OrY());
    return d->RotatePoint(p);
}

// ---- look

void TCustomDiagramBlock::SetBrush(const TBrush* value)
{
    // Null is ignored here and in the SelBrush, Pen, Shadow and Gradient setters. The value is
    // assigned into the block's existing object, so the pointer to it and the hooks set in the
    // constructor are kept.
    if (value)
        FBrush->Assign(*value);
}

void TCustomDiagramBlock::SetSelBrush(const TBrush* value)
{
    if (value)
        FSelBrush->Assign(*value);
}

void TCustomDiagramBlock::SetPen(const TPen* value)
{
    if (value)
        FPen->Assign(*value);
}

void TCustomDiagramBlock::SetShadow(const TBlockShadow* value)
{
    if (value)
        FShadow->Assign(*value);
}

void TCustomDiagramBlock::SetGradient(const TDiagramGradient* value)
{
    if (value)
        FGradient->Assign(*value);
}

void TCustomDiagramBlock::SetBitmap(const TBitmap* value)
{
    // For the bitmap, metafile and picture, null means empty: the content is cleared instead of
    // being left as it was.
    if (value)
        FBitmap->Assign(*value);
    else
        FBitmap->SetImage(QImage());
}

void TCustomDiagramBlock::SetMetafile(const TMetafile* value)
{
    if (value)
        FMetafile->Assign(*value);
    else
        FMetafile->Clear();
}

void TCustomDiagramBlock::SetPicture(const TPicture* value)
{
    if (value)
        FPicture->Assign(*value);
    else
        FPicture->SetGraphic(nullptr);
}

namespace {
// Stores the value and tells whether it differed, so that the setters below call Changed only for
// a real change.
template <class T>
bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void TCustomDiagramBlock::SetColor(TColor value)
{
    if (Store(FColor, value))
        Changed();
}

void TCustomDiagramBlock::SetSelColor(TColor value)
{
    if (Store(FSelColor, value))
        Changed();
}

void TCustomDiagramBlock::SetShape(TBlockShape value)
{
    if (Store(FShape, value))
        Changed();
}

void TCustomDiagramBlock::SetTransparent(bool value)
{
    if (Store(FTransparent, value))
        Changed();
}

void TCustomDiagramBlock::SetClipText(bool value)
{
    if (Store(FClipText, value))
        Changed();
}

void TCustomDiagramBlock::SetBitmapMode(TBitmapMode value)
{
    if (Store(FBitmapMode, value))
        Changed();
}

void TCustomDiagramBlock::SetPictureMode(TPictureMode value)
{
    if (Store(FPictureMode, value))
        Changed();
}

bool TCustomDiagramBlock::BitmapTransparent() const
{
    return FBitmap->Transparent();
}

void TCustomDiagramBlock::SetBitmapTransparent(bool value)
{
    // The flag lives in the bitmap, not in the block, so there is no Changed call here; the
    // bitmap's OnChange is the route to a repaint.
    FBitmap->SetTransparent(value);
}

// ---- text of the first cell

QStringList TCustomDiagramBlock::Strings() const
{
    // Read as a string list reads text: a break at the very end (the editor
    // ends every line with one) adds no empty line.
    return HasTextCells() ? SplitTextLines(TextCells()->Items(0)->Text()) : QStringList{};
}

void TCustomDiagramBlock::SetStrings(const QStringList& value)
{
    FirstTextCell()->SetText(JoinTextLines(value));
    Changed();
}

TAlignment TCustomDiagramBlock::Alignment() const
{
    // A block can be without text cells, and Items(0) must not be asked for then. The getters
    // answer with fixed values instead: centred, top aligned, word wrap on and no lines.
    return HasTextCells() ? TextCells()->Items(0)->Alignment() : taCenter;
}

void TCustomDiagramBlock::SetAlignment(TAlignment value)
{
    FirstTextCell()->SetAlignment(value);
}

TVertAlign TCustomDiagramBlock::VertAlign() const
{
    return HasTextCells() ? TextCells()->Items(0)->VertAlign() : vaTop;
}

void TCustomDiagramBlock::SetVertAlign(TVertAlign value)
{
    FirstTextCell()->SetVertAlign(value);
}

bool TCustomDiagramBlock::WordWrap() const
{
    return HasTextCells() ? TextCells()->Items(0)->WordWrap() : true;
}

void TCustomDiagramBlock::SetWordWrap(bool value)
{
    FirstTextCell()->SetWordWrap(value);
}

// ---- hints

void TCustomDiagramBlock::SetShowHint(bool value)
{
    // Setting the value already in force leaves ParentShowHint alone; only a differing value
    // detaches the block from the parent's setting.
    if (value == ShowHint())
        return;
    // The qualified calls go straight to the base class. An unqualified SetShowHint would call
    // this method again.
    TDiagramControl::SetShowHint(value);
    TDiagramControl::SetParentShowHint(false);
}

void TCustomDiagramBlock::Loaded()
{
    TDiagramControl::Loaded();
    // The flag is already true; it is set again for the effect of the call once loading has ended,
    // as DiagramChanging does after a join.
    if (ParentShowHint())
        SetParentShowHint(true);
}

// ---- collapsed link points

int TCustomDiagramBlock::CollapsedNodes() const
{
    // Packs the collapsed flags into one integer, bit i for link point i. Points 0 and 3 collapsed
    // give 1 + 8 = 9. The index wraps at 32, so point 33 shares bit 1 with point 1. Unsigned
    // arithmetic keeps the shift into bit 31 well defined.
    std::uint32_t bits = 0;
    for (int i = 0; i < LinkPoints()->Count(); ++i)
        if (LinkPoints()->Items(i)->Collapsed())
            bits |= 1u << (i % 32);
    return int(bits);
}

void TCustomDiagramBlock::SetCollapsedNodes(int value)
{
    // Bits only switch the flag on; a zero bit leaves its point as it is. The link points must
    // already exist, since a bit without a point has no effect.
    auto bits = std::uint32_t(value);
    for (int i = 0; i < LinkPoints()->Count(); ++i)
        if (bits & (1u << (i % 32)))
            LinkPoints()->Items(i)->SetCollapsedFlag(true);
}

// ---- joining

void TCustomDiagramBlock::DiagramChanging(TDiagramDocument* oldDiagram, TDiagramDocument* newDiagram)
{
    // The old diagram is left before the new one is joined. Attached links are told first, while
    // the block is still in the old diagram's list.
    if (oldDiagram) {
        NotifyAnchoredLinks(true);
        oldDiagram->RemoveBlock(this);
    }
    if (newDiagram) {
        newDiagram->AddBlock(this);
        // The insert event is raised after AddBlock, so the handler finds the block in the
        // diagram. It is not raised for blocks that arrive while a diagram is loading.
        if (!newDiagram->IsLoading() && newDiagram->OnInsertBlock)
            newDiagram->OnInsertBlock(newDiagram, this);
        newDiagram->NotifyModified();
        // The font and hint setting come from the diagram, so they are applied only after the
        // block has joined it.
        ApplyDiagramFont();
        if (ParentShowHint())
            SetParentShowHint(true);
    }
}

void TCustomDiagramBlock::SelectedChanged()
{
    if (Diagram())
        Changed();
}

// ---- outline, hit test, clipping

void TCustomDiagramBlock::GetSurroundPts(TPointArray& pts) const
{
    // BuildSurroundPts relies on this load for its scaling and rotation, and a handler may use the
    // drawer too.
    Drawer()->Load(nullptr, BlockRect(), Angle());
    pts.clear();
    if (TDiagramDocument* d = Diagram(); d && d->OnGetSurroundPts) {
        d->OnGetSurroundPts(d, const_cast<TCustomDiagramBlock*>(this), pts);
        // The handler may have used the drawer for its own points.
        Drawer()->Load(nullptr, BlockRect(), Angle());
    }
    // Fewer than three points enclose no area, so an empty or unfinished answer from the handler
    // is replaced by the built-in outline.
    if (pts.size() < 3) {
        pts.clear();
        BuildSurroundPts(pts);
    }
}

TPointArray TCustomDiagramBlock::GetSurroundPts() const
{
    TPointArray pts;
    GetSurroundPts(pts);
    return pts;
}

void TCustomDiagramBlock::BuildSurroundPts(TPointArray& pts) const
{
    // Precondition: the drawer is loaded with the block rectangle and angle, as GetSurroundPts
    // does. Ellipse and round rectangle points start in diagram coordinates and are only rotated;
    // the diamond and rectangle start in reference coordinates, so they are scaled first.
    TBlockDrawer* d = Drawer();
    const TRect b = BlockRect();
    switch (FShape) {
    case bsEllipse:
        pts = d->RotatePoints(EllipsePoints(b.Left, b.Top, b.Right, b.Bottom, 0, 360, true));
        return;
    case bsRoundRect:
        // The corner size is a quarter of each side, the same rule as in DrawShape and
        // CreateShapeRegion. A block of 100 by 60 gets 25 and 15. The three places must agree, or
        // clipping and hit tests would not follow the painted corners.
        pts = d->RotatePoints(RoundRectPoints(b.Left, b.Top, b.Right, b.Bottom, qm::Div(b.Right - b.Left, 4),
                                              qm::Div(b.Bottom - b.Top, 4)));
        return;
    case bsDiamond: {
        const TRect& o = d->ReferenceRect;
        int mx = qm::Mid(o.Left, o.Right), my = qm::Mid(o.Top, o.Bottom);
        // The first point is repeated at the end to close the outline.
        TPointArray ref{{o.Left, my}, {mx, o.Top}, {o.Right, my}, {mx, o.Bottom}, {o.Left, my}};
        pts.clear();
        for (const TPoint& p : ref)
            pts.push_back(d->RotatePoint(d->ReferenceToRect(p.X, p.Y)));
        return;
    }
    // A block without a shape still gets the rectangle as its outline, so it can be clicked,
    // caught by the rubber band and used for clipping although DrawShape paints nothing.
    case bsNoShape:
    case bsRectangle: {
        const TRect& o = d->ReferenceRect;
        TPointArray ref{{o.Left, o.Top}, {o.Right, o.Top}, {o.Right, o.Bottom}, {o.Left, o.Bottom}, {o.Left, o.Top}};
        pts.clear();
        for (const TPoint& p : ref)
            pts.push_back(d->RotatePoint(d->ReferenceToRect(p.X, p.Y)));
        return;
    }
    }
}

bool TCustomDiagramBlock::MeetsRubberBand(const TRect& rect) const
{
    QRect area(rect.Left, rect.Top, rect.Width(), rect.Height());
    // Overlap with the outline is enough; the block need not lie wholly inside. The outline is
    // tested rather than the bounding box, so a band that only crosses the empty corner of a
    // diamond misses it. An empty band selects nothing.
    return !area.isEmpty() && TCanvas::PolygonRegion(GetSurroundPts()).intersects(area);
}

void TCustomDiagramBlock::SnapOnJoin()
{
    // The point starts as the block's top left corner and is handed to the diagram to adjust; a
    // false result leaves the block where it is.
    TPoint p{Left(), Top()};
    if (!Diagram() || !Diagram()->ForcedGridPoint(p))
        return;
    SetTop(p.Y);
    SetLeft(p.X);
}

bool TCustomDiagramBlock::PointInControl(TPoint p) const
{
    // Both the point and the outline are in diagram coordinates, so neither goes through ToCanvas.
    return TCanvas::PolygonRegion(GetSurroundPts()).contains(QPoint(p.X, p.Y));
}

TPoint TCustomDiagramBlock::ToCanvas(TPoint p) const
{
    TDiagramDocument* d = Diagram();
    return d ? d->DrawContext().ToDevice(p) : p;
}

bool TCustomDiagramBlock::DrawingPages() const
{
    TDiagramDocument* d = Diagram();
    return d && d->DrawContext().DrawsPages();
}

TSize TCustomDiagramBlock::ScaledSize(int width, int height) const
{
    TDiagramDocument* d = Diagram();
    if (!d)
        return {width, height};
    // Converting a rectangle and measuring the result leaves only the scale, because a shift of
    // the origin cancels out in the subtraction.
    TRect r = d->DrawContext().ToDevice(TRect{0, 0, width, height});
    return {r.Right - r.Left, r.Bottom - r.Top};
}

QRegion TCustomDiagramBlock::CreateShapeRegion() const
{
    const TRect b = BlockRect();
    // An upright ellipse or round rectangle has a direct region, built from two converted corners
    // without asking GetSurroundPts. Everything else is turned into a polygon from the outline,
    // converted point by point to canvas coordinates.
    if (Angle() == 0 && (FShape == bsEllipse || FShape == bsRoundRect)) {
        TPoint lt = ToCanvas({b.Left, b.Top});
        TPoint rb = ToCanvas({b.Right, b.Bottom});
        TRect c{lt.X, lt.Y, rb.X, rb.Y};
        if (FShape == bsEllipse)
            return TCanvas::EllipseRegion(c);
        return TCanvas::RoundRectRegion(c, qm::Div(c.Right - c.Left, 4), qm::Div(c.Bottom - c.Top, 4));
    }
    TPointArray pts = GetSurroundPts();
    for (TPoint& p : pts)
        p = ToCanvas(p);
    return TCanvas::PolygonRegion(pts);
}

void TCustomDiagramBlock::ClipToShape(TCanvas* canvas) const
{
    // The previous clip is dropped first, so the shape replaces it. Painting code in this file
    // holds a ClipGuard around the call.
    canvas->RemoveClip();
    canvas->SelectClipRegion(CreateShapeRegion());
}

void TCustomDiagramBlock::RemoveClip(TCanvas* canvas) const
{
    canvas->RemoveClip();
}

// ---- painting

void TCustomDiagramBlock::Draw(TCanvas* canvas, const TRect& rect)
{
    // Loaded before the event so that a handler can already use the drawer for this block.
    Drawer()->Load(canvas, rect, Angle());
    TDiagramDocument* d = Diagram();
    bool painted = false;
    if (d && d->OnDrawBlock)
        d->OnDrawBlock(d, this, canvas, rect, painted);
    // A handler that sets painted replaces only the block's body; the text cells and the
    // after-draw call still follow. Without a diagram the body is all that is drawn.
    if (!d || !painted)
        DrawBlock(canvas, rect);
    if (!d)
        return;
    if (FClipText) {
        ClipGuard clip(canvas);
        ClipToShape(canvas);
        DrawCells(canvas);
    } else {
        DrawCells(canvas);
    }
    d->DoAfterDrawBlock(this, canvas, rect);
}

void TCustomDiagramBlock::DrawShape(TCanvas* canvas, const TRect& r, double angle)
{
    // The handler may take over the figure. If it leaves painted false, the built-in shape is
    // drawn on top of whatever it did.
    if (TDiagramDocument* d = Diagram(); d && d->OnDrawShape) {
        bool painted = false;
        d->OnDrawShape(d, this, canvas, r, angle, painted);
        if (painted)
            return;
    }
    TBlockDrawer* dr = Drawer();
    switch (FShape) {
    case bsNoShape:
        break;
    case bsRectangle:
        dr->DrawRect(r.Left, r.Top, r.Right, r.Bottom);
        break;
    case bsEllipse:
        // The canvas calls for ellipses and round rectangles take only an upright box, so turned
        // ones are drawn as rotated polygons. The upright calls get a right and bottom edge one
        // larger than the polygon points do.
        if (angle == 0)
            canvas->Ellipse(r.Left, r.Top, r.Right + 1, r.Bottom + 1);
        else
            canvas->Polygon(dr->RotatePoints(EllipsePoints(r.Left, r.Top, r.Right, r.Bottom, 0, 360, true)));
        break;
    case bsRoundRect: {
        int w = qm::Div(r.Right - r.Left, 4), h = qm::Div(r.Bottom - r.Top, 4);
        if (angle == 0)
            canvas->RoundRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1, w, h);
        else
            canvas->Polygon(dr->RotatePoints(RoundRectPoints(r.Left, r.Top, r.Right, r.Bottom, w, h)));
        break;
    }
    case bsDiamond: {
        int mx = qm::Mid(r.Left, r.Right), my = qm::Mid(r.Top, r.Bottom);
        // These points are passed unturned; the drawer brings in the angle from its last load,
        // which is why DrawBlock reloads it before each figure.
        dr->DrawPolygon({{r.Left, my}, {mx, r.Top}, {r.Right, my}, {mx, r.Bottom}});
        break;
    }
    }
}

void TCustomDiagramBlock::DrawBlock(TCanvas* canvas, const TRect& r)
{
    // Layers are painted from back to front: shadow, plain fill, gradient, brush and outline,
    // bitmap, metafile, picture. Changing the order would let a lower layer cover a higher one.
    PenBrushGuard saved(canvas);
    const bool selected = Selected();
    auto drawShape = [&](const TRect& rect) {
        // The drawer is reloaded for every figure because the shadow uses a shifted rectangle and
        // an event handler may have loaded its own.
        Drawer()->Load(canvas, rect, Angle());
        DrawShape(canvas, rect, Angle());
    };

    if (FShadow->Visible()) {
        PenBrushGuard shadowSaved(canvas);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetColor(FShadow->Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(FShadow->Color());
        TPoint offset{FShadow->HOffset(), FShadow->VOffset()};
        if (Diagram()) {
            // The shadow offset is in diagram units, while r is in canvas units. Subtracting the
            // converted origin leaves the scaled distance alone: if 2, 2 becomes 14, 14 and the
            // origin becomes 10, 10, the shadow moves by 4, 4.
            TPoint a = ToCanvas(offset), o = ToCanvas({0, 0});
            offset = {a.X - o.X, a.Y - o.Y};
        }
        drawShape({r.Left + offset.X, r.Top + offset.Y, r.Right + offset.X, r.Bottom + offset.Y});
    }
    if (!FTransparent) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(selected ? FSelColor : FColor);
        canvas->Pen()->Assign(*FPen);
        drawShape(r);
    }
    if (FGradient->Visible()) {
        ClipGuard clip(canvas);
        // The gradient is clipped to the shape but still paints over the inner part of the
        // outline, which is why the figure is drawn again afterwards.
        ClipToShape(canvas);
        FGradient->Paint(canvas, r, Angle());
    }
    // Over the opaque fill, a clear brush would only outline the figure again
    // with the same pen, which changes no pixel; a printed page would carry
    // every outline twice.
    const TBrush& brush = selected ? *FSelBrush : *FBrush;
    const TDiagramDocument* d = Diagram();
    // The second pass may be skipped only when all of this holds: the first pass drew the outline,
    // no gradient covered it, the brush adds nothing, the pen simply overwrites, and no handler
    // draws the shape. Other pen modes combine with the pixels below, so drawing twice gives a
    // different result.
    const bool outlined = !FTransparent && !FGradient->Visible() && brush.Style() == bsClear && FPen->Mode() == pmCopy
        && !(d && d->OnDrawShape);
    if (!outlined) {
        canvas->Pen()->Assign(*FPen);
        canvas->Brush()->Assign(brush);
        drawShape(r);
    }
    if (!FBitmap->Empty()) {
        ClipGuard clip(canvas);
        ClipToShape(canvas);
        DrawBitmap(canvas, r);
    }
    if (!FMetafile->Empty()) {
        ClipGuard clip(canvas);
        ClipToShape(canvas);
        DrawMetafile(canvas, r);
    }
    if (FPicture->Width() != 0 || FPicture->Height() != 0) {
        ClipGuard clip(canvas);
        ClipToShape(canvas);
        DrawPicture(canvas, r);
    }
}

// ---- pictures

namespace {

// A copy of a bitmap stretched to a size, keeping its transparency settings.
std::unique_ptr<TBitmap> Stretched(const TBitmap& source, int width, int height)
{
    auto out = std::make_unique<TBitmap>();
    // Sizes below 1 are raised to 1, since QImage::scaled returns a null image for an empty size.
    out->SetImage(source.Image().scaled(std::max(1, width), std::max(1, height)).convertToFormat(QImage::Format_RGB32));
    out->AssignTransparency(source);
    return out;
}

} // namespace

void TCustomDiagramBlock::DrawBitmap(TCanvas* canvas, const TRect& r)
{
    if (!Diagram() || FBitmap->Empty())
        return;
    const int cx = qm::Mid(r.Left, r.Right), cy = qm::Mid(r.Top, r.Bottom);
    const double angle = Angle();
    // Turned bitmaps leave out the colour that fills their uncovered corners.
    auto drawTurned = [&](const TBitmap& bmp) {
        TBitmap turned;
        TColor fill = RotateBitmap(bmp, turned, angle);
        // The turned bitmap has its own size, so it is placed by its centre on the block's centre
        // and not by a corner.
        DrawTransparentBitmap(canvas, turned, cx - qm::Div(turned.Width(), 2), cy - qm::Div(turned.Height(), 2), fill);
    };
    switch (FBitmapMode) {
    case bmStretch:
        if (angle == 0)
            FBitmap->Draw(canvas, r);
        else
            drawTurned(*Stretched(*FBitmap, r.Right - r.Left, r.Bottom - r.Top));
        break;
    case bmCenter: {
        TSize s = ScaledSize(FBitmap->Width(), FBitmap->Height());
        if (angle == 0) {
            // A scaled bitmap of 30 by 20 on a centre of 50, 50 is drawn from 35, 40 to 65, 60.
            FBitmap->Draw(canvas, {cx - qm::Div(s.cx, 2), cy - qm::Div(s.cy, 2), cx + qm::Div(s.cx, 2), cy + qm::Div(s.cy, 2)});
        } else if (s.cx != FBitmap->Width() || s.cy != FBitmap->Height() || DrawingPages()) {
            drawTurned(*Stretched(*FBitmap, s.cx, s.cy));
        } else {
            drawTurned(*FBitmap);
        }
        break;
    }
    case bmTile: {
        TSize s = ScaledSize(FBitmap->Width(), FBitmap->Height());
        // The sizes are also the loop steps below; a zoom that shrinks the tile to 0 would
        // otherwise keep the loops from ever advancing.
        const int tw = std::max(1, s.cx), th = std::max(1, s.cy);
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        if (w <= 0 || h <= 0)
            break;
        // The tiles are collected in an image of exactly the block's size. That cuts off the last
        // row and column at the edge and lets the whole pattern be turned as one bitmap.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the canvas before the finished image is handed on.
            TCanvas tc(&image);
            QImage tile = FBitmap->Image().scaled(tw, th);
            for (int y = 0; y < h; y += th)
                for (int x = 0; x < w; x += tw)
                    tc.Draw(x, y, tile);
        }
        TBitmap tiled;
        tiled.SetImage(image);
        tiled.AssignTransparency(*FBitmap);
        if (angle == 0) {
            tiled.Draw(canvas, Bounds(r.Left, r.Top, w, h));
        } else {
            TBitmap turned;
            RotateBitmap(tiled, turned, angle);
            turned.AssignTransparency(*FBitmap);
            turned.Draw(canvas, Bounds(cx - qm::Div(turned.Width(), 2), cy - qm::Div(turned.Height(), 2),
                                       turned.Width(), turned.Height()));
        }
        break;
    }
    }
}

void TCustomDiagramBlock::DrawRotated(TCanvas* canvas, const TGraphic& graphic, const TRect& q)
{
    // The guard spans the whole method so that the rotation does not carry over into later
    // painting.
    WorldTransformGuard keep(canvas);
    double a = Angle() * M_PI / 180.0;
    double c = std::cos(a), s = std::sin(a);
    // The origin moves to the centre of q and the axes turn with the block, so the graphic is
    // drawn into a box around 0, 0. A q of 100 by 40 becomes -50, -20 to 50, 20.
    canvas->SetWorldTransform({c, s, -s, c, double(q.Left + qm::Div(q.Right - q.Left, 2)),
                               double(q.Top + qm::Div(q.Bottom - q.Top, 2))});
    int w = q.Right - q.Left, h = q.Bottom - q.Top;
    graphic.Draw(canvas, {-qm::Div(w, 2), -qm::Div(h, 2), qm::Div(w, 2), qm::Div(h, 2)});
}

void TCustomDiagramBlock::DrawMetafile(TCanvas* canvas, const TRect& r)
{
    if (!Diagram() || FMetafile->Empty())
        return;
    if (Angle() == 0)
        FMetafile->Draw(canvas, r);
    else
        DrawRotated(canvas, *FMetafile, r);
}

void TCustomDiagramBlock::DrawPicture(TCanvas* canvas, const TRect& r)
{
    const TGraphic* g = FPicture->Graphic();
    // Without a diagram no picture is drawn. One size may be zero, as the test here and in
    // DrawBlock rejects a picture only when both are.
    if (!Diagram() || !g || (FPicture->Width() == 0 && FPicture->Height() == 0))
        return;
    const int cx = qm::Mid(r.Left, r.Right), cy = qm::Mid(r.Top, r.Bottom);
    const double angle = Angle();
    switch (FPictureMode) {
    case pmStretch:
        if (angle == 0)
            g->Draw(canvas, r);
        else
            DrawRotated(canvas, *g, r);
        break;
    case pmCenter: {
        TSize s = ScaledSize(FPicture->Width(), FPicture->Height());
        TRect q{cx - qm::Div(s.cx, 2), cy - qm::Div(s.cy, 2), cx + qm::Div(s.cx, 2), cy + qm::Div(s.cy, 2)};
        if (angle == 0)
            g->Draw(canvas, q);
        else
            DrawRotated(canvas, *g, q);
        break;
    }
    case pmTile: {
        TSize s = ScaledSize(FPicture->Width(), FPicture->Height());
        const int tw = std::max(1, s.cx), th = std::max(1, s.cy);
        // Unlike the bitmap case, tiles go straight to the canvas, and the last ones may reach
        // past the area. The shape clip set by DrawBlock cuts them off, so a new caller needs a
        // clip of its own.
        auto tile = [&](const TRect& area) {
            for (int y = area.Top; y < area.Bottom; y += th)
                for (int x = area.Left; x < area.Right; x += tw)
                    g->Draw(canvas, {x, y, x + tw, y + th});
        };
        if (angle == 0) {
            tile(r);
        } else {
            WorldTransformGuard keep(canvas);
            double a = angle * M_PI / 180.0;
            double c = std::cos(a), s2 = std::sin(a);
            // Same rotation about the centre as in DrawRotated, but set once for all tiles, so the
            // grid turns as a whole.
            canvas->SetWorldTransform({c, s2, -s2, c, double(r.Left + qm::Div(r.Right - r.Left, 2)),
                                       double(r.Top + qm::Div(r.Bottom - r.Top, 2))});
            int hw = qm::Div(r.Right - r.Left, 2), hh = qm::Div(r.Bottom - r.Top, 2);
            // Starting at -hw, -hh keeps the first tile in the block's own top left corner, as in
            // the upright case.
            tile({-hw, -hh, hw, hh});
        }
        break;
    }
    }
}

void TCustomDiagramBlock::PointInsertDrag(TInsertDragInfo&)
{
}
