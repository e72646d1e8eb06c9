#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "diagram/Canvas.h"
#include "diagram/control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/Rounding.h"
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

QImage::Format ScreenPixelFormat()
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

} // namespace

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
    const QImage::Format format = ScreenPixelFormat();
    bitmap = QImage(std::max(1, area.Width), std::max(1, area.Height), format);
    if (bitmap.isNull())
        throw EDiagramError(QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(area.Width).arg(area.Height));
    TCanvas canvas(&bitmap);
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
