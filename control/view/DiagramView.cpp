#include "control/view/DiagramView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "control/Diagram.h"
#include "diagram/Canvas.h"
#include "diagram/GeometryLimits.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "control/render/ExportExtent.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/ExtentEdges.h"
#include "control/view/SnapGrid.h"
#include "control/view/ViewHost.h"

// The view of the diagram: the client area it is shown in, the conversions
// between diagram and client coordinates, zoom, the extent of the drawing and
// the scroll bars that follow it.

const double TDiagramView::ZoomSteps[17] = {0.05, 0.0833, 0.125, 0.25, 0.3333, 0.5, 0.6667, 0.75, 1.0,
                                          1.25, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0};

TDiagramView::TDiagramView(TatDiagram& diagram)
    : FDiagram(diagram)
    , FLeftRuler(std::make_unique<TDiagramRuler>(&diagram, rpLeft))
    , FTopRuler(std::make_unique<TDiagramRuler>(&diagram, rpTop))
    , FHorzScrollBar(std::make_unique<TDiagramScrollBar>(&diagram, sbHorizontal))
    , FVertScrollBar(std::make_unique<TDiagramScrollBar>(&diagram, sbVertical))
{
}

TDiagramView::~TDiagramView() = default;

// ---- the window and the client area

void TDiagramView::SetHost(TDiagramViewHost* host)
{
    FHost = host;
    if (!host)
        return;
    FLeftRuler->ValidateSize();
    FTopRuler->ValidateSize();
    UpdateExtent();
    UpdateScrollBars();
    FDiagram.Redraw();
}

void TDiagramView::SetClientArea(int width, int height, int scrollBarExtent)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == FAreaWidth && height == FAreaHeight && scrollBarExtent == FScrollBarExtent)
        return;
    FAreaWidth = width;
    FAreaHeight = height;
    FScrollBarExtent = scrollBarExtent;
    UpdateExtent();
}

int TDiagramView::ClientWidth() const
{
    return std::max(0, FAreaWidth - (FVertScrollBar->IsShown() ? FScrollBarExtent : 0));
}

int TDiagramView::ClientHeight() const
{
    return std::max(0, FAreaHeight - (FHorzScrollBar->IsShown() ? FScrollBarExtent : 0));
}

int TDiagramView::ScreenDPI() const
{
    if (FDiagram.IgnoreScreenDPI() || !FHost)
        return 96;
    return FHost->LogicalDpi();
}

void TDiagramView::RequestRepaint()
{
    if (FHost)
        FHost->InvalidateView();
}

// ---- conversions

TPoint TDiagramView::ViewOrigin() const
{
    return {FLeftRuler->VisibleSize() - FHorzScrollBar->Position(), FTopRuler->VisibleSize() - FVertScrollBar->Position()};
}

TViewTransform TDiagramView::ViewTransform() const
{
    TViewTransform t;
    t.Mode = FOutputMode;
    switch (FOutputMode) {
    case omPreview:
    case omPrinter:
        t.Zoom = FPrintZoomFactor;
        t.RatioX = FPrinterRatioX;
        t.RatioY = FPrinterRatioY;
        t.Offset = FOutputOffset;
        break;
    case omExport:
        t.Zoom = FZoomFactor;
        t.Offset = FOutputOffset;
        break;
    case omScreen:
    default:
        t.Zoom = FZoomFactor;
        t.Origin = ViewOrigin();
        break;
    }
    return t;
}

TDrawContext TDiagramView::DrawContext(TCanvas* canvas) const
{
    TDrawContext c;
    c.Canvas = canvas;
    c.Transform = ViewTransform();
    c.SizeZoom = EffectiveZoomFactor();
    c.ShowHandles = FOutputMode == omScreen;
    c.ShowLinkPoints = FOutputMode == omScreen && FDiagram.ShowLinkPoints();
    c.ShowHops = FDiagram.ShowCrossIndicators();
    c.EditingCell = FDiagram.IsEditingText() ? FDiagram.EditingCell() : nullptr;
    return c;
}

TPoint TDiagramView::DiagramToClient(TPointX p) const
{
    return ViewTransform().ToDevice(p);
}

TPoint TDiagramView::DiagramToClient(TPoint p) const
{
    return ViewTransform().ToDevice(p);
}

TRect TDiagramView::DiagramToClient(const TRect& r) const
{
    return ViewTransform().ToDevice(r);
}

TPoint TDiagramView::ClientToDiagram(TPoint p) const
{
    return ViewTransform().ToDiagram(p);
}

TRect TDiagramView::ClientToDiagram(const TRect& r) const
{
    return ViewTransform().ToDiagram(r);
}

