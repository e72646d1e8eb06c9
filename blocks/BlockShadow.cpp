/*
 * Holds a block's shadow settings and publishes them as properties; each setter calls Changed()
 * only when its value really differs.
 */
#include "blocks/BlockShadow.h"

const TClassInfo& TBlockShadow::StaticClassInfo()
{
    using S = TBlockShadow;
    static const TPropInfo visible = props::Bool<S>("Visible", &S::Visible, &S::SetVisible);
    static const TPropInfo color = props::Color<S>("Color", &S::Color, &S::SetColor);
    static const TPropInfo hoffset = props::Int<S>("HOffset", &S::HOffset, &S::SetHOffset);
    static const TPropInfo voffset = props::Int<S>("VOffset", &S::VOffset, &S::SetVOffset);
    static const TClassInfo info{"TBlockShadow", nullptr, {}, {&visible, &color, &hoffset, &voffset}, {}};
    return info;
}

void TBlockShadow::SetVisible(bool value)
{
    if (value != FVisible) {
        FVisible = value;
        Changed();
    }
}

void TBlockShadow::SetColor(TColor value)
{
    if (value != FColor) {
        FColor = value;
        Changed();
    }
}

void TBlockShadow::SetHOffset(int value)
{
    if (value != FHOffset) {
        FHOffset = value;
        Changed();
    }
}

void TBlockShadow::SetVOffset(int value)
{
    if (value != FVOffset) {
        FVOffset = value;
        Changed();
    }
}

// Writes the fields directly instead of through the setters, so a copy reports one change rather
// than up to four. That report comes even if all values were equal. A source of another type goes
// to the base class, and nothing is copied here.
void TBlockShadow::Assign(const TPersistent& source)
{
    const auto* s = dynamic_cast<const TBlockShadow*>(&source);
    if (!s)
        return TDiagramPersistent::Assign(source);
    FVisible = s->FVisible;
    FColor = s->FColor;
    FHOffset = s->FHOffset;
    FVOffset = s->FVOffset;
    Changed();
}
