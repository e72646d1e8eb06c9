/*
 * Tracks a dotted rectangle from the press to the pointer and selects by it on release, while
 * cancelling clears the selection.
 */
#include "control/input/RubberBandGesture.h"

#include "control/input/DiagramInput.h"

void TRubberBandGesture::Begin(TPoint client)
{
    FInput.GestureStart = client;
    FRect = {client.X, client.Y, client.X, client.Y};
    FPrevPos = NoPoint;
}

void TRubberBandGesture::Move(const TMouseInput& e, TCursor&)
{
    TrackDottedRect(FRect, e.Client);
}

void TRubberBandGesture::Release(const TMouseInput& e)
{
    TatDiagram& d = Diagram();
    ErasePreview();
    FInput.Idle();
    d.Redraw();
    // Both corners are in diagram coordinates, and normalizing them lets the drag run in any
    // direction.
    d.SelectInRect(NormalizedRect(d.ClientToDiagram(FInput.GestureStart), e.Point));
    FInput.RaiseClickAndUp(d.FindControlAt(e.Point, false), e);
}

void TRubberBandGesture::Cancel()
{
    ErasePreview();
    FInput.Idle();
    Diagram().UnselectAll();
}

void TRubberBandGesture::DrawPreview(TCanvas* canvas)
{
    DrawDottedRect(canvas, FRect);
}
