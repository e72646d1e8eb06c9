#include "diagram/Diagram.h"

// The view of the diagram: extent, repaint requests, painting of a frame and
// tooltips. Until the diagram has a window there is nothing to paint or scroll.

void TatDiagram::UpdateExtent()
{
}

void TatDiagram::RequestRepaint()
{
}

void TatDiagram::DrawDiagram(TCanvas*)
{
}

bool TatDiagram::HintAt(TPoint, QString&, TRect&) const
{
    return false;
}
