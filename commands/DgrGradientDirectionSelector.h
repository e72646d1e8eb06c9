#pragma once
// The gradient selector: no gradient, the fourteen directions drawn as
// samples of the working gradient, and its start and end colours. The
// working gradient keeps its colours between uses.
#include <memory>

#include "blocks/ColorPanel.h"
#include "commands/DgrCustomSelector.h"

class TDiagramGradient;

class TDgrGradientDirectionSelector : public TDgrCustomSelector {
public:
    explicit TDgrGradientDirectionSelector(QWidget* parent = nullptr);
    ~TDgrGradientDirectionSelector() override;

    TDiagramGradient* WorkingGradient() const { return FWorkingGradient.get(); }
    TColor StartColor() const;
    void SetStartColor(TColor value);
    TColor EndColor() const;
    void SetEndColor(TColor value);
    bool ShowSelectedGradient() const { return FShowSelectedGradient; }
    void SetShowSelectedGradient(bool value);

    void ApplyToDiagram(TatDiagram& diagram) override;
    void DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item, const TRect& r,
                  TSelectorItemState state) override;

    // The colour dialog of "Choose Start Color" and "Choose End Color"; tests answer it.
    TChooseColorFunc ChooseColor = ChooseColorWithDialog;

protected:
    void PaintFace(TCanvas* canvas, const TRect& glyphArea) override;
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;

private:
    // Paints the working gradient in a direction inside a white, black-edged frame.
    void PaintSample(TCanvas* canvas, const TRect& frame, int direction, bool visible);

    std::unique_ptr<TDiagramGradient> FWorkingGradient;
    bool FShowSelectedGradient = true;
};
