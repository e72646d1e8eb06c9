#include "lines/DiagramSideLine.h"

#include "diagram/DiagramDocument.h"
#include "diagram/DragInfo.h"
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
    const int count = current->Count();
    TSideRoute r = BuildSideRoute(p, q, count);
    if (reuse && count > 2 && int(r.InnerHandles.size()) + 2 == count && SameAxis(r.SourceData, FOrientation1)
        && SameAxis(r.TargetData, FOrientation2)) {
        TRouteReuse lengths;
        lengths.Handles.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i)
            lengths.Handles.push_back({current->Items(i)->OrX(), current->Items(i)->OrY()});
        lengths.DraggedIndex = route.DragHandle ? current->IndexOf(route.DragHandle) : -1;
        lengths.Delta = route.Delta;
        r = BuildSideRoute(p, q, count, &lengths);
    }
    // Built aside and assigned at once: one change report, and the handle
    // being dragged stays the same item while the count holds.
    TStretchHandles scratch(nullptr);
    scratch.AddHandle(p.X, p.Y, hsSize, crSizeNWSE, r.SourceData);
    for (const TPoint& h : r.InnerHandles)
        scratch.AddHandle(h.X, h.Y, hsSize, crSizeNWSE, 0);
    scratch.AddHandle(q.X, q.Y, hsSize, crSizeNWSE, r.TargetData);
    handles->Assign(scratch);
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
    EnsureTwoHandles();
    TStretchHandles* handles = Handles();
    TLineRouteInfo route;
    route.SourceAnchor = LinkPoints()->Items(0)->AnchorLink();
    route.TargetAnchor = LinkPoints()->Items(1)->AnchorLink();
    auto at = [&](int index) { return GetHandlePosition(handles->Items(index)); };
    route.SourcePoint = route.SourceAnchor ? route.SourceAnchor->GetDiagramPoint() : at(0);
    route.TargetPoint = route.TargetAnchor ? route.TargetAnchor->GetDiagramPoint() : at(handles->Count() - 1);
    route.Kind = TLineRouteInfo::rkAnchorMoved;
    Route(handles, route, true);
}
