#pragma once
// Text cells: the rectangular text areas of a diagram object.
#include <memory>
#include <QString>

#include "diagram/TextLayout.h"
#include "diagram/Collection.h"
#include "diagram/Colors.h"
#include "diagram/Graphics.h"
#include "diagram/InPlace.h"

class TDiagramControl;
class TTextCell;

// The optional frame around a cell (or around its text).
class TTextCellFrame : public TPersistent {
    QM_CLASS_INFO
public:
    explicit TTextCellFrame(TTextCell* owner = nullptr);
    ~TTextCellFrame() override;
    TPersistent* GetOwner() const override;

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrush* Brush() const { return FBrush.get(); }
    TPen* Pen() const { return FPen.get(); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool AutoFrame() const { return FAutoFrame; }
    void SetAutoFrame(bool value);
    // Canvas pixels between the text and an automatic frame.
    int AutoFrameMargin() const { return FAutoFrameMargin; }
    void SetAutoFrameMargin(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    void Assign(const TPersistent& source) override;

private:
    void Changed();

    TTextCell* FOwner;
    TColor FColor = clWhite;
    TInPlace<TBrush> FBrush;
    TInPlace<TPen> FPen;
    bool FTransparent = true;
    bool FAutoFrame = false;
    int FAutoFrameMargin = 0;
    bool FVisible = false;
};

class TTextCell : public TCollectionItem {
    QM_CLASS_INFO
public:
    // A cell created for an object starts with the object's font and angle.
    explicit TTextCell(TDiagramControl* owner = nullptr);
    ~TTextCell() override;

    TDiagramControl* DControl() const;

    TFont* Font() const { return FFont.get(); }
    // The cell follows its object's font while this is on.
    bool DControlFont() const { return FDControlFont; }
    void SetDControlFont(bool value);
    bool IsFontStored() const { return !FDControlFont; }
    // The cell follows its object's angle while this is on.
    bool DControlAngle() const { return FDControlAngle; }
    void SetDControlAngle(bool value);
    double Angle() const { return FAngle; }
    // A different angle stops the cell following its object's angle.
    void SetAngle(double value);
    bool IsAngleStored() const { return !FDControlAngle; }

    // The rectangle in the object's cell space (reference units for blocks,
    // diagram units for lines).
    int Left() const { return FLeft; }
    void SetLeft(int value) { SetBounds(value, FTop, value + FWidth, FTop + FHeight); }
    int Top() const { return FTop; }
    void SetTop(int value) { SetBounds(FLeft, value, FLeft + FWidth, value + FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int value) { SetBounds(FLeft, FTop, FLeft + value, FTop + FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FLeft + FWidth, FTop + value); }
    // Normalised first; nothing happens when the rectangle stays the same.
    void SetBounds(int x1, int y1, int x2, int y2);
    void SetBounds(const TRect& r) { SetBounds(r.Left, r.Top, r.Right, r.Bottom); }
    TRect CellRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    // The cell's rectangle in diagram coordinates (unrotated).
    TRect CellDiagramRect() const;

    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    bool Clip() const { return FClip; }
    void SetClip(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TVertAlign VertAlign() const { return FVertAlign; }
    void SetVertAlign(TVertAlign value);
    // When off the text stays horizontal and only its place turns.
    bool RotateFont() const { return FRotateFont; }
    void SetRotateFont(bool value);
    TTextCellFrame* CellFrame() const { return FCellFrame.get(); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    void SyncControlFont();
    void SyncControlAngle();

    // Copies everything but DControlFont and the frame; the copied font
    // stops the cell following its object's font.
    void Assign(const TPersistent& source) override;

private:
    friend class TTextCellFrame;
    friend class TDiagramControl;
    void FontSettingChanged();
    void CopyOwnerFont(const TFont& font);

    TInPlace<TFont> FFont;
    bool FDControlFont = true;
    bool FDControlAngle = true;
    double FAngle = 0;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    QString FText;
    bool FClip = false;
    bool FWordWrap = true;
    TAlignment FAlignment = taCenter;
    TVertAlign FVertAlign = vaTop;
    bool FRotateFont = true;
    TInPlace<TTextCellFrame> FCellFrame;
    bool FVisible = true;
    bool FApplyingOwnerFont = false;
};

class TTextCells : public TOwnedCollection<TTextCell> {
public:
    explicit TTextCells(TDiagramControl* owner);
    TDiagramControl* OwnerControl() const { return FOwnerControl; }

private:
    TDiagramControl* FOwnerControl;
};

// Places the text cells of a line on its points: mode 0 one cell per segment,
// mode 1 a single cell on the middle of the line. Cells are at least 200
// diagram units wide.
void PlaceLineTextCells(TTextCells* cells, const TPointXArray& points, int mode);
