/*
 * Reads stored picture data and picture files into drawable graphics, and writes them back in the
 * same counted layouts. TPicture::SetData picks a graphic class from the stored name, lets its
 * LoadData decode the rest, and hands the result to Take, which owns it and passes its change
 * events on. Bitmaps and raster images decode through ReadImage, which applies the size limits
 * first; metafiles stay as bytes and become SVG when first drawn. LoadData reports bad content
 * with EReadError; the SetData methods catch that and keep the undecoded bytes, so a later save
 * returns them and drawing shows an empty frame.
 */
#include "diagram/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>

#include <QSvgRenderer>
#ifdef QUILLMAP_HAVE_EMF2SVG
extern "C" {
#include <emf2svg.h>
}
#endif
#ifdef QUILLMAP_HAVE_LIBWMF
#include <libwmf/api.h>
#include <libwmf/svg.h>
#endif

#include "diagram/Canvas.h"
#include "diagram/DamageNotes.h"
#include "diagram/Errors.h"
#include "diagram/RegularFile.h"
#include "diagram/Rounding.h"

namespace {

// Prefixes the payload with its little-endian count, raised by `extra`. Ten bytes with extra 4
// give a count of 14, and 14 bytes in all.
QByteArray WithCount(const QByteArray& bytes, int extra)
{
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(bytes.size() + extra), out.data());
    return out + bytes;
}

// The bytes after a 4-byte little-endian count; the count includes `extra`
// bytes beyond the payload.
QByteArray AfterCount(const QByteArray& data, int extra, const QString& what)
{
    // The count itself must be there before it can be read.
    if (data.size() < 4)
        throw EReadError(QStringLiteral("%1 is not valid").arg(what));
    quint32 count = qFromLittleEndian<quint32>(data.constData());
    // Computed in 64 bits so that a count below `extra` turns negative and is refused instead of
    // wrapping: count 2 with extra 4 gives -2. A count shorter than the data is accepted, and the
    // bytes after it are dropped.
    qint64 size = qint64(count) - extra;
    if (size < 0 || size > data.size() - 4)
        throw EReadError(QStringLiteral("%1 is not valid").arg(what));
    return data.mid(4, int(size));
}

// Far more than any picture a block shows; pictures are held in memory.
constexpr qint64 MaxPictureFileSize = qint64(64) * 1024 * 1024;

// Files are read here, before any decoding, so the same size limit applies to each picture kind.
QByteArray ReadFile(const QString& fileName)
{
    return ReadRegularFile(fileName, MaxPictureFileSize);
}

// A picture's header can claim any size in a few bytes; a block never needs
// an image of more than this many megabytes, so larger ones are not decoded.
constexpr int MaxPictureImageMegabytes = 64;
// Even a picture of one colour, compressed, takes a byte for every thousand
// or so pixels.
constexpr qint64 MaxPixelsPerByte = 1024;

// Asks the reader for the size only, which needs the header and no decoding. When the reader
// cannot tell, Qt returns -1 by -1, which counts as one pixel here, so the decision is left to the
// decoder.
bool ClaimsMorePixelsThanItsBytesHold(QImageReader& reader, qint64 bytes)
{
    // A bitmap stored top down gives its height as a negative number.
    const QSize claimed = reader.size();
    // Each side is widened before abs and the product, since two 32-bit sides can overflow an int.
    const qint64 pixels = std::abs(qint64(claimed.width())) * std::abs(qint64(claimed.height()));
    // The extra 1048576 pixels let small, well compressed pictures through. For 100 bytes the
    // limit is 102400 + 1048576 = 1150976 pixels, so 1000 x 1000 passes and 2000 x 2000 does not.
    return pixels > MaxPixelsPerByte * bytes + (1 << 20);
}

// Decodes an image of the format (sniffed when none), refusing any larger
// than a picture may be.
bool ReadImage(const QByteArray& bytes, const QByteArray& format, QImage& image)
{
    // Returns false on failure and leaves `image` as it was, so callers can try another format or
    // layout with the same variable.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The limit is in megabytes of decoded image, not of input, and must be set before read().
    reader.setAllocationLimit(MaxPictureImageMegabytes);
    // A header can claim millions of rows in a few bytes, which some readers
    // then walk one by one for seconds; no stored picture holds that many
    // pixels for each byte it takes.
    if (ClaimsMorePixelsThanItsBytesHold(reader, bytes.size()))
        return false;
    QImage read = reader.read();
    if (read.isNull())
        return false;
    image = std::move(read);
    return true;
}

