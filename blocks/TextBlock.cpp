/*
 * Describes the text block to the property system and gives new blocks their starting shape,
 * restriction and text.
 */
#include "blocks/TextBlock.h"

#include "blocks/DiagramBlock.h"

const TClassInfo& TTextBlock::StaticClassInfo()
{
    // Published like the plain block, so either reads the other's properties.
    static const TClassInfo info{"TTextBlock", &TCustomDiagramBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TTextBlock(owner); },
        TDiagramBlock::StaticClassInfo().Published, {}};
    return info;
}

TTextBlock::TTextBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    SetShape(bsNoShape);
    // Replaces the whole restriction set, so nothing the base constructor put there remains.
    SetRestrictions({crNoRotation});
    SetStrings({QStringLiteral("Text block")});
}
