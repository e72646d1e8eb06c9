#include "output/export/DiagramExport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <sys/stat.h>

#include "diagram/Canvas.h"
#include "diagram/control/Diagram.h"
#include "diagram/Errors.h"
#include "diagram/output/CurrentPrinter.h"
#include "output/export/SvgWriter.h"

namespace {

void ApplyZoom(TatDiagram& diagram, const TExportOptions& options)
{
    if (options.Zoom > 0)
        diagram.SetZoom(options.Zoom);
}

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

QString Suffix(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

void WriteToDevice(png_structp png, png_bytep data, png_size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void FlushDevice(png_structp) {}

// Writes the rows of a 32-bit picture as they are. A large diagram picture is
// mostly white, which packs well with one cheap filter at the fastest deflate
// level; the general writer's filter search and default level cost several
// times the drawing. Nothing with a destructor lives here, as libpng leaves
// by a long jump on errors.
bool WritePngRows(QIODevice* device, const QImage& image)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, device, WriteToDevice, FlushDevice);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // 0xffRRGGBB words: blue first in memory on little-endian machines, and a
    // fourth byte to leave out.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void ExportPng(TatDiagram& diagram, const QString& fileName, const TExportOptions& options)
{
    ApplyZoom(diagram, options);
    QImage bitmap;
    diagram.CopyToBitmap(bitmap, options.Extent);
    QSaveFile file(fileName);
    OpenSaveFile(file);
    if (bitmap.format() == QImage::Format_RGB32) {
        if (!WritePngRows(&file, bitmap)) {
            file.cancelWriting();
            CannotWrite(fileName, file.errorString());
        }
    } else {
        QImageWriter writer(&file, "png");
        if (!writer.write(bitmap)) {
            file.cancelWriting();
            CannotWrite(fileName, writer.errorString());
        }
    }
    Commit(file);
}

void ExportSvg(TatDiagram& diagram, const QString& fileName, const TExportOptions& options)
{
    ApplyZoom(diagram, options);
    const TExportArea area = diagram.GetExportExtent(options.Extent);
    const QSize size(std::max(1, area.Width), std::max(1, area.Height));
    QSaveFile file(fileName);
    OpenSaveFile(file);
    // Sizes are screen pixels, as in the bitmap.
    TSvgWriter svg(&file, size, QFileInfo(fileName).completeBaseName());
    {
        TCanvas canvas(&svg);
        diagram.PaintDiagram(&canvas, omExport, area.Offset);
    }
    if (!svg.Ok() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        CannotWrite(fileName, svg.Ok() ? file.errorString() : svg.ErrorString());
    }
    Commit(file);
}

void ExportPdf(TatDiagram& diagram, const QString& fileName, const TExportOptions& options)
{
    // The PDF writer wants a file name: it writes a temporary file beside the
    // target, which then replaces the target in one step.
    const QFileInfo target(fileName);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        CannotWrite(fileName, temp.errorString());
    temp.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(options.PageSize);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setOutputFileName(temp.fileName());
    printer.setDocName(target.completeBaseName());
    printer.setCreator(QStringLiteral("Quillmap"));
    {
        CurrentPrinterScope scope(&printer);
        diagram.Print();
    }
    // The temporary file is private; the picture gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temp.fileName()).constData(), 0666 & ~mask);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        CannotWrite(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    temp.setAutoRemove(false);
}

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
        if (pageId == QPageSize::Custom)
            continue;
        if (QPageSize::key(pageId).compare(name, Qt::CaseInsensitive) == 0) {
            size = QPageSize(pageId);
            return true;
        }
    }
    return false;
}
