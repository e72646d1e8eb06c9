#pragma once
// The side line: registered as "Side line" in "Lines". Every segment is level
// or upright; the route follows from the two ends and the direction in which
// each must leave its object.
#include "lines/CustomDiagramLine.h"
#include "diagram/LinkPoint.h"

class TDiagramSideLine : public TCustomDiagramLine {
    QM_CLASS_INFO
public:
    explicit TDiagramSideLine(TComponent* owner = nullptr);

    // The leaving directions of the source and target ends while they are free.
    TAnchorOrientation Orientation1() const { return FOrientation1; }
    void SetOrientation1(TAnchorOrientation value);
    TAnchorOrientation Orientation2() const { return FOrientation2; }
    void SetOrientation2(TAnchorOrientation value);

    void UpdateLinkedPosition() override;
    void AnchorChanged(TLinkPoint* linkPoint) override;
    void MoveDrag(TControlMoveInfo& info) override;
    void InsertDrag(TInsertDragInfo& info) override;
    void ResizeDrag(THandleDragInfo& info) override;
    void Loaded() override;
    bool DrawsCrossIndicators() const override { return true; }

    static const TPropInfo& PropOrientation1();
    static const TPropInfo& PropOrientation2();

protected:
    void CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route) override;
    void CalcPoints(const TStretchHandles* handles) const override;

private:
    // Builds the route; with `reuse` the inner segments keep their current
    // lengths when the route still has the same shape.
    void Route(TStretchHandles* handles, const TLineRouteInfo& route, bool reuse);
    // A line just read routes again from its ends and anchors, keeping the
    // inner segments it was saved with when they still fit.
    void RouteAfterReading();
    // The first and last segments' directions become the free ends' own.
    void TakeOrientationsFromHandles();

    TAnchorOrientation FOrientation1 = aoNone;
    TAnchorOrientation FOrientation2 = aoNone;
};
