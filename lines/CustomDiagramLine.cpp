/*
 * Turns a line's handles into the points it is drawn and hit by, and turns gestures and anchor
 * moves into new handles. Either kind of request is packed as a TLineRouteInfo and given to the
 * concrete class's CalcHandles. HandlesChanged then rebuilds the points, their boxes and the text
 * cells before attached objects are told. The points are a cache keyed by the handles' state,
 * which EnsurePoints checks before use. Gestures preview in the drag buffer and change the real
 * handles on apply. The first and last handles stand for link points 0 and 1 throughout.
 */
#include "lines/CustomDiagramLine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "diagram/TextCell.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "diagram/DragInfo.h"
#include "lines/LineArrow.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"

// The descriptor is a function-local static, built on the first call, so every caller gets the
// same object and its address can be kept in a class info.
const TPropInfo& TCustomDiagramLine::PropPen()
{
    static const TPropInfo p = props::Object<TCustomDiagramLine, TPen>("Pen", &TCustomDiagramLine::Pen);
    return p;
}

const TPropInfo& TCustomDiagramLine::PropSelPen()
{
    static const TPropInfo p = props::Object<TCustomDiagramLine, TPen>("SelPen", &TCustomDiagramLine::SelPen);
    return p;
}

const TPropInfo& TCustomDiagramLine::PropSourceArrow()
{
    static const TPropInfo p = props::Object<TCustomDiagramLine, TLineArrow>("SourceArrow", &TCustomDiagramLine::SourceArrow);
    return p;
}

const TPropInfo& TCustomDiagramLine::PropTargetArrow()
{
    static const TPropInfo p = props::Object<TCustomDiagramLine, TLineArrow>("TargetArrow", &TCustomDiagramLine::TargetArrow);
    return p;
}

const TPropInfo& TCustomDiagramLine::PropExtraHandles()
{
    static const TPropInfo p = props::Collection<TDiagramControl, TStretchHandles>("Handles", &TDiagramControl::Handles);
    return p;
}

const TPropInfo& TCustomDiagramLine::PropExtraLinkPoints()
{
    static const TPropInfo p = props::Collection<TDiagramControl, TLinkPoints>("LinkPoints", &TDiagramControl::LinkPoints);
    return p;
}

// Only the name, the tag, the handles and the link points are listed here; the pen and arrow
// properties above are not part of this list.
const TClassInfo& TCustomDiagramLine::StaticClassInfo()
{
    static const TClassInfo info{"TCustomDiagramLine", &TDiagramControl::StaticClassInfo(), {},
        {&PropName(), &PropTag()}, {&PropExtraHandles(), &PropExtraLinkPoints()}};
    return info;
}

namespace {

TPoint Add(TPoint a, TPoint b) { return {a.X + b.X, a.Y + b.Y}; }

} // namespace

TCustomDiagramLine::TCustomDiagramLine(TComponent* owner)
    : TDiagramControl(owner)
{
    FPen->SetOwner(this);
    FPen->OnChange = [this](TObject*) { Changed(); };
    // Copied before FSelPen gets its own OnChange, so the copy cannot reach Changed through it
    // while the line is still being built.
    FSelPen->Assign(*FPen);
    FSelPen->SetOwner(this);
    FSelPen->OnChange = [this](TObject*) { Changed(); };
    FSourceArrow = std::make_unique<TLineArrow>(this);
    FTargetArrow = std::make_unique<TLineArrow>(this);
    // Handles are not made here: the concrete class makes them when its constructor calls
    // RouteNew.
    EnsureTwoLinkPoints();
}

TCustomDiagramLine::~TCustomDiagramLine()
{
    ReleaseFromDiagram();
    // While this is still a line, so the objects it was attached to hear of it.
    DetachEnds();
}

void TCustomDiagramLine::DetachEnds()
{
    TLinkPoints* points = LinkPoints();
    for (int i = 0; i < points->Count(); ++i)
        points->Items(i)->AttachTo(nullptr);
}

