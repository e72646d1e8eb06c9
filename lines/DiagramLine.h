#pragma once
// The straight line: registered as "Line" in "Lines".
#include "lines/CustomDiagramLine.h"

class TDiagramLine : public TCustomDiagramLine {
    QM_CLASS_INFO
public:
    explicit TDiagramLine(TComponent* owner = nullptr);

protected:
    // Whatever the request, the two ends are placed and nothing else.
    void CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route) override;
    // One point per visible handle.
    void CalcPoints(const TStretchHandles* handles) const override;
};