TDiagramRuler* TDiagramView::RulerAt(TPoint p) const
{
    // Both bounds inclusive: the pixel just past a ruler still counts as on it.
    if (p.Y <= FTopRuler->VisibleSize())
        return FTopRuler.get();
    if (p.X <= FLeftRuler->VisibleSize())
        return FLeftRuler.get();
    return nullptr;
}

TPoint TDiagramView::SnapClientPoint(TPoint p) const
{
    const TSnapGrid* grid = FDiagram.SnapGrid();
    if (!grid->Active())
        return p;
    return DiagramToClient(grid->SnapPoint(ClientToDiagram(p)));
}

// ---- zoom

int TDiagramView::Zoom() const
{
    return qm::Trunc(FZoomFactor * 100);
}

double TDiagramView::EffectiveZoomFactor() const
{
    return (FOutputMode == omPreview || FOutputMode == omPrinter) ? FPrintZoomFactor : FZoomFactor;
}

void TDiagramView::UpdateRulerZoom()
{
    int z = qm::Trunc(EffectiveZoomFactor() * 100);
    FLeftRuler->SetZoom(z);
    FTopRuler->SetZoom(z);
}

void TDiagramView::SetZoomFactor(double z)
{
    FZoomFactor = std::clamp(z, 0.01, 10.0);
    UpdateRulerZoom();
    UpdateExtent();
    FDiagram.Redraw();
}

void TDiagramView::SetZoom(int value)
{
    if (value == Zoom())
        return;
    SetZoomFactor(value / 100.0);
}

void TDiagramView::ZoomStep(bool up, const TRect& rect)
{
    TRect r = Rect(std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                   std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom));
    const bool click = r.Width() <= 10 && r.Height() <= 10;
    const int w = ClientWidth() - FLeftRuler->VisibleSize();
    const int h = ClientHeight() - FTopRuler->VisibleSize();
    double z = FZoomFactor;
    if (up) {
        if (click) {
            z = 10.0;
            for (int i = 0; i <= 15; ++i)
                if (ZoomSteps[i] > FZoomFactor) {
                    z = ZoomSteps[i];
                    break;
                }
        } else {
            // An empty side gives an infinite quotient, so the other side decides.
            float zx = r.Width() > 0 ? float(double(w) / r.Width()) : INFINITY;
            float zy = r.Height() > 0 ? float(double(h) / r.Height()) : INFINITY;
            z = std::min(zx, zy);
        }
    } else {
        if (click) {
            z = 0.05;
            for (int i = 16; i >= 1; --i)
                if (ZoomSteps[i] < FZoomFactor) {
                    z = ZoomSteps[i];
                    break;
                }
        } else {
            float zx = ClientWidth() > 0 ? float(r.Width() * FZoomFactor / ClientWidth()) : 0.0f;
            float zy = ClientHeight() > 0 ? float(r.Height() * FZoomFactor / ClientHeight()) : 0.0f;
            z = std::max(zx, zy);
        }
    }
    FZoomFactor = std::clamp(z, 0.01, 10.0);
    UpdateRulerZoom();
    UpdateExtent();
    FHorzScrollBar->SetPosition(qm::Trunc(FZoomFactor * qm::Div(r.Left + r.Right, 2)) - qm::Div(w, 2));
    FVertScrollBar->SetPosition(qm::Trunc(qm::Div(r.Top + r.Bottom, 2) * FZoomFactor) - qm::Div(h, 2));
    UpdateScrollBars();
    FDiagram.Redraw();
}

// ---- extent and scroll bars

