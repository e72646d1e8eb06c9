/*
 * Keeps the attachments between the link points of diagram controls. A point refers to an anchor
 * control and an index into that control's points; from these Register() finds the target point
 * and enters this one in its list, and Unregister() takes it out. The setters and AttachTo run
 * Unregister, store, Register, and then tell the owner unless it is being destroyed. The anchor
 * control lists its referrers separately, even those without a valid index. Collapsing follows the
 * attachments outward from a point and hides or shows what it reaches.
 */
#include "diagram/LinkPoint.h"

#include <algorithm>
#include <unordered_set>

#include "diagram/DiagramDocument.h"
#include "diagram/DiagramControl.h"
#include "diagram/Rounding.h"

const TEnumInfo& AnchorOrientationInfo()
{
    static const TEnumInfo info{"TAnchorOrientation", {"aoNone", "aoHorz", "aoVert", "aoUp", "aoDown", "aoLeft", "aoRight"}};
    return info;
}

const TEnumInfo& LinkConstraintInfo()
{
    static const TEnumInfo info{"TLinkConstraint", {"lcAll", "lcSourceOnly", "lcTargetOnly", "lcNone"}};
    return info;
}

TAnchorOrientation RotateOrientation(TAnchorOrientation orientation, double angle)
{
    // Adding 45 picks the nearest quarter turn: 100 gives 145 / 90, truncated to 1. Below 45 the
    // result is 0 and from 315 on it is 4, and both leave the orientation alone.
    int q = qm::Trunc((angle + 45) / 90);
    if (q < 1 || q > 3 || orientation == aoNone)
        return orientation;
    // Rows: aoHorz, aoVert, aoUp, aoDown, aoLeft, aoRight; columns: q = 1, 2, 3.
    static const TAnchorOrientation turned[6][3] = {
        {aoVert, aoHorz, aoVert},
        {aoHorz, aoVert, aoHorz},
        {aoRight, aoDown, aoLeft},
        {aoLeft, aoUp, aoRight},
        {aoUp, aoRight, aoDown},
        {aoDown, aoLeft, aoUp},
    };
    // aoNone has returned above, so aoHorz is row 0. aoUp turned by 90 is row 2, column 0, which
    // gives aoRight.
    return turned[orientation - aoHorz][q - 1];
}

const TClassInfo& TLinkPoint::StaticClassInfo()
{
    static const TPropInfo anchor = props::AfterResolve(
        props::Reference<TLinkPoint, TDiagramControl>("Anchor", &TLinkPoint::Anchor, &TLinkPoint::SetAnchor),
        &TLinkPoint::AnchorResolved);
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

TLinkPoint::~TLinkPoint()
{
    // Also leaves the target's list, which would otherwise keep a pointer to a destroyed point.
    SetAnchor(nullptr);
    // The points attached here keep their anchor and index, which now address
    // another point or none; they only stop being listed.
    for (TLinkPoint* p : FAnchoredLinks)
        p->FRegisteredAt = nullptr;
    FAnchoredLinks.clear();
    // An anchor that was kept with an index out of range is still referred to.
    SetAnchorObject(nullptr);
}

TDiagramControl* TLinkPoint::Owner() const
{
    auto* points = dynamic_cast<TLinkPoints*>(Collection());
    return points ? points->OwnerControl() : nullptr;
}

bool TLinkPoint::OwnerDestroying() const
{
    TDiagramControl* owner = Owner();
    return owner && owner->IsDestroying();
}

// ---- attaching and detaching

void TLinkPoint::SetAnchorObject(TDiagramControl* value)
{
    // The anchor object keeps a list of the points referring to it, so that
    // it can clear them when it goes and no point is left pointing at it.
    if (FAnchor == value)
        return;
    if (FAnchor) {
        auto& list = FAnchor->FAnchorReferrers;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end())
            list.erase(it);
    }
    FAnchor = value;
    if (FAnchor)
        FAnchor->FAnchorReferrers.push_back(this);
}

