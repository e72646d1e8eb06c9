/*
 * Exports a diagram as PNG, SVG or PDF, with the format chosen from the file name's suffix. The
 * picture formats set the zoom, measure the area and refuse sizes they cannot hold before they
 * open the file; PDF takes its page size from the paper instead. Drawing goes into a QSaveFile,
 * and Commit comes last, after the writer has finished and its errors have been looked at.
 * Failures reach the caller as exceptions.
 */
#include "output/export/DiagramExport.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "diagram/Errors.h"
#include "control/render/BitmapFormat.h"
#include "control/render/CurrentPrinter.h"
#include "output/export/PdfWriter.h"
#include "output/export/PngWriter.h"
#include "output/export/SvgWriter.h"

namespace {

// Has to run before the export area is measured, since the area is in zoomed pixels. Zero or a
// negative zoom leaves the diagram's own.
void ApplyZoom(TatDiagram& diagram, const TExportOptions& options)
{
    if (options.Zoom > 0)
        diagram.SetZoom(options.Zoom);
}

// Does not return, so code after a call can rely on the checked step having worked. The exception
// destroys an uncommitted QSaveFile, which discards what was written and leaves an existing target
// untouched.
[[noreturn]] void CannotWrite(const QString& fileName, const QString& why)
{
    throw EFileError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(fileName), why));
}

void OpenSaveFile(QSaveFile& file)
{
    // Unbuffered, so that a full disk shows at the write and not after commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        CannotWrite(file.fileName(), file.errorString());
}

void Commit(QSaveFile& file)
{
    if (!file.commit())
        CannotWrite(file.fileName(), file.errorString());
}

// Refused before the file is opened or a pixel drawn, with the zoom that fits.
void CheckPngSize(const TatDiagram& diagram, const TExportArea& area)
{
    if (PictureWithinLimits(area.Width, area.Height))
        return;
    // A result of zero or less means that no zoom brings the picture within the limits.
    const int zoom = FittingPictureZoom(area, diagram.Zoom());
    throw EDiagramError(PictureTooLargeText(area)
                        + (zoom > 0 ? QStringLiteral("; --zoom %1 or less makes it fit").arg(zoom)
                                    : QStringLiteral("; no zoom makes it fit")));
}

QString Suffix(const QString& fileName)
{
    // Only the part after the last dot counts, in lower case, so "plan.v2.PNG" gives "png".
    return QFileInfo(fileName).suffix().toLower();
}

} // namespace

void ExportPng(TatDiagram& diagram, const QString& fileName, const TExportOptions& options)
{
    ApplyZoom(diagram, options);
    const TExportArea area = diagram.GetExportExtent(options.Extent);
    CheckPngSize(diagram, area);
    QSaveFile file(fileName);
    OpenSaveFile(file);
    {
        // The picture CopyToBitmap gives, drawn and written a band at a time.
        TPngWriter png(&file, int(std::max<std::int64_t>(1, area.Width)), int(std::max<std::int64_t>(1, area.Height)),
                       BitmapPixelFormat());
        // The writer says which rows come next, the diagram draws them into the writer's picture
        // and Submit hands them on, so the whole picture need not be held at once.
        while (!png.AtEnd()) {
            diagram.CopyBandToBitmap(png.Picture(), area, png.NextTop(), png.NextRows(), options.Smooth);
            png.Submit();
        }
        // Finish belongs before Commit, because the file must be complete when it replaces the
        // target.
        png.Finish();
    }
    Commit(file);
}

