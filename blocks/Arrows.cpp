/*
 * Draws block arrows as polygons whose corners are formulas of two numbers, L and W, and lets the
 * user drag one handle to change both. Each shape supplies Outline, HandlePoint and LinkPlaces in
 * a 100 x 100 reference square, and TCustomArrowBlock does the rest. A changed value is clamped,
 * then the handle and link points are placed again, attached lines are notified and the change is
 * reported. For drawing, the block's drawer scales the corners to its loaded rectangle and turns
 * them. The drawer is shared state, so code that needs diagram positions loads it with the block's
 * rectangle first.
 */
#include "blocks/Arrows.h"

#include <algorithm>

#include "diagram/ComponentFactory.h"
#include "diagram/BlockDrawer.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Registry.h"
#include "diagram/DragInfo.h"
#include "diagram/StretchHandle.h"

namespace {

using B = TCustomDiagramBlock;
using A = TCustomArrowBlock;

// A new arrow does not start at 0, so a 0 must be written.
TPropInfo Float(const QString& name, double (A::*get)() const, void (A::*set)(double))
{
    TPropInfo p = props::Float<A>(name, get, set);
    p.StoreZero = true;
    return p;
}

// PublishedProperties stores the addresses of these descriptors, so each one is a function-local
// static: built at the first call and at the same address from then on.
const TPropInfo& PropShaftLength()
{
    static const TPropInfo p = Float("ShaftLength", &A::ShaftLength, &A::SetShaftLength);
    return p;
}

const TPropInfo& PropShaftWidth()
{
    static const TPropInfo p = Float("ShaftWidth", &A::ShaftWidth, &A::SetShaftWidth);
    return p;
}

const TPropInfo& PropMaxShaftLength()
{
    static const TPropInfo p = Float("MaxShaftLength", &A::MaxShaftLength, &A::SetMaxShaftLength);
    return p;
}

const TPropInfo& PropMinShaftLength()
{
    static const TPropInfo p = Float("MinShaftLength", &A::MinShaftLength, &A::SetMinShaftLength);
    return p;
}

const TPropInfo& PropMaxShaftWidth()
{
    static const TPropInfo p = Float("MaxShaftWidth", &A::MaxShaftWidth, &A::SetMaxShaftWidth);
    return p;
}

const TPropInfo& PropMinShaftWidth()
{
    static const TPropInfo p = Float("MinShaftWidth", &A::MinShaftWidth, &A::SetMinShaftWidth);
    return p;
}

// With crossed limits lo = 80 and hi = 20, an x of 50 first drops to 20 and then rises to 80.
double Clamp(double x, double lo, double hi)
{
    // The upper limit first, so that crossed limits leave the lower one in force.
    return std::max(std::min(x, hi), lo);
}

// Sets a flag for the length of a scope, also when drawing fails.
class FlagScope {
public:
    // The flag is held by reference and must outlive the scope. The destructor writes false rather
    // than the earlier value, so two scopes on one flag must not be nested.
    explicit FlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~FlagScope() { FFlag = false; }
    // A copy would clear the flag when it is destroyed, while the first scope is still running.
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& FFlag;
};

} // namespace

// ---- TCustomArrowBlock

const TPropList& TCustomArrowBlock::PublishedProperties()
{
    static const TPropList list{&B::PropName(), &B::PropTag(), &B::PropLeft(), &B::PropTop(), &B::PropWidth(),
        &B::PropHeight(), &B::PropAngle(), &B::PropBrush(), &B::PropSelBrush(), &B::PropColor(), &B::PropSelColor(),
        &B::PropPen(), &B::PropStrings(), &B::PropAlignment(), &B::PropVertAlign(), &B::PropClipText(),
        &B::PropWordWrap(), &B::PropTextCells(), &B::PropRestrictions(), &B::PropFont(), &B::PropDiagramFont(),
        &B::PropMinWidth(), &B::PropMinHeight(), &B::PropShadow(), &B::PropShowHint(), &B::PropHint(),
        &B::PropParentShowHint(), &B::PropGradient(), &B::PropBitmap(), &B::PropBitmapMode(), &B::PropCursor(),
        &B::PropStringData(), &B::PropVisible(), &B::PropLayer(),
        // The values come before their limits: a stored value is clamped to
        // the class's own limits while it is read.
        &PropShaftLength(), &PropShaftWidth(), &PropMaxShaftLength(), &PropMinShaftLength(), &PropMaxShaftWidth(),
        &PropMinShaftWidth()};
    return list;
}

