#pragma once
// The arc: two ends and a middle handle, drawn as a parabola or as a circular
// arc through the three. An arc whose middle lies on its chord draws nothing.
#include "lines/DiagramLine.h"

enum TArcType { atParabolic, atCircular };
const TEnumInfo& ArcTypeInfo();

class TDiagramArc : public TDiagramLine {
    QM_CLASS_INFO
public:
    explicit TDiagramArc(TComponent* owner = nullptr);

    // Changing it redraws the arc; the handles stay where they are.
    TArcType ArcType() const { return FArcType; }
    void SetArcType(TArcType value);

protected:
    void CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route) override;
    void CalcPoints(const TStretchHandles* handles) const override;

private:
    TArcType FArcType = atParabolic;
};
