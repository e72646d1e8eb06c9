#pragma once
// What lies behind the objects: an optional gradient over the whole frame and
// a picture, tiled or placed once.
#include <memory>

#include "diagram/Component.h"
#include "diagram/Types.h"

class TatDiagram;
class TBitmap;
class TCanvas;
class TDiagramGradient;

enum TBackImageStyle { biTile, biFixed };
const TEnumInfo& BackImageStyleInfo();

class TDiagramBackground : public TPersistent {
    QM_CLASS_INFO
public:
    explicit TDiagramBackground(TatDiagram* diagram);
    ~TDiagramBackground() override;
    TPersistent* GetOwner() const override;

    // The picture; an empty one draws nothing.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    bool Scroll() const { return FScroll; }
    void SetScroll(bool value);
    TBackImageStyle Style() const { return FStyle; }
    void SetStyle(TBackImageStyle value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Fills the whole frame when visible.
    TDiagramGradient* Gradient() const { return FGradient.get(); }
    bool PrintGradient() const { return FPrintGradient; }
    void SetPrintGradient(bool value);

    // The rectangles (output coordinates) the picture is drawn into, for a
    // picture of the given size and a clip rectangle; empty when nothing is drawn.
    std::vector<TRect> TileRects(int bitmapWidth, int bitmapHeight, const TRect& clip) const;
    void DrawBackground(TCanvas* canvas);
    // Hidden, with an empty picture (the diagram is cleared).
    void Reset();

    void Assign(const TPersistent& source) override;

private:
    void Changed();

    TatDiagram* FDiagram;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TDiagramGradient> FGradient;
    bool FScroll = true;
    TBackImageStyle FStyle = biTile;
    bool FVisible = false;
    bool FPrintGradient = false;
};
