#include "control/render/PageGeometry.h"

#include <QLocale>
#include <algorithm>
#include <cstdint>

#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "control/render/PageLines.h"
#include "control/view/DiagramRuler.h"

TPageGeometry MeasurePages(const TatDiagram& diagram)
{
    return MeasurePages(diagram, CurrentPrinterPage());
}

TPageGeometry MeasurePages(const TatDiagram& diagram, const TPrinterPage& page)
{
    TPageGeometry g;
    g.Page = page;
    const double screen = diagram.ScreenDPI();
    g.Kx = g.Page.DpiX / screen;
    g.Ky = g.Page.DpiY / screen;
    g.Margins = diagram.PageMargins();
    g.PrintableWidth = g.Page.Width - g.Margins.Left - g.Margins.Right;
    g.PrintableHeight = g.Page.Height - g.Margins.Top - g.Margins.Bottom;
    if (g.PrintableWidth <= 0 || g.PrintableHeight <= 0)
        throw EDiagramError(QStringLiteral("The printer page (%1 x %2 pixels) leaves no room inside its margins")
                                .arg(g.Page.Width)
                                .arg(g.Page.Height));
    if (g.Kx <= 0 || g.Ky <= 0)
        throw EDiagramError(QStringLiteral("The printer reports no resolution"));
    return g;
}

TPoint DrawingFarCorner(const TatDiagram& diagram)
{
    TPoint far{0, 0};
    for (int i = 0; i < diagram.DControlCount(); ++i) {
        const TRect r = diagram.DControls(i)->GetSurroundRect();
        far.X = std::max(far.X, r.Right);
        far.Y = std::max(far.Y, r.Bottom);
    }
    return far;
}

TSize PageGrid(const TPageGeometry& g, TPoint farCorner)
{
    // In 64 bits: a widely spread drawing passes an int in printer pixels.
    const std::int64_t columns = qm::Round64(farCorner.X * g.Kx) / g.PrintableWidth + 1;
    const std::int64_t rows = qm::Round64(farCorner.Y * g.Ky) / g.PrintableHeight + 1;
    if (columns * rows > MaxPrintedPages) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        throw EDiagramError(QStringLiteral("The drawing needs %1 x %2 pages (%3 pages) to print; at most %4 pages are printed")
                                .arg(c.toString(qlonglong(columns)), c.toString(qlonglong(rows)),
                                     c.toString(qlonglong(columns * rows)), c.toString(qlonglong(MaxPrintedPages))));
    }
    return {int(columns), int(rows)};
}

// The view asks this for AutoPage ranges, page lines and page clip
// rectangles; with no printer to measure they fall back, so it never fails.
bool TatDiagram::PrinterPageGeometry(double& kx, double& ky, int& printableWidth, int& printableHeight) const
{
    try {
        const TPageGeometry g = FPrintingPage ? MeasurePages(*this, *FPrintingPage) : MeasurePages(*this);
        kx = g.Kx;
        ky = g.Ky;
        printableWidth = g.PrintableWidth;
        printableHeight = g.PrintableHeight;
        return true;
    } catch (const EDiagramError&) {
        return false;
    }
}

// Dotted lines on the screen where one printed page ends and the next begins.
void TatDiagram::DrawPageLines(TCanvas* canvas)
{
    double kx = 0, ky = 0;
    int pw = 0, ph = 0;
    if (!PrinterPageGeometry(kx, ky, pw, ph) || kx <= 0 || ky <= 0)
        return;
    SetPrinterRatios(kx, ky);
    const TRect clip = GetClipRect(canvas);
    PenBrushGuard saved(canvas);
    canvas->Pen()->Assign(*FPageLines->Pen());
    for (int a = 1;; ++a) {
        const int x = DiagramToClient(Point(qm::Round(pw / kx * a), 0)).X;
        if (x >= clip.Right)
            break;
        if (x > clip.Left) {
            canvas->MoveTo(x, FTopRuler->VisibleSize());
            canvas->LineTo(x, clip.Bottom);
        }
    }
    for (int b = 1;; ++b) {
        const int y = DiagramToClient(Point(0, qm::Round(ph / ky * b))).Y;
        if (y >= clip.Bottom)
            break;
        if (y > clip.Top) {
            canvas->MoveTo(FLeftRuler->VisibleSize(), y);
            canvas->LineTo(clip.Right, y);
        }
    }
}
