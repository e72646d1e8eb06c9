/*
 * Gives fonts, pens and brushes their property tables and the setters behind them. A setter stores
 * a value only when it differs and then calls Changed(), which raises OnChange, so writing the
 * same value again is silent. Assign compares the whole objects first and copies the fields
 * directly, so several differences raise one report instead of one per field. The enum tables list
 * their names in the order of the enumerators in the header.
 */
#include "diagram/Graphics.h"

#include "diagram/Rounding.h"

const TEnumInfo& PenStyleInfo()
{
    // The names carry no numbers, so their order has to stay that of TPenStyle: psDash is 1 and
    // stands second here.
    static const TEnumInfo info{"TPenStyle",
        {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame", "psUserStyle", "psAlternate"}};
    return info;
}

const TEnumInfo& PenModeInfo()
{
    static const TEnumInfo info{"TPenMode",
        {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot", "pmMaskPenNot",
         "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"}};
    return info;
}

const TEnumInfo& BrushStyleInfo()
{
    static const TEnumInfo info{"TBrushStyle",
        {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"}};
    return info;
}

const TEnumInfo& FontStyleInfo()
{
    static const TEnumInfo info{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return info;
}

const TEnumInfo& FontPitchInfo()
{
    static const TEnumInfo info{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return info;
}

// ---- TFont

const TClassInfo& TFont::StaticClassInfo()
{
    // The class info is built from the addresses of these properties, so they are static too and
    // come before it.
    static const TPropInfo charset = props::Charset<TFont>("Charset", &TFont::Charset, &TFont::SetCharset);
    static const TPropInfo color = props::Color<TFont>("Color", &TFont::Color, &TFont::SetColor);
    static const TPropInfo height = props::Int<TFont>("Height", &TFont::Height, &TFont::SetHeight);
    static const TPropInfo name = props::String<TFont>("Name", &TFont::Name, &TFont::SetName);
    static const TPropInfo orientation = props::Int<TFont>("Orientation", &TFont::Orientation, &TFont::SetOrientation, 0);
    static const TPropInfo pitch = props::Enum<TFont, TFontPitch>("Pitch", FontPitchInfo(), &TFont::Pitch, &TFont::SetPitch, fpDefault);
    static const TPropInfo style = props::Set<TFont, TFontStyle>("Style", FontStyleInfo(), &TFont::Style, &TFont::SetStyle);
    // Size is derived from Height and never written, but a reader accepts it.
    static const TPropInfo size = props::NeverStored(props::Int<TFont>("Size", &TFont::Size, &TFont::SetSize));
    static const TClassInfo info{"TFont", nullptr, {}, {&charset, &color, &height, &name, &orientation, &pitch, &style, &size}, {}};
    return info;
}

void TFont::SetCharset(TFontCharset v)
{
    if (v != FCharset) {
        FCharset = v;
        Changed();
    }
}

void TFont::SetColor(TColor v)
{
    if (v != FColor) {
        FColor = v;
        Changed();
    }
}

void TFont::SetHeight(int v)
{
    if (v != FHeight) {
        FHeight = v;
        Changed();
    }
}

void TFont::SetName(const QString& v)
{
    // An empty name is ignored without a report, and the font keeps the name it had.
    if (v != FName && !v.isEmpty()) {
        FName = v;
        Changed();
    }
}

void TFont::SetOrientation(int v)
{
    if (v != FOrientation) {
        FOrientation = v;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch v)
{
    if (v != FPitch) {
        FPitch = v;
        Changed();
    }
}

void TFont::SetStyle(TFontStyles v)
{
    if (v != FStyle) {
        FStyle = v;
        Changed();
    }
}

int TFont::Size() const
{
    // The sign flips because such heights are negative: -11 gives -8.25, rounded to -8, so 8
    // points.
    return -qm::Round(double(FHeight) * 72.0 / PixelsPerInch);
}

void TFont::SetSize(int points)
{
    // 8 points give 10.67, rounded to 11 and stored as -11, which Size() reads back as 8.
    SetHeight(-qm::Round(double(points) * PixelsPerInch / 72.0));
}

void TFont::Assign(const TPersistent& source)
{
    const auto* f = dynamic_cast<const TFont*>(&source);
    if (!f)
        return TPersistent::Assign(source);
    if (*f == *this)
        return;
    // The owner and OnChange are not copied: they belong to the receiving font, not to its look.
    FCharset = f->FCharset;
    FColor = f->FColor;
    FHeight = f->FHeight;
    FName = f->FName;
    FOrientation = f->FOrientation;
    FPitch = f->FPitch;
    FStyle = f->FStyle;
    Changed();
}

// Compares the seven stored settings and leaves out owner and OnChange, so fonts of different
// owners can be equal. A new field has to be added here as well, or Assign would skip a source
// that differs in that field alone.
bool TFont::operator==(const TFont& o) const
{
    return FCharset == o.FCharset && FColor == o.FColor && FHeight == o.FHeight && FName == o.FName
        && FOrientation == o.FOrientation && FPitch == o.FPitch && FStyle == o.FStyle;
}

// ---- TPen

const TClassInfo& TPen::StaticClassInfo()
{
    // The last argument of each property equals the field's initial value in the header, so a
    // change to one has to be made in the other.
    static const TPropInfo color = props::Color<TPen>("Color", &TPen::Color, &TPen::SetColor, clBlack);
    static const TPropInfo mode = props::Enum<TPen, TPenMode>("Mode", PenModeInfo(), &TPen::Mode, &TPen::SetMode, pmCopy);
    static const TPropInfo style = props::Enum<TPen, TPenStyle>("Style", PenStyleInfo(), &TPen::Style, &TPen::SetStyle, psSolid);
    static const TPropInfo width = props::Int<TPen>("Width", &TPen::Width, &TPen::SetWidth, 1);
    static const TClassInfo info{"TPen", nullptr, {}, {&color, &mode, &style, &width}, {}};
    return info;
}

void TPen::SetColor(TColor v)
{
    if (v != FColor) {
        FColor = v;
        Changed();
    }
}

void TPen::SetMode(TPenMode v)
{
    if (v != FMode) {
        FMode = v;
        Changed();
    }
}

void TPen::SetStyle(TPenStyle v)
{
    if (v != FStyle) {
        FStyle = v;
        Changed();
    }
}

void TPen::SetWidth(int v)
{
    // Clamped before the comparison, so -3 on a pen of width 0 changes and reports nothing.
    if (v < 0)
        v = 0;
    if (v != FWidth) {
        FWidth = v;
        Changed();
    }
}

void TPen::Assign(const TPersistent& source)
{
    const auto* p = dynamic_cast<const TPen*>(&source);
    if (!p)
        return TPersistent::Assign(source);
    if (*p == *this)
        return;
    FColor = p->FColor;
    FMode = p->FMode;
    FStyle = p->FStyle;
    FWidth = p->FWidth;
    Changed();
}

bool TPen::operator==(const TPen& o) const
{
    return FColor == o.FColor && FMode == o.FMode && FStyle == o.FStyle && FWidth == o.FWidth;
}

// ---- TBrush

const TClassInfo& TBrush::StaticClassInfo()
{
    static const TPropInfo color = props::Color<TBrush>("Color", &TBrush::Color, &TBrush::SetColor, clWhite);
    static const TPropInfo style = props::Enum<TBrush, TBrushStyle>("Style", BrushStyleInfo(), &TBrush::Style, &TBrush::SetStyle, bsSolid);
    static const TClassInfo info{"TBrush", nullptr, {}, {&color, &style}, {}};
    return info;
}

void TBrush::SetColor(TColor v)
{
    if (v != FColor) {
        FColor = v;
        Changed();
    }
}

void TBrush::SetStyle(TBrushStyle v)
{
    if (v != FStyle) {
        FStyle = v;
        Changed();
    }
}

void TBrush::Assign(const TPersistent& source)
{
    const auto* b = dynamic_cast<const TBrush*>(&source);
    if (!b)
        return TPersistent::Assign(source);
    if (*b == *this)
        return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    Changed();
}

bool TBrush::operator==(const TBrush& o) const
{
    // The colour counts even under bsClear, so two clear brushes of different colours are unequal.
    return FColor == o.FColor && FStyle == o.FStyle;
}
