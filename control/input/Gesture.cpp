/*
 * Gives gestures their shared preview bookkeeping and coordinate arithmetic. Previews invert the
 * overlay, so the same drawing made twice vanishes; FPrevPos records whether one is showing and
 * must be kept in step with each drawing and erasing. Distances are measured from
 * FInput.GestureStart, which has to be set before a drag is tracked.
 */
#include "control/input/Gesture.h"

#include <algorithm>
#include <cstdint>

#include "control/view/DiagramView.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "control/input/DiagramInput.h"
#include "control/view/GestureOverlay.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"

TGesture::TGesture(TDiagramInput& input)
    : FInput(input)
{
}

TatDiagram& TGesture::Diagram() const
{
    return FInput.Diagram();
}

void TGesture::ErasePreview()
{
    if (!HasPreview())
        return;
    {
        TOverlayScope overlay(Diagram().GestureOverlay());
        if (overlay.Canvas())
            DrawPreview(overlay.Canvas());
    }
    FPrevPos = NoPoint;
}

TPoint TGesture::DiagramDelta(TPoint client) const
{
    const double z = Diagram().View()->ZoomFactor();
    const TPoint start = FInput.GestureStart;
    // Divides by the zoom: at zoom 2, a move of 30 pixels is 15 diagram units.
    return {qm::Round((client.X - start.X) * (1 / z)), qm::Round((client.Y - start.Y) * (1 / z))};
}

void TGesture::TrackDottedRect(TRect& rect, TPoint client)
{
    TOverlayScope overlay(Diagram().GestureOverlay());
    // The old rectangle must be inverted away before rect is overwritten, or it would stay on the
    // screen.
    if (HasPreview())
        DrawDottedRect(overlay.Canvas(), rect);
    rect = NormalizedRect(FInput.GestureStart, client);
    DrawDottedRect(overlay.Canvas(), rect);
    FPrevPos = client;
}

void TGesture::DrawDottedRect(TCanvas* canvas, const TRect& rect)
{
    if (!canvas)
        return;
    PreviewPenGuard preview(canvas);
    canvas->Rectangle(rect);
}

TRect TGesture::NormalizedRect(TPoint a, TPoint b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

std::vector<double> TGesture::GeometryOf(const TDiagramControl* c)
{
    std::vector<double> g;
    TRect b = c->GetBoundsRect();
    g.insert(g.end(), {double(b.Left), double(b.Top), double(b.Right), double(b.Bottom), c->Angle()});
    for (int i = 0; i < c->Handles()->Count(); ++i)
        g.insert(g.end(), {c->Handles()->Items(i)->OrX(), c->Handles()->Items(i)->OrY()});
    for (int i = 0; i < c->LinkPoints()->Count(); ++i) {
        const TLinkPoint* lp = c->LinkPoints()->Items(i);
        // The anchor's address serves only for comparison, so attaching to another link point
        // counts as a change even where no coordinate differs.
        g.insert(g.end(), {double(reinterpret_cast<std::uintptr_t>(lp->Anchor())), double(lp->AnchorIndex())});
    }
    return g;
}
