/*
 * Builds right-angled routes between two ends and turns stored handles back into drawn points.
 * BuildSideRoute moves a working point at either end: while the source does not head for the
 * target it steps the source, otherwise it steps the target, and once both head for each other a
 * single corner joins them. HeadingOf settles the directions those tests use, and StepFrom takes
 * its distances from StepVector. The functions keep no state, so a route depends only on the
 * arguments.
 */
#include "lines/SideLineRouting.h"

#include <climits>
#include <cstdlib>

#include "diagram/Rounding.h"

bool IsHorizontal(TAnchorOrientation o)
{
    return o == aoHorz || o == aoLeft || o == aoRight;
}

bool IsVertical(TAnchorOrientation o)
{
    return o == aoVert || o == aoUp || o == aoDown;
}

// Turns a preference into one of the four concrete directions. An axis alone takes its sign from
// the other end, with right and down when the ends are level, while a concrete direction is kept
// even if it points away. For two free ends at (0,0) and (30,40) the longer distance is vertical,
// so the first heads down and the second up; equal distances also go vertical.
TAnchorOrientation HeadingOf(const TRoutePoint& a, const TRoutePoint& b)
{
    const int vx = b.X - a.X, vy = b.Y - a.Y;
    auto horizontal = [&] { return vx < 0 ? aoLeft : aoRight; };
    auto vertical = [&] { return vy < 0 ? aoUp : aoDown; };
    switch (a.Dir) {
    case aoHorz:
        return horizontal();
    case aoVert:
        return vertical();
    case aoUp:
    case aoDown:
    case aoLeft:
    case aoRight:
        return a.Dir;
    case aoNone:
        break;
    }
    // A free end without a preference leaves at a right angle to the other
    // end, or along the longer distance when neither has one.
    if (b.Dir == aoNone)
        return std::abs(vy) < std::abs(vx) ? horizontal() : vertical();
    return IsVertical(b.Dir) ? horizontal() : vertical();
}

// Ends on one line are left out on purpose: they can be joined straight, whereas offset ends need
// a cross segment between them.
bool FacingOffset(const TRoutePoint& a, const TRoutePoint& b)
{
    const TAnchorOrientation ha = HeadingOf(a, b), hb = HeadingOf(b, a);
    const int vx = b.X - a.X, vy = b.Y - a.Y;
    return (ha == aoRight && vx >= 1 && hb == aoLeft && a.Y != b.Y)
        || (ha == aoLeft && vx < 0 && hb == aoRight && a.Y != b.Y)
        || (ha == aoDown && vy >= 1 && hb == aoUp && a.X != b.X)
        || (ha == aoUp && vy < 0 && hb == aoDown && a.X != b.X);
}

// A target level with the point along its heading does not count as ahead, so the point steps out
// first.
bool HeadsToward(const TRoutePoint& a, const TRoutePoint& b)
{
    if (FacingOffset(a, b))
        return false;
    const int vx = b.X - a.X, vy = b.Y - a.Y;
    switch (HeadingOf(a, b)) {
    case aoRight:
        return vx > 0;
    case aoLeft:
        return vx < 0;
    case aoDown:
        return vy > 0;
    case aoUp:
        return vy < 0;
    default:
        return false;
    }
}

// The corner keeps the coordinate that stays fixed along A's heading and takes the other one from
// B.
TRoutePoint Corner(const TRoutePoint& a, const TRoutePoint& b)
{
    if (IsVertical(HeadingOf(a, b)))
        return {a.X, b.Y, aoHorz};
    return {b.X, a.Y, aoVert};
}

TPoint StepVector(int step, bool negative, int gap, const TRouteReuse* reuse)
{
    TPoint s;
    const int count = reuse ? int(reuse->Handles.size()) : 0;
    const int m = std::abs(step);
    // Only inner handles have a length to re-use: with 4 handles, steps 1 and 2 qualify, as do -1
    // and -2 from the target's side. Other steps fall through to the default distances.
    if (reuse && m > 0 && m < count - 1) {
        const int sign = step > 0 ? 1 : -1;
        int c = m - sign;
        // Steps from the start measure from the point two handles back,
        // which shares the coordinate this step changes.
        if (c != 0 && c != count - 1)
            c -= sign;
        const TPointX& hm = reuse->Handles[std::size_t(m)];
        const TPointX& hc = reuse->Handles[std::size_t(c)];
        s = {qm::Round(hm.X - hc.X), qm::Round(hm.Y - hc.Y)};
        // The stored handles still hold the position before the drag, so the movement is added
        // here.
        if (m == reuse->DraggedIndex) {
            s.X += reuse->Delta.X;
            s.Y += reuse->Delta.Y;
        }
        // A segment dragged past its neighbour still leaves the right way.
        auto force = [negative](int& v) {
            if (negative && v >= 0)
                v = -1;
            else if (!negative && v <= 0)
                v = 1;
        };
        force(s.X);
        force(s.Y);
    } else if (gap == INT_MAX) {
        s = {20, 20};
    } else {
        s = {qm::Div(gap, 2), qm::Div(gap, 2)};
    }
    // Restores the sign and keeps the step at least one unit short of the other end. With a gap of
    // 100, a re-used length of 130 becomes 99; without a gap the limit is INT_MAX and changes
    // nothing.
    auto finish = [&](int v) {
        v = std::abs(v);
        if (v > gap - 1)
            v = gap - 1;
        return negative ? -v : v;
    };
    return {finish(s.X), finish(s.Y)};
}