const TClassInfo& TCustomArrowBlock::StaticClassInfo()
{
    // The creator slot is empty because the class is abstract: Outline, HandlePoint and LinkPlaces
    // are pure virtual, so only the derived classes can be created.
    static const TClassInfo info{"TCustomArrowBlock", &TCustomDiagramBlock::StaticClassInfo(), {}, PublishedProperties(), {}};
    return info;
}

TCustomArrowBlock::TCustomArrowBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    // UpdateLinkPoints pairs points with LinkPlaces by index, so the list has to start empty. The
    // points themselves are added later by Setup, since the virtual functions of the derived class
    // cannot be reached from this constructor.
    LinkPoints()->Clear();
    // Outlines are thus given in percent of the block's width and height: in the 100 x 50 block
    // set below, reference point (60, 30) lies 60 across and 15 down.
    Drawer()->ReferenceRect = {0, 0, 100, 100};
    SetBounds(Left(), Top(), 100, 50);
    SetShape(bsNoShape);
    TTextCell* cell = FirstTextCell();
    cell->SetAlignment(taCenter);
    cell->SetVertAlign(vaCenter);
    SetShapedOutline(true);
    // Index number 0: the size and cursor logic, which looks handles up by
    // index, finds the rotation handle first and never this one.
    FShaftHandle = Handles()->AddHandle(0, 0, hsCustom, crHandPoint, 0);
}

// Must be called from the constructor of the concrete class, where Outline, HandlePoint and
// LinkPlaces already resolve to that class. The limits go in before the values because the setters
// clamp against them.
void TCustomArrowBlock::Setup(const TArrowSetup& s)
{
    FMaxShaftLength = s.MaxLength;
    FMinShaftLength = s.MinLength;
    FMaxShaftWidth = s.MaxWidth;
    FMinShaftWidth = s.MinWidth;
    SetShaftLength(s.Length);
    SetShaftWidth(s.Width);
    FFactorW = s.FactorW;
    FFactorL = s.FactorL;
    FPreviewLength = FShaftLength;
    FPreviewWidth = FShaftWidth;
    // Needed although the setters also update the points: a value equal to the member's default
    // returns early. With 60 and 40, as in TStandardArrowBlock, neither setter does anything and
    // the block would be left without link points.
    UpdateLinkPoints();
}

// Common end of both value setters. The points move first, so that attached lines are notified
// when the new positions are already in place.
void TCustomArrowBlock::AfterShaftChange()
{
    UpdateLinkPoints();
    // Lines attached to a link point that moved with the shape follow it.
    if (Diagram() && !IsLoading() && !IsReading())
        NotifyAnchoredLinks(false);
    Changed();
}

// The early return compares the requested value, not the clamped one. With a limit of 95 and a
// length of 95, asking for 120 stores 95 again and still runs AfterShaftChange.
void TCustomArrowBlock::SetShaftLength(double value)
{
    if (value == FShaftLength)
        return;
    FShaftLength = Clamp(value, FMinShaftLength, FMaxShaftLength);
    AfterShaftChange();
}

void TCustomArrowBlock::SetShaftWidth(double value)
{
    if (value == FShaftWidth)
        return;
    FShaftWidth = Clamp(value, FMinShaftWidth, FMaxShaftWidth);
    AfterShaftChange();
}

// The limit is stored before the value is pulled along, because SetShaftLength clamps against it.
// A maximum below the minimum leaves the minimum in force: with a minimum of 10 and a length of
// 60, a maximum of 5 brings the length to 10. A limit that the value already meets leaves the
// shape alone.
void TCustomArrowBlock::SetMaxShaftLength(double value)
{
    if (value == FMaxShaftLength)
        return;
    FMaxShaftLength = value;
    if (value < FShaftLength)
        SetShaftLength(value);
}

