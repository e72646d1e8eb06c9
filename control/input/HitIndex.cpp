#include "control/input/HitIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

void THitIndex::Invalidate()
{
    if (!FValid)
        return;
    FValid = false;
    FEntries.clear();
    FGrid.Clear();
}

void THitIndex::Build(const std::deque<TDiagramControl*>& controls, TRect (*areaOf)(const TDiagramControl*))
{
    FEntries.clear();
    FEntries.reserve(controls.size());
    bool first = true;
    for (TDiagramControl* c : controls) {
        TRect a = areaOf(c);
        if (a.IsEmpty())
            continue;
        FEntries.push_back({c, a});
        if (first) {
            FBox = a;
            first = false;
        } else {
            FBox.Left = std::min(FBox.Left, a.Left);
            FBox.Top = std::min(FBox.Top, a.Top);
            FBox.Right = std::max(FBox.Right, a.Right);
            FBox.Bottom = std::max(FBox.Bottom, a.Bottom);
        }
    }
    FValid = true;
    if (FEntries.empty()) {
        FGrid.Clear();
        return;
    }
    // About one object per cell, at most 256 cells a side, over the box that
    // holds them all.
    const std::int64_t side = std::clamp(std::int64_t(std::sqrt(double(FEntries.size()))), std::int64_t(1), std::int64_t(256));
    const std::int64_t cellW = std::max<std::int64_t>(1, (std::int64_t(FBox.Right) - FBox.Left + side - 1) / side);
    const std::int64_t cellH = std::max<std::int64_t>(1, (std::int64_t(FBox.Bottom) - FBox.Top + side - 1) / side);
    FGrid.Reset(double(cellW), double(cellH), FBox.Left, FBox.Top);
    // An area holds its left and top edges but not its right and bottom ones.
    for (int i = 0; i < int(FEntries.size()); ++i) {
        const TRect& a = FEntries[std::size_t(i)].Area;
        FGrid.Insert(i, a.Left, a.Top, double(a.Right) - 1, double(a.Bottom) - 1);
    }
}
