#pragma once
// How the drawing falls on printer pages: the ratios between printer and
// screen pixels, the printable part of a page inside the margins, and the
// grid of pages the drawing needs.
#include "diagram/Types.h"
#include "control/render/CurrentPrinter.h"

class TDiagramDocument;

struct TPageGeometry {
    TPrinterPage Page;
    // Printer pixels per diagram unit.
    double Kx = 0;
    double Ky = 0;
    TRect Margins;
    int PrintableWidth = 0;
    int PrintableHeight = 0;
    // The printable part of the page, in printer pixels.
    TRect PrintableRect() const
    {
        return Rect(Margins.Left, Margins.Top, Margins.Left + PrintableWidth, Margins.Top + PrintableHeight);
    }
};

// Measures the current printer for a diagram shown at SCREENDPI with page
// MARGINS (printer pixels). Fails when there is no printer, and when the
// margins leave no printable width or height (which would make every page
// division meaningless).
TPageGeometry MeasurePages(int screenDpi, const TRect& margins);
// The same for a printer with that page.
TPageGeometry MeasurePages(int screenDpi, const TRect& margins, const TPrinterPage& page);

// The largest right and bottom edges of the objects' surround rectangles;
// (0, 0) without objects.
TPoint DrawingFarCorner(const TDiagramDocument& diagram);

// A print, a PDF file and the print preview have at most this many pages: a
// widely spread drawing would otherwise take minutes and a page's recording
// each in the preview.
constexpr int MaxPrintedPages = 10'000;

// Columns and rows of pages: the tiling starts at the diagram origin and
// always has a page for the far corner, even one that would be blank. Fails
// past MaxPrintedPages.
TSize PageGrid(const TPageGeometry& geometry, TPoint farCorner);
