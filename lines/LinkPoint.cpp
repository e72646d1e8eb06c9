/*
 * Describes link points to the property system and finds the control that carries a point.
 * StaticClassInfo ties property names to the getters and setters of the header, so reading and
 * writing by name runs the same code as a direct call. A point keeps no pointer to its carrier:
 * Owner asks the collection it sits in, and TLinkPoints remembers the control it was made for.
 */
#include "lines/LinkPoint.h"

#include "diagram/DiagramControl.h"

const TEnumInfo& AnchorOrientationInfo()
{
    // The names follow the order of the enum's values, so aoUp, value 3, has index 3 here. A value
    // added to the enum needs its name at the same place.
    static const TEnumInfo info{"TAnchorOrientation", {"aoNone", "aoHorz", "aoVert", "aoUp", "aoDown", "aoLeft", "aoRight"}};
    return info;
}

const TEnumInfo& LinkConstraintInfo()
{
    static const TEnumInfo info{"TLinkConstraint", {"lcAll", "lcSourceOnly", "lcTargetOnly", "lcNone"}};
    return info;
}

const TClassInfo& TLinkPoint::StaticClassInfo()
{
    // The property records are static because the class record below keeps their addresses, which
    // must stay valid for as long as it does.
    static const TPropInfo anchor = props::Reference<TLinkPoint, TDiagramControl>("Anchor", &TLinkPoint::Anchor, &TLinkPoint::SetAnchor);
    // The default of -1 equals the field's initial value.
    static const TPropInfo anchorIndex = props::Int<TLinkPoint>("AnchorIndex", &TLinkPoint::AnchorIndex, &TLinkPoint::SetAnchorIndex, -1);
    static const TPropInfo orX = props::Float<TLinkPoint>("OrX", &TLinkPoint::OrX, &TLinkPoint::SetOrX);
    static const TPropInfo orY = props::Float<TLinkPoint>("OrY", &TLinkPoint::OrY, &TLinkPoint::SetOrY);
    static const TPropInfo orientation = props::Enum<TLinkPoint, TAnchorOrientation>(
        "Orientation", AnchorOrientationInfo(), &TLinkPoint::Orientation, &TLinkPoint::SetOrientation, aoNone);
    static const TPropInfo collapsable = props::Bool<TLinkPoint>("Collapsable", &TLinkPoint::Collapsable, &TLinkPoint::SetCollapsable);
    static const TPropInfo collapsed = props::Bool<TLinkPoint>("Collapsed", &TLinkPoint::Collapsed, &TLinkPoint::SetCollapsed);
    static const TPropInfo constraint = props::Enum<TLinkPoint, TLinkConstraint>(
        "LinkConstraint", LinkConstraintInfo(), &TLinkPoint::LinkConstraint, &TLinkPoint::SetLinkConstraint);
    static const TClassInfo info{"TLinkPoint", nullptr, {},
        {&anchor, &anchorIndex, &orX, &orY, &orientation, &collapsable, &collapsed, &constraint}, {}};
    return info;
}

TLinkPoint::~TLinkPoint() = default;

TDiagramControl* TLinkPoint::Owner() const
{
    // The cast gives null both for a point without a collection and for one in a collection of
    // another kind, so callers must expect a null owner.
    auto* points = dynamic_cast<TLinkPoints*>(Collection());
    return points ? points->OwnerControl() : nullptr;
}

void TLinkPoint::SetAnchor(TDiagramControl* value)
{
    FAnchor = value;
}

void TLinkPoint::SetAnchorIndex(int value)
{
    FAnchorIndex = value;
}

void TLinkPoint::SetCollapsed(bool value)
{
    FCollapsed = value;
}

TLinkPoint* TLinkPoint::AnchorLink() const
{
    return nullptr;
}

void TLinkPoint::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TLinkPoint*>(&source);
    if (!other)
        return TCollectionItem::Assign(source);
    // Only the position is taken over; anchor, orientation, collapse flags and constraint keep the
    // values this point had.
    FOrX = other->FOrX;
    FOrY = other->FOrY;
    Changed();
}

TLinkPoints::TLinkPoints(TDiagramControl* owner)
    : TOwnedCollection<TLinkPoint>(owner), FOwnerControl(owner)
{
}

TLinkPoint* TLinkPoints::AddLinkPoint(double x, double y, TAnchorOrientation orientation)
{
    TLinkPoint* p = AddItem();
    p->SetOrX(x);
    p->SetOrY(y);
    p->SetOrientation(orientation);
    return p;
}
