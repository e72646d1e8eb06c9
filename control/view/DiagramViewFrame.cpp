/*
 * Paints one frame of the diagram onto a canvas in the current output mode and decides which
 * objects that frame needs. DrawFrame works out the clip rectangle, fills and decorates the
 * background, then has UpdateCullRects bring a cache of object rectangles up to date before it
 * picks objects by position. That cache lives in parallel vectors in z-order and outlasts the
 * frame; ControlChanged notes objects whose entries must be measured again. Link points, collapse
 * boxes, selection handles, grid, page lines and rulers are drawn in screen mode only, while the
 * before and after paint handlers run in every mode.
 */
#include "control/view/DiagramView.h"

#include <algorithm>

#include "blocks/CustomDiagramBlock.h"
#include "control/Diagram.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "diagram/LinkPoint.h"
#include "diagram/Rounding.h"
#include "control/view/PageLines.h"
#include "control/view/DiagramBackground.h"
#include "control/view/DiagramRuler.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/SnapGrid.h"
#include "lines/CustomDiagramLine.h"
#include "diagram/StretchHandle.h"

// One frame of the diagram, in the order the layers lie on each other:
// fill, background, grid and page lines, objects, collapse boxes, handles,
// rulers.

namespace {

// Touching counts as overlapping.
bool Meets(const TRect& a, const TRect& b)
{
    // With inclusive edges a perfectly horizontal line, whose rectangle has no height, can still
    // meet the clip rectangle. A right edge at 100 also meets a left edge at 100.
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// Meets relies on ordered edges, so a rectangle from 90 to 40 is turned into 40 to 90 first.
TRect Normalized(const TRect& r)
{
    return Rect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom));
}

} // namespace

// Must agree with the mapping ViewTransform sets up, because DrawFrame inverts it for its quick
// test and PaintDiagram derives the pen scale from it. On a page, a printer ratio of 6.25 at print
// zoom 0.5 gives 3.125 output units per diagram unit.
TPointX TDiagramView::OutputScale() const
{
    switch (FOutputMode) {
    case omPreview:
    case omPrinter:
        return {FPrinterRatioX * FPrintZoomFactor, FPrinterRatioY * FPrintZoomFactor};
    default:
        return {FZoomFactor, FZoomFactor};
    }
}

TRect TDiagramView::GetClipRect(TCanvas* canvas) const
{
    switch (FOutputMode) {
    case omPreview:
    case omPrinter: {
        double kx = 0, ky = 0;
        int pw = 0, ph = 0;
        if (FDiagram.PrinterPageGeometry(kx, ky, pw, ph)) {
            const TRect m = FDiagram.PageMargins();
            // The page rectangle starts at the margins: margins of 50 and 40 with a page of 700 by
            // 1000 give 50, 40, 750, 1040.
            return Rect(m.Left, m.Top, m.Left + pw, m.Top + ph);
        }
        return canvas->ClipRect();
    }
    case omExport:
        // A picture covers the whole scroll range even where the window shows only part of it, and
        // is never smaller than the client area.
        return Rect(0, 0, std::max(ClientWidth(), FHorzScrollBar->Range()), std::max(ClientHeight(), FVertScrollBar->Range()));
    case omScreen:
    default:
        return canvas->ClipRect();
    }
}

// FCullControls must already hold the object at this index, and the other two vectors must be long
// enough. A hidden object gets an empty rectangle, which DrawFrame never reads because it tests
// the shown flag first.
void TDiagramView::MeasureCullRect(std::size_t index)
{
    TDiagramControl* c = FCullControls[index];
    FCullShown[index] = c->IsShown();
    // The surround rectangle, so that the corners of a turned block still count.
    FCullRects[index] = FCullShown[index] ? c->GetSurroundRect() : TRect{};
}

void TDiagramView::ControlChanged(TDiagramControl* control)
{
    // Past a quarter of the objects, measuring them all is as cheap.
    if (!FCullValid)
        return;
    // With 400 objects the limit is 116 entries; the constant 16 keeps small diagrams from
    // measuring everything after a few changes. An object that changes repeatedly is entered each
    // time and counts each time.
    if (FCullDirty.size() > FCullControls.size() / 4 + 16) {
        FCullValid = false;
        FCullDirty.clear();
        return;
    }
    // The list holds bare pointers that may outlive their objects, so UpdateCullRects only
    // compares them and never follows them.
    FCullDirty.push_back(control);
}

