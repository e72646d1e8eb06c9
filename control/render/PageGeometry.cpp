/*
 * Turns a printer page and its margins into scale factors and a printable area, then works out how
 * many such areas cover the drawing. The geometry is measured first, because the page grid divides
 * by its printable sides and relies on them being positive. Unusable input ends in an
 * EDiagramError, not in a special return value.
 */
#include "control/render/PageGeometry.h"

#include <QLocale>
#include <algorithm>
#include <cstdint>

#include "diagram/DiagramDocument.h"
#include "diagram/Errors.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"

TPageGeometry MeasurePages(int screenDpi, const TRect& margins)
{
    return MeasurePages(screenDpi, margins, CurrentPrinterPage());
}

TPageGeometry MeasurePages(int screenDpi, const TRect& margins, const TPrinterPage& page)
{
    TPageGeometry g;
    g.Page = page;
    const double screen = screenDpi;
    // A 600 dpi printer and a 96 dpi screen give 6.25 printer pixels per unit.
    g.Kx = g.Page.DpiX / screen;
    g.Ky = g.Page.DpiY / screen;
    g.Margins = margins;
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

TPoint DrawingFarCorner(const TDiagramDocument& diagram)
{
    // Starting at the origin keeps both coordinates from going negative, so objects wholly left of
    // or above it add no pages.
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
    // With 1,000 printable pixels, a corner at 999 needs one row and a corner at 1,000 needs two.
    const std::int64_t rows = qm::Round64(farCorner.Y * g.Ky) / g.PrintableHeight + 1;
    // Tested before the narrowing to int below.
    if (columns * rows > MaxPrintedPages) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        throw EDiagramError(QStringLiteral("The drawing needs %1 x %2 pages (%3 pages) to print; at most %4 pages are printed")
                                .arg(c.toString(qlonglong(columns)), c.toString(qlonglong(rows)),
                                     c.toString(qlonglong(columns * rows)), c.toString(qlonglong(MaxPrintedPages))));
    }
    return {int(columns), int(rows)};
}