TRoutePoint StepFrom(const TRoutePoint& a, const TRoutePoint& b, int step, const TRouteReuse* reuse)
{
    const TAnchorOrientation heading = HeadingOf(a, b);
    const bool horizontal = IsHorizontal(heading);
    // INT_MAX marks a free step; a real distance is filled in only when the ends face each other
    // off-line.
    int gap = INT_MAX;
    if (FacingOffset(a, b))
        gap = horizontal ? std::abs(a.X - b.X) : std::abs(a.Y - b.Y);
    const TPoint s = StepVector(step, heading == aoUp || heading == aoLeft, gap, reuse);
    // Only the coordinate along the heading moves. The new direction is the other axis without a
    // sign, so the next HeadingOf call turns the route towards the other end.
    TRoutePoint p = a;
    if (horizontal) {
        p.X += s.X;
        p.Dir = aoVert;
    } else {
        p.Y += s.Y;
        p.Dir = aoHorz;
    }
    return p;
}

TSideRoute BuildSideRoute(TRoutePoint p, TRoutePoint q, int handleCount, const TRouteReuse* reuse)
{
    // From (0,0) heading right to (100,50) heading left, the gap of 100 gives a first step to
    // (50,0). Both ends then head for each other and the corner (50,50) completes the route.
    std::vector<TRoutePoint> list{p, q};
    int i = 0, d = 1, n = 0;
    // Every route found in practice takes a handful of steps; the bound only
    // keeps a contrived re-used route from stepping for ever.
    for (int guard = 0; guard < 64; ++guard) {
        if (!HeadsToward(p, q)) {
            ++i;
            p = StepFrom(p, q, i, reuse);
            // The list always runs from source to target: n steps follow the source, and the last
            // d points belong to the target, so new points go between the two groups.
            list.insert(list.begin() + n + 1, p);
            ++n;
        } else if (HeadsToward(q, p)) {
            list.insert(list.begin() + n + 1, Corner(p, q));
            break;
        } else {
            // Steps from the target count from the last inner handle backwards: with 4 handles the
            // first is -2 and the next -1. The negative sign makes StepVector measure from the
            // target's side.
            q = StepFrom(q, p, d - handleCount + 1, reuse);
            // Just before the target and the steps already taken from it.
            list.insert(list.end() - d, q);
            ++d;
        }
    }
    TSideRoute route;
    // Repeated points are dropped. Ends facing each other on one line get a corner equal to the
    // target, which leaves a plain two-point route.
    for (const TRoutePoint& r : list)
        if (route.Points.empty() || route.Points.back() != TPoint{r.X, r.Y})
            route.Points.push_back({r.X, r.Y});
    const TPointArray& pts = route.Points;
    const std::size_t count = pts.size();
    if (count < 2)
        return route;
    route.SourceData = pts[0].X == pts[1].X ? aoVert : aoHorz;
    route.TargetData = pts[count - 2].X == pts[count - 1].X ? aoVert : aoHorz;
    // The first and last segments get no handle, so four points give one. In the route above it
    // lies at (50,25), the middle of the upright segment.
    for (std::size_t e = 1; e + 2 < count; ++e) {
        const TPoint a = pts[e], b = pts[e + 1];
        if (a.X == b.X)
            route.InnerHandles.push_back({a.X, qm::Mid(a.Y, b.Y)});
        else
            route.InnerHandles.push_back({qm::Mid(a.X, b.X), a.Y});
    }
    return route;
}

// Rebuilds the corners by taking X and Y in turn from neighbouring handles, giving one point more
// than there are handles. Handles (0,0), (50,25) and (100,50) with a level start give (0,0),
// (50,0), (50,50) and (100,50).
TPointXArray SideLinePoints(const std::vector<THandlePoint>& handles, TAnchorOrientation firstDir)
{
    TPointXArray points;
    if (handles.size() < 2)
        return points;
    points.push_back({handles[0].X, handles[0].Y});
    // A direction that is not horizontal, aoNone included, starts upright, so the caller must
    // settle it beforehand.
    bool horizontal = IsHorizontal(firstDir);
    for (std::size_t b = 1; b < handles.size(); ++b) {
        if (horizontal)
            points.push_back({handles[b].X, handles[b - 1].Y});
        else
            points.push_back({handles[b - 1].X, handles[b].Y});
        horizontal = !horizontal;
    }
    points.push_back({handles.back().X, handles.back().Y});
    return points;
}
