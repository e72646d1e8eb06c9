/*
 * Publishes the four margins as named integer properties and copies them from one object to
 * another.
 */
#include "control/view/Margins.h"

const TClassInfo& TMargins::StaticClassInfo()
{
    // The 3 here repeats the starting value of the fields in the header, so change them together.
    static const TPropInfo left = props::Int<TMargins>("Left", &TMargins::Left, &TMargins::SetLeft, 3);
    static const TPropInfo top = props::Int<TMargins>("Top", &TMargins::Top, &TMargins::SetTop, 3);
    static const TPropInfo right = props::Int<TMargins>("Right", &TMargins::Right, &TMargins::SetRight, 3);
    static const TPropInfo bottom = props::Int<TMargins>("Bottom", &TMargins::Bottom, &TMargins::SetBottom, 3);
    static const TClassInfo info{"TMargins", nullptr, {}, {&left, &top, &right, &bottom}, {}};
    return info;
}

void TMargins::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TMargins*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    // Only the four distances are taken over; this object keeps its own owner.
    FLeft = other->FLeft;
    FTop = other->FTop;
    FRight = other->FRight;
    FBottom = other->FBottom;
}
