#pragma once
// What the diagram's view asks of the window that shows it. The view keeps
// the whole view state (zoom, scroll ranges and positions, rulers); the window
// only shows it, so the view rules work and are testable without widgets.
#include "control/view/DiagramScrollBar.h"

class QWidget;

class TDiagramViewHost {
public:
    virtual ~TDiagramViewHost() = default;
    // Paint again at the next chance.
    virtual void InvalidateView() = 0;
    // Paint now (steps of smooth scrolling).
    virtual void RepaintView() = 0;
    // Shows the bar with positions 0..maximum (hidden when maximum is 0).
    virtual void ShowScrollBar(TScrollBarKind kind, bool enabled, int maximum, int page, int position) = 0;
    // The thickness of a scroll bar, in pixels.
    virtual int ScrollBarExtent() const = 0;
    // The screen's logical pixels per inch.
    virtual int LogicalDpi() const = 0;
    // Text height of a font, in pixels (ruler sizes).
    virtual int TextHeight(const class TFont& font) const = 0;
    virtual void TakeFocus() = 0;
    // The border style or colour changed.
    virtual void BorderChanged() = 0;
    // The widget the frames are shown on (child editors live there).
    virtual QWidget* ViewportWidget() const = 0;
};
