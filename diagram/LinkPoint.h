#pragma once
// Link points: the spots on an object where line ends attach.
#include <vector>

#include "diagram/Collection.h"
#include "diagram/Types.h"

class TDiagramControl;

enum TAnchorOrientation { aoNone, aoHorz, aoVert, aoUp, aoDown, aoLeft, aoRight };
enum TLinkConstraint { lcAll, lcSourceOnly, lcTargetOnly, lcNone };
const TEnumInfo& AnchorOrientationInfo();
const TEnumInfo& LinkConstraintInfo();

// An orientation as seen on an object turned by the given angle (degrees):
// every quarter turn moves a side to the next one clockwise.
TAnchorOrientation RotateOrientation(TAnchorOrientation orientation, double angle);

class TLinkPoint : public TCollectionItem {
    QM_CLASS_INFO
public:
    TLinkPoint() = default;
    ~TLinkPoint() override;

    // The object that carries this point (none for a point outside a collection).
    TDiagramControl* Owner() const;

    // The object this point is attached to, and which of its link points.
    // Writing either detaches from the old pair and attaches once the pair
    // addresses an existing link point; an index beyond the anchor's points
    // is reset to -1.
    TDiagramControl* Anchor() const { return FAnchor; }
    void SetAnchor(TDiagramControl* value);
    int AnchorIndex() const { return FAnchorIndex; }
    void SetAnchorIndex(int value);
    // Attaches to the given link point of another object, or detaches with none.
    void AttachTo(TLinkPoint* link);

    double OrX() const { return FOrX; }
    void SetOrX(double value) { FOrX = value; }
    double OrY() const { return FOrY; }
    void SetOrY(double value) { FOrY = value; }
    TAnchorOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TAnchorOrientation value) { FOrientation = value; }
    // The orientation turned by the owner's rotation.
    TAnchorOrientation EffectiveOrientation() const;
    bool Collapsable() const { return FCollapsable; }
    void SetCollapsable(bool value) { FCollapsable = value; }
    bool Collapsed() const { return FCollapsed; }
    // Hides (or shows again) everything hanging from this point; refused
    // silently when the branch leads back to the point's own object.
    void SetCollapsed(bool value);
    // Sets the flag without collapsing anything (the stream's CollapsedNodes).
    void SetCollapsedFlag(bool value) { FCollapsed = value; }
    TLinkConstraint LinkConstraint() const { return FLinkConstraint; }
    void SetLinkConstraint(TLinkConstraint value) { FLinkConstraint = value; }
    // Lines hang from this point and it acts as a node (a collapse box).
    bool CanCollapse() const;

    // Link points of other objects whose anchor is this point.
    const std::vector<TLinkPoint*>& AnchoredLinks() const { return FAnchoredLinks; }
    // The link point this one is attached to, or none (also when the index
    // no longer addresses one of the anchor's points).
    TLinkPoint* AnchorLink() const;
    // Position in diagram coordinates.
    TPoint GetDiagramPoint() const;

    // Called by the anchor object when it moved (false) or went away (true).
    void AnchorTargetChanged(bool removed);

    // Copies the position only.
    void Assign(const TPersistent& source) override;
    // After a stream assigned Anchor: attach to the anchor's point AnchorIndex,
    // or to none (-1) when the anchor has no such point.
    void AnchorResolved();

private:
    friend class TDiagramControl;
    void Register();
    void Unregister();
    void SetAnchorObject(TDiagramControl* value);
    bool HideBranch(bool collapse);
    bool OwnerDestroying() const;

    TDiagramControl* FAnchor = nullptr;
    int FAnchorIndex = -1;
    double FOrX = 0;
    double FOrY = 0;
    TAnchorOrientation FOrientation = aoNone;
    bool FCollapsable = false;
    bool FCollapsed = false;
    TLinkConstraint FLinkConstraint = lcAll;
    std::vector<TLinkPoint*> FAnchoredLinks;
    // The point whose AnchoredLinks holds this one. Kept apart from the index,
    // which stops addressing that point when the anchor loses link points.
    TLinkPoint* FRegisteredAt = nullptr;
};

class TLinkPoints : public TOwnedCollection<TLinkPoint> {
public:
    explicit TLinkPoints(TDiagramControl* owner);
    TDiagramControl* OwnerControl() const { return FOwnerControl; }
    TLinkPoint* AddLinkPoint(double x, double y, TAnchorOrientation orientation = aoNone);

private:
    TDiagramControl* FOwnerControl;
};
