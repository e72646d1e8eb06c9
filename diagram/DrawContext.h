#pragma once
// What an object needs to paint itself: where diagram units land on the
// device, the zoom that sizes fonts and pictures, the kind of output and what
// is shown besides the objects. The screen, a bitmap, a printer page and a
// preview page are each one of these over the same paint routine.
#include "diagram/Rounding.h"
#include "diagram/Types.h"

class TCanvas;
class TTextCell;

// Output modes of a frame: the screen, a preview page, a printer page, an exported bitmap.
enum TOutputMode { omScreen = 0, omPreview = 1, omPrinter = 2, omExport = 3 };

// Diagram units to device pixels and back. Each output keeps its own order of
// scaling, shifting and rounding, so pages and bitmaps come out pixel for
// pixel as they always have.
struct TViewTransform {
    TOutputMode Mode = omScreen;
    double Zoom = 1.0;         // screen and bitmap zoom; the print zoom on pages
    double RatioX = 1.0;       // printer dots per screen dot (pages only)
    double RatioY = 1.0;
    TPoint Offset;             // pages and bitmaps: shift before zooming
    TPoint Origin;             // screen: where diagram (0, 0) lies after zooming

    TPoint ToDevice(TPointX p) const
    {
        switch (Mode) {
        case omPreview:
        case omPrinter: {
            double x = p.X * RatioX + Offset.X;
            double y = p.Y * RatioY + Offset.Y;
            if (Zoom != 1) {
                x *= Zoom;
                y *= Zoom;
            }
            return {qm::Round(x), qm::Round(y)};
        }
        case omExport: {
            double x = p.X + Offset.X;
            double y = p.Y + Offset.Y;
            if (Zoom != 1) {
                x *= Zoom;
                y *= Zoom;
            }
            return {qm::Round(x), qm::Round(y)};
        }
        case omScreen:
        default: {
            double x = p.X;
            double y = p.Y;
            if (Zoom != 1) {
                x *= Zoom;
                y *= Zoom;
            }
            return {qm::Round(x + Origin.X), qm::Round(y + Origin.Y)};
        }
        }
    }
    TPoint ToDevice(TPoint p) const { return ToDevice(TPointX{double(p.X), double(p.Y)}); }
    TRect ToDevice(const TRect& r) const
    {
        TPoint a = ToDevice(TPoint{r.Left, r.Top});
        TPoint b = ToDevice(TPoint{r.Right, r.Bottom});
        return {a.X, a.Y, b.X, b.Y};
    }

    TPoint ToDiagram(TPoint p) const
    {
        switch (Mode) {
        case omPreview:
        case omPrinter: {
            double x = p.X;
            double y = p.Y;
            if (Zoom != 1) {
                x = qm::Round(x * (1 / Zoom));
                y = qm::Round(y * (1 / Zoom));
            }
            x -= Offset.X;
            y -= Offset.Y;
            return {qm::Round(x / RatioX), qm::Round(y / RatioY)};
        }
        case omExport: {
            int x = p.X;
            int y = p.Y;
            if (Zoom != 1) {
                x = qm::Round(x / Zoom);
                y = qm::Round(y / Zoom);
            }
            return {x - Offset.X, y - Offset.Y};
        }
        case omScreen:
        default: {
            int x = p.X - Origin.X;
            int y = p.Y - Origin.Y;
            if (Zoom != 1) {
                x = qm::Round(x * (1 / Zoom));
                y = qm::Round(y * (1 / Zoom));
            }
            return {x, y};
        }
        }
    }
    TRect ToDiagram(const TRect& r) const
    {
        TPoint a = ToDiagram(TPoint{r.Left, r.Top});
        TPoint b = ToDiagram(TPoint{r.Right, r.Bottom});
        return {a.X, a.Y, b.X, b.Y};
    }
};

struct TDrawContext {
    TCanvas* Canvas = nullptr;
    TViewTransform Transform;
    // Device pixels per diagram unit for the sizes of fonts and pictures.
    double SizeZoom = 1.0;
    bool ShowHandles = true;
    bool ShowLinkPoints = true;
    // Lines that ask for it hop over the lines below them.
    bool ShowHops = false;
    // The cell the in-place editor covers; it is not drawn.
    const TTextCell* EditingCell = nullptr;

    TOutputMode Mode() const { return Transform.Mode; }
    bool DrawsPages() const { return Transform.Mode == omPreview || Transform.Mode == omPrinter; }
    TPoint ToDevice(TPointX p) const { return Transform.ToDevice(p); }
    TPoint ToDevice(TPoint p) const { return Transform.ToDevice(p); }
    TRect ToDevice(const TRect& r) const { return Transform.ToDevice(r); }
    TPoint ToDiagram(TPoint p) const { return Transform.ToDiagram(p); }
    TRect ToDiagram(const TRect& r) const { return Transform.ToDiagram(r); }
};
