/*
 * Tracks a rectangle between press and release and passes it to the diagram as a zoom step.
 */
#include "control/input/ZoomGesture.h"

#include "control/input/DiagramInput.h"

// With ZoomModeIn true and Shift held, the two are equal, so FZoomIn is false.
void TZoomGesture::Press(const TMouseInput& e)
{
    if (FZooming || e.Button != mbLeft)
        return;
    FInput.GestureStart = e.Client;
    FPrevPos = NoPoint;
    FRect = {e.Client.X, e.Client.Y, e.Client.X, e.Client.Y};
    // Shift turns the mode's direction round for this press.
    FZoomIn = FInput.ZoomModeIn != e.Shift.Contains(ssShift);
    FZooming = true;
}

void TZoomGesture::Move(const TMouseInput& e, TCursor& cursor)
{
    if (FZooming)
        TrackDottedRect(FRect, e.Client);
    cursor = Diagram().ZoomCursor();
}

void TZoomGesture::Release(const TMouseInput& e)
{
    if (!FZooming)
        return;
    TatDiagram& d = Diagram();
    const TRect r = NormalizedRect(d.ClientToDiagram(FInput.GestureStart), e.Point);
    ErasePreview();
    d.ZoomStep(FZoomIn, r);
    d.Redraw();
    // Cleared last, because DrawPreview draws only while it is set.
    FZooming = false;
}

void TZoomGesture::DrawPreview(TCanvas* canvas)
{
    if (FZooming)
        DrawDottedRect(canvas, FRect);
}
