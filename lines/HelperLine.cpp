/*
 * Collects the small bumps a level or upright segment makes where it crosses other segments, then
 * orders them along the segment so that they can be drawn in one pass.
 */
#include "lines/HelperLine.h"

void THelperLine::SortByDistance(TPoint p)
{
    auto distance = [&](const TPoint& q) {
        // Squared distances order the points just as real ones would, and float keeps large
        // squares from overflowing an int.
        float dx = float(q.X - p.X), dy = float(q.Y - p.Y);
        return dx * dx + dy * dy;
    };
    // Insertion sort: stable, and the lists are a few points long.
    for (std::size_t i = 1; i < FPoints.size(); ++i) {
        TPoint item = FPoints[i];
        float d = distance(item);
        std::size_t j = i;
        while (j > 0 && distance(FPoints[j - 1]) > d) {
            FPoints[j] = FPoints[j - 1];
            --j;
        }
        FPoints[j] = item;
    }
}

namespace {
bool StrictlyBetween(int v, int a, int b)
{
    // Equal bounds give false, so parallel and zero-length segments yield no hop.
    return a < b ? a < v && v < b : b < v && v < a;
}
} // namespace

TPointArray CrossingHops(TPoint a, TPoint b, const std::vector<TPointArray>& others)
{
    constexpr int hop = 4;  // pixels, whatever the zoom
    THelperLine helper;
    const bool upright = a.Y != b.Y;
    for (const TPointArray& other : others) {
        for (std::size_t i = 1; i < other.size(); ++i) {
            const TPoint c = other[i - 1], d = other[i];
            if (upright) {
                if (StrictlyBetween(a.X, c.X, d.X) && StrictlyBetween(c.Y, a.Y, b.Y)) {
                    // With A at (50, 0) and a crossing at Y 20, the bump runs through (50, 16),
                    // (54, 20) and (50, 24), already in order from A.
                    helper.AddPoint(a.X, c.Y - hop);
                    helper.AddPoint(a.X + hop, c.Y);
                    helper.AddPoint(a.X, c.Y + hop);
                }
            } else if (StrictlyBetween(a.Y, c.Y, d.Y) && StrictlyBetween(c.X, a.X, b.X)) {
                helper.AddPoint(c.X - hop, a.Y);
                helper.AddPoint(c.X, a.Y - hop);
                helper.AddPoint(c.X + hop, a.Y);
            }
        }
    }
    helper.SortByDistance(a);
    return helper.Points();
}