// Mirror of SetMaxShaftLength. A minimum above the maximum wins in Clamp, so the length then
// follows the new minimum.
void TCustomArrowBlock::SetMinShaftLength(double value)
{
    if (value == FMinShaftLength)
        return;
    FMinShaftLength = value;
    if (value > FShaftLength)
        SetShaftLength(value);
}

void TCustomArrowBlock::SetMaxShaftWidth(double value)
{
    if (value == FMaxShaftWidth)
        return;
    FMaxShaftWidth = value;
    if (value < FShaftWidth)
        SetShaftWidth(value);
}

void TCustomArrowBlock::SetMinShaftWidth(double value)
{
    if (value == FMinShaftWidth)
        return;
    FMinShaftWidth = value;
    if (value > FShaftWidth)
        SetShaftWidth(value);
}

// Loads the drawer again because it may still hold another rectangle, such as the device rectangle
// of a drag outline. The point is scaled into the upright block first and turned afterwards.
TPoint TCustomArrowBlock::GetShaftHandlePos() const
{
    TBlockDrawer* d = Drawer();
    d->Load(nullptr, BlockRect(), Angle());
    const TPointX h = HandlePoint(FShaftLength, FShaftWidth);
    return d->RotatePoint(d->ReferenceToRect(h.X, h.Y));
}

void TCustomArrowBlock::UpdateLinkPoints()
{
    // The handle keeps its reference position too, so a drag that changed
    // the shape is seen as a change of the block's geometry.
    if (FShaftHandle) {
        const TPointX h = HandlePoint(FShaftLength, FShaftWidth);
        FShaftHandle->SetOrX(h.X);
        FShaftHandle->SetOrY(h.Y);
    }
    // The index in this list is a link point's identity. Changing the order of a class's
    // LinkPlaces would send existing points, and the lines attached to them, to other places.
    // Points beyond the list are left as they are.
    const std::vector<TLinkPlace> places = LinkPlaces(FShaftLength, FShaftWidth);
    TLinkPoints* points = LinkPoints();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const TLinkPlace& p = places[i];
        // The orientation is set only when a point is added; later calls change just its position,
        // and only the coordinate that differs.
        if (int(i) >= points->Count())
            points->AddLinkPoint(p.X, p.Y, p.Orientation);
        TLinkPoint* lp = points->Items(int(i));
        if (lp->OrX() != p.X)
            lp->SetOrX(p.X);
        if (lp->OrY() != p.Y)
            lp->SetOrY(p.Y);
    }
}

// Works with whatever rectangle and angle the drawer holds, so the caller must have loaded them.
// This lets the same code give device points for painting and diagram points for BuildSurroundPts.
void TCustomArrowBlock::BuildShapePoints(TPointArray& pts) const
{
    const double l = FDragging ? FPreviewLength : FShaftLength;
    const double w = FDragging ? FPreviewWidth : FShaftWidth;
    TBlockDrawer* d = Drawer();
    TPointArray mapped;
    for (const TPointX& p : Outline(l, w))
        mapped.push_back(d->ReferenceToRect(p.X, p.Y));
    pts = d->RotatePoints(mapped);
}

// The rectangle and angle passed in are ignored; the points come from the drawer, which must
// already be loaded for this canvas.
void TCustomArrowBlock::DrawShape(TCanvas* canvas, const TRect&, double)
{
    TPointArray pts;
    BuildShapePoints(pts);
    canvas->Polygon(pts);
}

void TCustomArrowBlock::BuildSurroundPts(TPointArray& pts) const
{
    Drawer()->Load(nullptr, BlockRect(), Angle());
    BuildShapePoints(pts);
}

TPoint TCustomArrowBlock::GetHandlePosition(const TStretchHandle* handle) const
{
    if (handle == FShaftHandle)
        return GetShaftHandlePos();
    return TCustomDiagramBlock::GetHandlePosition(handle);
}

