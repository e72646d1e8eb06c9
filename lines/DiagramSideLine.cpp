#include "lines/DiagramSideLine.h"

#include <algorithm>
#include <climits>

#include "diagram/DiagramDocument.h"
#include "diagram/DragInfo.h"
#include "diagram/Rounding.h"
#include "diagram/StreamReader.h"
#include "diagram/TextCell.h"
#include "lines/SideLineRouting.h"
#include "diagram/StretchHandle.h"

const TPropInfo& TDiagramSideLine::PropOrientation1()
{
    static const TPropInfo p = props::Enum<TDiagramSideLine, TAnchorOrientation>(
        "Orientation1", AnchorOrientationInfo(), &TDiagramSideLine::Orientation1, &TDiagramSideLine::SetOrientation1);
    return p;
}

const TPropInfo& TDiagramSideLine::PropOrientation2()
{
    static const TPropInfo p = props::Enum<TDiagramSideLine, TAnchorOrientation>(
        "Orientation2", AnchorOrientationInfo(), &TDiagramSideLine::Orientation2, &TDiagramSideLine::SetOrientation2);
    return p;
}

const TClassInfo& TDiagramSideLine::StaticClassInfo()
{
    // Font comes before TextCells in this class only.
    static const TClassInfo info{"TDiagramSideLine", &TCustomDiagramLine::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramSideLine(owner); },
        {&PropName(), &PropTag(), &PropOrientation1(), &PropOrientation2(), &PropPen(), &PropSelPen(),
         &PropSourceArrow(), &PropTargetArrow(), &PropCursor(), &PropFont(), &PropTextCells(), &PropStringData(),
         &PropVisible(), &PropLayer()},
        {}};
    return info;
}

TDiagramSideLine::TDiagramSideLine(TComponent* owner)
    : TCustomDiagramLine(owner)
{
    FDeferRoutes = TStreamReader::Constructing();
    RouteNew({0, 0}, {100, 50});
}

void TDiagramSideLine::SetOrientation1(TAnchorOrientation value)
{
    if (value == FOrientation1)
        return;
    FOrientation1 = value;
    InvalidatePoints();
    if (!IsLoading() && !IsReading())
        Reroute();
    Changed();
}

void TDiagramSideLine::SetOrientation2(TAnchorOrientation value)
{
    if (value == FOrientation2)
        return;
    FOrientation2 = value;
    InvalidatePoints();
    if (!IsLoading() && !IsReading())
        Reroute();
    Changed();
}

namespace {

bool SameAxis(int data, TAnchorOrientation o)
{
    const auto d = TAnchorOrientation(data);
    return (IsHorizontal(d) && IsHorizontal(o)) || (IsVertical(d) && IsVertical(o));
}

} // namespace

void TDiagramSideLine::CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route)
{
    // Only dragging a handle keeps the other segments; every other request
    // routes from scratch.
    Route(handles, route, route.Kind == TLineRouteInfo::rkDragHandle && route.DragHandle);
}

void TDiagramSideLine::Route(TStretchHandles* handles, const TLineRouteInfo& route, bool reuse)
{
    const TRoutePoint p{route.SourcePoint.X, route.SourcePoint.Y,
                        route.SourceAnchor ? route.SourceAnchor->EffectiveOrientation() : FOrientation1};
    const TRoutePoint q{route.TargetPoint.X, route.TargetPoint.Y,
                        route.TargetAnchor ? route.TargetAnchor->EffectiveOrientation() : FOrientation2};
    TStretchHandles* current = Handles();
    const bool defer = FDeferRoutes && handles == current;
    if (defer && !FPending) {
        auto pending = std::make_unique<TPendingRoute>();
        pending->Handles.reserve(std::size_t(current->Count()));
        for (int i = 0; i < current->Count(); ++i) {
            const TStretchHandle* h = current->Items(i);
            pending->Handles.push_back({h->OrX(), h->OrY(), h->Data()});
        }
        pending->HandlesKept = INT_MAX;
        FPending = std::move(pending);
    }
    if (defer) {
        // Only a route that keeps segment lengths goes on from the one
        // before; any other depends on its ends alone.
        const bool lengthsKept = reuse && FOrientation1 != aoNone && FOrientation2 != aoNone;
        if (lengthsKept)
            SettlePending();
        else if (current->Count() == 0 && TextCells()->Count() == 0) {
            FPending->Postponed = true;
            FPending->From = p;
            FPending->To = q;
            return;
        }
    }
    // The route so far: the one still pending, or the handles.
    const int count = FPending ? int(FPending->Handles.size()) : current->Count();
    TSideRoute r = BuildSideRoute(p, q, count);
    if (reuse && count > 2 && int(r.InnerHandles.size()) + 2 == count && SameAxis(r.SourceData, FOrientation1)
        && SameAxis(r.TargetData, FOrientation2)) {
        TRouteReuse lengths;
        lengths.Handles.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            if (FPending)
                lengths.Handles.push_back({FPending->Handles[std::size_t(i)].X, FPending->Handles[std::size_t(i)].Y});
            else
                lengths.Handles.push_back({current->Items(i)->OrX(), current->Items(i)->OrY()});
        }
        lengths.DraggedIndex = route.DragHandle && !FPending ? current->IndexOf(route.DragHandle) : -1;
        lengths.Delta = route.Delta;
        r = BuildSideRoute(p, q, count, &lengths);
    }
    std::vector<TPendingRoute::THandle> made;
    made.reserve(r.InnerHandles.size() + 2);
    made.push_back({double(p.X), double(p.Y), r.SourceData});
    for (const TPoint& h : r.InnerHandles)
        made.push_back({double(h.X), double(h.Y), 0});
    made.push_back({double(q.X), double(q.Y), r.TargetData});
    if (defer) {
        FPending->Handles = std::move(made);
        FPending->Postponed = false;
        PendingChanged();
        return;
    }
    AssignRoute(handles, made);
}

