/*
 * Publishes a point's two coordinates as stream properties, copies them between points and appends
 * new points to a collection.
 */
#include "diagram/DrawPoints.h"

const TClassInfo& TDrawPoint::StaticClassInfo()
{
    static const TPropInfo x = props::Int<TDrawPoint>("X", &TDrawPoint::X, &TDrawPoint::SetX);
    static const TPropInfo y = props::Int<TDrawPoint>("Y", &TDrawPoint::Y, &TDrawPoint::SetY);
    static const TClassInfo info{"TDrawPoint", nullptr, {}, {&x, &y}, {}};
    return info;
}

void TDrawPoint::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TDrawPoint*>(&source);
    // A source of another type goes to the base class, and neither coordinate is touched here.
    if (!other)
        return TCollectionItem::Assign(source);
    FX = other->FX;
    FY = other->FY;
}

TDrawPoint* TDrawPoints::AddPoint(int x, int y)
{
    TDrawPoint* p = AddItem();
    p->SetX(x);
    p->SetY(y);
    return p;
}
