#pragma once
// The main window's selectors, made and bound to its diagram: the eight
// drop-down selectors, a divider and the font name and size combos of the
// second tool bar, and the zoom combo at the end of the first.
class QToolBar;
class TatDiagram;
class TDgrColorSelector;
class TDgrGradientDirectionSelector;
class TDgrBrushStyleSelector;
class TDgrShadowSelector;
class TDgrPenStyleSelector;
class TDgrPenColorSelector;
class TDgrPenWidthSelector;
class TDgrTextColorSelector;
class TDgrFontSelector;
class TDgrFontSizeSelector;
class TDgrZoomSelector;

struct TFormatSelectors {
    TDgrColorSelector* ShapeColor = nullptr;
    TDgrGradientDirectionSelector* Gradient = nullptr;
    TDgrBrushStyleSelector* BrushStyle = nullptr;
    TDgrShadowSelector* Shadow = nullptr;
    TDgrPenStyleSelector* PenStyle = nullptr;
    TDgrPenColorSelector* PenColor = nullptr;
    TDgrPenWidthSelector* PenWidth = nullptr;
    TDgrTextColorSelector* TextColor = nullptr;
    TDgrFontSelector* FontName = nullptr;
    TDgrFontSizeSelector* FontSize = nullptr;
};

// Appends the selectors of the second tool bar, left to right, to the tool
// bar, which owns them.
TFormatSelectors AddFormatSelectors(QToolBar* toolBar, TatDiagram* diagram);

// Appends the zoom combo to the tool bar, which owns it.
TDgrZoomSelector* AddZoomSelector(QToolBar* toolBar, TatDiagram* diagram);
