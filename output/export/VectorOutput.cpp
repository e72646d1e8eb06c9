/*
 * Works out the clip that a painter's change leaves, draws hatch tiles and answers device
 * measures, in free functions that keep no state between calls.
 */
#include "output/export/VectorOutput.h"

#include <QPainter>

namespace vectorout {

bool NextClip(bool clipOn, const QPainterPath& clip, const QPainterPath& path, Qt::ClipOperation op, QSize page,
              QPainterPath& next)
{
    switch (op) {
    case Qt::NoClip:
        return false;
    case Qt::IntersectClip:
        next = clipOn ? clip.intersected(path) : path;
        break;
    case Qt::ReplaceClip:
    default:
        next = path;
        break;
    }
    // A rectangle path has five elements, so other shapes drop out before the exact comparison
    // with a rebuilt box. On a 100 x 50 page, a clip from (-1, -1) to (101, 51) ends clipping,
    // while one from (10, 10) stays in force.
    if (next.elementCount() == 5 && next.boundingRect().contains(QRectF(QPointF(0, 0), QSizeF(page)))) {
        QPainterPath box;
        box.addRect(next.boundingRect());
        if (box == next)
            return false;
    }
    return true;
}

QImage HatchTile(Qt::BrushStyle style)
{
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(Qt::white);
    QPainter p(&tile);
    p.fillRect(tile.rect(), QBrush(Qt::black, style));
    p.end();
    return tile;
}

int PageMetric(QPaintDevice::PaintDeviceMetric metric, QSize pixels, int dpi)
{
    switch (metric) {
    case QPaintDevice::PdmWidth: return pixels.width();
    case QPaintDevice::PdmHeight: return pixels.height();
    // An inch is 25.4 mm: 960 pixels at 96 dpi give 254 mm.
    case QPaintDevice::PdmWidthMM: return qRound(pixels.width() * 25.4 / dpi);
    case QPaintDevice::PdmHeightMM: return qRound(pixels.height() * 25.4 / dpi);
    // Too large for the int returned, so callers receive -1.
    case QPaintDevice::PdmNumColors: return 0xffffffff;
    case QPaintDevice::PdmDepth: return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY: return dpi;
    case QPaintDevice::PdmDevicePixelRatio: return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}

} // namespace vectorout
