#pragma once
// The side line: registered as "Side line" in "Lines". Every segment is level
// or upright; the route follows from the two ends and the direction in which
// each must leave its object.
#include <memory>
#include <vector>

#include "lines/CustomDiagramLine.h"
#include "diagram/LinkPoint.h"
#include "lines/SideLineRouting.h"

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
    void ReadingFinished() override;
    void HandlesChanged() override;
    TPoint GetLinkPointPosition(const TLinkPoint* linkPoint) const override;
    void MoveBy(int dx, int dy) override;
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

    // A line the reader makes is routed several times before it is done:
    // by its constructor, in its Loaded step and as each end finds its
    // anchor. Those routes are worked out in full, each from the one before,
    // but only the last is given to the handles (and so to the points, the
    // text cells and the change reports), when the reader finishes.
    struct TPendingRoute {
        struct THandle {
            double X;
            double Y;
            int Data;
        };
        std::vector<THandle> Handles;
        // A route with fewer handles would have dropped the handle items
        // past them, with what the file gave them; the last route then
        // makes fresh ones.
        int HandlesKept;
        // A route asked for while nothing of the line depended on it but
        // its ends: worked out from them only when it is needed, which for
        // most lines is never, as the next route replaces it.
        bool Postponed = false;
        TRoutePoint From;
        TRoutePoint To;
        TPoint End(bool target) const;
    };
    std::unique_ptr<TPendingRoute> FPending;
    bool FDeferRoutes = false;
    int CellsFor(int handleCount) const;
    // The route's handles changed in some other way than by routing.
    void PendingChanged();
    // Works out a postponed route.
    void SettlePending();
    // Gives the handles a route: the items that exist are reused, so a
    // handle being dragged stays the same item while the count holds.
    static void AssignRoute(TStretchHandles* handles, const std::vector<TPendingRoute::THandle>& route);
};
