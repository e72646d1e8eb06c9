#include "output/export/PngWriter.h"

#include <QDir>
#include <QFileDevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <thread>
#include <zlib.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "diagram/Errors.h"
#include "control/render/ExportExtent.h"
#include "output/export/RowDeflater.h"

namespace {

// Row filters of the format.
constexpr unsigned char FilterSub = 1;
constexpr unsigned char FilterUp = 2;

QByteArray BigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray Chunk(const char* type, const char* data, qsizetype size)
{
    QByteArray chunk;
    chunk.reserve(size + 12);
    chunk += BigEndian32(quint32(size));
    chunk.append(type, 4);
    chunk.append(data, size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data), size_t(size));
    chunk += BigEndian32(quint32(crc));
    return chunk;
}

// A filtered row: the filter's byte and three bytes a pixel.
std::size_t RowBytes(int width)
{
    return 1 + std::size_t(width) * 3;
}

// The stream's checksum over the filtered rows, which are mostly zeros:
// zeros leave the first sum as it is and add it once each to the second.
struct TAdler {
    std::uint64_t a = 1;
    std::uint64_t b = 0;

    void Byte(unsigned char c)
    {
        a += c;
        b += a;
    }
    void Zeros(std::size_t n) { b += n * a; }
    // Once a row at least: 64 bits hold the sums of rows far wider than any picture.
    void Reduce()
    {
        a %= 65521;
        b %= 65521;
    }
    unsigned long Value()
    {
        Reduce();
        return static_cast<unsigned long>((b << 16) | a);
    }
};

// One pixel's bytes under the Sub filter.
inline void SubPixel(quint32 p, quint32 left, unsigned char*& o, TAdler& adler)
{
    const auto r = static_cast<unsigned char>((p >> 16) - (left >> 16)), g = static_cast<unsigned char>((p >> 8) - (left >> 8)),
               b = static_cast<unsigned char>(p - left);
    o[0] = r;
    o[1] = g;
    o[2] = b;
    o += 3;
    adler.Byte(r);
    adler.Byte(g);
    adler.Byte(b);
}

// A row of 0xffRRGGBB pixels as filtered RGB bytes, added to the checksum.
// A row like the one above it (most rows of a diagram) is all zeros under
// the Up filter; any other takes Sub, which turns the long runs of one
// colour into zeros as well. out has room for 16 bytes past the row.
void FilterRow(const quint32* row, const quint32* above, int width, unsigned char* out, TAdler& adler)
{
    const std::size_t bytes = std::size_t(width) * 3;
    if (above && std::memcmp(row, above, size_t(width) * 4) == 0) {
        out[0] = FilterUp;
        std::memset(out + 1, 0, bytes);
        adler.Byte(FilterUp);
        adler.Zeros(bytes);
        adler.Reduce();
        return;
    }
    out[0] = FilterSub;
    adler.Byte(FilterSub);
    unsigned char* o = out + 1;
    SubPixel(row[0], 0, o, adler);
    int x = 1;
#ifdef __SSE2__
    // Four pixels at a time while they repeat the pixel on their left.
    const __m128i zero = _mm_setzero_si128();
    while (x + 4 <= width) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
        // Only the colour counts: the fourth byte is not written.
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(here, left)) | 0x8888;
        if (same == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), zero);
            o += 12;
            adler.Zeros(12);
        } else {
            for (int k = 0; k < 4; ++k)
                SubPixel(row[x + k], row[x + k - 1], o, adler);
        }
        x += 4;
    }
#endif
    for (; x < width; ++x)
        SubPixel(row[x], row[x - 1], o, adler);
    adler.Reduce();
}

} // namespace

TPngWriter::TPngWriter(QFileDevice* file, int width, int height, QImage::Format format, int threads)
    : FFile(file)
    , FWidth(width)
    , FHeight(height)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    Write(QByteArray(signature, 8));
    QByteArray header;
    header += BigEndian32(quint32(width));
    header += BigEndian32(quint32(height));
    // 8 bits a sample, true colour, deflate, adaptive filters, no interlace.
    header.append("\x08\x02\x00\x00\x00", 5);
    WriteChunk("IHDR", header);

    FBandRows = PictureBandRows(width);
    FBytesPerLine = ((qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32) * 4;
    if (threads <= 0)
        threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // One band more than are compressed at a time: the one being drawn.
    FBandCount = threads + 1;
    FBands = std::make_unique<TBand[]>(std::size_t(FBandCount));
    FFormat = format;
    ShowBand(0);
}

