#pragma once
// A small round block with one link point in its middle: lines attach to it,
// and it can itself follow a link point of another object.
#include "blocks/CustomDiagramBlock.h"
#include "diagram/LinkPoint.h"

class TDiagramLineJoin : public TCustomDiagramBlock {
    QM_CLASS_INFO
public:
    explicit TDiagramLineJoin(TComponent* owner = nullptr);

    // Views of link point 0: what the join follows.
    TDiagramControl* Anchor() const;
    void SetAnchor(TDiagramControl* value);
    int AnchorIndex() const;
    void SetAnchorIndex(int value);
    TAnchorOrientation Orientation() const;
    void SetOrientation(TAnchorOrientation value);

    // The join moves by what its anchor moved since it last looked, so two
    // moves never add up to more than the anchor's own.
    void AnchorChanged(TLinkPoint* linkPoint) override;
    void AnchorMoved(TLinkPoint* linkPoint, bool detached) override;
    void Loaded() override;
    void MoveBy(int dx, int dy) override;

private:
    void AnchorResolved();
    void RememberAnchor();

    TPoint FAnchorPosition;
};
