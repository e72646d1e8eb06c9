#include "diagram/control/Diagram.h"

// The printer page the diagram prints on, seen from the view (AutoPage ranges,
// page lines, printer pages). Printing fills this from the current printer;
// until then there is no printer to measure, and callers fall back.
bool TatDiagram::PrinterPageGeometry(double&, double&, int&, int&) const
{
    return false;
}

// Page lines need the printer page; without one there are none to draw.
void TatDiagram::DrawPageLines(TCanvas*)
{
}
