/*
 * Holds the data of a link point: its position, the direction a line may leave in, its anchor and
 * its collapse state. TLinkPoints collects the points of one control and is the way back from a
 * point to that control. Most setters store the value and nothing more, so a caller that needs a
 * notification or a redraw has to see to it separately.
 */
#pragma once
// Link points: the spots on an object where line ends attach.
#include <vector>

#include "diagram/Collection.h"

class TDiagramControl;

// The numbers matter as well as the names: side line routing stores aoHorz as 1 and aoVert as 2 in
// its integer handle data, with 0 for none, and the name table lists the values in this order.
enum TAnchorOrientation { aoNone, aoHorz, aoVert, aoUp, aoDown, aoLeft, aoRight };
enum TLinkConstraint { lcAll, lcSourceOnly, lcTargetOnly, lcNone };
const TEnumInfo& AnchorOrientationInfo();
const TEnumInfo& LinkConstraintInfo();

class TLinkPoint : public TCollectionItem {
    QM_CLASS_INFO
public:
    TLinkPoint() = default;
    // The destructor is defaulted, so neither the anchor nor the points in FAnchoredLinks are
    // deleted with this point.
    ~TLinkPoint() override;

    // The object that carries this point (none for a point outside a collection).
    TDiagramControl* Owner() const;

    TDiagramControl* Anchor() const { return FAnchor; }
    void SetAnchor(TDiagramControl* value);
    int AnchorIndex() const { return FAnchorIndex; }
    void SetAnchorIndex(int value);
    double OrX() const { return FOrX; }
    void SetOrX(double value) { FOrX = value; }
    double OrY() const { return FOrY; }
    void SetOrY(double value) { FOrY = value; }
    TAnchorOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TAnchorOrientation value) { FOrientation = value; }
    bool Collapsable() const { return FCollapsable; }
    void SetCollapsable(bool value) { FCollapsable = value; }
    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool value);
    // Sets the flag without collapsing anything (the stream's CollapsedNodes).
    void SetCollapsedFlag(bool value) { FCollapsed = value; }
    TLinkConstraint LinkConstraint() const { return FLinkConstraint; }
    void SetLinkConstraint(TLinkConstraint value) { FLinkConstraint = value; }

    // Link points of other objects whose anchor is this point.
    const std::vector<TLinkPoint*>& AnchoredLinks() const { return FAnchoredLinks; }
    TLinkPoint* AnchorLink() const;

    void Assign(const TPersistent& source) override;

protected:
    // The control can reach the fields directly, including FAnchoredLinks, which has no public way
    // to change it.
    friend class TDiagramControl;
    TDiagramControl* FAnchor = nullptr;
    // -1 stands for no index and is also the default given to the property system.
    int FAnchorIndex = -1;
    double FOrX = 0;
    double FOrY = 0;
    TAnchorOrientation FOrientation = aoNone;
    bool FCollapsable = false;
    bool FCollapsed = false;
    TLinkConstraint FLinkConstraint = lcAll;
    std::vector<TLinkPoint*> FAnchoredLinks;
};

class TLinkPoints : public TOwnedCollection<TLinkPoint> {
public:
    explicit TLinkPoints(TDiagramControl* owner);
    TDiagramControl* OwnerControl() const { return FOwnerControl; }
    TLinkPoint* AddLinkPoint(double x, double y, TAnchorOrientation orientation = aoNone);

private:
    // A plain pointer that this class does not delete; the control has to outlive the collection's
    // use of it.
    TDiagramControl* FOwnerControl;
};