// Where a picture that cannot be drawn stands.
void DrawEmptyFrame(TCanvas* canvas, const TRect& rect)
{
    // The frame is drawn with the canvas's own brush, so its colour is put back afterwards;
    // otherwise later drawing would turn gray.
    TBrush* brush = canvas->Brush();
    const TColor color = brush->Color();
    brush->SetColor(clGray);
    canvas->FrameRect(rect);
    brush->SetColor(color);
}

// Bitmaps and metafiles whose stored data does not decode keep it, so that
// saving loses nothing, and stand as a frame of this size.
constexpr int DamagedSide = 32;

// Used by the SetData of bitmaps and metafiles; TPicture::SetData notes its own message, which
// names the class.
void NoteDamaged(const QString& kind, const QString& reason)
{
    TDamageNotes::Note(QStringLiteral("the %1 is damaged (%2); it is kept as it is and drawn as an empty frame").arg(kind, reason));
}

// Both keys are compared after a little-endian read, so the first appears in a file as the bytes
// 20 45 4D 46.
constexpr quint32 kEmfSignature = 0x464D4520;  // " EMF"
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;

} // namespace

// Runs the same check as ReadImage, but only looks: the format is sniffed from the bytes and
// nothing is decoded.
bool PictureClaimsMorePixelsThanItsBytesHold(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ClaimsMorePixelsThanItsBytesHold(reader, bytes.size());
}

// ---- TGraphic

TGraphic::~TGraphic() = default;

void TGraphic::LoadFromFile(const QString& fileName)
{
    LoadData(WithCount(ReadFile(fileName), 0));
}

// ---- TBitmap

const TClassInfo& TBitmap::StaticClassInfo()
{
    // The property is static as well because the class info holds its address. Reading goes
    // through SetData, not LoadData, so a stream with a broken bitmap does not fail here.
    static const TPropInfo data = props::StoredIf(props::Binary<TBitmap>("Data", &TBitmap::Data, &TBitmap::SetData),
                                                  &TGraphic::IsDataStored);
    static const TClassInfo info{"TBitmap", nullptr, {}, {}, {&data}};
    return info;
}

// FImage is created here and from then on only its contents are replaced, so the other methods use
// it without a null test. Constructor and destructor stand in this file because the header only
// declares QImage.
TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}
TBitmap::~TBitmap() = default;

void TBitmap::SetImage(const QImage& image)
{
    *FImage = image;
    // A new image replaces the kept bytes too; while FDamaged holds anything, drawing and saving
    // ignore the image.
    FDamaged.clear();
    Changed();
}

void TBitmap::SetData(const QByteArray& data)
{
    // LoadData accepts empty data, so FDamaged is never set to an empty array here and its being
    // non-empty can serve as the damage flag.
    try {
        LoadData(data);
    } catch (const EReadError& e) {
        *FImage = QImage();
        FDamaged = data;
        NoteDamaged(QStringLiteral("bitmap"), e.Message());
        Changed();
    }
}

// Negative sides become 0, and a zero side makes a null image, so the bitmap is then empty.
void TBitmap::SetSize(int width, int height)
{
    QImage img(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
    img.fill(Qt::white);
    SetImage(img);
}

// A damaged bitmap is not empty although its image is null: IsDataStored must stay true for the
// kept bytes to be written again.
bool TBitmap::Empty() const { return FDamaged.isEmpty() && (FImage->isNull() || FImage->width() == 0 || FImage->height() == 0); }
// A damaged bitmap is big enough to be seen when centred or tiled.
int TBitmap::Width() const { return FDamaged.isEmpty() ? FImage->width() : DamagedSide; }
int TBitmap::Height() const { return FDamaged.isEmpty() ? FImage->height() : DamagedSide; }

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) const
{
    if (!FDamaged.isEmpty())
        return DrawEmptyFrame(canvas, rect);
    if (Empty())
        return;
    if (!FTransparent) {
        canvas->StretchDraw(rect, *FImage);
        return;
    }
    // Scaling comes first, with Qt's default fast method, which picks existing pixels and blends
    // none; pixels of the transparent colour therefore still match it exactly. The sides are at
    // least 1 because scaling to nothing gives a null image.
    QImage scaled = FImage->scaled(std::max(1, rect.Width()), std::max(1, rect.Height()));
    canvas->DrawTransparent(rect.Left, rect.Top, scaled, TransparentColor());
}