// Handles the shaft handle itself and leaves every other handle to the base class. Outside the
// erase step it works out preview values; dmApply then stores them, and the other modes draw the
// outline if there is a canvas. The stored L and W stay untouched until dmApply, so each step adds
// the whole displacement to the starting values and nothing accumulates.
void TCustomArrowBlock::ResizeDrag(THandleDragInfo& info)
{
    if (!info.Handle || info.Handle != FShaftHandle) {
        TCustomDiagramBlock::ResizeDrag(info);
        return;
    }
    // The erase step keeps the values it drew last time, so it takes off
    // exactly what is on the screen.
    if (info.Mode != dmErase) {
        const TPoint h = GetShaftHandlePos();
        TBlockDrawer* d = Drawer();
        d->Load(nullptr, BlockRect(), Angle());
        const TPoint p{h.X + info.Delta.X, h.Y + info.Delta.Y};
        // Both points are turned back to the upright block before scaling, so the drag follows the
        // arrow's own axes at any angle. Only their difference in reference units counts.
        const TPoint hu = d->UnrotatePoint(h);
        const TPoint pu = d->UnrotatePoint(p);
        const TPoint rh = d->RectToReference(hu.X, hu.Y);
        const TPoint rp = d->RectToReference(pu.X, pu.Y);
        const int dx = rp.X - rh.X;
        const int dy = rp.Y - rh.Y;
        // Example for a standard arrow, 100 x 50 and unrotated, with L = 60 and W = 40: a drag of
        // 10 right and 5 up gives dx = 10 and dy = -10, so W becomes -2 * -10 + 40 = 60 and L
        // becomes 10 + 60 = 70.
        FPreviewWidth = Clamp(FFactorW * dy + FShaftWidth, FMinShaftWidth, FMaxShaftWidth);
        FPreviewLength = Clamp(FFactorL * dx + FShaftLength, FMinShaftLength, FMaxShaftLength);
    }
    if (info.Mode == dmApply) {
        SetShaftWidth(FPreviewWidth);
        SetShaftLength(FPreviewLength);
        return;
    }
    if (!info.Canvas)
        return;
    // The outline is drawn in device coordinates when the block belongs to a diagram; otherwise
    // its own rectangle is used unchanged.
    TRect r = BlockRect();
    if (TDiagramDocument* diagram = Diagram())
        r = diagram->DrawContext().ToDevice(r);
    // Switches BuildShapePoints to the preview values for this drawing only; positions computed
    // outside it keep using the stored ones.
    FlagScope dragging(FDragging);
    DrawOutline(info.Canvas, r, Angle());
}

// ---- the nine shapes

#define QM_ARROW_INFO(Cls)                                                                                 \
    const TClassInfo& Cls::StaticClassInfo()                                                               \
    {                                                                                                      \
        static const TClassInfo info{#Cls, &TCustomArrowBlock::StaticClassInfo(), CreateComponent<Cls>, PublishedProperties(), {}}; \
        return info;                                                                                       \
    }

// The macro turns the C++ class name into the registered name, so renaming a class renames it
// there too.
QM_ARROW_INFO(TStandardArrowBlock)
QM_ARROW_INFO(TDoubleArrowBlock)
QM_ARROW_INFO(TQuadArrowBlock)
QM_ARROW_INFO(TTripleArrowBlock)
QM_ARROW_INFO(TChevronArrowBlock)
QM_ARROW_INFO(TBlockSingleArrowBlock)
QM_ARROW_INFO(TBlockDoubleArrowBlock)
QM_ARROW_INFO(TCornerSingleArrowBlock)
QM_ARROW_INFO(TCornerDoubleArrowBlock)

#undef QM_ARROW_INFO

// A shaft of width W and length L, then a head as high as the block.
TStandardArrowBlock::TStandardArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    // The factors undo HandlePoint. The handle's y is 50 - W/2, so moving it up 5 must add 10 to
    // W, hence -2; its x is L itself, hence 1.
    Setup({95, 0, 100, 5, 60, 40, -2, 1});
}

std::vector<TPointX> TStandardArrowBlock::Outline(double l, double w) const
{
    // With L = 60 and W = 40 the shaft runs from y = 30 to 70 and the head from x = 60 to the tip
    // at 100.
    return {{0, 50 - w / 2}, {l, 50 - w / 2}, {l, 0}, {100, 50}, {l, 100}, {l, 50 + w / 2}, {0, 50 + w / 2}};
}