// The picture as the caller sees it while drawing the next band: an image of
// that band's rows in the band's memory.
void TPngWriter::ShowBand(int index)
{
    TBand& band = Band(index);
    // Left as it comes: the drawing fills the band white first.
    if (!band.Memory)
        band.Memory.reset(new unsigned char[std::size_t(std::min(FBandRows, FHeight)) * std::size_t(FBytesPerLine)]);
    FPicture = QImage(band.Memory.get(), FWidth, NextRows(), FBytesPerLine, FFormat);
}

TPngWriter::~TPngWriter()
{
    Stop();
}

// The bands still being compressed refer to the writer.
void TPngWriter::Stop() noexcept
{
    for (int i = 0; i < FBandCount; ++i)
        FBands[std::size_t(i)].Task.Wait();
}

void TPngWriter::Submit()
{
    const int held = FBandCount;
    TBand& band = Band(FNext);
    band.Top = NextTop();
    band.Rows = NextRows();
    band.Last = band.Top + band.Rows >= FHeight;
    band.Task.Start([this, &band] { Compress(band); });
    ++FNext;
    // The band slot of the next one must be free before it is drawn.
    if (FNext >= held)
        WriteBands(FNext - held + 1);
    if (!AtEnd())
        ShowBand(FNext);
}

void TPngWriter::Finish()
{
    WriteBands(FNext);
    WriteChunk("IDAT", BigEndian32(quint32(FAdler)));
    WriteChunk("IEND", QByteArray());
}

void TPngWriter::Compress(TBand& band) const
{
    std::vector<unsigned char>& rows = band.Filtered;
    if (!band.Deflater)
        band.Deflater = std::make_unique<TRowDeflater>(RowBytes(FWidth));
    TRowDeflater& deflater = *band.Deflater;
    // The band's rows as an image of their own, in 32 bits.
    QImage image(static_cast<const uchar*>(band.Memory.get()), FWidth, band.Rows, FBytesPerLine, FFormat);
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const std::size_t stride = RowBytes(FWidth);
    const std::size_t size = stride * std::size_t(band.Rows);
    rows.resize(size + 16);
    TAdler adler;
    for (int y = 0; y < band.Rows; ++y) {
        const auto* above = y > 0 ? reinterpret_cast<const quint32*>(image.constScanLine(y - 1)) : nullptr;
        FilterRow(reinterpret_cast<const quint32*>(image.constScanLine(y)), above, FWidth, rows.data() + stride * y, adler);
    }
    band.Length = static_cast<long long>(size);
    band.Adler = adler.Value();

    // The chunk's length and type, filled in below; the first band also
    // carries the stream header: deflate, 32 KB window, fastest level.
    std::vector<unsigned char>& chunk = band.Chunk;
    chunk.assign({0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    if (band.Top == 0)
        chunk.insert(chunk.end(), {0x78, 0x01});
    // Each band ends on a byte boundary and refers to nothing before it,
    // so the pieces join into one stream.
    deflater.Deflate(rows.data(), size, band.Last, chunk);
    const std::size_t data = chunk.size() - 8;
    qToBigEndian(quint32(data), chunk.data());
    const uLong crc = crc32_z(0, chunk.data() + 4, data + 4);
    const std::size_t end = chunk.size();
    chunk.resize(end + 4);
    qToBigEndian(quint32(crc), chunk.data() + end);
}

void TPngWriter::WriteBands(int until)
{
    while (FWritten < until) {
        TBand& band = Band(FWritten);
        band.Task.Finish();
        Write(reinterpret_cast<const char*>(band.Chunk.data()), qint64(band.Chunk.size()));
        FAdler = adler32_combine64(FAdler, band.Adler, band.Length);
        ++FWritten;
    }
}

void TPngWriter::Write(const QByteArray& bytes)
{
    Write(bytes.constData(), bytes.size());
}

void TPngWriter::Write(const char* data, qint64 size)
{
    if (FFile->write(data, size) != size)
        throw EFileError(QStringLiteral("Cannot write \"%1\": %2")
                             .arg(QDir::toNativeSeparators(FFile->fileName()), FFile->errorString()));
}

void TPngWriter::WriteChunk(const char* type, const QByteArray& data)
{
    Write(Chunk(type, data.constData(), data.size()));
}