// Kept bytes go back untouched, count included. A decoded bitmap is encoded afresh as BMP, so its
// bytes may differ from those it was read from.
QByteArray TBitmap::SaveData() const
{
    if (!FDamaged.isEmpty())
        return FDamaged;
    if (Empty())
        return {};
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    FImage->save(&buf, "BMP");
    return WithCount(bmp, 0);
}

void TBitmap::LoadData(const QByteArray& data)
{
    // Empty data is the stored form of an empty bitmap, matching what SaveData returns for one.
    if (data.isEmpty()) {
        SetImage(QImage());
        return;
    }
    QByteArray bmp = AfterCount(data, 0, QStringLiteral("Bitmap image"));
    QImage img;
    // Decoded into a local image, so a failure throws with the present bitmap unchanged; SetData
    // relies on the exception to start keeping the bytes.
    if (!ReadImage(bmp, "BMP", img))
        throw EReadError(QStringLiteral("Bitmap image is not valid"));
    SetImage(img);
}

// Reads the file as it is, without a count, and sniffs the format, so any image Qt can read is
// accepted whatever its extension; SaveData will write it as BMP.
void TBitmap::LoadFromFile(const QString& fileName)
{
    QByteArray bytes = ReadFile(fileName);
    QImage img;
    if (!ReadImage(bytes, {}, img))
        throw EReadError(QStringLiteral("Bitmap image is not valid"));
    SetImage(img);
}

void TBitmap::SetTransparent(bool value)
{
    if (value != FTransparent) {
        FTransparent = value;
        Changed();
    }
}

TColor TBitmap::TransparentColor() const
{
    // The fixed mode alone is not enough: while the colour is still clDefault, the bottom-left
    // pixel is used as in automatic mode.
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
        return FTransparentColor;
    if (Empty())
        return clDefault;
    return FromQColor(QColor(FImage->pixel(0, FImage->height() - 1)));
}

// Colour and mode change together: clDefault switches back to automatic, any other colour makes it
// fixed.
void TBitmap::SetTransparentColor(TColor value)
{
    FTransparentColor = value;
    FTransparentMode = value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value)
{
    if (value == FTransparentMode)
        return;
    FTransparentMode = value;
    // Automatic mode forgets the fixed colour, so returning to tmFixed later does not bring it
    // back.
    if (value == tmAuto)
        FTransparentColor = clDefault;
    Changed();
}

// Raises no change event; Assign calls Changed itself once everything is copied.
void TBitmap::AssignTransparency(const TBitmap& source)
{
    FTransparent = source.FTransparent;
    FTransparentColor = source.FTransparentColor;
    FTransparentMode = source.FTransparentMode;
}

void TBitmap::Assign(const TPersistent& source)
{
    const auto* b = dynamic_cast<const TBitmap*>(&source);
    if (!b)
        return TGraphic::Assign(source);
    *FImage = *b->FImage;
    // The kept bytes are copied along with the image, so a copy of a damaged bitmap is damaged too
    // and saves the same data.
    FDamaged = b->FDamaged;
    AssignTransparency(*b);
    Changed();
}

// ---- TMetafile

const TClassInfo& TMetafile::StaticClassInfo()
{
    static const TPropInfo data = props::StoredIf(props::Binary<TMetafile>("Data", &TMetafile::Data, &TMetafile::SetData),
                                                  &TGraphic::IsDataStored);
    static const TClassInfo info{"TMetafile", nullptr, {}, {}, {&data}};
    return info;
}