void TCustomDiagramLine::RouteNew(TPoint source, TPoint target)
{
    TLineRouteInfo route;
    route.SourcePoint = source;
    route.TargetPoint = target;
    route.Kind = TLineRouteInfo::rkSetEnds;
    CalcHandles(Handles(), route);
}

void TCustomDiagramLine::SetTextCellMode(int mode)
{
    if (mode == FTextCellMode)
        return;
    FTextCellMode = mode;
    UpdateCells();
}

// ---- ends

void TCustomDiagramLine::EnsureTwoLinkPoints()
{
    TLinkPoints* points = LinkPoints();
    // New link points can start at 0, 0 because their real position is read from the end handles,
    // in GetLinkPointPosition.
    while (points->Count() < 2)
        points->AddLinkPoint(0, 0);
    // Surplus points go from the back, so the source and target ends at 0 and 1 survive with their
    // attachments.
    while (points->Count() > 2)
        points->Delete(points->Count() - 1);
}

void TCustomDiagramLine::EnsureTwoHandles()
{
    TStretchHandles* handles = Handles();
    // An empty collection passes through both tests and ends up with the default line from (0, 0)
    // to (100, 50); a single handle is kept as the source end.
    if (handles->Count() == 0)
        handles->AddHandle(0, 0, hsSize, crSizeNWSE);
    if (handles->Count() == 1)
        handles->AddHandle(100, 50, hsSize, crSizeNWSE);
}

TLinkPoint* TCustomDiagramLine::SourceLinkPoint()
{
    EnsureTwoLinkPoints();
    return LinkPoints()->Items(0);
}

TLinkPoint* TCustomDiagramLine::TargetLinkPoint()
{
    EnsureTwoLinkPoints();
    return LinkPoints()->Items(1);
}

// Inner handles belong to no link point. With 5 handles, handle 0 gives link point 0, handle 4
// gives link point 1, and handles 1 to 3 give null.
TLinkPoint* TCustomDiagramLine::LinkPointOfHandle(const TStretchHandle* handle) const
{
    TStretchHandles* handles = Handles();
    TLinkPoints* points = LinkPoints();
    if (!handle || handles->Count() == 0 || points->Count() < 2)
        return nullptr;
    if (handle == handles->Items(0))
        return points->Items(0);
    if (handle == handles->Items(handles->Count() - 1))
        return points->Items(1);
    return nullptr;
}

TStretchHandle* TCustomDiagramLine::HandleOfLinkPoint(const TLinkPoint* linkPoint) const
{
    TStretchHandles* handles = Handles();
    TLinkPoints* points = LinkPoints();
    if (!linkPoint || handles->Count() == 0 || points->Count() < 2)
        return nullptr;
    if (linkPoint == points->Items(0))
        return handles->Items(0);
    if (linkPoint == points->Items(1))
        return handles->Items(handles->Count() - 1);
    return nullptr;
}

TPoint TCustomDiagramLine::HandlePosition(int index) const
{
    return GetHandlePosition(Handles()->Items(index));
}

TPoint TCustomDiagramLine::GetLinkPointPosition(const TLinkPoint* linkPoint) const
{
    TStretchHandles* handles = Handles();
    // With fewer than two handles the ends cannot be told apart, so there is no position to give.
    if (handles->Count() < 2)
        return NoPoint;
    int index = LinkPoints()->IndexOf(linkPoint);
    if (index == 0)
        return HandlePosition(0);
    if (index == 1)
        return HandlePosition(handles->Count() - 1);
    return NoPoint;
}

// ---- following anchors

