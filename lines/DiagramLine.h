#pragma once
// The straight line: registered as "Line" in "Lines".
#include "lines/CustomDiagramLine.h"

class TDiagramLine : public TCustomDiagramLine {
    QM_CLASS_INFO
public:
    explicit TDiagramLine(TComponent* owner = nullptr);
};
