#include "control/Diagram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "diagram/Canvas.h"
#include "diagram/GeometryLimits.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/ExtentEdges.h"
#include "control/view/SnapGrid.h"
#include "control/view/ViewHost.h"

// The view of the diagram: the client area it is shown in, the conversions
// between diagram and client coordinates, zoom, the extent of the drawing and
// the scroll bars that follow it.

const double TatDiagram::ZoomSteps[17] = {0.05, 0.0833, 0.125, 0.25, 0.3333, 0.5, 0.6667, 0.75, 1.0,
                                          1.25, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 10.0};

// ---- the window and the client area

void TatDiagram::SetHost(TDiagramViewHost* host)
{
    FHost = host;
    if (!host)
        return;
    FLeftRuler->ValidateSize();
    FTopRuler->ValidateSize();
    UpdateExtent();
    UpdateScrollBars();
    Redraw();
}

void TatDiagram::SetClientArea(int width, int height, int scrollBarExtent)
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

int TatDiagram::ClientWidth() const
{
    return std::max(0, FAreaWidth - (FVertScrollBar->IsShown() ? FScrollBarExtent : 0));
}

int TatDiagram::ClientHeight() const
{
    return std::max(0, FAreaHeight - (FHorzScrollBar->IsShown() ? FScrollBarExtent : 0));
}

int TatDiagram::ScreenDPI() const
{
    if (FIgnoreScreenDPI || !FHost)
        return 96;
    return FHost->LogicalDpi();
}

void TatDiagram::RequestRepaint()
{
    if (FHost)
        FHost->InvalidateView();
}

// ---- conversions

TPoint TatDiagram::ViewOrigin() const
{
    return {FLeftRuler->VisibleSize() - FHorzScrollBar->Position(), FTopRuler->VisibleSize() - FVertScrollBar->Position()};
}

TViewTransform TatDiagram::ViewTransform() const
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

TDrawContext TatDiagram::DrawContext(TCanvas* canvas) const
{
    TDrawContext c;
    c.Canvas = canvas;
    c.Transform = ViewTransform();
    c.SizeZoom = EffectiveZoomFactor();
    c.ShowHandles = FOutputMode == omScreen;
    c.ShowLinkPoints = FOutputMode == omScreen && ShowLinkPoints();
    c.ShowHops = FShowCrossIndicators;
    c.EditingCell = IsEditingText() ? EditingCell() : nullptr;
    return c;
}

TPoint TatDiagram::DiagramToClient(TPointX p) const
{
    return ViewTransform().ToDevice(p);
}

TPoint TatDiagram::DiagramToClient(TPoint p) const
{
    return ViewTransform().ToDevice(p);
}

TRect TatDiagram::DiagramToClient(const TRect& r) const
{
    return ViewTransform().ToDevice(r);
}

TPoint TatDiagram::ClientToDiagram(TPoint p) const
{
    return ViewTransform().ToDiagram(p);
}

TRect TatDiagram::ClientToDiagram(const TRect& r) const
{
    return ViewTransform().ToDiagram(r);
}

TDiagramRuler* TatDiagram::RulerAt(TPoint p) const
{
    // Both bounds inclusive: the pixel just past a ruler still counts as on it.
    if (p.Y <= FTopRuler->VisibleSize())
        return FTopRuler.get();
    if (p.X <= FLeftRuler->VisibleSize())
        return FLeftRuler.get();
    return nullptr;
}

// ---- zoom

int TatDiagram::Zoom() const
{
    return qm::Trunc(FZoomFactor * 100);
}

double TatDiagram::EffectiveZoomFactor() const
{
    return (FOutputMode == omPreview || FOutputMode == omPrinter) ? FPrintZoomFactor : FZoomFactor;
}

void TatDiagram::UpdateRulerZoom()
{
    int z = qm::Trunc(EffectiveZoomFactor() * 100);
    FLeftRuler->SetZoom(z);
    FTopRuler->SetZoom(z);
}

void TatDiagram::SetZoomFactor(double z)
{
    FZoomFactor = std::clamp(z, 0.01, 10.0);
    UpdateRulerZoom();
    UpdateExtent();
    Redraw();
}

void TatDiagram::SetZoom(int value)
{
    if (value == Zoom())
        return;
    SetZoomFactor(value / 100.0);
}

void TatDiagram::ZoomStep(bool up, const TRect& rect)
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
    Redraw();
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

} // namespace

