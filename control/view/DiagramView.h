#pragma once
// TDiagramView: the viewport of a diagram. It knows the window showing the
// diagram and its client area, the zoom, the mapping between diagram and
// client coordinates in each output mode, the extent of the drawing with the
// scroll bars and rulers that follow it, and paints frames. The diagram
// control owns one, as it owns its input state machine.
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "diagram/DrawContext.h"
#include "diagram/Types.h"

class TatDiagram;
class TCanvas;
class TDiagramControl;
class TDiagramRuler;
class TDiagramScrollBar;
class TDiagramViewHost;
enum TExportExtent : int;
struct TExportArea;

class TDiagramView {
public:
    explicit TDiagramView(TatDiagram& diagram);
    ~TDiagramView();
    TDiagramView(const TDiagramView&) = delete;
    TDiagramView& operator=(const TDiagramView&) = delete;

    // ---- the window and its client area
    // The window showing the diagram, if any; it tells the view its size.
    TDiagramViewHost* Host() const { return FHost; }
    void SetHost(TDiagramViewHost* host);
    // The area inside the window's border, scroll bars included, and the
    // thickness of a scroll bar. The client size is that area less the bars shown.
    void SetClientArea(int width, int height, int scrollBarExtent);
    int ClientWidth() const;
    int ClientHeight() const;
    int ScreenDPI() const;
    void RequestRepaint();

    // ---- the mapping between diagram units and device pixels
    TViewTransform ViewTransform() const;
    TDrawContext DrawContext(TCanvas* canvas) const;
    TPoint DiagramToClient(TPoint p) const;
    TPoint DiagramToClient(TPointX p) const;
    TRect DiagramToClient(const TRect& r) const;
    TPoint ClientToDiagram(TPoint p) const;
    TRect ClientToDiagram(const TRect& r) const;
    // The client position of diagram point (0, 0).
    TPoint ViewOrigin() const;
    // The ruler under a client point, or none.
    TDiagramRuler* RulerAt(TPoint p) const;
    // Snaps a client point through diagram coordinates while the grid is active.
    TPoint SnapClientPoint(TPoint p) const;

    // ---- zoom
    int Zoom() const;
    void SetZoom(int value);
    double ZoomFactor() const { return FZoomFactor; }
    void SetZoomFactor(double z);
    double PrintZoomFactor() const { return FPrintZoomFactor; }
    void SetPrintZoomFactor(double value) { FPrintZoomFactor = value; }
    // The zoom factor of the current output mode.
    double EffectiveZoomFactor() const;
    // One step in or out (a click), or zoom to show a rectangle (diagram coordinates).
    void ZoomStep(bool up, const TRect& rect);
    static const double ZoomSteps[17];

    // ---- the output mode of the frame being painted
    TOutputMode OutputMode() const { return FOutputMode; }
    TPoint OutputOffset() const { return FOutputOffset; }
    // Printer-to-screen ratios (printer dots per inch / screen dots per inch).
    double PrinterRatioX() const { return FPrinterRatioX; }
    double PrinterRatioY() const { return FPrinterRatioY; }
    void SetPrinterRatios(double kx, double ky);

    // ---- extent, scroll bars and rulers
    void UpdateExtent();
    void UpdateScrollBars();
    // The mouse wheel: positive delta scrolls up/left.
    void MouseWheel(int delta);
    // Called by a ruler when it changed (grid size, repaint).
    void RulerChanged(TDiagramRuler* ruler, bool resized);
    TDiagramRuler* LeftRuler() const { return FLeftRuler.get(); }
    TDiagramRuler* TopRuler() const { return FTopRuler.get(); }
    TDiagramScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TDiagramScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    // The area a picture of the diagram covers (CopyToBitmap, picture files).
    TExportArea GetExportExtent(TExportExtent kind) const;

    // ---- frames
    // Paints one frame in an output mode; mode 0 is restored afterwards, also on failure.
    void PaintDiagram(TCanvas* canvas, TOutputMode mode, TPoint offset);
    // The frame itself, in the current output mode (the control's DrawDiagram).
    void DrawFrame(TCanvas* canvas);
    TRect GetClipRect(TCanvas* canvas) const;
    bool Painting() const { return FPainting; }
    // While a band of a picture is drawn: the objects near it, in bitmap
    // pixels, are the only ones drawn.
    void SetExportBand(std::optional<TRect> band) { FExportBand = band; }
    // An object changed: its rectangle is measured again before the next frame.
    void ControlChanged(TDiagramControl* control);
    // Draws the link points of a block just painted (screen frames, ShowLinkPoints on).
    void DrawLinkPoints(TCanvas* canvas, TDiagramControl* control);
    // Draws the collapse boxes of an object over everything else (screen frames).
    void DrawCollapseBoxes(TCanvas* canvas, TDiagramControl* control);
    // Draws the page lines over the grid (screen frames).
    void DrawPageLines(TCanvas* canvas);

private:
    void UpdateRulerZoom();
    // Output units per diagram unit on each axis in the current output mode.
    TPointX OutputScale() const;
    // Paints one object when it meets the clip rectangle.
    void DrawControl(TCanvas* canvas, TDiagramControl* control, const TRect& clip);
    void DrawRulers(TCanvas* canvas, const TRect& clip);
    void UpdateCullRects();
    void MeasureCullRect(std::size_t index);

    TatDiagram& FDiagram;
    TDiagramViewHost* FHost = nullptr;
    int FAreaWidth = 200;
    int FAreaHeight = 200;
    int FScrollBarExtent = 0;
    double FZoomFactor = 1.0;
    double FPrintZoomFactor = 1.0;
    TOutputMode FOutputMode = omScreen;
    TPoint FOutputOffset;
    double FPrinterRatioX = 1.0;
    double FPrinterRatioY = 1.0;
    std::optional<TRect> FExportBand;
    bool FPainting = false;
    bool FUpdatingScrollBars = false;
    int FExtentDepth = 0;
    // Surround rectangles (diagram units) and shown state of the objects in
    // z-order, kept from frame to frame, so that a frame costs what is
    // visible rather than what the document holds. A change measures again
    // only the objects it touched; objects that came, went or changed places
    // take their rectangles with them.
    std::vector<TRect> FCullRects;
    std::vector<char> FCullShown;
    std::vector<TDiagramControl*> FCullControls;  // the objects measured, in the same order
    std::vector<TDiagramControl*> FCullDirty;     // changed since they were measured
    std::unordered_map<const TDiagramControl*, std::size_t> FCullIndex;  // built when first needed
    bool FCullValid = false;
    // What shown state and rectangles depend on besides the objects.
    double FCullZoom = 0;
    int FCullLayers = 0;
    int FCullMode = -1;
    std::unique_ptr<TDiagramRuler> FLeftRuler;
    std::unique_ptr<TDiagramRuler> FTopRuler;
    std::unique_ptr<TDiagramScrollBar> FHorzScrollBar;
    std::unique_ptr<TDiagramScrollBar> FVertScrollBar;
};
