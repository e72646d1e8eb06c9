#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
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
    switch (kind) {
    case eeFromOrigin: {
        const TObjectBox b = ObjectBox(*this);
        area.Width = b.MaxRight + b.MinLeft;
        area.Height = b.MaxBottom + b.MinTop;
        break;
    }
    case eeNetto: {
        const TObjectBox b = ObjectBox(*this);
        const int n = NettoExportOffset();
        area.Offset = {n - b.MinLeft, n - b.MinTop};
        area.Width = b.MaxRight - b.MinLeft + 2 * n;
        area.Height = b.MaxBottom - b.MinTop + 2 * n;
        break;
    }
    case eeCanvas:
    default:
        area.Width = std::max(ClientWidth(), HorzScrollBar()->Range());
        area.Height = std::max(ClientHeight(), VertScrollBar()->Range());
        break;
    }
    // Below 100 % the picture keeps the unzoomed size.
    const double z = ZoomFactor();
    if (z >= 1.0) {
        area.Width = qm::Round(area.Width * z);
        area.Height = qm::Round(area.Height * z);
    }
    return area;
}

void TatDiagram::CopyToBitmap(QImage& bitmap, TExportExtent kind)
{
    const TExportArea area = GetExportExtent(kind);
    // A picture cannot be empty: the empty diagram from the origin gives one white pixel.
    const int width = std::max(1, area.Width), height = std::max(1, area.Height);
    bitmap = QImage(width, height, BitmapPixelFormat());
    if (bitmap.isNull())
        throw EDiagramError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(width).arg(height));
    TCanvas canvas(&bitmap);
    PaintDiagram(&canvas, omExport, area.Offset);
}

void TatDiagram::CopyBandToBitmap(QImage& bitmap, const TExportArea& area, int top, int rows)
{
    // Objects are picked by their surround rectangles, but a wide pen, an
    // arrowhead, a shadow or text running out of its cell reaches past
    // them: objects this near the band are drawn too, and the clip keeps
    // what falls outside. The bitmap is the whole picture, not a band of
    // its own, because a line cut by the edge of the device is stepped
    // from where it was cut: a line crossing the band keeps its pixels only
    // when cut where the whole picture would cut it.
    constexpr int reach = 128;
    QPainter painter(&bitmap);
    painter.setClipRect(QRect(0, top, bitmap.width(), rows));
    struct BandGuard {
        TatDiagram& d;
        ~BandGuard() { d.FExportBand.reset(); }
    } guard{*this};
    FExportBand = Rect(-reach, top - reach, bitmap.width() + reach, top + rows + reach);
    TCanvas canvas(&painter);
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