TPointX TStandardArrowBlock::HandlePoint(double l, double w) const
{
    return {l, 50 - w / 2};
}

std::vector<TCustomArrowBlock::TLinkPlace> TStandardArrowBlock::LinkPlaces(double, double) const
{
    return {{0, 50, aoLeft}, {100, 50, aoRight}};
}

// Heads at both ends around a middle shaft of length L.
TDoubleArrowBlock::TDoubleArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    Setup({90, 0, 100, 5, 60, 40, -2, 2});
}

std::vector<TPointX> TDoubleArrowBlock::Outline(double l, double w) const
{
    // b is the length of each head: L = 60 leaves 40 for two heads, so b = 20. The handle then
    // sits at x = 80, and moving it 5 right must add 10 to L, which is why the length factor is 2.
    const double b = (100 - l) / 2;
    return {{0, 50}, {b, 0}, {b, 50 - w / 2}, {100 - b, 50 - w / 2}, {100 - b, 0}, {100, 50}, {100 - b, 100},
            {100 - b, 50 + w / 2}, {b, 50 + w / 2}, {b, 100}, {0, 50}};
}

TPointX TDoubleArrowBlock::HandlePoint(double l, double w) const
{
    return {100 - (100 - l) / 2, 50 - w / 2};
}

std::vector<TCustomArrowBlock::TLinkPlace> TDoubleArrowBlock::LinkPlaces(double, double) const
{
    return {{0, 50, aoLeft}, {100, 50, aoRight}};
}

// Four heads of width W on shafts of width W/2; the heads' bases lie B from the edges.
TQuadArrowBlock::TQuadArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    Setup({70, 0, 100, 5, 60, 40, -2, 2});
}

std::vector<TPointX> TQuadArrowBlock::Outline(double l, double w) const
{
    // One L serves both axes. With L = 60 and W = 40, b is 20, the left head's base spans y = 30
    // to 70 and the shafts span 40 to 60.
    const double b = (100 - l) / 2;
    return {{0, 50}, {b, 50 - w / 2}, {b, 50 - w / 4}, {50 - w / 4, 50 - w / 4}, {50 - w / 4, b}, {50 - w / 2, b},
            {50, 0}, {50 + w / 2, b}, {50 + w / 4, b}, {50 + w / 4, 50 - w / 4}, {100 - b, 50 - w / 4},
            {100 - b, 50 - w / 2}, {100, 50}, {100 - b, 50 + w / 2}, {100 - b, 50 + w / 4}, {50 + w / 4, 50 + w / 4},
            {50 + w / 4, 100 - b}, {50 + w / 2, 100 - b}, {50, 100}, {50 - w / 2, 100 - b}, {50 - w / 4, 100 - b},
            {50 - w / 4, 50 + w / 4}, {b, 50 + w / 4}, {b, 50 + w / 2}, {0, 50}};
}

TPointX TQuadArrowBlock::HandlePoint(double l, double w) const
{
    return {100 - (100 - l) / 2, 50 - w / 4};
}

std::vector<TCustomArrowBlock::TLinkPlace> TQuadArrowBlock::LinkPlaces(double, double) const
{
    return {{50, 0, aoUp}, {50, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}};
}

// The quad arrow without its lower head, its cross bar at the bottom.
TTripleArrowBlock::TTripleArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    Setup({70, 0, 100, 5, 60, 40, -2, 2});
}

std::vector<TPointX> TTripleArrowBlock::Outline(double l, double w) const
{
    const double b = (100 - l) / 2;
    // a is the centre line of the cross bar, raised by W/2 so that the side heads end exactly at
    // the bottom edge. With W = 40 it lies at y = 80, the heads span 60 to 100 and the bar 70 to
    // 90.
    const double a = 100 - w / 2;
    return {{0, a}, {b, a - w / 2}, {b, a - w / 4}, {50 - w / 4, a - w / 4}, {50 - w / 4, b}, {50 - w / 2, b},
            {50, 0}, {50 + w / 2, b}, {50 + w / 4, b}, {50 + w / 4, a - w / 4}, {100 - b, a - w / 4},
            {100 - b, a - w / 2}, {100, a}, {100 - b, a + w / 2}, {100 - b, a + w / 4}, {b, a + w / 4},
            {b, a + w / 2}, {0, a}};
}