void TDiagramSideLine::AssignRoute(TStretchHandles* handles, const std::vector<TPendingRoute::THandle>& route)
{
    // One change report for the whole route.
    CollectionUpdate update(handles);
    const int n = int(route.size());
    while (handles->Count() > n)
        handles->Delete(handles->Count() - 1);
    while (handles->Count() < n)
        handles->AddItem();
    for (int i = 0; i < n; ++i) {
        TStretchHandle* h = handles->Items(i);
        const TPendingRoute::THandle& r = route[std::size_t(i)];
        h->SetOrX(r.X);
        h->SetOrY(r.Y);
        h->SetCursor(crSizeNWSE);
        h->SetData(r.Data);
    }
}

void TDiagramSideLine::PendingChanged()
{
    // What the handles' change report would do to the items. The cells are
    // measured against the route the line ends with: a step on the way with
    // fewer segments must not drop the text of cells read from the file.
    FPending->HandlesKept = std::min(FPending->HandlesKept, int(FPending->Handles.size()));
}

void TDiagramSideLine::SettlePending()
{
    if (!FPending || !FPending->Postponed)
        return;
    // Asked for with no handle items or cells to drop: it counts for none.
    // Without kept lengths the count of the route before does not matter.
    const TSideRoute r = BuildSideRoute(FPending->From, FPending->To, 2);
    std::vector<TPendingRoute::THandle>& made = FPending->Handles;
    made.clear();
    made.push_back({double(FPending->From.X), double(FPending->From.Y), r.SourceData});
    for (const TPoint& h : r.InnerHandles)
        made.push_back({double(h.X), double(h.Y), 0});
    made.push_back({double(FPending->To.X), double(FPending->To.Y), r.TargetData});
    FPending->Postponed = false;
}

TPoint TDiagramSideLine::TPendingRoute::End(bool target) const
{
    if (Postponed)
        return target ? TPoint{To.X, To.Y} : TPoint{From.X, From.Y};
    const THandle& h = target ? Handles.back() : Handles.front();
    return {qm::Round(h.X), qm::Round(h.Y)};
}

int TDiagramSideLine::CellsFor(int handleCount) const
{
    // n handles draw n + 1 points (a corner between each two), so n
    // segments, one cell each; in the single-cell mode, one.
    if (TextCellMode() == 1)
        return 1;
    return handleCount < 2 ? 0 : handleCount;
}

void TDiagramSideLine::CalcPoints(const TStretchHandles* handles) const
{
    if (handles->Count() < 2)
        return;
    std::vector<THandlePoint> positions;
    positions.reserve(std::size_t(handles->Count()));
    for (int i = 0; i < handles->Count(); ++i)
        positions.push_back({handles->Items(i)->OrX(), handles->Items(i)->OrY()});
    const int data = handles->Items(0)->Data();
    for (const TPointX& pt : SideLinePoints(positions, data != 0 ? TAnchorOrientation(data) : FOrientation1))
        AddPoint(pt.X, pt.Y);
}