void TLinkPoint::Unregister()
{
    // The target noted at registration is used, because the anchor and index may address another
    // point by now.
    TLinkPoint* at = FRegisteredAt;
    if (!at)
        return;
    auto it = std::find(at->FAnchoredLinks.begin(), at->FAnchoredLinks.end(), this);
    if (it != at->FAnchoredLinks.end())
        at->FAnchoredLinks.erase(it);
    // Both sides are cleared before LinkRemoved runs, so the code called there finds the point
    // detached.
    FRegisteredAt = nullptr;
    if (TCustomDiagramLine* line = Owner() ? Owner()->AsLine() : nullptr)
        if (TDiagramControl* anchorOwner = at->Owner())
            anchorOwner->LinkRemoved(line, this);
}

void TLinkPoint::Register()
{
    // Without an anchor the index is kept unchecked, so an index set first takes effect once
    // SetAnchor registers.
    if (!FAnchor || FAnchorIndex < 0)
        return;
    TLinkPoints* points = FAnchor->LinkPoints();
    // With four points, index 4 is out of range: it becomes -1, while the anchor itself stays.
    if (FAnchorIndex >= points->Count()) {
        FAnchorIndex = -1;
        return;
    }
    TLinkPoint* at = points->Items(FAnchorIndex);
    at->FAnchoredLinks.push_back(this);
    FRegisteredAt = at;
    if (TCustomDiagramLine* line = Owner() ? Owner()->AsLine() : nullptr)
        FAnchor->LinkAdded(line, this);
}

void TLinkPoint::SetAnchor(TDiagramControl* value)
{
    // An object is not attached to itself: a line's two ends on each other
    // would chase each other, and read again they come out the other way.
    if (value && value == Owner())
        value = nullptr;
    if (value == FAnchor)
        return;
    // Register overwrites FRegisteredAt, so the old entry has to go first or it could no longer be
    // found. The index is kept and tried on the new object.
    Unregister();
    SetAnchorObject(value);
    Register();
    if (TDiagramControl* owner = Owner(); owner && !owner->IsDestroying())
        owner->AnchorChanged(this);
}

void TLinkPoint::SetAnchorIndex(int value)
{
    if (value == FAnchorIndex)
        return;
    Unregister();
    FAnchorIndex = value;
    Register();
    // Told after Register, which may have turned the new index into -1, so the owner sees the
    // final value.
    if (TDiagramControl* owner = Owner(); owner && !owner->IsDestroying())
        owner->AnchorChanged(this);
}

void TLinkPoint::AttachTo(TLinkPoint* link)
{
    // Both halves change together: writing them one after the other would
    // attach for a moment to the old index on the new object.
    TDiagramControl* anchor = link ? link->Owner() : nullptr;
    // With no link both halves come out empty, so AttachTo(nullptr) detaches.
    int index = link ? link->Index() : -1;
    if (anchor && anchor == Owner()) {
        anchor = nullptr;
        index = -1;
    }
    if (anchor == FAnchor && index == FAnchorIndex)
        return;
    Unregister();
    SetAnchorObject(anchor);
    FAnchorIndex = index;
    Register();
    if (TDiagramControl* owner = Owner(); owner && !owner->IsDestroying())
        owner->AnchorChanged(this);
}

void TLinkPoint::AnchorResolved()
{
    int index = FAnchorIndex;
    bool valid = FAnchor && index >= 0 && index < FAnchor->LinkPoints()->Count();
    // A valid index is unchanged, and SetAnchorIndex returns at once. A missing anchor or an index
    // it does not have ends as -1.
    SetAnchorIndex(valid ? index : -1);
}

TLinkPoint* TLinkPoint::AnchorLink() const
{
    if (!FAnchor || FAnchorIndex < 0)
        return nullptr;
    TLinkPoints* points = FAnchor->LinkPoints();
    // Looked up by index on each call, so the answer is null when the anchor now has too few
    // points.
    return FAnchorIndex < points->Count() ? points->Items(FAnchorIndex) : nullptr;
}

void TLinkPoint::AnchorTargetChanged(bool removed)
{
    if (removed) {
        // The anchor goes first, so that setting the index afterwards finds nothing to register
        // with.
        SetAnchor(nullptr);
        SetAnchorIndex(-1);
    }
    if (TDiagramControl* owner = Owner(); owner && !owner->IsDestroying())
        owner->AnchorMoved(this, removed);
}

