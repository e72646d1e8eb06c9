/*
 * Makes a small dot that lines can attach to and that can itself follow another object's link
 * point. The anchor settings live in link point 0, and the accessors only pass them through. The
 * join itself keeps just FAnchorPosition, the place where it last saw its anchor. AnchorChanged
 * and Loaded set that place without moving the join, and AnchorMoved moves the join by the
 * difference from it.
 */
#include "lines/DiagramLineJoin.h"

#include "diagram/BlockDrawer.h"
#include "diagram/DiagramDocument.h"
#include "diagram/LinkPoint.h"

const TClassInfo& TDiagramLineJoin::StaticClassInfo()
{
    using J = TDiagramLineJoin;
    // Once the reference is resolved, AnchorResolved passes the news on to the link point.
    static const TPropInfo anchor = props::AfterResolve(
        props::Reference<J, TDiagramControl>("Anchor", &J::Anchor, &J::SetAnchor), &J::AnchorResolved);
    static const TPropInfo anchorIndex = props::Int<J>("AnchorIndex", &J::AnchorIndex, &J::SetAnchorIndex, -1);
    static const TPropInfo orientation = props::Enum<J, TAnchorOrientation>(
        "Orientation", AnchorOrientationInfo(), &J::Orientation, &J::SetOrientation, aoNone);
    static const TClassInfo info{"TDiagramLineJoin", &TCustomDiagramBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramLineJoin(owner); },
        {&PropName(), &PropTag(), &PropLeft(), &PropTop(), &PropWidth(), &PropHeight(), &PropBrush(), &PropSelBrush(),
         &PropColor(), &PropSelColor(), &PropPen(), &anchor, &anchorIndex, &orientation},
        {}};
    return info;
}

TDiagramLineJoin::TDiagramLineJoin(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    Drawer()->ReferenceRect = {0, 0, 20, 20};
    SetBounds(Left(), Top(), 20, 20);
    BuildHandles();
    SetRestrictions({crNoResize, crNoRotation, crNoEdit});
    // Drawn as a dot so that it can be found without selecting it.
    SetShape(bsEllipse);
    // The middle of the 20 by 20 block. The accessors use Items(0) without a check, so this point
    // has to exist before any of them is called.
    LinkPoints()->AddLinkPoint(10, 10, aoNone);
}

TDiagramControl* TDiagramLineJoin::Anchor() const
{
    return LinkPoints()->Items(0)->Anchor();
}

void TDiagramLineJoin::SetAnchor(TDiagramControl* value)
{
    LinkPoints()->Items(0)->SetAnchor(value);
}

int TDiagramLineJoin::AnchorIndex() const
{
    return LinkPoints()->Items(0)->AnchorIndex();
}

void TDiagramLineJoin::SetAnchorIndex(int value)
{
    LinkPoints()->Items(0)->SetAnchorIndex(value);
}

TAnchorOrientation TDiagramLineJoin::Orientation() const
{
    return LinkPoints()->Items(0)->Orientation();
}

void TDiagramLineJoin::SetOrientation(TAnchorOrientation value)
{
    LinkPoints()->Items(0)->SetOrientation(value);
}

void TDiagramLineJoin::AnchorResolved()
{
    LinkPoints()->Items(0)->AnchorResolved();
}

// Without an anchor link the old position is kept.
void TDiagramLineJoin::RememberAnchor()
{
    if (TLinkPoint* link = LinkPoints()->Items(0)->AnchorLink())
        FAnchorPosition = link->GetDiagramPoint();
}

// A new anchor only sets the starting place, so the join does not jump to it: the distance between
// them at this moment is kept.
void TDiagramLineJoin::AnchorChanged(TLinkPoint* linkPoint)
{
    if (linkPoint && linkPoint->AnchorLink())
        RememberAnchor();
}

void TDiagramLineJoin::AnchorMoved(TLinkPoint* linkPoint, bool)
{
    TLinkPoint* link = linkPoint ? linkPoint->AnchorLink() : nullptr;
    if (!link)
        return;
    const TPoint p = link->GetDiagramPoint();
    const TPoint from = FAnchorPosition;
    // Stored before the move, so a second report of the same position gives a shift of (0,0). An
    // anchor going from (200,100) to (210,100) moves the join by (10,0).
    FAnchorPosition = p;
    MoveBy(p.X - from.X, p.Y - from.Y);
}

// With the anchor last seen at (200,100), a diagram shift of (-20,-10) changes that to (180,90);
// when the anchor then reports (180,90), AnchorMoved finds no difference.
void TDiagramLineJoin::MoveBy(int dx, int dy)
{
    // The diagram shifting every object to the origin moves the anchor by as
    // much: the join has already gone with it and must not follow it again.
    if (TDiagramDocument* d = Diagram(); d && d->Moving() && d->LoadDepth() > 0)
        FAnchorPosition = {FAnchorPosition.X + dx, FAnchorPosition.Y + dy};
    TCustomDiagramBlock::MoveBy(dx, dy);
}

void TDiagramLineJoin::Loaded()
{
    TCustomDiagramBlock::Loaded();
    // The anchor may have settled after the reference was resolved.
    RememberAnchor();
}
