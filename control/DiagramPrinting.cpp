#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <memory>

#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "control/render/PageGeometry.h"

// Printed pages: the drawing is tiled over pages from the diagram origin,
// row by row, each page showing its part inside 50-pixel margins.

namespace {

TPoint Plus(TPoint a, TPoint b)
{
    return {a.X + b.X, a.Y + b.Y};
}

TPoint OffsetOfPage(const TPageGeometry& g, TSize grid, int page)
{
    const int row = (page - 1) / grid.cx;
    const int column = (page - 1) % grid.cx;
    return {-column * g.PrintableWidth, -row * g.PrintableHeight};
}

void CheckPageNumber(int page, int count)
{
    if (page < 1 || page > count)
        throw EDiagramError(QStringLiteral("There is no page %1: the diagram has %2 pages").arg(page).arg(count));
}

} // namespace

int TatDiagram::PageCount() const
{
    const TPageGeometry g = MeasurePages(*this);
    const TSize grid = PageGrid(g, DrawingFarCorner(*this));
    return grid.cx * grid.cy;
}

TPoint TatDiagram::PageOffset(int page) const
{
    const TPageGeometry g = MeasurePages(*this);
    return OffsetOfPage(g, PageGrid(g, DrawingFarCorner(*this)), page);
}

void TatDiagram::Print()
{
    // Measured first: with no printer nothing is begun.
    const TPrinterPage page = CurrentPrinterPage();
    QPrinter& printer = CurrentPrinter();
    if (printer.docName().isEmpty())
        printer.setDocName(QStringLiteral("Diagram"));
    MeasurePages(*this, page);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EDiagramError(QStringLiteral("Cannot start printing on \"%1\"").arg(printer.printerName()));
    // A page that fails to draw abandons the job: half a document is not sent.
    try {
        PrintPages(page, painter, [&printer](int n) {
            if (!printer.newPage())
                throw EDiagramError(QStringLiteral("Cannot start page %1 on the printer").arg(n));
        });
    } catch (...) {
        printer.abort();
        painter.end();
        throw;
    }
    if (!painter.end())
        throw EDiagramError(QStringLiteral("Printing on \"%1\" failed").arg(printer.printerName()));
}

void TatDiagram::PrintPages(const TPrinterPage& page, QPainter& painter, const std::function<void(int)>& newPage)
{
    SetPrintZoomFactor(1.0);
    const TPageGeometry g = MeasurePages(*this, page);
    const TSize grid = PageGrid(g, DrawingFarCorner(*this));
    const int count = grid.cx * grid.cy;
    // The frame measures the page again while it draws: the same page.
    struct PageScope {
        TatDiagram& d;
        const TPrinterPage* previous;
        ~PageScope() { d.FPrintingPage = previous; }
    } scope{*this, FPrintingPage};
    FPrintingPage = &g.Page;
    for (int n = 1; n <= count; ++n) {
        if (n > 1)
            newPage(n);
        TCanvas canvas(&painter);
        // Text keeps its point size at the page's resolution, whatever the device.
        canvas.SetFontPixelsPerInch(g.Page.DpiY);
        canvas.SetBaseClip(g.PrintableRect());
        PaintDiagram(&canvas, omPrinter, Plus(OffsetOfPage(g, grid, n), Point(g.Margins.Left, g.Margins.Top)));
    }
}

std::unique_ptr<QPicture> TatDiagram::PageMetafile(int page)
{
    SetPrintZoomFactor(1.0);
    const TPageGeometry g = MeasurePages(*this);
    const TSize grid = PageGrid(g, DrawingFarCorner(*this));
    CheckPageNumber(page, grid.cx * grid.cy);
    return RecordPage(g, grid, page);
}

// Measuring the drawing's extent walks every object, so a whole set of pages
// is measured once rather than once a page.
std::vector<std::unique_ptr<QPicture>> TatDiagram::PageMetafiles()
{
    SetPrintZoomFactor(1.0);
    const TPageGeometry g = MeasurePages(*this);
    const TSize grid = PageGrid(g, DrawingFarCorner(*this));
    std::vector<std::unique_ptr<QPicture>> pages;
    pages.reserve(std::size_t(grid.cx * grid.cy));
    for (int n = 1; n <= grid.cx * grid.cy; ++n)
        pages.push_back(RecordPage(g, grid, n));
    return pages;
}

std::unique_ptr<QPicture> TatDiagram::RecordPage(const TPageGeometry& g, TSize grid, int page)
{
    auto picture = std::make_unique<QPicture>();
    picture->setBoundingRect(QRect(0, 0, g.Page.Width, g.Page.Height));
    {
        TCanvas canvas(picture.get());
        // Text keeps its point size at the printer's resolution, as on paper.
        canvas.SetFontPixelsPerInch(g.Page.DpiY);
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect(Rect(0, 0, g.Page.Width, g.Page.Height));
        canvas.SetBaseClip(g.PrintableRect());
        PaintDiagram(&canvas, omPreview, Plus(OffsetOfPage(g, grid, page), Point(g.Margins.Left, g.Margins.Top)));
        canvas.ClearBaseClip();
        canvas.RemoveClip();
        // Whatever reached the margins goes, also for players that ignore clipping.
        const int w = g.Page.Width + 1, h = g.Page.Height + 1;
        const TRect p = g.PrintableRect();
        canvas.Brush()->SetStyle(bsSolid);
        canvas.Brush()->SetColor(clWhite);
        canvas.FillRect(Rect(0, 0, p.Left, h));
        canvas.FillRect(Rect(0, 0, w, p.Top));
        canvas.FillRect(Rect(p.Right, 0, w, h));
        canvas.FillRect(Rect(0, p.Bottom, w, h));
    }
    picture->setBoundingRect(QRect(0, 0, g.Page.Width, g.Page.Height));
    return picture;
}
