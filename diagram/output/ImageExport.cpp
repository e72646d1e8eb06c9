#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "diagram/Canvas.h"
#include "diagram/control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Rounding.h"
#include "diagram/output/BitmapFormat.h"
#include "diagram/output/ExportExtent.h"
#include "diagram/view/DiagramScrollBar.h"

// The diagram as a picture at the view's zoom, on white, as it looks on
// screen less the grid, page lines, handles, link points and rulers.

namespace {

struct TObjectBox {
    int MinLeft = INT_MAX;
    int MinTop = INT_MAX;
    int MaxRight = 0;
    int MaxBottom = 0;
};

// Without objects the box is the origin itself: the netto picture is then
// only its margin, the picture from the origin is empty.
TObjectBox ObjectBox(const TatDiagram& d)
{
    TObjectBox box;
    if (d.DControlCount() == 0)
        return {0, 0, 0, 0};
    for (int i = 0; i < d.DControlCount(); ++i) {
        const TRect r = d.DControls(i)->GetSurroundRect();
        box.MinLeft = std::min(box.MinLeft, r.Left);
        box.MinTop = std::min(box.MinTop, r.Top);
        box.MaxRight = std::max(box.MaxRight, r.Right);
        box.MaxBottom = std::max(box.MaxBottom, r.Bottom);
    }
    return box;
}

} // namespace

QImage::Format BitmapPixelFormat()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (screen ? screen->depth() : 32) {
    case 15:
        return QImage::Format_RGB555;
    case 16:
        return QImage::Format_RGB16;
    case 32:
        return QImage::Format_RGB32;
    default:
        // Painting into palette images is not possible; deeper than 16 bits
        // and the palette depths get true colour.
        return QImage::Format_RGB888;
    }
}

TExportArea TatDiagram::GetExportExtent(TExportExtent kind) const
{
    TExportArea area;
    std::int64_t width = 0, height = 0;
    switch (kind) {
    case eeFromOrigin: {
        const TObjectBox b = ObjectBox(*this);
        width = std::int64_t(b.MaxRight) + b.MinLeft;
        height = std::int64_t(b.MaxBottom) + b.MinTop;
        break;
    }
    case eeNetto: {
        const TObjectBox b = ObjectBox(*this);
        const int n = NettoExportOffset();
        area.Offset = {n - b.MinLeft, n - b.MinTop};
        width = std::int64_t(b.MaxRight) - b.MinLeft + 2 * std::int64_t(n);
        height = std::int64_t(b.MaxBottom) - b.MinTop + 2 * std::int64_t(n);
        break;
    }
    case eeCanvas:
    default:
        width = std::max(ClientWidth(), HorzScrollBar()->Range());
        height = std::max(ClientHeight(), VertScrollBar()->Range());
        break;
    }
    area.UnzoomedWidth = width;
    area.UnzoomedHeight = height;
    // Below 100 % the picture keeps the unzoomed size.
    const double z = ZoomFactor();
    area.Width = z >= 1.0 ? qm::Round64(double(width) * z) : width;
    area.Height = z >= 1.0 ? qm::Round64(double(height) * z) : height;
    return area;
}

bool PictureWithinLimits(std::int64_t width, std::int64_t height)
{
    return width <= MaxPictureSide && height <= MaxPictureSide && width * height <= MaxPicturePixels;
}

int FittingPictureZoom(const TExportArea& area, int zoom)
{
    // Sizes are rounded as the export rounds them, so the zoom found fits exactly.
    for (int z = zoom; z >= 100; --z) {
        const double f = z / 100.0;
        if (PictureWithinLimits(qm::Round64(double(area.UnzoomedWidth) * f), qm::Round64(double(area.UnzoomedHeight) * f)))
            return z;
    }
    return PictureWithinLimits(area.UnzoomedWidth, area.UnzoomedHeight) ? std::min(zoom, 99) : 0;
}

QString PictureTooLargeText(const TExportArea& area)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    const std::int64_t pixels = area.Width * area.Height;
    return QStringLiteral("The picture of %1 x %2 pixels (%3 pixels, %4 MB) is larger than a picture may be: "
                          "at most %5 pixels (%6 MB) and %7 pixels a side")
        .arg(c.toString(qlonglong(area.Width)), c.toString(qlonglong(area.Height)), c.toString(qlonglong(pixels)),
             c.toString(qlonglong(pixels * PictureBytesPerPixel / 1'000'000)), c.toString(qlonglong(MaxPicturePixels)),
             c.toString(qlonglong(MaxPicturePixels * PictureBytesPerPixel / 1'000'000)),
             c.toString(qlonglong(MaxPictureSide)));
}

int PictureBandRows(std::int64_t width)
{
    constexpr std::int64_t bandBytes = 16 << 20;
    return int(std::clamp<std::int64_t>(bandBytes / std::max<std::int64_t>(1, width * PictureBytesPerPixel), 1, 512));
}

void TatDiagram::CopyToBitmap(QImage& bitmap, TExportExtent kind)
{
    const TExportArea area = GetExportExtent(kind);
    if (!PictureWithinLimits(area.Width, area.Height)) {
        const int zoom = FittingPictureZoom(area, Zoom());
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
        TatDiagram& d;
        ~BandGuard() { d.FExportBand.reset(); }
    } guard{*this};
    FExportBand = Rect(-reach, top - reach, band.width() + reach, top + rows + reach);
    TCanvas canvas(&painter);
    // After the canvas, which starts every painter with hard edges.
    if (smooth)
        painter.setRenderHint(QPainter::Antialiasing, true);
    PaintDiagram(&canvas, omExport, area.Offset);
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
