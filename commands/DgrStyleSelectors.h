#pragma once
// The selectors of pen style, pen width and brush style.
#include "commands/DgrCustomSelector.h"
#include "diagram/Graphics.h"

class TDgrPenStyleSelector : public TDgrCustomSelector {
public:
    explicit TDgrPenStyleSelector(QWidget* parent = nullptr);
    // The style the current choice stands for; psSolid without one.
    TPenStyle SelectedPenStyle() const;
    void ApplyToDiagram(TatDiagram& diagram) override;
    void DrawPicture(TCanvas* canvas, int imageIndex, int x, int y) override;

protected:
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;
};

class TDgrPenWidthSelector : public TDgrCustomSelector {
public:
    explicit TDgrPenWidthSelector(QWidget* parent = nullptr);
    // The width the current choice stands for; 1 without one.
    int SelectedPenWidth() const;
    void ApplyToDiagram(TatDiagram& diagram) override;
    void DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item, const TRect& r,
                  TSelectorItemState state) override;

protected:
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;
};

class TDgrBrushStyleSelector : public TDgrCustomSelector {
public:
    explicit TDgrBrushStyleSelector(QWidget* parent = nullptr);
    // Hatching takes the outline colour of each block first.
    bool BrushAutoColor() const { return FBrushAutoColor; }
    void SetBrushAutoColor(bool value) { FBrushAutoColor = value; }
    // The style the current choice stands for; bsClear without one.
    TBrushStyle SelectedBrushStyle() const;
    void ApplyToDiagram(TatDiagram& diagram) override;
    void DrawItem(TCanvas* canvas, int index, const TDgrSelectorItem& item, const TRect& r,
                  TSelectorItemState state) override;

protected:
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;

private:
    bool FBrushAutoColor = true;
};
