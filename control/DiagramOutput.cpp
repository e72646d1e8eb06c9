#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <algorithm>
#include <memory>

#include "control/Diagram.h"
#include "control/render/BitmapFormat.h"
#include "control/render/ExportExtent.h"
#include "control/render/PageGeometry.h"
#include "control/view/DiagramView.h"
#include "diagram/Canvas.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"

// What the control renders off the screen. Printed pages: the drawing is
// tiled over pages from the diagram origin, row by row, each page showing its
// part inside 50-pixel margins. Bitmaps: the picture of the view's extent.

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
    const TPageGeometry g = MeasurePages(ScreenDPI(), FPageMargins);
    const TSize grid = PageGrid(g, DrawingFarCorner(*this));
    return grid.cx * grid.cy;
}

TPoint TatDiagram::PageOffset(int page) const
{
    const TPageGeometry g = MeasurePages(ScreenDPI(), FPageMargins);
    return OffsetOfPage(g, PageGrid(g, DrawingFarCorner(*this)), page);
}

void TatDiagram::Print()
{
    // Measured first: with no printer nothing is begun.
    const TPrinterPage page = CurrentPrinterPage();
    QPrinter& printer = CurrentPrinter();
    if (printer.docName().isEmpty())
        printer.setDocName(QStringLiteral("Diagram"));
    MeasurePages(ScreenDPI(), FPageMargins, page);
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
    FView->SetPrintZoomFactor(1.0);
    const TPageGeometry g = MeasurePages(ScreenDPI(), FPageMargins, page);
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
        FView->PaintDiagram(&canvas, omPrinter, Plus(OffsetOfPage(g, grid, n), Point(g.Margins.Left, g.Margins.Top)));
    }
}

std::unique_ptr<QPicture> TatDiagram::PageMetafile(int page)
{
    FView->SetPrintZoomFactor(1.0);
    const TPageGeometry g = MeasurePages(ScreenDPI(), FPageMargins);
    const TSize grid = PageGrid(g, DrawingFarCorner(*this));
    CheckPageNumber(page, grid.cx * grid.cy);
    return RecordPage(g, grid, page);
}

// Measuring the drawing's extent walks every object, so a whole set of pages
// is measured once rather than once a page.
std::vector<std::unique_ptr<QPicture>> TatDiagram::PageMetafiles()
{
    FView->SetPrintZoomFactor(1.0);
    const TPageGeometry g = MeasurePages(ScreenDPI(), FPageMargins);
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
        FView->PaintDiagram(&canvas, omPreview, Plus(OffsetOfPage(g, grid, page), Point(g.Margins.Left, g.Margins.Top)));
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

// The view asks this for AutoPage ranges, page lines and page clip
// rectangles; with no printer to measure they fall back, so it never fails.
bool TatDiagram::PrinterPageGeometry(double& kx, double& ky, int& printableWidth, int& printableHeight) const
{
    try {
        const TPageGeometry g = FPrintingPage ? MeasurePages(ScreenDPI(), FPageMargins, *FPrintingPage) : MeasurePages(ScreenDPI(), FPageMargins);
        kx = g.Kx;
        ky = g.Ky;
        printableWidth = g.PrintableWidth;
        printableHeight = g.PrintableHeight;
        return true;
    } catch (const EDiagramError&) {
        return false;
    }
}

// ---- bitmaps: the diagram as a picture at the view's zoom, on white, as it
// looks on screen less the grid, page lines, handles, link points and rulers.

void TatDiagram::CopyToBitmap(QImage& bitmap, TExportExtent kind)
{
    const TExportArea area = FView->GetExportExtent(kind);
    if (!PictureWithinLimits(area.Width, area.Height)) {
        const int zoom = FittingPictureZoom(area, FView->Zoom());
        throw EDiagramError(PictureTooLargeText(area)
                            + (zoom > 0 ? QStringLiteral("; it fits at a zoom of %1 % or less").arg(zoom)
                                        : QStringLiteral("; no zoom makes it fit")));
    }
    // A picture cannot be empty: the empty diagram from the origin gives one white pixel.
    const int width = int(std::max<std::int64_t>(1, area.Width)), height = int(std::max<std::int64_t>(1, area.Height));
    bitmap = QImage(width, height, BitmapPixelFormat());
    if (bitmap.isNull())
        throw EDiagramError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(width).arg(height));
    // Drawn in the bands the PNG file is drawn in, each an image of its own
    // over the rows of the whole: the raster engine addresses a row of one
    // image with an int, which a picture past 2 GB overruns.
    const int bandRows = PictureBandRows(width);
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        QImage band(bitmap.scanLine(top), width, rows, bitmap.bytesPerLine(), bitmap.format());
        CopyBandToBitmap(band, area, top, rows);
    }
}

void TatDiagram::CopyBandToBitmap(QImage& band, const TExportArea& area, int top, int rows, bool smooth)
{
    // Objects are picked by their surround rectangles, but a wide pen, an
    // arrowhead, a shadow or text running out of its cell reaches past
    // them: objects this near the band are drawn too, and the band's edges
    // cut what falls outside.
    constexpr int reach = 128;
    QPainter painter(&band);
    painter.translate(0, -top);
    painter.setClipRect(QRect(0, top, band.width(), rows));
    struct BandGuard {
        TDiagramView& view;
        ~BandGuard() { view.SetExportBand(std::nullopt); }
    } guard{*FView};
    FView->SetExportBand(Rect(-reach, top - reach, band.width() + reach, top + rows + reach));
    TCanvas canvas(&painter);
    // After the canvas, which starts every painter with hard edges.
    if (smooth)
        painter.setRenderHint(QPainter::Antialiasing, true);
    FView->PaintDiagram(&canvas, omExport, area.Offset);
}

void TatDiagram::CopyBitmapToClipboard(TExportExtent kind)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw EDiagramError(QStringLiteral("Cannot open clipboard"));
    QImage bitmap;
    CopyToBitmap(bitmap, kind);
    // Qt offers the picture as PNG and as a bitmap to programs that paste it.
    clipboard->setImage(bitmap);
}
