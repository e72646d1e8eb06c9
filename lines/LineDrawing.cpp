#include "lines/CustomDiagramLine.h"
#include "lines/LineArrow.h"

// Painting of lines, arrowheads and previews goes through the canvas layer.

void TCustomDiagramLine::Draw(TCanvas*, const TRect&)
{
}

void TCustomDiagramLine::DrawPolyline(TCanvas*, const TPointArray&, bool)
{
}

void TCustomDiagramLine::DrawPreview(TCanvas*)
{
}

void TLineArrow::Draw(TCanvas*, TPoint, TPoint) const
{
}
