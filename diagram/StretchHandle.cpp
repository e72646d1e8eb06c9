/*
 * Keeps the points by which a shape is dragged and tells the control they belong to when they
 * change. A new position or style calls Changed on the handle, which reaches OnUpdate of the
 * collection, and that marks the control changed and then lets it react to its handles. AddHandle
 * and the collection's Assign hold a CollectionUpdate for their whole run, so many edits end in
 * one report.
 */
#include "diagram/StretchHandle.h"

#include <exception>

#include "diagram/DiagramControl.h"

const TEnumInfo& HandleStyleInfo()
{
    static const TEnumInfo info{"THandleStyle", {"hsSize", "hsRotate", "hsCustom"}};
    return info;
}

const TClassInfo& TStretchHandle::StaticClassInfo()
{
    static const TPropInfo orX = props::Float<TStretchHandle>("OrX", &TStretchHandle::OrX, &TStretchHandle::SetOrX);
    static const TPropInfo orY = props::Float<TStretchHandle>("OrY", &TStretchHandle::OrY, &TStretchHandle::SetOrY);
    static const TPropInfo style = props::Enum<TStretchHandle, THandleStyle>(
        "Style", HandleStyleInfo(), &TStretchHandle::Style, &TStretchHandle::SetStyle);
    // Only these three values are in the table, so cursor, data and visibility are not written
    // with a diagram. The table keeps pointers to the descriptors, which therefore have to be
    // static too.
    static const TClassInfo info{"TStretchHandle", nullptr, {}, {&orX, &orY, &style}, {}};
    return info;
}

void TStretchHandle::SetOrX(double value)
{
    if (value != FOrX) {
        FOrX = value;
        Changed();
    }
}

void TStretchHandle::SetOrY(double value)
{
    if (value != FOrY) {
        FOrY = value;
        Changed();
    }
}

void TStretchHandle::SetStyle(THandleStyle value)
{
    if (value != FStyle) {
        FStyle = value;
        Changed();
    }
}

TDiagramControl* TStretchHandle::Owner() const
{
    // Gives null for a handle outside such a collection and for one in a scratch collection
    // without an owner.
    auto* handles = dynamic_cast<TStretchHandles*>(Collection());
    return handles ? handles->OwnerControl() : nullptr;
}

void TStretchHandle::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TStretchHandle*>(&source);
    if (!other)
        return TCollectionItem::Assign(source);
    // The fields are written directly, so the copy makes one Changed call, even when no value
    // differs. Visible keeps its value.
    FOrX = other->FOrX;
    FOrY = other->FOrY;
    FCursor = other->FCursor;
    FData = other->FData;
    Changed();
}

TStretchHandles::TStretchHandles(TDiagramControl* owner)
    : TOwnedCollection<TStretchHandle>(owner), FOwnerControl(owner)
{
    // Any change of the handles is a change of the owner's geometry.
    OnUpdate = [this](TCollection*, TCollectionItem*) {
        if (FOwnerControl) {
            FOwnerControl->MarkChanged();
            FOwnerControl->HandlesChanged();
        }
    };
}

TStretchHandle* TStretchHandles::AddHandle(double x, double y, THandleStyle style, TCursor cursor, int data)
{
    // Without this, AddItem and the three reporting setters could each reach the owner while the
    // handle is half set.
    CollectionUpdate update(this);
    TStretchHandle* h = AddItem();
    h->SetOrX(x);
    h->SetOrY(y);
    h->SetStyle(style);
    h->SetCursor(cursor);
    h->SetData(data);
    return h;
}

void TStretchHandles::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TStretchHandles*>(&source);
    if (!other)
        return TCollection::Assign(source);
    if (other == this)
        return;
    // Items are reused where they exist, so that a handle someone holds (the
    // one being dragged) stays valid when the count does not change.
    CollectionUpdate update(this);
    // Surplus items go from the end, so the first ones keep their index: going from 4 handles to 2
    // deletes 3, then 2.
    while (Count() > other->Count())
        Delete(Count() - 1);
    while (Count() < other->Count())
        AddItem();
    for (int i = 0; i < other->Count(); ++i)
        Items(i)->Assign(*other->Items(i));
}
