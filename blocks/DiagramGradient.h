#pragma once
// A gradient fill in colour bands: painted inside a block's outline between
// its plain fill and its outline, and behind the whole diagram as background.

#include "blocks/DiagramPersistent.h"
#include "diagram/Colors.h"
#include "diagram/Types.h"

class TDiagramDocument;
class TCanvas;

enum TGradientDirection {
    grTopBottom, grBottomTop, grLeftRight, grRightLeft, grLeftTop, grRightTop, grLeftBottom, grRightBottom,
    grInOut, grOutIn, grHorzInOut, grHorzOutIn, grVertInOut, grVertOutIn
};
const TEnumInfo& GradientDirectionInfo();
// The names the gradient dialog and selectors show, in ordinal order.
QString GradientDirectionText(TGradientDirection direction);

class TDiagramGradient : public TDiagramPersistent {
    QM_CLASS_INFO
public:
    explicit TDiagramGradient(TDiagramControl* owner = nullptr);
    ~TDiagramGradient() override;

    TGradientDirection Direction() const { return FDirection; }
    void SetDirection(TGradientDirection value);
    TColor StartColor() const { return FStartColor; }
    void SetStartColor(TColor value);
    TColor EndColor() const { return FEndColor; }
    void SetEndColor(TColor value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    // The diagram whose background this is; then a change repaints it all.
    TDiagramDocument* Diagram() const { return FDiagram; }
    void SetDiagram(TDiagramDocument* diagram) { FDiagram = diagram; }

    // Paints rectangle R (canvas coordinates) turned by angle about its centre.
    // The caller clips and restores pen and brush; the canvas is left with a
    // clear pen and a solid brush of the last colour.
    void Paint(TCanvas* canvas, const TRect& r, double angle);

    void Changed() override;
    // Takes another gradient's settings through the setters; other sources are ignored.
    void Assign(const TPersistent& source) override;

private:
    TGradientDirection FDirection = grTopBottom;
    TColor FStartColor = clWhite;
    TColor FEndColor = clYellow;
    bool FVisible = false;
    TDiagramDocument* FDiagram = nullptr;
};
