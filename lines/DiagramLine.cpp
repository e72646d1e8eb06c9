#include "lines/DiagramLine.h"

const TClassInfo& TDiagramLine::StaticClassInfo()
{
    static const TClassInfo info{"TDiagramLine", &TCustomDiagramLine::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramLine(owner); },
        {&PropName(), &PropTag(), &PropCursor(), &PropTextCells(), &PropFont(), &PropStringData(),
         &PropVisible(), &PropLayer()},
        {}};
    return info;
}

TDiagramLine::TDiagramLine(TComponent* owner)
    : TCustomDiagramLine(owner)
{
}