TPointX TTripleArrowBlock::HandlePoint(double l, double w) const
{
    return {100 - (100 - l) / 2, 100 - w / 2 - w / 4};
}

std::vector<TCustomArrowBlock::TLinkPlace> TTripleArrowBlock::LinkPlaces(double, double w) const
{
    // The side tips lie on the bar's centre line, so these two points move when W changes.
    return {{50, 0, aoUp}, {0, 100 - w / 2, aoLeft}, {100, 100 - w / 2, aoRight}};
}

// A band of width W with a point of depth L/2 and a notch of the same depth.
TChevronArrowBlock::TChevronArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    Setup({95, 10, 100, 5, 60, 40, -2, -2});
}

std::vector<TPointX> TChevronArrowBlock::Outline(double l, double w) const
{
    // With L = 60 the point starts at x = 70 and the notch reaches x = 30. A longer L moves the
    // handle left, at half the rate, hence the length factor -2.
    return {{0, 50 - w / 2}, {100 - l / 2, 50 - w / 2}, {100, 50}, {100 - l / 2, 50 + w / 2}, {0, 50 + w / 2},
            {l / 2, 50}, {0, 50 - w / 2}};
}

TPointX TChevronArrowBlock::HandlePoint(double l, double w) const
{
    return {100 - l / 2, 50 - w / 2};
}

std::vector<TCustomArrowBlock::TLinkPlace> TChevronArrowBlock::LinkPlaces(double l, double) const
{
    // The left point sits at the bottom of the notch and so moves with L.
    return {{l / 2, 50, aoLeft}, {100, 50, aoRight}};
}

// A box with a short arrow out of its right side.
TBlockSingleArrowBlock::TBlockSingleArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    Setup({95, 10, 100, 5, 60, 40, -2, -2});
}

std::vector<TPointX> TBlockSingleArrowBlock::Outline(double l, double w) const
{
    // L is the part taken from the box: with L = 60 the box ends at x = 40, the shaft at 70 and
    // the head at 100. The head's height shrinks as W grows, from W/6 to 100 - W/6.
    return {{0, 0}, {100 - l, 0}, {100 - l, 50 - w / 2}, {100 - l / 2, 50 - w / 2}, {100 - l / 2, w / 6}, {100, 50},
            {100 - l / 2, 100 - w / 6}, {100 - l / 2, 50 + w / 2}, {100 - l, 50 + w / 2}, {100 - l, 100}, {0, 100},
            {0, 0}};
}

TPointX TBlockSingleArrowBlock::HandlePoint(double l, double w) const
{
    return {100 - l / 2, 50 - w / 2};
}

std::vector<TCustomArrowBlock::TLinkPlace> TBlockSingleArrowBlock::LinkPlaces(double l, double) const
{
    // The upper and lower points stay at the middle of the box, x = 20 for L = 60.
    return {{(100 - l) / 2, 0, aoUp}, {(100 - l) / 2, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}};
}

// A box with short arrows out of both sides.
TBlockDoubleArrowBlock::TBlockDoubleArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    // The handle's x is 100 - L/3, so 4 to the left must add 12 to L, hence -3. The maximum width
    // of 80 is where the heads, from 40 - W/2 to 60 + W/2, just fill the height from 0 to 100.
    Setup({90, 20, 80, 5, 40, 20, -2, -3});
}

std::vector<TPointX> TBlockDoubleArrowBlock::Outline(double l, double w) const
{
    return {{l / 2, 0}, {100 - l / 2, 0}, {100 - l / 2, 50 - w / 2}, {100 - l / 3, 50 - w / 2},
            {100 - l / 3, 40 - w / 2}, {100, 50}, {100 - l / 3, 60 + w / 2}, {100 - l / 3, 50 + w / 2},
            {100 - l / 2, 50 + w / 2}, {100 - l / 2, 100}, {l / 2, 100}, {l / 2, 50 + w / 2}, {l / 3, 50 + w / 2},
            {l / 3, 60 + w / 2}, {0, 50}, {l / 3, 40 - w / 2}, {l / 3, 50 - w / 2}, {l / 2, 50 - w / 2}, {l / 2, 0}};
}

