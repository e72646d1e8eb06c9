#pragma once
// Which part of the drawing a picture export covers, and the picture it gives.
#include "diagram/Types.h"

// The whole scrollable canvas, the drawing measured from the diagram origin,
// or the tight box around the objects with NettoExportOffset around it.
// Other values behave as eeCanvas.
enum TExportExtent : int { eeCanvas = 0, eeFromOrigin = 1, eeNetto = 2 };

struct TExportArea {
    // The picture's size in pixels (zoomed when the view zoom is 100 % or more).
    int Width = 0;
    int Height = 0;
    // Added to diagram coordinates before the zoom.
    TPoint Offset;
};