void ExportSvg(TatDiagram& diagram, const QString& fileName, const TExportOptions& options)
{
    ApplyZoom(diagram, options);
    const TExportArea area = diagram.GetExportExtent(options.Extent);
    // Vector drawing costs nothing per pixel, but its coordinates are ints.
    if (area.Width > INT_MAX || area.Height > INT_MAX) {
        // The unzoomed size decides which advice the message gives: if even that is too large for
        // an int, no zoom is suggested.
        const bool smallerFits = area.UnzoomedWidth <= INT_MAX && area.UnzoomedHeight <= INT_MAX;
        throw EDiagramError(QStringLiteral("The picture of %1 x %2 pixels is larger than an SVG picture may be: at most "
                                           "2,147,483,647 pixels a side; %3")
                                .arg(area.Width)
                                .arg(area.Height)
                                .arg(smallerFits ? QStringLiteral("a smaller --zoom makes it fit")
                                                 : QStringLiteral("no zoom makes it fit")));
    }
    // An empty area still gives a picture of one pixel a side.
    const QSize size(int(std::max<std::int64_t>(1, area.Width)), int(std::max<std::int64_t>(1, area.Height)));
    QSaveFile file(fileName);
    OpenSaveFile(file);
    // Sizes are screen pixels, as in the bitmap.
    TSvgWriter svg(&file, size, QFileInfo(fileName).completeBaseName());
    {
        // The canvas lives only in this block, so it is gone before the writer is asked for
        // errors.
        TCanvas canvas(&svg);
        diagram.PaintDiagram(&canvas, omExport, area.Offset);
    }
    // Either the writer or the device may have failed; the writer's own message is preferred when
    // it has one.
    if (!svg.Ok() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        CannotWrite(fileName, svg.Ok() ? file.errorString() : svg.ErrorString());
    }
    Commit(file);
}

void ExportPdf(TatDiagram& diagram, const QString& fileName, const TExportOptions& options)
{
    // The pages a PDF printer with this paper would print, at 600 dots per inch.
    constexpr int dpi = 600;
    // With zero margins the paint rectangle covers the whole sheet, so the pixels and the paper
    // size in points describe the same area.
    const QPageLayout layout(options.PageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    const QSize pixels = layout.paintRectPixels(dpi).size();
    const TPrinterPage page{pixels.width(), pixels.height(), dpi, dpi};
    QSaveFile file(fileName);
    OpenSaveFile(file);
    TPdfWriter pdf(&file, pixels, dpi, layout.fullRectPoints().size(), QFileInfo(fileName).completeBaseName());
    QPainter painter;
    if (!painter.begin(&pdf))
        CannotWrite(fileName, QStringLiteral("the PDF writer did not start"));
    try {
        // Starting the painter has already opened the first page, so NewPage closes the current
        // page and opens another.
        diagram.PrintPages(page, painter, [&pdf](int) { pdf.NewPage(); });
    } catch (...) {
        // The painter is ended while the writer and file still exist; cancelling afterwards keeps
        // the partial document from replacing the target.
        painter.end();
        file.cancelWriting();
        throw;
    }
    // Ending the painter writes the last page, the fonts and the cross-reference table, so errors
    // can only be judged after it.
    painter.end();
    if (!pdf.Ok() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        CannotWrite(fileName, pdf.Ok() ? file.errorString() : pdf.ErrorString());
    }
    Commit(file);
}

// The suffixes here must match those ExportDiagram handles, or a file accepted by this test would
// be refused there.
bool IsPictureExportFile(const QString& fileName)
{
    const QString s = Suffix(fileName);
    return s == QLatin1String("png") || s == QLatin1String("svg") || s == QLatin1String("pdf");
}

void ExportDiagram(TatDiagram& diagram, const QString& fileName, const TExportOptions& options)
{
    const QString s = Suffix(fileName);
    if (s == QLatin1String("png"))
        ExportPng(diagram, fileName, options);
    else if (s == QLatin1String("svg"))
        ExportSvg(diagram, fileName, options);
    else if (s == QLatin1String("pdf"))
        ExportPdf(diagram, fileName, options);
    else
        throw EFileError(QStringLiteral("Cannot export to \"%1\": the file type is not supported").arg(fileName));
}

bool PageSizeByName(const QString& name, QPageSize& size)
{
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto pageId = QPageSize::PageSizeId(id);
        // A custom size has no fixed dimensions to look up by name.
        if (pageId == QPageSize::Custom)
            continue;
        if (QPageSize::key(pageId).compare(name, Qt::CaseInsensitive) == 0) {
            // The caller's size is changed only on a match, so a default set beforehand survives
            // an unknown name.
            size = QPageSize(pageId);
            return true;
        }
    }
    return false;
}