void TatDiagram::UpdateExtent()
{
    if (FUpdateDepth > 0 || FExtentDepth > 0)
        return;
    // When the window that owns the diagram goes, its objects go one by one;
    // there is no view left to fit.
    if (Owner() && Owner()->IsDestroying())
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
        const TExtentEdges::TEdges& edges = TExtentEdges::Of(*this).Edges(*this);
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
            std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
            LoadingGuard loading(*this);
            {
                MovingGuard moving(*this);
                for (TDiagramControl* c : controls)
                    c->MoveBy(dx, dy);
            }
            for (TDiagramControl* c : controls)
                c->NotifyAnchoredLinks(false);
        }

        double kx = 0, ky = 0;
        int printableW = 0, printableH = 0;
        if (FAutoPage && PrinterPageGeometry(kx, ky, printableW, printableH) && printableW > 0 && printableH > 0) {
            FPrinterRatioX = kx;
            FPrinterRatioY = ky;
            double pw = (kx > 0 ? printableW / kx : printableW) * z;
            double ph = (ky > 0 ? printableH / ky : printableH) * z;
            FHorzScrollBar->SetRange(FLeftRuler->VisibleSize() + qm::Round((qm::Trunc(extentX / pw) + 1) * pw + pw * 0.05));
            FVertScrollBar->SetRange(FTopRuler->VisibleSize() + qm::Round((qm::Trunc(extentY / ph) + 1) * ph + ph * 0.05));
        } else if (FAutoScroll || FAutoPage) {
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

void TatDiagram::UpdateScrollBars()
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

void TatDiagram::MouseWheel(int delta)
{
    if (delta == 0)
        return;
    TDiagramScrollBar* bar = nullptr;
    if (FMouseWheelMode == mwHorizontal)
        bar = FHorzScrollBar.get();
    else if (FMouseWheelMode == mwVertical)
        bar = FVertScrollBar.get();
    if (!bar)
        return;
    bar->SetPosition(bar->Position() + (delta < 0 ? bar->Increment() : -bar->Increment()));
    Redraw();
}

// ---- settings of the view

void TatDiagram::RulerChanged(TDiagramRuler*, bool resized)
{
    if (FSnapGrid && FSnapGrid->SnapToRuler())
        FSnapGrid->UpdateFromRulers();
    if (resized)
        UpdateExtent();
    Redraw();
}

void TatDiagram::SetPaintLinesFirst(bool value)
{
    if (value == FPaintLinesFirst)
        return;
    FPaintLinesFirst = value;
    Redraw();
}

void TatDiagram::SetAutoScroll(bool value)
{
    if (value == FAutoScroll)
        return;
    FAutoScroll = value;
    if (value)
        UpdateExtent();
}

void TatDiagram::SetAutoPage(bool value)
{
    if (value == FAutoPage)
        return;
    FAutoPage = value;
    if (value) {
        UpdateExtent();
        Redraw();
    }
}

void TatDiagram::SetBorderColor(TColor value)
{
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    if (FHost)
        FHost->BorderChanged();
}

void TatDiagram::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    if (FHost)
        FHost->BorderChanged();
}

void TatDiagram::SetIgnoreScreenDPI(bool value)
{
    if (value == FIgnoreScreenDPI)
        return;
    FIgnoreScreenDPI = value;
    // The rulers measure in screen inches.
    RulerChanged(FTopRuler.get(), false);
}

void TatDiagram::SetShowCrossIndicators(bool value)
{
    if (value == FShowCrossIndicators)
        return;
    FShowCrossIndicators = value;
    Redraw();
}

void TatDiagram::SetColor(TColor value)
{
    FParentColor = false;
    if (value == FColor)
        return;
    FColor = value;
    Redraw();
}

void TatDiagram::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    if (value) {
        // The parent is the main window, whose face is the button face colour.
        FColor = clBtnFace;
        Redraw();
    }
}

void TatDiagram::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value) {
        // The parent window's font, which the diagram then follows.
        TFont parent;
        FApplyingParentFont = true;
        Font()->Assign(parent);
        FApplyingParentFont = false;
    }
}

void TatDiagram::SetPrinterRatios(double kx, double ky)
{
    FPrinterRatioX = kx;
    FPrinterRatioY = ky;
}

// ---- the frame

void TatDiagram::PaintDiagram(TCanvas* canvas, TOutputMode mode, TPoint offset)
{
    struct ModeGuard {
        TatDiagram& d;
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
        if (PrinterPageGeometry(kx, ky, pw, ph))
            SetPrinterRatios(kx, ky);
        // Pen widths and dashes are in diagram units, as coordinates are: a
        // page of printer pixels scales them as it scales the drawing.
        const TPointX scale = OutputScale();
        canvas->SetPenScale((scale.X + scale.Y) / 2);
    }
    DrawDiagram(canvas);
}

bool TatDiagram::HintAt(TPoint clientPoint, QString& hint, TRect& validRect) const
{
    TPoint p = ClientToDiagram(clientPoint);
    // The topmost shown object under the point, as a mouse press finds it.
    for (auto it = FDControls.rbegin(); it != FDControls.rend(); ++it) {
        TDiagramControl* c = *it;
        if (!c->IsShown() || !c->PointInControl(p))
            continue;
        if (!c->ShowHint())
            return false;
        hint = c->Hint();
        validRect = DiagramToClient(c->GetSurroundRect());
        return true;
    }
    return false;
}
