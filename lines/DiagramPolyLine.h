#pragma once
// The polyline: drawn point by point; every handle is a vertex, the first and
// last are its ends. Moving an end leaves the other vertices where they are.
#include "lines/DiagramLine.h"

class TDiagramPolyLine : public TDiagramLine {
    QM_CLASS_INFO
public:
    using TDiagramLine::TDiagramLine;

    bool InsertsPointByPoint() const override { return true; }
    void PointInsertDrag(TInsertDragInfo& info) override;

protected:
    void CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route) override;
};
