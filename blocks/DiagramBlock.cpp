#include "blocks/DiagramBlock.h"

const TClassInfo& TDiagramBlock::StaticClassInfo()
{
    static const TClassInfo info{"TDiagramBlock", &TCustomDiagramBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramBlock(owner); },
        {&PropName(), &PropTag(), &PropLeft(), &PropTop(), &PropWidth(), &PropHeight(),
         &PropLinkPoints(), &PropTextCells(), &PropRestrictions(), &PropFont(), &PropDiagramFont(),
         &PropShowHint(), &PropParentShowHint(), &PropHint(), &PropCursor(), &PropStringData(),
         &PropVisible(), &PropLayer()},
        {}};
    return info;
}

TDiagramBlock::TDiagramBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
}