// ---- position and orientation

TPoint TLinkPoint::GetDiagramPoint() const
{
    if (TDiagramControl* owner = Owner())
        return owner->GetLinkPointPosition(this);
    return {qm::Round(FOrX), qm::Round(FOrY)};
}

TAnchorOrientation TLinkPoint::EffectiveOrientation() const
{
    TDiagramControl* owner = Owner();
    if (!owner || owner->Angle() == 0)
        return FOrientation;
    return RotateOrientation(FOrientation, owner->Angle());
}

// ---- collapsing

bool TLinkPoint::CanCollapse() const
{
    // With nothing attached here there is no branch to hide, whatever the settings say.
    if (FAnchoredLinks.empty())
        return false;
    if (FCollapsable)
        return true;
    TDiagramControl* owner = Owner();
    return owner && owner->Diagram() && owner->Diagram()->AutomaticNodes();
}

void TLinkPoint::SetCollapsed(bool value)
{
    TDiagramControl* owner = Owner();
    // While the owner is being read the flag is stored as it comes, without walking attachments
    // that may be incomplete.
    if (!owner || owner->IsLoading() || owner->IsReading()) {
        FCollapsed = value;
        return;
    }
    // A request that cannot be met counts as false, so a collapsed point that has lost its links
    // is expanded by it.
    bool collapse = value && CanCollapse();
    if (collapse == FCollapsed)
        return;
    if (!HideBranch(collapse))
        return;
    FCollapsed = collapse;
    owner->Changed();
}

bool TLinkPoint::HideBranch(bool collapse)
{
    // Everything reachable from this point through attachments, stopping at
    // collapsed points. Reaching the point's own object again means the
    // branch is a loop, which cannot be hidden.
    TDiagramControl* start = Owner();
    std::vector<TDiagramControl*> visited;
    std::unordered_set<TDiagramControl*> seen;
    std::vector<TLinkPoint*> pending{this};
    auto reach = [&](TDiagramControl* x) {
        if (!x)
            return true;
        if (x == start)
            return false;
        // A control met twice is no failure: loops among the branch's own controls end here, and
        // only a way back to the start refuses.
        if (!seen.insert(x).second)
            return true;
        visited.push_back(x);
        TLinkPoints* points = x->LinkPoints();
        for (int i = points->Count() - 1; i >= 0; --i) {
            TLinkPoint* p = points->Items(i);
            if (p != this && !p->Collapsed())
                pending.push_back(p);
        }
        return true;
    };
    while (!pending.empty()) {
        TLinkPoint* l = pending.back();
        pending.pop_back();
        for (TLinkPoint* a : l->FAnchoredLinks)
            if (!reach(a->Owner()))
                return false;
        TLinkPoint* link = l->AnchorLink();
        // The end of a line attached here points back to this point. Without the exception for it,
        // that line would already count as a loop.
        if (link && link != this && !reach(l->Anchor()))
            return false;
    }
    // Nothing is changed until the walk is complete, so a refused branch is never left half
    // hidden.
    for (TDiagramControl* x : visited)
        x->SetCollapsed(collapse);
    return true;
}

void TLinkPoint::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TLinkPoint*>(&source);
    if (!other)
        return TCollectionItem::Assign(source);
    // Only the position is copied; this point keeps its own anchor, orientation and collapse
    // settings.
    FOrX = other->FOrX;
    FOrY = other->FOrY;
    Changed();
}

TLinkPoints::TLinkPoints(TDiagramControl* owner)
    : TOwnedCollection<TLinkPoint>(owner), FOwnerControl(owner)
{
    // An update of the collection counts as a change of the control that owns it.
    OnUpdate = [this](TCollection*, TCollectionItem*) {
        if (FOwnerControl)
            FOwnerControl->Changed();
    };
}

TLinkPoint* TLinkPoints::AddLinkPoint(double x, double y, TAnchorOrientation orientation)
{
    TLinkPoint* p = AddItem();
    p->SetOrX(x);
    p->SetOrY(y);
    p->SetOrientation(orientation);
    return p;
}
