/*
 * Describes the plain block to the class system, with its base class, a factory and its property
 * list, and starts each new one as a rectangle.
 */
#include "blocks/DiagramBlock.h"

const TClassInfo& TDiagramBlock::StaticClassInfo()
{
    // Built once, on the first call, and shared afterwards. The factory hands back a new block
    // constructed with the given owner.
    static const TClassInfo info{"TDiagramBlock", &TCustomDiagramBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramBlock(owner); },
        {&PropName(), &PropTag(), &PropLeft(), &PropTop(), &PropWidth(), &PropHeight(), &PropAngle(),
         &PropBrush(), &PropSelBrush(), &PropColor(), &PropSelColor(), &PropPen(), &PropShape(),
         &PropLinkPoints(), &PropStrings(), &PropAlignment(), &PropVertAlign(), &PropClipText(), &PropWordWrap(),
         &PropTextCells(),
         &PropRestrictions(), &PropFont(), &PropDiagramFont(), &PropMinWidth(), &PropMinHeight(), &PropShadow(),
         &PropShowHint(), &PropParentShowHint(), &PropHint(), &PropGradient(), &PropBitmap(), &PropBitmapMode(),
         &PropBitmapTransparent(), &PropMetafile(), &PropPicture(), &PropPictureMode(), &PropTransparent(),
         &PropCursor(), &PropStringData(), &PropVisible(), &PropLayer()},
        {}};
    return info;
}

TDiagramBlock::TDiagramBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    // The base class starts with bsNoShape, so a new plain block needs its shape set here.
    SetShape(bsRectangle);
}
