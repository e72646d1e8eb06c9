#pragma once
// A scratch list of integer points: the hops a side line draws where it
// crosses the side lines below it.
#include "diagram/Types.h"

class THelperLine {
public:
    void AddPoint(int x, int y) { FPoints.push_back({x, y}); }
    // Orders the points by their distance from P, nearest first; equal
    // distances keep their order.
    void SortByDistance(TPoint p);
    const TPointArray& Points() const { return FPoints; }
    int Count() const { return int(FPoints.size()); }

private:
    TPointArray FPoints;
};

// The hop points for the segment A-B of a line crossing the segments of the
// given point lists (all client coordinates), sorted from A: a 4-pixel bump
// at every point where an upright segment crosses a level one strictly
// inside both.
TPointArray CrossingHops(TPoint a, TPoint b, const std::vector<TPointArray>& others);