TPointX TBlockDoubleArrowBlock::HandlePoint(double l, double w) const
{
    return {100 - l / 3, 50 - w / 2};
}

std::vector<TCustomArrowBlock::TLinkPlace> TBlockDoubleArrowBlock::LinkPlaces(double, double) const
{
    return {{50, 0, aoUp}, {50, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}};
}

// Turns through a right angle at the top left and points right.
TCornerSingleArrowBlock::TCornerSingleArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    Setup({95, 0, 100, 5, 60, 40, 1, 1});
}

std::vector<TPointX> TCornerSingleArrowBlock::Outline(double l, double w) const
{
    // With L = 60 and W = 40 the band runs from y = 10 to 50, the head from 0 to 60 with its tip
    // at (100, 30), and the leg from x = 0 to 40. The handle is on the band's lower edge, at W +
    // 10, so moving it down widens the band one for one.
    return {{0, 10}, {l, 10}, {l, 0}, {100, w / 2 + 10}, {l, w + 20}, {l, w + 10}, {w, w + 10}, {w, 100}, {0, 100},
            {0, 10}};
}

TPointX TCornerSingleArrowBlock::HandlePoint(double l, double w) const
{
    return {l, w + 10};
}

std::vector<TCustomArrowBlock::TLinkPlace> TCornerSingleArrowBlock::LinkPlaces(double, double w) const
{
    return {{w / 2, 100, aoDown}, {100, 10 + w / 2, aoRight}};
}

// The corner arrow with a head at both ends.
TCornerDoubleArrowBlock::TCornerDoubleArrowBlock(TComponent* owner)
    : TCustomArrowBlock(owner)
{
    Setup({90, 0, 69, 5, 60, 20, 1, 1});
}

std::vector<TPointX> TCornerDoubleArrowBlock::Outline(double l, double w) const
{
    // L places the base of both heads, at x = L for the right one and y = L for the lower one.
    // With L = 60 and W = 20 the tips are at (100, 20) and (20, 100).
    return {{10, 10}, {l, 10}, {l, 0}, {100, w / 2 + 10}, {l, w + 20}, {l, w + 10}, {w + 10, w + 10}, {w + 10, l},
            {w + 20, l}, {w / 2 + 10, 100}, {0, l}, {10, l}, {10, 10}};
}

TPointX TCornerDoubleArrowBlock::HandlePoint(double l, double w) const
{
    return {l, w + 10};
}

std::vector<TCustomArrowBlock::TLinkPlace> TCornerDoubleArrowBlock::LinkPlaces(double, double w) const
{
    return {{10 + w / 2, 100, aoDown}, {100, 10 + w / 2, aoRight}};
}

// A new arrow class needs a line here besides its QM_ARROW_CLASS and QM_ARROW_INFO entries.
void RegisterArrowBlocks()
{
    const QString category = QStringLiteral("Arrows");
    RegisterDControl(&TStandardArrowBlock::StaticClassInfo(), {}, "Standard Arrow", category);
    RegisterDControl(&TDoubleArrowBlock::StaticClassInfo(), {}, "Double Arrow", category);
    RegisterDControl(&TQuadArrowBlock::StaticClassInfo(), {}, "Quad Arrow", category);
    RegisterDControl(&TTripleArrowBlock::StaticClassInfo(), {}, "Triple Arrow", category);
    RegisterDControl(&TChevronArrowBlock::StaticClassInfo(), {}, "Chevron Arrow", category);
    RegisterDControl(&TBlockSingleArrowBlock::StaticClassInfo(), {}, "BlockSingle Arrow", category);
    RegisterDControl(&TBlockDoubleArrowBlock::StaticClassInfo(), {}, "BlockDouble Arrow", category);
    RegisterDControl(&TCornerSingleArrowBlock::StaticClassInfo(), {}, "CornerSingle Arrow", category);
    RegisterDControl(&TCornerDoubleArrowBlock::StaticClassInfo(), {}, "CornerDouble Arrow", category);
}