void TDiagramView::UpdateCullRects()
{
    const std::size_t n = FDiagram.FDControls.size();
    // The mode starts at -1, which matches no output mode. An export between two screen frames
    // makes both the export and the next screen frame measure everything again.
    if (FCullZoom != FZoomFactor || FCullLayers != FDiagram.ActiveLayers() || FCullMode != int(FOutputMode))
        FCullValid = false;
    if (!FCullValid) {
        FCullControls.assign(FDiagram.FDControls.begin(), FDiagram.FDControls.end());
        FCullRects.resize(n);
        FCullShown.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            MeasureCullRect(i);
        FCullIndex.clear();
        FCullDirty.clear();
        FCullZoom = FZoomFactor;
        FCullLayers = FDiagram.ActiveLayers();
        FCullMode = int(FOutputMode);
        FCullValid = true;
        return;
    }
    // The sizes are compared first, so that std::equal never reads past the end of the shorter
    // list.
    if (FCullControls.size() != n || !std::equal(FCullControls.begin(), FCullControls.end(), FDiagram.FDControls.begin())) {
        // Objects came, went or changed places: the rectangles go with their
        // objects. An object new at the address of one gone is among the
        // changed ones, measured below.
        if (FCullIndex.size() != FCullControls.size()) {
            // The index maps each object to its old slot here. It is emptied whenever the order
            // changes, so a matching size means it is current.
            FCullIndex.clear();
            FCullIndex.reserve(FCullControls.size());
            for (std::size_t i = 0; i < FCullControls.size(); ++i)
                FCullIndex.emplace(FCullControls[i], i);
        }
        std::vector<TRect> rects(n);
        std::vector<char> shown(n);
        std::vector<TDiagramControl*> controls(FDiagram.FDControls.begin(), FDiagram.FDControls.end());
        std::vector<std::size_t> unknown;
        // If A, B, C becomes C, A, D, then C brings its rectangle from slot 2 and A from slot 0, D
        // is measured afresh and the entry of B is dropped.
        for (std::size_t i = 0; i < n; ++i) {
            auto it = FCullIndex.find(controls[i]);
            if (it == FCullIndex.end()) {
                unknown.push_back(i);
                continue;
            }
            rects[i] = FCullRects[it->second];
            shown[i] = FCullShown[it->second];
        }
        // The swap has to come before measuring, since MeasureCullRect looks the object up in the
        // new order. The index still names old slots and is emptied for the same reason.
        FCullControls.swap(controls);
        FCullRects.swap(rects);
        FCullShown.swap(shown);
        FCullIndex.clear();
        for (std::size_t i : unknown)
            MeasureCullRect(i);
    }
    if (!FCullDirty.empty()) {
        // After a reordering the index is empty and gets rebuilt here with the new slots, but only
        // when some object has changed.
        if (FCullIndex.size() != n) {
            FCullIndex.clear();
            FCullIndex.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                FCullIndex.emplace(FCullControls[i], i);
        }
        // Only objects still in the diagram are looked at: the list may name
        // objects that have gone since.
        for (const TDiagramControl* c : FCullDirty)
            if (auto it = FCullIndex.find(c); it != FCullIndex.end())
                MeasureCullRect(it->second);
        FCullDirty.clear();
    }
}

void TDiagramView::DrawControl(TCanvas* canvas, TDiagramControl* control, const TRect& clip)
{
    // Drawing uses the bounds rectangle, whereas the choice of objects used the surround
    // rectangle.
    control->Draw(canvas, DiagramToClient(control->GetBoundsRect()));
    if (FOutputMode == omScreen && FDiagram.ShowLinkPoints() && dynamic_cast<TCustomDiagramBlock*>(control))
        DrawLinkPoints(canvas, control);
}