void TCustomDiagramLine::UpdateLinkedPosition()
{
    // A line being read, or a diagram shifting all its objects, routes later.
    if (IsLoading() || IsReading() || (Diagram() && Diagram()->LoadDepth() > 0))
        return;
    EnsureTwoLinkPoints();
    EnsureTwoHandles();
    TLineRouteInfo route;
    route.SourceAnchor = LinkPoints()->Items(0)->AnchorLink();
    route.TargetAnchor = LinkPoints()->Items(1)->AnchorLink();
    // An attached end takes its anchor's place, while a free end stays where its handle is.
    route.SourcePoint = route.SourceAnchor ? route.SourceAnchor->GetDiagramPoint() : HandlePosition(0);
    route.TargetPoint = route.TargetAnchor ? route.TargetAnchor->GetDiagramPoint() : HandlePosition(Handles()->Count() - 1);
    route.Kind = TLineRouteInfo::rkAnchorMoved;
    {
        // The earlier value is put back rather than false, so a nested call does not clear the
        // flag for the outer one.
        bool wasRouting = FRouting;
        FRouting = true;
        try {
            CalcHandles(Handles(), route);
        } catch (...) {
            // Left set after a failure, the flag would keep HandlesChanged from telling attached
            // objects about any later change.
            FRouting = wasRouting;
            throw;
        }
        FRouting = wasRouting;
    }
    NotifyAnchoredLinks(false);
}

// Unlike UpdateLinkedPosition, this starts from the handles' positions even for attached ends and
// passes the anchors along for CalcHandles to use. FRouting is not set here, so telling the
// attached objects is left to HandlesChanged.
void TCustomDiagramLine::Reroute()
{
    EnsureTwoLinkPoints();
    EnsureTwoHandles();
    TLineRouteInfo route;
    route.SourcePoint = HandlePosition(0);
    route.TargetPoint = HandlePosition(Handles()->Count() - 1);
    route.SourceAnchor = LinkPoints()->Items(0)->AnchorLink();
    route.TargetAnchor = LinkPoints()->Items(1)->AnchorLink();
    route.Kind = TLineRouteInfo::rkSetEnds;
    CalcHandles(Handles(), route);
}

void TCustomDiagramLine::AnchorChanged(TLinkPoint* linkPoint)
{
    // Detaching an end leaves a null anchor, and the line then keeps its present shape.
    if (linkPoint && linkPoint->AnchorLink())
        UpdateLinkedPosition();
}

void TCustomDiagramLine::AnchorMoved(TLinkPoint*, bool)
{
    UpdateLinkedPosition();
}

void TCustomDiagramLine::Loaded()
{
    TDiagramControl::Loaded();
    UpdateLinkedPosition();
    // Reading the handles places a cell along each segment; a line read
    // without handles but with fewer cells gets the missing ones now, so that
    // what it saves reads back the same. Cells beyond its route stay: a side
    // line keeps them until its route after reading is known.
    const int wanted = FTextCellMode == 1 ? 1 : std::max(0, int(FPoints.size()) - 1);
    // In mode 0 a line of 4 points wants 3 cells: with 2 it is filled up, with 5 it is left alone.
    // A line without points wants none.
    if (TextCells()->Count() < wanted)
        UpdateCells();
}

void TCustomDiagramLine::HandlesChanged()
{
    // CalcPoints is pure virtual here, so it must not be reached once the concrete class is
    // already gone.
    if (IsDestroying())
        return;
    // The order matters: the cells are placed on the new points, and attached objects that follow
    // ask for positions on the finished line.
    UpdatePoints();
    UpdateCells();
    if (!FRouting)
        NotifyAnchoredLinks(false);
    Changed();
}

// ---- points

TPointXArray TCustomDiagramLine::PointsOf(const TStretchHandles* handles) const
{
    // CalcPoints can only append to FPoints, so the line's own points are set aside while it works
    // on the given handles. The key, the boxes and the valid flag still describe the own points
    // and are left as they are.
    TPointXArray own;
    own.swap(FPoints);
    try {
        CalcPoints(handles);
    } catch (...) {
        // The own points go back before the exception leaves; otherwise the half-built list would
        // pass for the line's own under a key that still matches.
        FPoints.swap(own);
        throw;
    }
    TPointXArray result;
    result.swap(FPoints);
    FPoints.swap(own);
    return result;
}

void TCustomDiagramLine::UpdatePoints() const
{
    // Cleared first and set last, so if CalcPoints throws, the next EnsurePoints builds the points
    // again instead of using a partial list.
    FPointsValid = false;
    FPoints.clear();
    FPointBoxes.clear();
    CalcPoints(Handles());
    UpdatePointBoxes();
    StoreHandlesKey();
    FPointsValid = true;
}

