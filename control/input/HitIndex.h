#pragma once
// A snapshot of where the objects are, bucketed on a coarse grid, so that
// finding the object under the mouse during a gesture does not walk every
// object of a large diagram on every mouse move. Nothing moves until a gesture
// ends, and any change of an object asks for a repaint, which drops the snapshot.
#include <deque>
#include <vector>

#include "diagram/Types.h"
#include "diagram/UniformGrid.h"

class TDiagramControl;

class THitIndex {
public:
    bool Valid() const { return FValid; }
    void Invalidate();
    // Takes every object's area (rect), in z-order from the bottom.
    void Build(const std::deque<TDiagramControl*>& controls, TRect (*areaOf)(const TDiagramControl*));
    // Objects whose area contains p, topmost first, until accept answers true.
    template <class Accept>
    TDiagramControl* FindTopmost(TPoint p, Accept accept) const
    {
        if (FEntries.empty() || !FBox.Contains(p))
            return nullptr;
        FGrid.ItemsAt(p.X, p.Y, FFound);
        for (auto it = FFound.rbegin(); it != FFound.rend(); ++it) {
            const Entry& e = FEntries[std::size_t(*it)];
            if (e.Area.Contains(p) && accept(e.Control))
                return e.Control;
        }
        return nullptr;
    }

private:
    struct Entry {
        TDiagramControl* Control;
        TRect Area;
    };

    bool FValid = false;
    std::vector<Entry> FEntries;
    TUniformGrid FGrid;
    TRect FBox;
    mutable std::vector<int> FFound;
};