void TDiagramView::DrawRulers(TCanvas* canvas, const TRect& clip)
{
    TDiagramRuler* top = FTopRuler.get();
    TDiagramRuler* left = FLeftRuler.get();
    if (top->Visible()) {
        if (top->Size() == 0)
            top->ValidateSize();
        // The top ruler begins where the left one ends, and each receives the scroll position of
        // its own axis.
        top->DrawRuler(canvas, Rect(left->VisibleSize(), 0, clip.Right, top->Size()), FHorzScrollBar->Position());
    }
    if (left->Visible()) {
        if (left->Size() == 0)
            left->ValidateSize();
        left->DrawRuler(canvas, Rect(0, top->VisibleSize(), left->Size(), clip.Bottom), FVertScrollBar->Position());
    }
    // The square where the rulers join belongs to neither, so it is filled here when both are
    // visible.
    if (top->Visible() && left->Visible()) {
        PenBrushGuard saved(canvas);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(top->Color());
        canvas->FillRect(Rect(0, 0, left->Size(), top->Size()));
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetMode(pmCopy);
        canvas->Pen()->SetColor(top->TickColor());
        canvas->MoveTo(left->Size(), 0);
        canvas->LineTo(left->Size(), top->Size());
        canvas->Pen()->SetColor(left->TickColor());
        // This line continues from the end of the previous one, along the bottom of the corner to
        // just past the left edge.
        canvas->LineTo(-1, top->Size());
    }
}

void TDiagramView::DrawFrame(TCanvas* canvas)
{
    // The destructor clears the flag even when a paint handler or an object throws.
    struct PaintingFlag {
        bool& flag;
        explicit PaintingFlag(bool& f) : flag(f) { flag = true; }
        ~PaintingFlag() { flag = false; }
    } painting(FPainting);
    PenBrushGuard saved(canvas);
    const TRect clip = GetClipRect(canvas);
    canvas->Brush()->SetStyle(bsSolid);
    if (FOutputMode == omScreen) {
        canvas->Brush()->SetColor(FDiagram.Color());
        canvas->FillRect(clip);
    } else if (FOutputMode == omExport) {
        // Preview and printer frames get no fill here.
        canvas->Brush()->SetColor(FDiagram.ExportColor());
        canvas->FillRect(canvas->ClipRect());
    }

    if (FDiagram.OnBeforePaint)
        FDiagram.OnBeforePaint(&FDiagram, canvas);

    if (FDiagram.Background()->Visible())
        FDiagram.Background()->DrawBackground(canvas);

    if (FOutputMode == omScreen) {
        if (FDiagram.SnapGrid()->Visible())
            FDiagram.SnapGrid()->DrawGrid(canvas);
        if (FDiagram.PageLines()->Visible())
            DrawPageLines(canvas);
    }

    // Objects that are shown and whose rectangle meets the clip rectangle,
    // in z-order; with PaintLinesFirst the lines go below everything else.
    // Collapse boxes reach a few pixels past their object.
    UpdateCullRects();
    TRect area = clip;
    bool anyArea = true;
    if (FOutputMode == omExport && FExportBand) {
        const TRect& band = *FExportBand;
        area = Rect(std::max(clip.Left, band.Left), std::max(clip.Top, band.Top),
                    std::min(clip.Right, band.Right), std::min(clip.Bottom, band.Bottom));
        // Without this flag an empty overlap could look filled once widened: a clip ending at 800
        // and a band starting at 803 would become 798 to 805.
        anyArea = area.Left <= area.Right && area.Top <= area.Bottom;
    }
    const TRect nearClip = Rect(area.Left - 5, area.Top - 5, area.Right + 5, area.Bottom + 5);
    // The output mapping is x * scale + shift on each axis: a quick test in
    // diagram units (a pixel wider, against rounding) leaves the exact test
    // to the few objects near the view.
    const TPoint o0 = DiagramToClient(Point(0, 0));
    const TPointX scale = OutputScale();
    // With a scale of 2, the origin at 20 and a near edge at -5, the left limit is (-5 - 1 - 20) /
    // 2 = -13 diagram units.
    const double nearLeft = (nearClip.Left - 1 - o0.X) / scale.X, nearRight = (nearClip.Right + 1 - o0.X) / scale.X;
    const double nearTop = (nearClip.Top - 1 - o0.Y) / scale.Y, nearBottom = (nearClip.Bottom + 1 - o0.Y) / scale.Y;
    std::vector<TDiagramControl*> visible;
    std::vector<TDiagramControl*> near;
    for (std::size_t i = 0; anyArea && i < FDiagram.FDControls.size(); ++i) {
        if (!FCullShown[i])
            continue;
        const TRect& r = FCullRects[i];
        if (std::max(r.Left, r.Right) < nearLeft || std::min(r.Left, r.Right) > nearRight
            || std::max(r.Top, r.Bottom) < nearTop || std::min(r.Top, r.Bottom) > nearBottom)
            continue;
        const TRect out = Normalized(DiagramToClient(FCullRects[i]));
        if (Meets(out, nearClip))
            near.push_back(FDiagram.FDControls[i]);
        if (Meets(out, area))
            visible.push_back(FDiagram.FDControls[i]);
    }
    // The partition is stable, so lines and other objects each keep their z-order among
    // themselves.
    if (FDiagram.PaintLinesFirst())
        std::stable_partition(visible.begin(), visible.end(),
                              [](TDiagramControl* c) { return dynamic_cast<TCustomDiagramLine*>(c) != nullptr; });
    for (TDiagramControl* c : visible)
        DrawControl(canvas, c, clip);

    if (FOutputMode == omScreen) {
        for (TDiagramControl* c : near)
            DrawCollapseBoxes(canvas, c);
        // Handles are not culled against the clip rectangle; every visible handle of a shown,
        // selected object is drawn.
        for (TDiagramControl* c : FDiagram.FSelecteds) {
            if (!c->IsShown())
                continue;
            TStretchHandles* handles = c->Handles();
            for (int h = 0; h < handles->Count(); ++h)
                if (handles->Items(h)->Visible())
                    c->DrawHandle(canvas, handles->Items(h));
        }
        DrawRulers(canvas, clip);
    }

    if (FDiagram.OnAfterPaint)
        FDiagram.OnAfterPaint(&FDiagram, canvas);
}

