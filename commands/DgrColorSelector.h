#pragma once
// The colour selectors: shape colour, line colour and text colour. They
// offer 40 swatches and "More Colors..."; the face shows the current colour
// in a bar under the glyph, and a split face applies it again.
#include <functional>

#include "blocks/ColorPanel.h"
#include "commands/DgrCustomSelector.h"

enum TColorSelectionStyle { csDiscrete, csColorCube, csSpectrum };

class TDgrCustomColorSelector : public TDgrCustomSelector {
public:
    // The handler may change the colour; clearing Apply applies nothing.
    using TMoreColorsOptionEvent = std::function<void(TDgrCustomSelector* Sender, TColor& ANewColor, bool& AApply)>;

    explicit TDgrCustomColorSelector(QWidget* parent = nullptr);
    ~TDgrCustomColorSelector() override;

    // The 40 swatch colours in panel order.
    static const std::vector<TColor>& SwatchColors();
    static QString MoreColorsValue() { return QStringLiteral("_morecolors_"); }

    TColor SelectedColor() const { return FSelectedColor; }
    // clNone is ignored. Moves the choice to the first swatch of the colour.
    void SetSelectedColor(TColor value);
    bool ShowSelectedColor() const { return FShowSelectedColor; }
    void SetShowSelectedColor(bool value);
    bool ShowMoreColors() const { return FShowMoreColors; }
    void SetShowMoreColors(bool value);
    // Asked for the colour when "More Colors..." is chosen; by default it
    // opens the colour dialog.
    TMoreColorsOptionEvent OnMoreColorsOption;

    void ApplyToDiagram(TatDiagram& diagram) final;
    void ItemChosen(int index) override;
    int MarkedIndex() const override;

    // The colour chosen in a colour cube or spectrum panel.
    void ColorPicked(TColor color);

protected:
    // What the subclass does with the colour.
    virtual void ApplyColor(TatDiagram& diagram, TColor color) = 0;
    virtual TColorSelectionStyle CurrentSelectionStyle() const { return csDiscrete; }
    void PrepareDropDown() override;
    void PaintFace(TCanvas* canvas, const TRect& glyphArea) override;

private:
    int SwatchIndexOf(TColor color) const;

    TColor FSelectedColor = clNone;
    bool FShowSelectedColor = true;
    bool FShowMoreColors = true;
    QWidget* FCube = nullptr;
    QWidget* FSpectrum = nullptr;
};

// Fill colour of the selected blocks.
class TDgrColorSelector : public TDgrCustomColorSelector {
public:
    explicit TDgrColorSelector(QWidget* parent = nullptr);
    TColorSelectionStyle SelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(TColorSelectionStyle value) { FSelectionStyle = value; }
    // The cube panel's hint gives the red, green and blue of the cell.
    bool ShowRGBHint() const { return FShowRGBHint; }
    void SetShowRGBHint(bool value) { FShowRGBHint = value; }

protected:
    void ApplyColor(TatDiagram& diagram, TColor color) override;
    TColorSelectionStyle CurrentSelectionStyle() const override { return FSelectionStyle; }
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;

private:
    TColorSelectionStyle FSelectionStyle = csDiscrete;
    bool FShowRGBHint = true;
};

// Outline colour of the selected blocks and lines.
class TDgrPenColorSelector : public TDgrCustomColorSelector {
public:
    explicit TDgrPenColorSelector(QWidget* parent = nullptr);

protected:
    void ApplyColor(TatDiagram& diagram, TColor color) override;
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;
};

// Text colour of every selected object.
class TDgrTextColorSelector : public TDgrCustomColorSelector {
public:
    explicit TDgrTextColorSelector(QWidget* parent = nullptr);

protected:
    void ApplyColor(TatDiagram& diagram, TColor color) override;
    void DrawDefaultGlyph(TCanvas* canvas, int x, int y) override;
};