// Writes four numbers for each handle, so 3 handles make a key of 12. Anything else about a handle
// that comes to shape the points must be added both here and in HandlesMatchKey.
void TCustomDiagramLine::StoreHandlesKey() const
{
    const TStretchHandles* handles = Handles();
    FPointsKey.clear();
    FPointsKey.reserve(std::size_t(handles->Count()) * 4);
    for (int i = 0; i < handles->Count(); ++i) {
        const TStretchHandle* h = handles->Items(i);
        FPointsKey.insert(FPointsKey.end(), {h->OrX(), h->OrY(), double(h->Visible()), double(h->Data())});
    }
}

bool TCustomDiagramLine::HandlesMatchKey() const
{
    // Asked many times a frame and on every anchor move: compared in place,
    // without building a new key.
    const TStretchHandles* handles = Handles();
    // Equal sizes are also what keeps the pointer walk below inside the key.
    if (FPointsKey.size() != std::size_t(handles->Count()) * 4)
        return false;
    const double* k = FPointsKey.data();
    for (int i = 0; i < handles->Count(); ++i, k += 4) {
        const TStretchHandle* h = handles->Items(i);
        if (k[0] != h->OrX() || k[1] != h->OrY() || k[2] != double(h->Visible()) || k[3] != double(h->Data()))
            return false;
    }
    return true;
}

// Two checks are needed: the flag covers state other than the handles, dropped through
// InvalidatePoints, and the key catches handles that differ from those the points were made from.
// Points() makes neither check and returns the list as it stands.
void TCustomDiagramLine::EnsurePoints() const
{
    // Geometry questions come many times a frame; a long arc is costly to
    // build, so it is built again only when its handles have changed.
    if (!FPointsValid || !HandlesMatchKey())
        UpdatePoints();
}

