/*
 * Scrolls the view by the pointer's distance from the press, starting from the scroll position
 * saved then.
 */
#include "control/input/PanGesture.h"

#include "control/input/DiagramInput.h"

void TPanGesture::Press(const TMouseInput& e)
{
    if (FPanning || e.Button != mbLeft)
        return;
    FInput.GestureStart = e.Client;
    FScrollStart = FInput.ScrollPosition();
    FPanning = true;
}

void TPanGesture::Move(const TMouseInput& e, TCursor& cursor)
{
    TatDiagram& d = Diagram();
    if (FPanning) {
        const TPoint start = FInput.GestureStart;
        // Content follows the pointer: with scroll 50, a drag from x 200 to 180 scrolls to 70.
        FInput.ScrollTo({FScrollStart.X + (start.X - e.Client.X), FScrollStart.Y + (start.Y - e.Client.Y)});
        d.Redraw();
    }
    cursor = d.PanCursor();
}

void TPanGesture::Release(const TMouseInput&)
{
    if (!FPanning)
        return;
    FPanning = false;
    Diagram().Redraw();
}
