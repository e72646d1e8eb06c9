/*
 * Checks picture sizes against the limits, searches for a zoom that fits, words the refusal and
 * picks the rows drawn per band. The zoom search and the limits share one size test, so they
 * cannot disagree.
 */
#include "control/render/ExportExtent.h"

#include <QLocale>
#include <algorithm>

#include "diagram/Rounding.h"

bool PictureWithinLimits(std::int64_t width, std::int64_t height)
{
    // The side tests come first: two sides of at most 1,000,000 multiply without overflow.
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
    // Reached with a fitting size only when zoom is below 100, which is then returned unchanged.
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
    // A width of 100,000 takes 400,000 bytes a row, so 41 rows; widths up to 8,192 get the full
    // 512.
    return int(std::clamp<std::int64_t>(bandBytes / std::max<std::int64_t>(1, width * PictureBytesPerPixel), 1, 512));
}