void TCustomDiagramLine::UpdatePointBoxes() const
{
    FPointBoxes.clear();
    // Without points the bounds stay inside out, left greater than right, so they cannot be taken
    // for a real rectangle at the origin.
    FPointsBounds = {INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    if (!FPoints.empty()) {
        double left = FPoints[0].X, top = FPoints[0].Y, right = left, bottom = top;
        for (const TPointX& p : FPoints) {
            left = std::min(left, p.X);
            top = std::min(top, p.Y);
            right = std::max(right, p.X);
            bottom = std::max(bottom, p.Y);
        }
        FPointsBounds = {qm::Round(left), qm::Round(top), qm::Round(right), qm::Round(bottom)};
    }
    if (FPoints.size() < 2)
        return;
    const std::size_t segments = FPoints.size() - 1;
    // Rounds up, so a partly filled last box is counted: 70 segments give (70 + 31) / 32 = 3
    // boxes.
    FPointBoxes.reserve((segments + kPointsPerBox - 1) / kPointsPerBox);
    for (std::size_t first = 0; first < segments; first += kPointsPerBox) {
        const std::size_t last = std::min(first + kPointsPerBox, segments);
        TPointsBox box{FPoints[first].X, FPoints[first].Y, FPoints[first].X, FPoints[first].Y};
        // The point at last is included and also opens the next box, so no segment falls between
        // two boxes. With 70 segments the boxes cover points 0 to 32, 32 to 64 and 64 to 70.
        for (std::size_t i = first + 1; i <= last; ++i) {
            box.Left = std::min(box.Left, FPoints[i].X);
            box.Top = std::min(box.Top, FPoints[i].Y);
            box.Right = std::max(box.Right, FPoints[i].X);
            box.Bottom = std::max(box.Bottom, FPoints[i].Y);
        }
        FPointBoxes.push_back(box);
    }
}

void TCustomDiagramLine::UpdateCells()
{
    // Reads FPoints without refreshing them, so a caller that has changed the handles must run
    // UpdatePoints first, as HandlesChanged does.
    PlaceLineTextCells(TextCells(), FPoints, FTextCellMode);
}

// ---- hit test and bounds

bool PointOnPolyline(const TPointXArray& points, TPoint p)
{
    // The tolerance is in diagram units, whatever the zoom.
    constexpr int tol = 5;
    // Starts at the second point, so a list of one point or none is never hit.
    for (std::size_t i = 1; i < points.size(); ++i) {
        double x0 = points[i - 1].X, y0 = points[i - 1].Y;
        double x1 = points[i].X, y1 = points[i].Y;
        bool hit;
        // Upright segments would divide by zero in the slope formulas. A segment of zero length
        // lands here too and is hit within 5 units either way on both axes.
        if (x0 == x1) {
            hit = x1 - tol <= p.X && p.X <= x1 + tol && std::min(y0, y1) - tol <= p.Y && p.Y <= std::max(y0, y1) + tol;
        } else if (y0 == y1) {
            hit = y1 - tol <= p.Y && p.Y <= y1 + tol && std::min(x0, x1) - tol <= p.X && p.X <= std::max(x0, x1) + tol;
        } else if (std::abs(x0 - x1) >= std::abs(y0 - y1)) {
            // For a flatter slope, y is worked out at p.X and the distance is measured straight up
            // or down, not at a right angle to the line. From (0, 0) to (100, 50), s is 0.5 and c
            // is 0, so at x = 40 the line is at 20: y = 24 hits and y = 26 misses. The ends are
            // not widened here, as they are for upright and level segments.
            double s = (y0 - y1) / (x0 - x1);
            double c = y1 - x1 * s;
            hit = std::min(x0, x1) <= p.X && p.X <= std::max(x0, x1) && std::abs(qm::Round(p.X * s + c) - p.Y) <= tol;
        } else {
            // Steeper segments swap the axes and solve for x at p.Y, which keeps the slope below 1
            // and the tolerance from shrinking as the line nears upright.
            double s = (x0 - x1) / (y0 - y1);
            double c = x1 - y1 * s;
            hit = std::min(y0, y1) <= p.Y && p.Y <= std::max(y0, y1) && std::abs(qm::Round(p.Y * s + c) - p.X) <= tol;
        }
        if (hit)
            return true;
    }
    return false;
}

TArrowPlacement PlaceArrows(const TPointArray& points)
{
    TArrowPlacement a;
    const std::size_t n = points.size();
    if (n < 2)
        return a;
    // Skips repeated points at the start, which give no direction. For (0, 0), (0, 0), (10, 0) the
    // tip is (0, 0) and the head is aimed from (10, 0).
    for (std::size_t i = 1; i < n; ++i) {
        if (points[i] != points[0]) {
            a.HasSource = true;
            a.SourceTip = points[i - 1];
            a.SourceFrom = points[i];
            break;
        }
    }
    // The test lowers k before the body runs, so k goes from n - 2 down to 0 without the unsigned
    // index wrapping inside the loop.
    for (std::size_t k = n - 1; k-- > 0;) {
        if (points[k] != points[n - 1]) {
            a.HasTarget = true;
            a.TargetTip = points[n - 1];
            a.TargetFrom = points[k];
            break;
        }
    }
    return a;
}

// The right and bottom edges lie outside the band: one from 0 to 10 takes a point at 0 but not one
// at 10.
bool TCustomDiagramLine::MeetsRubberBand(const TRect& rect) const
{
    // Any point of the line inside the band takes it.
    for (const TPointX& p : Points())
        if (p.X >= rect.Left && p.X < rect.Right && p.Y >= rect.Top && p.Y < rect.Bottom)
            return true;
    return false;
}

bool TCustomDiagramLine::PointInControl(TPoint p) const
{
    EnsurePoints();
    return PointOnPolyline(FPoints, p);
}

TRect TCustomDiagramLine::GetBoundsRect() const
{
    EnsurePoints();
    return FPointsBounds;
}

TRect TCustomDiagramLine::GetSurroundRect() const
{
    return GetBoundsRect();
}

// Shifts every handle by the same amount and leaves the link points' attachments alone.
void TCustomDiagramLine::MoveBy(int dx, int dy)
{
    TStretchHandles* handles = Handles();
    CollectionUpdate update(handles);
    for (int i = 0; i < handles->Count(); ++i) {
        TStretchHandle* h = handles->Items(i);
        h->SetOrX(h->OrX() + dx);
        h->SetOrY(h->OrY() + dy);
    }
}

// ---- gestures

TStretchHandles* TCustomDiagramLine::DragBuffer() const
{
    if (!FDragBuffer)
        FDragBuffer = std::make_unique<TStretchHandles>(nullptr);
    return FDragBuffer.get();
}

void TCustomDiagramLine::StartMove()
{
    // Filled before the first step because a dmErase step draws the buffer just as it finds it.
    DragBuffer()->Assign(*Handles());
}

void TCustomDiagramLine::StartResize()
{
    DragBuffer()->Assign(*Handles());
}

void TCustomDiagramLine::MoveDrag(TControlMoveInfo& info)
{
    // Erasing skips the routing, since the inverting preview disappears only when the same shape
    // is drawn over it again.
    if (info.Mode != dmErase) {
        EnsureTwoLinkPoints();
        TLinkPoints* ends = LinkPoints();
        // An end stays attached during a move only when its anchor moves too.
        auto keep = [](TLinkPoint* link) {
            // A null result frees that end for this route, so it travels with the line instead of
            // holding on to an object that stays behind.
            return link && link->Owner() && link->Owner()->Selected() ? link : nullptr;
        };
        TLineRouteInfo route;
        route.SourceAnchor = keep(ends->Items(0)->AnchorLink());
        route.TargetAnchor = keep(ends->Items(1)->AnchorLink());
        EnsureTwoHandles();
        route.SourcePoint = Add(HandlePosition(0), info.Delta);
        route.TargetPoint = Add(HandlePosition(Handles()->Count() - 1), info.Delta);
        // The snap may concern a link point of another object in the same move, so it counts here
        // only when the link point is one of this line's ends. The snapped end then takes the
        // anchor's exact place instead of its shifted position.
        if (info.SnapAnchor && info.OwnLinkPoint && info.OwnLinkPoint->Owner() == this) {
            if (info.OwnLinkPoint == ends->Items(0)) {
                route.SourceAnchor = info.SnapAnchor;
                route.SourcePoint = info.SnapAnchor->GetDiagramPoint();
            } else if (info.OwnLinkPoint == ends->Items(1)) {
                route.TargetAnchor = info.SnapAnchor;
                route.TargetPoint = info.SnapAnchor->GetDiagramPoint();
            }
        }
        route.Delta = info.Delta;
        route.Kind = TLineRouteInfo::rkMove;
        // Each step starts again from the untouched handles, because the ends above are their
        // positions plus the whole Delta; routing on from the last preview would carry its shape
        // over.
        DragBuffer()->Assign(*Handles());
        CalcHandles(DragBuffer(), route);
    }
    // Applying writes back the handles alone; this method does not change what the link points are
    // attached to.
    if (info.Mode == dmApply)
        Handles()->Assign(*DragBuffer());
    else
        DrawPreview(info.Canvas);
}

void TCustomDiagramLine::InsertDrag(TInsertDragInfo& info)
{
    TLineRouteInfo route;
    route.SourcePoint = info.StartPoint;
    route.TargetPoint = info.EndPoint;
    route.SourceAnchor = info.SourceAnchor;
    route.TargetAnchor = info.TargetAnchor;
    route.Kind = TLineRouteInfo::rkInsert;
    switch (info.Mode) {
    case dmDraw: {
        // The buffer must be refilled at every draw, since the previous one left client positions
        // in it.
        DragBuffer()->Assign(*Handles());
        CalcHandles(DragBuffer(), route);
        // The new line is not in the diagram yet, so its preview is drawn
        // from client positions.
        if (info.Diagram) {
            CollectionUpdate update(DragBuffer());
            for (int i = 0; i < DragBuffer()->Count(); ++i) {
                TStretchHandle* h = DragBuffer()->Items(i);
                TPoint c = info.Diagram->DrawContext().ToDevice(TPoint{qm::Round(h->OrX()), qm::Round(h->OrY())});
                h->SetOrX(c.X);
                h->SetOrY(c.Y);
            }
        }
        DrawPreview(info.Canvas);
        break;
    }
    case dmErase:
        // The buffer still holds the converted positions of the last draw, so converting again
        // would miss the drawn shape.
        DrawPreview(info.Canvas);
        break;
    case dmApply:
        // A click without a drag gives a line of the default size.
        if (info.TinyGesture)
            route.TargetPoint = Add(info.StartPoint, TPoint{100, 50});
        // Applying routes straight into the real handles in diagram units, not from the buffer.
        // After a mere click at (20, 30) the target is (120, 80).
        CalcHandles(Handles(), route);
        EnsureTwoLinkPoints();
        // Attached after routing, so an AnchorChanged that follows finds a line that already has
        // its shape. A null anchor leaves that end free.
        LinkPoints()->Items(0)->AttachTo(info.SourceAnchor);
        LinkPoints()->Items(1)->AttachTo(info.TargetAnchor);
        break;
    }
}

void TCustomDiagramLine::PointInsertDrag(TInsertDragInfo&)
{
    // Straight lines are inserted by dragging; poly lines add points here.
}

void TCustomDiagramLine::ResizeDrag(THandleDragInfo& info)
{
    TStretchHandles* handles = Handles();
    if (info.Mode != dmErase) {
        EnsureTwoLinkPoints();
        TLinkPoints* ends = LinkPoints();
        TLineRouteInfo route;
        route.SourceAnchor = ends->Items(0)->AnchorLink();
        route.TargetAnchor = ends->Items(1)->AnchorLink();
        EnsureTwoHandles();
        route.SourcePoint = HandlePosition(0);
        route.TargetPoint = HandlePosition(handles->Count() - 1);
        TLinkPoint* candidate = info.AnchorCandidate;
        // The dragged end takes the candidate as its anchor, and no candidate means the end comes
        // loose; the other end keeps its own. For an inner handle both ends stay as they are, and
        // CalcHandles works from DragHandle and Delta.
        if (info.Handle == handles->Items(0)) {
            route.SourceAnchor = candidate;
            route.SourcePoint = candidate ? candidate->GetDiagramPoint() : Add(route.SourcePoint, info.Delta);
        } else if (info.Handle == handles->Items(handles->Count() - 1)) {
            route.TargetAnchor = candidate;
            route.TargetPoint = candidate ? candidate->GetDiagramPoint() : Add(route.TargetPoint, info.Delta);
        }
        // This handle belongs to the line's real handles, while CalcHandles is given the buffer,
        // so the pointer will not be found among the handles being shaped.
        route.DragHandle = info.Handle;
        route.Delta = info.Delta;
        route.Kind = TLineRouteInfo::rkDragHandle;
        DragBuffer()->Assign(*handles);
        CalcHandles(DragBuffer(), route);
    }
    if (info.Mode != dmApply) {
        DrawPreview(info.Canvas);
        return;
    }
    // The end belongs to the dragged handle, which the new handles replace.
    TLinkPoint* end = LinkPointOfHandle(info.Handle);
    handles->Assign(*DragBuffer());
    // An inner handle has no end, so its drag leaves the attachments alone. For an end handle a
    // null candidate detaches it.
    if (end)
        end->AttachTo(info.AnchorCandidate);
}

// ---- joining and leaving

void TCustomDiagramLine::DiagramChanging(TDiagramDocument* oldDiagram, TDiagramDocument* newDiagram)
{
    if (oldDiagram) {
        // Attached objects are told with true, meaning detached, while the line is still listed in
        // the old diagram.
        NotifyAnchoredLinks(true);
        oldDiagram->RemoveLine(this);
    }
    if (newDiagram) {
        // The line is added before OnInsertLink runs, so the handler finds it in the diagram.
        // Loading suppresses that event, but NotifyModified is called either way.
        newDiagram->AddLine(this);
        if (!newDiagram->IsLoading() && newDiagram->OnInsertLink)
            newDiagram->OnInsertLink(newDiagram, this);
        newDiagram->NotifyModified();
        ApplyDiagramFont();
    }
}
