#pragma once
// The curve: two ends and two control handles. The control points keep their
// place relative to the chord when an end moves, so the curve keeps its shape.
#include "lines/DiagramLine.h"

class TDiagramBezier : public TDiagramLine {
    QM_CLASS_INFO
public:
    explicit TDiagramBezier(TComponent* owner = nullptr);

protected:
    void CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route) override;
    void CalcPoints(const TStretchHandles* handles) const override;
};

// The similarity (turn, uniform scale, shift) that takes the segment
// fromStart-fromEnd onto toStart-toEnd, applied to p; p itself when the first
// segment has no length.
TPointX MapByChord(TPointX p, TPointX fromStart, TPointX fromEnd, TPointX toStart, TPointX toEnd);
