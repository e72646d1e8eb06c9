#include "control/input/HitIndex.h"

#include <algorithm>
#include <cmath>

void THitIndex::Invalidate()
{
    if (!FValid)
        return;
    FValid = false;
    FEntries.clear();
    FCells.clear();
}

void THitIndex::Build(const std::deque<TDiagramControl*>& controls, TRect (*areaOf)(const TDiagramControl*))
{
    FEntries.clear();
    FCells.clear();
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
        FCols = FRows = 0;
        return;
    }
    // About one object per cell, at most 256 cells a side.
    const int side = std::clamp(int(std::sqrt(double(FEntries.size()))), 1, 256);
    FCols = FRows = side;
    FCellW = std::max(1, (FBox.Width() + side - 1) / side);
    FCellH = std::max(1, (FBox.Height() + side - 1) / side);
    FCells.assign(std::size_t(FCols) * std::size_t(FRows), {});
    for (int i = 0; i < int(FEntries.size()); ++i) {
        const TRect& a = FEntries[std::size_t(i)].Area;
        const int c0 = (a.Left - FBox.Left) / FCellW;
        const int c1 = std::min(FCols - 1, (a.Right - 1 - FBox.Left) / FCellW);
        const int r0 = (a.Top - FBox.Top) / FCellH;
        const int r1 = std::min(FRows - 1, (a.Bottom - 1 - FBox.Top) / FCellH);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                FCells[std::size_t(r) * std::size_t(FCols) + std::size_t(c)].push_back(i);
    }
}

const std::vector<int>* THitIndex::CellAt(TPoint p) const
{
    if (FEntries.empty() || !FBox.Contains(p))
        return nullptr;
    const int c = std::min(FCols - 1, (p.X - FBox.Left) / FCellW);
    const int r = std::min(FRows - 1, (p.Y - FBox.Top) / FCellH);
    return &FCells[std::size_t(r) * std::size_t(FCols) + std::size_t(c)];
}