namespace {

// A coordinate at the zoom, held to a range whose sums and differences (the
// scroll ranges) stay inside an int: a far-out object at a high zoom must
// not overflow the extent.
int ZoomedExtent(int coordinate, double zoom)
{
    constexpr double limit = 1e9;
    return qm::Round(std::clamp(coordinate * zoom, -limit, limit));
}

int SaturatedInt(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

struct TObjectBox {
    int MinLeft = INT_MAX;
    int MinTop = INT_MAX;
    int MaxRight = 0;
    int MaxBottom = 0;
};

// Without objects the box is the origin itself: the netto picture is then
// only its margin, the picture from the origin is empty.
TObjectBox ObjectBox(const TatDiagram& d)
{
    TObjectBox box;
    if (d.DControlCount() == 0)
        return {0, 0, 0, 0};
    for (int i = 0; i < d.DControlCount(); ++i) {
        const TRect r = d.DControls(i)->GetSurroundRect();
        box.MinLeft = std::min(box.MinLeft, r.Left);
        box.MinTop = std::min(box.MinTop, r.Top);
        box.MaxRight = std::max(box.MaxRight, r.Right);
        box.MaxBottom = std::max(box.MaxBottom, r.Bottom);
    }
    return box;
}

} // namespace

void TDiagramView::UpdateExtent()
{
    if (FDiagram.UpdateDepth() > 0 || FExtentDepth > 0)
        return;
    // When the window that owns the diagram goes, its objects go one by one;
    // there is no view left to fit.
    if (FDiagram.Owner() && FDiagram.Owner()->IsDestroying())
        return;
    ++FExtentDepth;
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{FExtentDepth};

    // The bars that appear or vanish change the client area, and with it the
    // extent; a second pass settles that.
    for (int pass = 0; pass < 3; ++pass) {
        const int clientW = ClientWidth();
        const int clientH = ClientHeight();
        const double z = FZoomFactor;
        const int w = clientW - FLeftRuler->VisibleSize();
        const int h = clientH - FTopRuler->VisibleSize();
        // Rounding the zoomed coordinates keeps their order, so the edges of
        // the drawing give what measuring each object would.
        const TExtentEdges::TEdges& edges = TExtentEdges::Of(FDiagram).Edges(FDiagram);
        int maxRight = w, maxBottom = h, extentX = 0, extentY = 0;
        int farRight = 0, farBottom = 0;  // in diagram units
        const int minLeft = std::min(0, ZoomedExtent(edges.Left, z));
        const int minTop = std::min(0, ZoomedExtent(edges.Top, z));
        if (edges.Any) {
            const int right = ZoomedExtent(edges.Right, z), bottom = ZoomedExtent(edges.Bottom, z);
            maxRight = std::max(maxRight, right + 1);
            maxBottom = std::max(maxBottom, bottom + 1);
            extentX = std::max(extentX, right + 1);
            extentY = std::max(extentY, bottom + 1);
            farRight = std::max(farRight, edges.Right);
            farBottom = std::max(farBottom, edges.Bottom);
        }
        std::int64_t shiftX = minLeft < 0 ? -std::int64_t(minLeft) : 0;
        std::int64_t shiftY = minTop < 0 ? -std::int64_t(minTop) : 0;

        if (minLeft < 0 || minTop < 0) {
            // Keep the drawing right of and below the origin by moving everything.
            int dx = qm::Round(-minLeft / z);
            int dy = qm::Round(-minTop / z);
            // No shift takes a drawing beyond what a file can hold: far-out
            // drawings stay partly left of or above the origin. The extent is
            // rounded, so a unit is kept for the fractions of handles.
            const int roomX = qm::MaxCoordinate - 1 - farRight;
            const int roomY = qm::MaxCoordinate - 1 - farBottom;
            if (dx > roomX) {
                dx = std::max(0, roomX);
                shiftX = qm::Round(dx * z);
            }
            if (dy > roomY) {
                dy = std::max(0, roomY);
                shiftY = qm::Round(dy * z);
            }
            std::vector<TDiagramControl*> controls(FDiagram.FDControls.begin(), FDiagram.FDControls.end());
            LoadingGuard loading(FDiagram);
            {
                MovingGuard moving(FDiagram);
                for (TDiagramControl* c : controls)
                    c->MoveBy(dx, dy);
            }
            for (TDiagramControl* c : controls)
                c->NotifyAnchoredLinks(false);
        }

        double kx = 0, ky = 0;
        int printableW = 0, printableH = 0;
        if (FDiagram.AutoPage() && FDiagram.PrinterPageGeometry(kx, ky, printableW, printableH) && printableW > 0 && printableH > 0) {
            FPrinterRatioX = kx;
            FPrinterRatioY = ky;
            double pw = (kx > 0 ? printableW / kx : printableW) * z;
            double ph = (ky > 0 ? printableH / ky : printableH) * z;
            FHorzScrollBar->SetRange(FLeftRuler->VisibleSize() + qm::Round((qm::Trunc(extentX / pw) + 1) * pw + pw * 0.05));
            FVertScrollBar->SetRange(FTopRuler->VisibleSize() + qm::Round((qm::Trunc(extentY / ph) + 1) * ph + ph * 0.05));
        } else if (FDiagram.AutoScroll() || FDiagram.AutoPage()) {
            // Without a printer, whole pages cannot be measured: the ranges
            // follow the drawing as with AutoScroll.
            FHorzScrollBar->SetRange(SaturatedInt(std::int64_t(FLeftRuler->VisibleSize()) + maxRight - minLeft));
            FVertScrollBar->SetRange(SaturatedInt(std::int64_t(FTopRuler->VisibleSize()) + maxBottom - minTop));
        }

        // A shift must not move the picture on screen.
        if (shiftX > 0)
            FHorzScrollBar->SetPosition(SaturatedInt(FHorzScrollBar->Position() + shiftX));
        if (shiftY > 0)
            FVertScrollBar->SetPosition(SaturatedInt(FVertScrollBar->Position() + shiftY));
        UpdateScrollBars();
        if (ClientWidth() == clientW && ClientHeight() == clientH)
            break;
    }
}

void TDiagramView::UpdateScrollBars()
{
    if (FUpdatingScrollBars)
        return;
    FUpdatingScrollBars = true;
    const int clientW = ClientWidth();
    const int clientH = ClientHeight();
    const int ext = FScrollBarExtent;
    TDiagramScrollBar& hb = *FHorzScrollBar;
    TDiagramScrollBar& vb = *FVertScrollBar;
    if (vb.Visible() && vb.Range() > clientH) {
        hb.Update(FAreaWidth - ext);
        vb.Update(FAreaHeight - (hb.IsShown() ? ext : 0));
    } else {
        bool horzNeeded = hb.Visible() && hb.Range() > FAreaWidth;
        vb.Update(FAreaHeight - (horzNeeded ? ext : 0));
        hb.Update(FAreaWidth - (vb.IsShown() ? ext : 0));
    }
    FUpdatingScrollBars = false;
    // Bars that came or went change the client area: the extent follows it.
    if ((ClientWidth() != clientW || ClientHeight() != clientH) && FExtentDepth == 0)
        UpdateExtent();
}

void TDiagramView::MouseWheel(int delta)
{
    if (delta == 0)
        return;
    TDiagramScrollBar* bar = nullptr;
    if (FDiagram.MouseWheelMode() == mwHorizontal)
        bar = FHorzScrollBar.get();
    else if (FDiagram.MouseWheelMode() == mwVertical)
        bar = FVertScrollBar.get();
    if (!bar)
        return;
    bar->SetPosition(bar->Position() + (delta < 0 ? bar->Increment() : -bar->Increment()));
    FDiagram.Redraw();
}

TExportArea TDiagramView::GetExportExtent(TExportExtent kind) const
{
    TExportArea area;
    std::int64_t width = 0, height = 0;
    switch (kind) {
    case eeFromOrigin: {
        const TObjectBox b = ObjectBox(FDiagram);
        width = std::int64_t(b.MaxRight) + b.MinLeft;
        height = std::int64_t(b.MaxBottom) + b.MinTop;
        break;
    }
    case eeNetto: {
        const TObjectBox b = ObjectBox(FDiagram);
        const int n = FDiagram.NettoExportOffset();
        area.Offset = {n - b.MinLeft, n - b.MinTop};
        width = std::int64_t(b.MaxRight) - b.MinLeft + 2 * std::int64_t(n);
        height = std::int64_t(b.MaxBottom) - b.MinTop + 2 * std::int64_t(n);
        break;
    }
    case eeCanvas:
    default:
        width = std::max(ClientWidth(), FHorzScrollBar->Range());
        height = std::max(ClientHeight(), FVertScrollBar->Range());
        break;
    }
    area.UnzoomedWidth = width;
    area.UnzoomedHeight = height;
    // Below 100 % the picture keeps the unzoomed size.
    const double z = FZoomFactor;
    area.Width = z >= 1.0 ? qm::Round64(double(width) * z) : width;
    area.Height = z >= 1.0 ? qm::Round64(double(height) * z) : height;
    return area;
}

void TDiagramView::RulerChanged(TDiagramRuler*, bool resized)
{
    if (FDiagram.SnapGrid() && FDiagram.SnapGrid()->SnapToRuler())
        FDiagram.SnapGrid()->UpdateFromRulers();
    if (resized)
        UpdateExtent();
    FDiagram.Redraw();
}

void TDiagramView::SetPrinterRatios(double kx, double ky)
{
    FPrinterRatioX = kx;
    FPrinterRatioY = ky;
}

// ---- the frame

void TDiagramView::PaintDiagram(TCanvas* canvas, TOutputMode mode, TPoint offset)
{
    struct ModeGuard {
        TDiagramView& d;
        TCanvas* canvas;
        double penScale;
        ~ModeGuard()
        {
            d.FOutputMode = omScreen;
            d.FOutputOffset = TPoint{};
            canvas->SetPenScale(penScale);
        }
    } guard{*this, canvas, canvas->PenScale()};
    FOutputMode = mode;
    FOutputOffset = offset;
    if (mode == omPreview || mode == omPrinter) {
        double kx = 0, ky = 0;
        int pw = 0, ph = 0;
        if (FDiagram.PrinterPageGeometry(kx, ky, pw, ph))
            SetPrinterRatios(kx, ky);
        // Pen widths and dashes are in diagram units, as coordinates are: a
        // page of printer pixels scales them as it scales the drawing.
        const TPointX scale = OutputScale();
        canvas->SetPenScale((scale.X + scale.Y) / 2);
    }
    // Through the control, whose DrawDiagram a program may replace.
    FDiagram.DrawDiagram(canvas);
}
