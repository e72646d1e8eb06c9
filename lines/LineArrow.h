#pragma once
// The arrowheads at either end of a line.
#include <memory>

#include "diagram/Component.h"
#include "diagram/Graphics.h"
#include "diagram/InPlace.h"
#include "diagram/Types.h"
#include "lines/CustomDiagramLine.h"

class TCanvas;

// What an arrowhead draws, in client coordinates.
struct TArrowFigure {
    enum TKind { afNone, afPolygon, afPolyline, afRectangle, afEllipse };
    TKind Kind = afNone;
    TPointArray Points;  // afPolygon (filled) and afPolyline (strokes)
    TRect Box;           // afRectangle and afEllipse
};

class TLineArrow : public TPersistent {
    QM_CLASS_INFO
public:
    explicit TLineArrow(TCustomDiagramLine* line = nullptr);
    ~TLineArrow() override;

    TCustomDiagramLine* Line() const { return FLine; }
    TPersistent* GetOwner() const override { return FLine; }

    TArrowShape Shape() const { return FShape; }
    void SetShape(TArrowShape value);
    // Across the line for arrows, diagram units.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    // Along the line for arrows, diagram units.
    int Height() const { return FHeight; }
    void SetHeight(int value);
    // Fill of the closed shapes.
    TBrush* Brush() const { return FBrush.get(); }

    void Assign(const TPersistent& source) override;

    // The head with its tip at `tip`, pointing away from `from`, w by h pixels.
    TArrowFigure Figure(TPoint from, TPoint tip, int w, int h) const;
    // Draws the head in client coordinates with the line's pen and this
    // arrow's brush; the size follows the zoom. Only lines in a diagram draw heads.
    void Draw(TCanvas* canvas, TPoint from, TPoint tip) const;

private:
    void Changed();

    TCustomDiagramLine* FLine;
    TArrowShape FShape = asNone;
    int FWidth = 10;
    int FHeight = 10;
    TInPlace<TBrush> FBrush;
};