void TDiagramSideLine::TakeOrientationsFromHandles()
{
    EnsureTwoHandles();
    // Set directly: the route they come from is already in place.
    TStretchHandles* handles = Handles();
    FOrientation1 = TAnchorOrientation(handles->Items(0)->Data());
    FOrientation2 = TAnchorOrientation(handles->Items(handles->Count() - 1)->Data());
}

void TDiagramSideLine::UpdateLinkedPosition()
{
    TCustomDiagramLine::UpdateLinkedPosition();
    if (IsLoading() || !Diagram() || Diagram()->LoadDepth() > 0)
        return;
    TakeOrientationsFromHandles();
}

void TDiagramSideLine::MoveDrag(TControlMoveInfo& info)
{
    TCustomDiagramLine::MoveDrag(info);
    if (info.Mode == dmApply)
        TakeOrientationsFromHandles();
}

void TDiagramSideLine::InsertDrag(TInsertDragInfo& info)
{
    TCustomDiagramLine::InsertDrag(info);
    if (info.Mode == dmApply)
        TakeOrientationsFromHandles();
}

void TDiagramSideLine::ResizeDrag(THandleDragInfo& info)
{
    TCustomDiagramLine::ResizeDrag(info);
    if (info.Mode == dmApply)
        TakeOrientationsFromHandles();
}

void TDiagramSideLine::Loaded()
{
    TCustomDiagramLine::Loaded();
    RouteAfterReading();
}

void TDiagramSideLine::AnchorChanged(TLinkPoint* linkPoint)
{
    // While a file, a paste or an undo step is read, the anchors are found
    // after the objects' Loaded steps, and the usual re-routing waits for
    // the whole diagram; the route must follow them now.
    if (linkPoint && linkPoint->AnchorLink() && !IsLoading() && !IsReading() && Diagram()
        && Diagram()->LoadDepth() > 0) {
        RouteAfterReading();
        return;
    }
    TCustomDiagramLine::AnchorChanged(linkPoint);
}

void TDiagramSideLine::RouteAfterReading()
{
    EnsureTwoLinkPoints();
    if (!FPending)
        EnsureTwoHandles();
    TLineRouteInfo route;
    route.SourceAnchor = LinkPoints()->Items(0)->AnchorLink();
    route.TargetAnchor = LinkPoints()->Items(1)->AnchorLink();
    auto at = [&](bool target) {
        if (FPending)
            return FPending->End(target);
        TStretchHandles* handles = Handles();
        return GetHandlePosition(handles->Items(target ? handles->Count() - 1 : 0));
    };
    route.SourcePoint = route.SourceAnchor ? route.SourceAnchor->GetDiagramPoint() : at(false);
    route.TargetPoint = route.TargetAnchor ? route.TargetAnchor->GetDiagramPoint() : at(true);
    route.Kind = TLineRouteInfo::rkAnchorMoved;
    Route(Handles(), route, true);
}

void TDiagramSideLine::HandlesChanged()
{
    // Handles given from outside (those read from the file) replace a route
    // still pending.
    FPending.reset();
    TCustomDiagramLine::HandlesChanged();
}

TPoint TDiagramSideLine::GetLinkPointPosition(const TLinkPoint* linkPoint) const
{
    if (!FPending)
        return TCustomDiagramLine::GetLinkPointPosition(linkPoint);
    // Objects attached to this line's ends follow the route it will take.
    const int index = LinkPoints()->IndexOf(linkPoint);
    if (index != 0 && index != 1)
        return NoPoint;
    return FPending->End(index == 1);
}

void TDiagramSideLine::MoveBy(int dx, int dy)
{
    if (!FPending) {
        TCustomDiagramLine::MoveBy(dx, dy);
        return;
    }
    SettlePending();
    for (TPendingRoute::THandle& h : FPending->Handles) {
        h.X += dx;
        h.Y += dy;
    }
    PendingChanged();
}

void TDiagramSideLine::ReadingFinished()
{
    TCustomDiagramLine::ReadingFinished();
    FDeferRoutes = false;
    if (!FPending)
        return;
    SettlePending();
    const std::unique_ptr<TPendingRoute> pending = std::move(FPending);
    TTextCells* cells = TextCells();
    const int cellsKept = CellsFor(int(pending->Handles.size()));
    if (cells->Count() > cellsKept) {
        CollectionUpdate update(cells);
        while (cells->Count() > cellsKept)
            cells->Delete(cells->Count() - 1);
    }
    TStretchHandles* handles = Handles();
    CollectionUpdate update(handles);
    while (handles->Count() > pending->HandlesKept)
        handles->Delete(handles->Count() - 1);
    AssignRoute(handles, pending->Handles);
}