void TMetafile::SetBytes(const QByteArray& bytes)
{
    // Tells the kind from the header and takes the size from it. The length tests come first so
    // that each fixed offset read below lies inside the bytes.
    if (bytes.size() >= 88 && qFromLittleEndian<quint32>(bytes.constData()) == 1
        && qFromLittleEndian<quint32>(bytes.constData() + 40) == kEmfSignature) {
        // The frame rectangle, in hundredths of a millimetre, gives the size
        // at the screen's 96 pixels per inch.
        const char* frame = bytes.constData() + 24;
        qint32 l = qFromLittleEndian<qint32>(frame), t = qFromLittleEndian<qint32>(frame + 4);
        qint32 r = qFromLittleEndian<qint32>(frame + 8), b = qFromLittleEndian<qint32>(frame + 12);
        FEnhanced = true;
        // An inch is 2540 hundredths of a millimetre, so a frame from 0 to 5080 is 5080 * 96 /
        // 2540 = 192 pixels wide. Subtracting as doubles keeps extreme 32-bit edges from
        // overflowing.
        FWidth = qm::Round((double(r) - l) * 96.0 / 2540.0);
        FHeight = qm::Round((double(b) - t) * 96.0 / 2540.0);
    } else if (bytes.size() >= 22 && qFromLittleEndian<quint32>(bytes.constData()) == kPlaceableKey) {
        const char* box = bytes.constData() + 6;
        qint16 l = qFromLittleEndian<qint16>(box), t = qFromLittleEndian<qint16>(box + 2);
        qint16 r = qFromLittleEndian<qint16>(box + 4), b = qFromLittleEndian<qint16>(box + 6);
        quint16 inch = qFromLittleEndian<quint16>(bytes.constData() + 14);
        // Zero units per inch would divide by zero below. With 1440, a box from 0 to 2880 is 192
        // pixels wide.
        if (inch == 0)
            inch = 1440;
        FEnhanced = false;
        FWidth = qm::Round((double(r) - l) * 96.0 / inch);
        FHeight = qm::Round((double(b) - t) * 96.0 / inch);
    } else {
        // Thrown before any field is changed, so a failed SetBytes leaves the earlier metafile
        // complete.
        throw EReadError(QStringLiteral("Metafile is not valid"));
    }
    FBytes = bytes;
    FDamaged.clear();
    // The cached drawing belongs to the former bytes; clearing it makes Draw convert the new ones.
    FSvg.clear();
    Changed();
}

void TMetafile::SetData(const QByteArray& data)
{
    try {
        LoadData(data);
    } catch (const EReadError& e) {
        // The former metafile survives a failed LoadData, so it is removed here before the
        // undecoded data takes its place. The fixed size gives the empty frame something to be
        // laid out with.
        FBytes.clear();
        FSvg.clear();
        FDamaged = data;
        FWidth = FHeight = DamagedSide;
        NoteDamaged(QStringLiteral("metafile"), e.Message());
        Changed();
    }
}

void TMetafile::Clear()
{
    FBytes.clear();
    FDamaged.clear();
    FSvg.clear();
    FWidth = FHeight = 0;
    Changed();
}

