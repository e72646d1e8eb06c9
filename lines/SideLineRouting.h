#pragma once
// Orthogonal routing of side lines, free of any object: a route is built from
// two ends that each know the direction in which they must leave, by stepping
// out from either end until the two can meet at one corner.
#include <vector>

#include "diagram/Types.h"
#include "diagram/LinkPoint.h"

// A point of a route and the direction in which the route leaves it.
struct TRoutePoint {
    int X = 0;
    int Y = 0;
    TAnchorOrientation Dir = aoNone;
    friend bool operator==(const TRoutePoint&, const TRoutePoint&) = default;
};

bool IsHorizontal(TAnchorOrientation o);  // aoHorz, aoLeft, aoRight
bool IsVertical(TAnchorOrientation o);    // aoVert, aoUp, aoDown

// The existing route that the second routing pass re-uses: the line's
// current handle positions and, while one is dragged, which and how far.
struct TRouteReuse {
    std::vector<TPointX> Handles;
    int DraggedIndex = -1;
    TPoint Delta;
};

// The concrete direction in which A leaves towards B.
TAnchorOrientation HeadingOf(const TRoutePoint& a, const TRoutePoint& b);
// The ends point at each other but do not lie on one line.
bool FacingOffset(const TRoutePoint& a, const TRoutePoint& b);
// B lies strictly ahead of A (and the ends are not facing off-line).
bool HeadsToward(const TRoutePoint& a, const TRoutePoint& b);
// Where A turns to meet B.
TRoutePoint Corner(const TRoutePoint& a, const TRoutePoint& b);
// How far step `step` goes: 20 units when free, half the gap when the ends
// face each other, or the current segment length when a route is re-used.
TPoint StepVector(int step, bool negative, int gap, const TRouteReuse* reuse = nullptr);
// A's next point, one step out along its heading.
TRoutePoint StepFrom(const TRoutePoint& a, const TRoutePoint& b, int step, const TRouteReuse* reuse = nullptr);

// A finished route: the corner points, the directions of the first and last
// segments as handle data (1 horizontal, 2 vertical, 0 none) and one handle
// position per inner segment.
struct TSideRoute {
    TPointArray Points;
    int SourceData = 0;
    int TargetData = 0;
    TPointArray InnerHandles;
};

// `handleCount` is the number of handles the line has now; with `reuse` the
// steps keep the current segment lengths.
TSideRoute BuildSideRoute(TRoutePoint source, TRoutePoint target, int handleCount, const TRouteReuse* reuse = nullptr);

// The drawn points of a route stored as handles: each inner handle fixes
// one coordinate and the segments alternate between level and upright.
// `firstDir` is the first handle's data, or the line's own orientation when
// the data is 0.
struct THandlePoint {
    double X = 0;
    double Y = 0;
};
TPointXArray SideLinePoints(const std::vector<THandlePoint>& handles, TAnchorOrientation firstDir);