void TDiagramView::DrawLinkPoints(TCanvas* canvas, TDiagramControl* control)
{
    TLinkPoints* points = control->LinkPoints();
    for (int i = 0; i < points->Count(); ++i) {
        TLinkPoint* lp = points->Items(i);
        FDiagram.DrawLinkPoint(canvas, lp, DiagramToClient(lp->GetDiagramPoint()));
    }
}

void TDiagramView::DrawCollapseBoxes(TCanvas* canvas, TDiagramControl* control)
{
    // Drawn again after everything else, so that lines never cover a box.
    TLinkPoints* points = control->LinkPoints();
    for (int i = 0; i < points->Count(); ++i) {
        TLinkPoint* lp = points->Items(i);
        if (lp->CanCollapse())
            FDiagram.DrawLinkPoint(canvas, lp, DiagramToClient(lp->GetDiagramPoint()));
    }
}

// Dotted lines on the screen where one printed page ends and the next begins.
void TDiagramView::DrawPageLines(TCanvas* canvas)
{
    double kx = 0, ky = 0;
    int pw = 0, ph = 0;
    // The ratios are divisors below, so zero or negative ones end the method.
    if (!FDiagram.PrinterPageGeometry(kx, ky, pw, ph) || kx <= 0 || ky <= 0)
        return;
    SetPrinterRatios(kx, ky);
    const TRect clip = GetClipRect(canvas);
    PenBrushGuard saved(canvas);
    canvas->Pen()->Assign(*FDiagram.PageLines()->Pen());
    // The loop has no upper count and ends at the first line on or past the right edge.
    for (int a = 1;; ++a) {
        // Rounding comes after multiplying, so errors do not add up from page to page: a page
        // 766.4 units wide puts the fifth line at 3832, not 3830.
        const int x = DiagramToClient(Point(qm::Round(pw / kx * a), 0)).X;
        if (x >= clip.Right)
            break;
        // Lines scrolled out on the left are skipped, but counting goes on to those in view.
        if (x > clip.Left) {
            canvas->MoveTo(x, FTopRuler->VisibleSize());
            canvas->LineTo(x, clip.Bottom);
        }
    }
    for (int b = 1;; ++b) {
        const int y = DiagramToClient(Point(0, qm::Round(ph / ky * b))).Y;
        if (y >= clip.Bottom)
            break;
        if (y > clip.Top) {
            canvas->MoveTo(FLeftRuler->VisibleSize(), y);
            canvas->LineTo(clip.Right, y);
        }
    }
}