namespace {

#ifdef QUILLMAP_HAVE_EMF2SVG
// The converter trusts each record's size; a record reaching past the end,
// or a file without its closing record, is read beyond the bytes.
bool EnhancedRecordsWellFormed(const QByteArray& bytes)
{
    // Walks from record to record by their lengths until the closing one. A header of 88 bytes, a
    // record of 12 and an end record of 20 are visited at 0, 88 and 100, and the result is true.
    constexpr quint32 kHeaderRecord = 1, kEndRecord = 14;
    const qint64 size = bytes.size();
    qint64 at = 0;
    while (at + 8 <= size) {
        const quint32 type = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        // The minimum of 8 covers the type and length words and also makes the walk advance, so it
        // ends even when a length is zero in the file.
        if (length < 8 || length % 4 != 0 || length > size - at)
            return false;
        if (at == 0 && (type != kHeaderRecord || length < 88))
            return false;
        // The walk stops at the first end record; bytes behind it are not looked at.
        if (type == kEndRecord)
            return length >= 20;
        at += length;
    }
    // The bytes ran out before an end record was met.
    return false;
}

// An empty result means the metafile could not be converted; Draw turns that into its failure
// mark.
QByteArray EnhancedToSvg(const QByteArray& bytes, int width, int height)
{
    if (!EnhancedRecordsWellFormed(bytes))
        return {};
    generatorOptions options{};
    char ns[] = "svg";
    options.nameSpace = ns;
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char* out = nullptr;
    size_t outLength = 0;
    // The converter takes a writable pointer, so it gets its own copy and the bytes kept for
    // saving cannot change.
    QByteArray copy = bytes;
    QByteArray svg;
    if (emf2svg(copy.data(), size_t(copy.size()), &out, &outLength, &options) && out)
        svg = QByteArray(out, qsizetype(outLength));
    // The output is a C allocation owned by the caller and already copied into `svg`; freeing null
    // is harmless when nothing was produced.
    free(out);
    return svg;
}
#endif

#ifdef QUILLMAP_HAVE_LIBWMF
// The library sizes its buffers by the header's word for the largest
// record, so a header claiming more than the file holds is not played.
bool PlayableWindowsHeader(const QByteArray& bytes)
{
    // Sizes in this header count 16-bit words, so its own 18 bytes must read as 9. A file of 1022
    // bytes leaves (1022 - 22) / 2 = 500 words, and a largest record of 501 is refused.
    constexpr int placeable = 22, header = 18;
    if (bytes.size() < placeable + header)
        return false;
    const char* h = bytes.constData() + placeable;
    const quint16 headerWords = qFromLittleEndian<quint16>(h + 2);
    const quint32 largestRecordWords = qFromLittleEndian<quint32>(h + 12);
    const qint64 words = (bytes.size() - placeable) / 2;
    return headerWords == header / 2 && largestRecordWords <= words;
}

QByteArray WindowsToSvg(const QByteArray& bytes)
{
    if (!PlayableWindowsHeader(bytes))
        return {};
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    wmfAPI* api = nullptr;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // A failed create may still leave an api object behind, which has to be released.
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray svg;
    // The library reads from this buffer until the api is destroyed, so the copy must live that
    // long.
    QByteArray copy = bytes;
    wmfD_Rect box{};
    unsigned int width = 0, height = 0;
    // The order matters: the bytes are opened, the scan fills `box`, and only then can the display
    // size at 96 pixels per inch be asked for. A zero size counts as failure.
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) == wmf_E_None
        && wmf_scan(api, 0, &box) == wmf_E_None
        && wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 && height > 0) {
        wmf_svg_t* device = WMF_SVG_GetData(api);
        device->out = wmf_stream_create(api, nullptr);
        device->bbox = box;
        device->width = width;
        device->height = height;
        // Pictures inside the metafile go into the SVG, never into files.
        device->flags |= WMF_SVG_INLINE_IMAGES;
        if (device->out) {
            const bool played = wmf_play(api, 0, &box) == wmf_E_None;
            char* out = nullptr;
            unsigned long outLength = 0;
            // The stream is closed whether or not playing succeeded, which also hands over its
            // text; a half-played drawing is then thrown away.
            wmf_stream_destroy(api, device->out, &out, &outLength);
            device->out = nullptr;
            // The stream's memory belongs to the library, which frees it below.
            if (played && out)
                svg = QByteArray(out, qsizetype(outLength));
        }
    }
    // Must come after the text was copied into `svg`, because this frees the stream's memory.
    wmf_api_destroy(api);
    return svg;
}
#endif

} // namespace

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) const
{
    if (!FDamaged.isEmpty())
        return DrawEmptyFrame(canvas, rect);
    if (FBytes.isEmpty())
        return;
    // FSvg holds one of four things: nothing (not tried yet), "-" (no converter built in for this
    // kind), "!" (the converter gave nothing), or the SVG itself. The marks are cached like a
    // drawing, so a failed conversion is not repeated at every repaint.
    if (FSvg.isEmpty()) {
        // Without a converter nothing is drawn; a metafile the converter
        // cannot read is damaged, and drawn as an empty frame.
        FSvg = "-";
#ifdef QUILLMAP_HAVE_EMF2SVG
        if (FEnhanced)
            FSvg = EnhancedToSvg(FBytes, FWidth, FHeight);
#endif
#ifdef QUILLMAP_HAVE_LIBWMF
        if (!FEnhanced)
            FSvg = WindowsToSvg(FBytes);
#endif
        if (FSvg.isEmpty())
            FSvg = "!";
    }
    if (FSvg == "-")
        return;
    if (FSvg != "!") {
        QSvgRenderer renderer(FSvg);
        // SVG that Qt cannot load falls through to the empty frame, as "!" does.
        if (renderer.isValid()) {
            renderer.render(canvas->Painter(), QRectF(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
            return;
        }
    }
    DrawEmptyFrame(canvas, rect);
}

QByteArray TMetafile::SaveData() const
{
    if (!FDamaged.isEmpty())
        return FDamaged;
    if (Empty())
        return {};
    // The count covers its own four bytes: a metafile of 100 bytes is written with 104.
    return WithCount(FBytes, 4);
}

void TMetafile::LoadData(const QByteArray& data)
{
    if (data.isEmpty()) {
        Clear();
        return;
    }
    SetBytes(AfterCount(data, 4, QStringLiteral("Metafile")));
}

void TMetafile::Assign(const TPersistent& source)
{
    const auto* m = dynamic_cast<const TMetafile*>(&source);
    if (!m)
        return TGraphic::Assign(source);
    FBytes = m->FBytes;
    FDamaged = m->FDamaged;
    // Copying the converted drawing spares the copy a second conversion.
    FSvg = m->FSvg;
    FEnhanced = m->FEnhanced;
    FWidth = m->FWidth;
    FHeight = m->FHeight;
    Changed();
}

// ---- TRasterImage

namespace {

// Image files start with these; a count in front of them is never one.
bool StartsLikeAnImage(const QByteArray& bytes)
{
    // The last signature contains zero bytes, so its length is given; as a plain C string it would
    // end at once and match everything.
    static const QByteArray signatures[] = {QByteArray("\x89PNG"), QByteArray("GIF8"), QByteArray("\xff\xd8\xff"),
                                            QByteArray("BM"), QByteArray("\0\0\1\0", 4)};
    for (const QByteArray& s : signatures)
        if (bytes.startsWith(s))
            return true;
    return false;
}

bool Decode(const QByteArray& bytes, const QByteArray& format, QImage& image)
{
    // The content decides first, so a picture stored under the wrong class name still decodes; the
    // named format is the second try.
    return ReadImage(bytes, {}, image) || ReadImage(bytes, format, image);
}

// The image after a 4-byte count, or the bytes themselves: both layouts are
// found in stored pictures, so each is tried, the likelier one first.
bool DecodeStored(const QByteArray& data, const QByteArray& format, QImage& image)
{
    const bool bare = StartsLikeAnImage(data);
    if (bare && Decode(data, format, image))
        return true;
    if (data.size() >= 4) {
        // Also reached when bare decoding failed, for a count can look like a signature: 65536 is
        // stored as 00 00 01 00. The count may be smaller than the remaining bytes, and the rest
        // is ignored.
        const quint32 count = qFromLittleEndian<quint32>(data.constData());
        if (count <= quint32(data.size() - 4) && Decode(data.mid(4, qsizetype(count)), format, image))
            return true;
    }
    // Skipped for data that looked bare, since exactly that decoding has already failed.
    return !bare && Decode(data, format, image);
}

} // namespace

const TClassInfo& TRasterImage::StaticClassInfo()
{
    // It lists no properties; a raster image's bytes are stored through TPicture::Data.
    static const TClassInfo info{"TRasterImage", nullptr, {}, {}, {}};
    return info;
}

// The format is lowered because StreamClassName compares it with lower-case names.
TRasterImage::TRasterImage(const QByteArray& format, const QString& className)
    : FFormat(format.toLower()), FClassName(className), FImage(std::make_unique<QImage>())
{
}

TRasterImage::~TRasterImage() = default;

bool TRasterImage::Empty() const { return FImage->isNull(); }
int TRasterImage::Width() const { return FImage->width(); }
int TRasterImage::Height() const { return FImage->height(); }

void TRasterImage::Draw(TCanvas* canvas, const TRect& rect) const
{
    canvas->StretchDraw(rect, *FImage);
}

QByteArray TRasterImage::SaveData() const
{
    return Empty() ? QByteArray() : FStored;
}

void TRasterImage::LoadData(const QByteArray& data)
{
    // Empty data fails here, unlike for bitmaps and metafiles. Fields change only after decoding
    // succeeded, so a failure keeps the former image.
    QImage img;
    if (!DecodeStored(data, FFormat, img))
        throw EReadError(QStringLiteral("Image is not valid"));
    // Kept with its count, or without one, just as it came, so that SaveData can return the same
    // bytes.
    FStored = data;
    *FImage = img;
    Changed();
}

void TRasterImage::Assign(const TPersistent& source)
{
    const auto* r = dynamic_cast<const TRasterImage*>(&source);
    if (!r)
        return TGraphic::Assign(source);
    FFormat = r->FFormat;
    FClassName = r->FClassName;
    FStored = r->FStored;
    *FImage = *r->FImage;
    Changed();
}

// The name it was read under wins. Otherwise one is built that GraphicForClass can turn back into
// the format: "gif" gives "TGIFImage", which reads as "gif" again.
QString TRasterImage::StreamClassName() const
{
    if (!FClassName.isEmpty())
        return FClassName;
    if (FFormat == "jpeg" || FFormat == "jpg")
        return QStringLiteral("TJPEGImage");
    if (FFormat == "png")
        return QStringLiteral("TPngImage");
    return QStringLiteral("T") + QString::fromLatin1(FFormat).toUpper() + QStringLiteral("Image");
}

// ---- TDamagedGraphic

const TClassInfo& TDamagedGraphic::StaticClassInfo()
{
    static const TClassInfo info{"TDamagedGraphic", nullptr, {}, {}, {}};
    return info;
}

TDamagedGraphic::TDamagedGraphic(const QString& className, const QByteArray& data)
    : FClassName(className), FData(data)
{
}

// Big enough to be seen when centred or tiled; stretched, it fills the block.
int TDamagedGraphic::Width() const { return 32; }
int TDamagedGraphic::Height() const { return 32; }

void TDamagedGraphic::Draw(TCanvas* canvas, const TRect& rect) const
{
    DrawEmptyFrame(canvas, rect);
}

// Takes any bytes and never fails, as nothing is decoded.
void TDamagedGraphic::LoadData(const QByteArray& data)
{
    FData = data;
    Changed();
}

void TDamagedGraphic::Assign(const TPersistent& source)
{
    const auto* d = dynamic_cast<const TDamagedGraphic*>(&source);
    if (!d)
        return TGraphic::Assign(source);
    FClassName = d->FClassName;
    FData = d->FData;
    Changed();
}

// ---- TPicture

namespace {

// Class names longer than a picture writes are no picture's.
constexpr int MaxClassNameLength = 63;

// Returns none for an unknown name. Raster images get the name as it was spelled, so that saving
// repeats it.
std::unique_ptr<TGraphic> GraphicForClass(const QString& name)
{
    if (name.size() > MaxClassNameLength)
        return nullptr;
    if (name.compare(QLatin1String("TBitmap"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TBitmap>();
    if (name.compare(QLatin1String("TMetafile"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TMetafile>();
    if (name.compare(QLatin1String("TJPEGImage"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TRasterImage>("jpeg", name);
    if (name.compare(QLatin1String("TPngImage"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("TPNGObject"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("TPortableNetworkGraphic"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TRasterImage>("png", name);
    if (name.compare(QLatin1String("TIcon"), Qt::CaseInsensitive) == 0)
        return std::make_unique<TRasterImage>("ico", name);
    // Any other T...Image name supplies its middle as the format: "TGIFImage" has 9 characters,
    // and the 3 after the T give "gif". The length test demands at least one character there, so
    // "TImage" is refused. Whether Qt knows the format shows only when decoding.
    if (name.startsWith('T') && name.endsWith(QLatin1String("Image"), Qt::CaseInsensitive) && name.size() > 6)
        return std::make_unique<TRasterImage>(name.mid(1, name.size() - 6).toLower().toLatin1(), name);
    return nullptr;
}

// Raster and damaged graphics answer with the name from the stream, because their own class names
// are not ones GraphicForClass accepts for them.
QString ClassNameOf(const TGraphic& g)
{
    if (auto* r = dynamic_cast<const TRasterImage*>(&g))
        return r->StreamClassName();
    if (auto* d = dynamic_cast<const TDamagedGraphic*>(&g))
        return d->StoredClassName();
    return g.ClassName();
}

std::unique_ptr<TGraphic> CopyOf(const TGraphic& g)
{
    std::unique_ptr<TGraphic> copy;
    // A damaged graphic is built directly: looking up its stored name would give the class for
    // intact data, which cannot take over a TDamagedGraphic's bytes.
    if (auto* d = dynamic_cast<const TDamagedGraphic*>(&g))
        copy = std::make_unique<TDamagedGraphic>(d->StoredClassName(), d->SaveData());
    else
        copy = GraphicForClass(ClassNameOf(g));
    // The copy is used without a null test, so each graphic kind given to a picture needs a name
    // that GraphicForClass recognises.
    copy->Assign(g);
    return copy;
}

} // namespace

const TClassInfo& TPicture::StaticClassInfo()
{
    static const TPropInfo data = props::StoredIf(props::Binary<TPicture>("Data", &TPicture::Data, &TPicture::SetData),
                                                  &TPicture::IsDataStored);
    static const TClassInfo info{"TPicture", nullptr, {}, {}, {&data}};
    return info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Take(std::unique_ptr<TGraphic> graphic)
{
    // The former graphic is destroyed here, so pointers obtained from Graphic() or Bitmap() end
    // with it.
    FGraphic = std::move(graphic);
    // The handler is set only now, so events raised while the graphic was being loaded do not
    // reach the picture; the single Changed below stands for the whole replacement. It captures
    // this picture's address.
    if (FGraphic)
        FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic)
{
    // The copy is complete before Take drops the old graphic, so passing the picture's own graphic
    // works.
    Take(graphic ? CopyOf(*graphic) : nullptr);
}

// None when the picture is empty or holds another kind; the picture remains the owner.
TBitmap* TPicture::Bitmap() const
{
    return dynamic_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromFile(const QString& fileName)
{
    QString ext = QFileInfo(fileName).suffix().toLower();
    // Built apart from FGraphic and taken only at the end, so a file that fails to load leaves the
    // present picture in place.
    std::unique_ptr<TGraphic> g;
    if (ext == "bmp") {
        g = std::make_unique<TBitmap>();
        g->LoadFromFile(fileName);
    } else if (ext == "emf" || ext == "wmf") {
        g = std::make_unique<TMetafile>();
        g->LoadFromFile(fileName);
    } else {
        QByteArray bytes = ReadFile(fileName);
        QBuffer buf(&bytes);
        // The reader sniffs the format only from an open device.
        buf.open(QIODevice::ReadOnly);
        QByteArray format = QImageReader::imageFormat(&buf);
        // Here the content decides and the extension serves only for the message.
        if (format.isEmpty())
            throw EReadError(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
        g = std::make_unique<TRasterImage>(format);
        g->LoadData(WithCount(bytes, 0));
    }
    Take(std::move(g));
}

void TPicture::Assign(const TPersistent& source)
{
    if (const auto* p = dynamic_cast<const TPicture*>(&source)) {
        SetGraphic(p->Graphic());
        return;
    }
    if (const auto* g = dynamic_cast<const TGraphic*>(&source)) {
        SetGraphic(g);
        return;
    }
    TGraphicsObject::Assign(source);
}

QByteArray TPicture::Data() const
{
    if (!FGraphic)
        return {};
    // The limit keeps the length within its single byte. A bitmap starts with 7 and "TBitmap", so
    // its own data begins at offset 8.
    QByteArray name = ClassNameOf(*FGraphic).toLatin1().left(MaxClassNameLength);
    QByteArray out;
    out.append(char(name.size()));
    out.append(name);
    out.append(FGraphic->SaveData());
    return out;
}

void TPicture::SetData(const QByteArray& data)
{
    if (data.isEmpty()) {
        Take(nullptr);
        return;
    }
    // Read as unsigned, since a plain char may be negative from 128 on.
    int len = quint8(data[0]);
    if (data.size() < 1 + len)
        throw EReadError(QStringLiteral("Picture data is not valid"));
    QString name = QString::fromLatin1(data.mid(1, len));
    std::unique_ptr<TGraphic> g = GraphicForClass(name);
    // Nothing has been taken yet, so an unknown class leaves the former picture untouched.
    if (!g)
        throw EReadError(QStringLiteral("Class %1 not found").arg(name));
    const QByteArray stored = data.mid(1 + len);
    try {
        // LoadData is called rather than the graphic's own SetData because the exception is needed
        // here: damage of any kind then ends up in one TDamagedGraphic under the stored name.
        g->LoadData(stored);
    } catch (const EReadError& e) {
        g = std::make_unique<TDamagedGraphic>(name, stored);
        TDamageNotes::Note(QStringLiteral("the %1 picture is damaged (%2); it is kept as it is and drawn as an empty frame")
                               .arg(name, e.Message()));
    }
    Take(std::move(g));
}
