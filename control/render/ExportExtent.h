#pragma once
// Which part of the drawing a picture export covers, the picture it gives,
// and how large a bitmap picture may be.
#include <QString>
#include <cstdint>

#include "diagram/Types.h"

// The whole scrollable canvas, the drawing measured from the diagram origin,
// or the tight box around the objects with NettoExportOffset around it.
// Other values behave as eeCanvas.
enum TExportExtent : int { eeCanvas = 0, eeFromOrigin = 1, eeNetto = 2 };

struct TExportArea {
    // The picture's size in pixels (zoomed when the view zoom is 100 % or
    // more), in 64 bits: a widely spread drawing at a high zoom passes what
    // an int holds, and the size must be refused, not cut.
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    // Added to diagram coordinates before the zoom.
    TPoint Offset;
    // The size before the zoom, which the picture scales from.
    std::int64_t UnzoomedWidth = 0;
    std::int64_t UnzoomedHeight = 0;
};

// A bitmap picture (PNG export, Copy as image) may have at most this many
// pixels, and as many on a side: Copy as image holds the whole picture at 4
// bytes a pixel, so the limit is 4,000 MB of memory; a PNG file is drawn a
// band at a time and takes time in proportion.
constexpr std::int64_t MaxPicturePixels = 1'000'000'000;
constexpr std::int64_t MaxPictureSide = 1'000'000;
constexpr std::int64_t PictureBytesPerPixel = 4;

bool PictureWithinLimits(std::int64_t width, std::int64_t height);
// The largest zoom in percent, at most zoom, at which the picture of the area
// is within the limits; 0 when even the smallest zoom is too large (below
// 100 % the picture keeps its unzoomed size).
int FittingPictureZoom(const TExportArea& area, int zoom);
// "The picture of W x H pixels (N pixels, M MB) is larger than ..." naming
// the limits; the caller adds how to make it fit.
QString PictureTooLargeText(const TExportArea& area);

// Rows of the picture drawn at once: the picture is drawn a band at a time,
// and the bitmap export and the PNG file cut it into the same bands, so that
// a figure crossing a band's edge comes out the same in both. Wide pictures
// get fewer rows, to keep a band's memory near 16 MB.
int PictureBandRows(std::int64_t width);
