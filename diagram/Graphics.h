#pragma once
// The drawing settings objects that diagram objects own: font, pen and brush.
// They are plain values with a change report to their owner; the canvas layer
// turns them into Qt's pens, brushes and fonts.
#include <functional>
#include <QString>

#include "diagram/Colors.h"
#include "diagram/Component.h"

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

const TEnumInfo& PenStyleInfo();
const TEnumInfo& PenModeInfo();
const TEnumInfo& BrushStyleInfo();
const TEnumInfo& FontStyleInfo();
const TEnumInfo& FontPitchInfo();

// Base of settings objects that report every change to whoever owns them.
class TGraphicsObject : public TPersistent {
public:
    std::function<void(TObject* sender)> OnChange;
    TPersistent* GetOwner() const override { return FOwner; }
    void SetOwner(TPersistent* owner) { FOwner = owner; }

protected:
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }

private:
    TPersistent* FOwner = nullptr;
};

class TFont : public TGraphicsObject {
    QM_CLASS_INFO
public:
    // Logical pixels per inch that relate Size to Height.
    static constexpr int PixelsPerInch = 96;

    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    // Negative values give the character height in pixels without the internal leading.
    int Height() const { return FHeight; }
    void SetHeight(int v);
    const QString& Name() const { return FName; }
    void SetName(const QString& v);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int v);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch v);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v);
    int Size() const;
    void SetSize(int points);

    void Assign(const TPersistent& source) override;
    bool operator==(const TFont& other) const;

private:
    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    int FHeight = -11;
    QString FName = QStringLiteral("MS Sans Serif");
    int FOrientation = 0;
    TFontPitch FPitch = fpDefault;
    TFontStyles FStyle;
};

class TPen : public TGraphicsObject {
    QM_CLASS_INFO
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode v);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle v);
    int Width() const { return FWidth; }
    void SetWidth(int v);

    void Assign(const TPersistent& source) override;
    bool operator==(const TPen& other) const;

private:
    TColor FColor = clBlack;
    TPenMode FMode = pmCopy;
    TPenStyle FStyle = psSolid;
    int FWidth = 1;
};

class TBrush : public TGraphicsObject {
    QM_CLASS_INFO
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle v);

    void Assign(const TPersistent& source) override;
    bool operator==(const TBrush& other) const;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};
