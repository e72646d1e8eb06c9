#include "output/export/PdfWriter.h"
#include "output/export/PoolTask.h"
#include "output/export/VectorOutput.h"

#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QTextItem>
#include <QTransform>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>
#include <zlib.h>

namespace {

using vectorout::AppendInt;
using vectorout::AppendNum;

// Output is handed to the device in pieces of about this size.
constexpr size_t FlushSize = 1 << 20;

// The objects every file has, numbered before the pages.
constexpr int CatalogObject = 1;
constexpr int PagesObject = 2;
constexpr int ResourcesObject = 3;
constexpr int InfoObject = 4;
constexpr int FirstFreeObject = 5;

// A colour component 0..255 as a fraction, from a table made once.
const std::string& Component(int v)
{
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t(256);
        for (int i = 0; i < 256; ++i) {
            char buf[16];
            const auto r = std::to_chars(buf, buf + sizeof buf, std::round(i / 255.0 * 1000) / 1000);
            t[size_t(i)].assign(buf, r.ptr);
        }
        return t;
    }();
    return table[size_t(std::clamp(v, 0, 255))];
}

void AppendRgb(std::string& s, QRgb c)
{
    s += Component(qRed(c));
    s += ' ';
    s += Component(qGreen(c));
    s += ' ';
    s += Component(qBlue(c));
}

void AppendHex4(std::string& s, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    s += digits[(v >> 12) & 15];
    s += digits[(v >> 8) & 15];
    s += digits[(v >> 4) & 15];
    s += digits[v & 15];
}

// A text string of the document information: UTF-16 with its byte-order mark.
void AppendTextString(std::string& s, const QString& text)
{
    s += "<FEFF";
    for (const QChar c : text)
        AppendHex4(s, c.unicode());
    s += '>';
}

// Page drawings are compressed for speed, not for the last byte.
std::string Deflate(const char* data, size_t size, int level)
{
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        return {};
    std::string out(deflateBound(&z, uLong(size)), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Deflate(const std::string& data)
{
    return Deflate(data.data(), data.size(), 1);
}

quint16 Get16(const QByteArray& a, qsizetype at)
{
    return quint16((quint8(a[at]) << 8) | quint8(a[at + 1]));
}

quint32 Get32(const QByteArray& a, qsizetype at)
{
    return (quint32(Get16(a, at)) << 16) | Get16(a, at + 2);
}

void Put16(QByteArray& a, qsizetype at, quint16 v)
{
    a[at] = char(v >> 8);
    a[at + 1] = char(v);
}

void Append32(QByteArray& a, quint32 v)
{
    a.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

quint32 TableChecksum(const QByteArray& t)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < t.size() ? quint8(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// A font file made of TABLES (tag and contents).
QByteArray Sfnt(quint32 version, std::map<QByteArray, QByteArray> tables)
{
    const int n = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    Append32(out, version);
    out.append(char(n >> 8)).append(char(n));
    out.append(char((power * 16) >> 8)).append(char(power * 16));
    out.append(char(log2 >> 8)).append(char(log2));
    const int rest = n * 16 - power * 16;
    out.append(char(rest >> 8)).append(char(rest));
    quint32 offset = quint32(12 + 16 * n);
    for (const auto& [tag, data] : tables) {
        out.append(tag.leftJustified(4, ' ', true));
        Append32(out, TableChecksum(data));
        Append32(out, offset);
        Append32(out, quint32(data.size()));
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        out.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    return out;
}

// One face the text is drawn with, embedded as a font whose character codes
// are glyph numbers, with a map from glyphs back to characters.
//
// A face whose outlines cannot go in the file (compact or Type 1 outlines, of
// which Qt hands us no subsettable program, or a licence that forbids it) is
// drawn as outlines instead, and its text goes over them invisibly in a text
// layer: a companion font whose codes are numbered characters and whose
// embedded program has no glyphs, so readers still select and search it.
struct TFace {
    QRawFont Raw;
    int Object = 0;  // the font the pages name, once written
    std::string Name;
    double UnitsPerEm = 1000;
    bool Embeddable = false;
    bool Layer = false;  // the invisible text of another face
    TFace* TextLayer = nullptr;
    std::map<char32_t, quint16> Codes;  // of a text layer, by character
    std::vector<quint16> Advances;  // in font units, by glyph
    std::map<quint32, char32_t> Used;  // glyph to character (0: none known)
    std::vector<bool> Known;  // by glyph: in Used with its character
    // Glyphs of the characters below the joining scripts, 0xFFFF until asked.
    std::vector<quint16> GlyphOfChar = std::vector<quint16>(0x590, 0xFFFF);

    void Use(quint32 glyph, char32_t c)
    {
        if (glyph < Known.size() && Known[glyph])
            return;
        if (glyph >= Known.size())
            Known.resize(glyph + 1, false);
        auto it = Used.find(glyph);
        if (it == Used.end())
            Used.emplace(glyph, c);
        else if (!it->second)
            it->second = c;
        Known[glyph] = c != 0;
    }

    double Advance(quint32 glyph) const
    {
        if (Advances.empty())
            return 0;
        return Advances[std::min<size_t>(glyph, Advances.size() - 1)];
    }

    // The code of C in a text layer, numbered from 1 as characters come.
    quint32 Code(char32_t c)
    {
        auto it = Codes.find(c);
        if (it != Codes.end())
            return it->second;
        const quint16 code = quint16(std::min<size_t>(Codes.size() + 1, 0xFFFF));
        Codes.emplace(c, code);
        if (Advances.size() <= code)
            Advances.resize(code + 1, 0);
        Used.emplace(code, c);
        return code;
    }
};

// Whether the face's licence lets its outlines go into a document. Of the
// usage permissions only restricted-licence embedding forbids it (the least
// restrictive of those set applies); the file may also allow bitmaps only,
// and we embed subsets, which some faces forbid.
bool LicenceAllowsEmbedding(const QByteArray& os2)
{
    if (os2.size() < 10)
        return true;
    const quint16 fsType = Get16(os2, 8);
    constexpr quint16 Restricted = 0x0002, PreviewAndPrint = 0x0004, Editable = 0x0008;
    constexpr quint16 NoSubsetting = 0x0100, BitmapOnly = 0x0200;
    if ((fsType & Restricted) && !(fsType & (PreviewAndPrint | Editable)))
        return false;
    return !(fsType & (NoSubsetting | BitmapOnly));
}

void ReadAdvances(TFace& face)
{
    const QByteArray hhea = face.Raw.fontTable("hhea");
    const QByteArray hmtx = face.Raw.fontTable("hmtx");
    if (hhea.size() < 36)
        return;
    const int count = Get16(hhea, 34);
    for (int i = 0; i < count && 4 * i + 2 <= hmtx.size(); ++i)
        face.Advances.push_back(Get16(hmtx, 4 * i));
}

// The TrueType outlines of the glyphs used; the others stay in the file as
// empty glyphs, so glyph numbers keep their meaning.
QByteArray TrueTypeSubset(const QRawFont& raw, const std::map<quint32, char32_t>& used)
{
    QByteArray head = raw.fontTable("head");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray loca = raw.fontTable("loca");
    const QByteArray glyf = raw.fontTable("glyf");
    if (head.size() < 54 || maxp.size() < 6)
        return {};
    const int count = Get16(maxp, 4);
    const bool longLoca = Get16(head, 50) != 0;
    auto glyphRange = [&](quint32 g, quint32& from, quint32& to) {
        if (g >= quint32(count))
            return false;
        if (longLoca) {
            if (qsizetype(4 * g + 8) > loca.size())
                return false;
            from = Get32(loca, 4 * g);
            to = Get32(loca, 4 * g + 4);
        } else {
            if (qsizetype(2 * g + 4) > loca.size())
                return false;
            from = 2u * Get16(loca, 2 * g);
            to = 2u * Get16(loca, 2 * g + 2);
        }
        return from <= to && to <= quint32(glyf.size());
    };
    // Composite glyphs are drawn from other glyphs, which go along.
    std::set<quint32> keep{0};
    std::vector<quint32> todo;
    for (const auto& entry : used)
        todo.push_back(entry.first);
    while (!todo.empty()) {
        const quint32 g = todo.back();
        todo.pop_back();
        if (!keep.insert(g).second && g != 0)
            continue;
        quint32 from = 0, to = 0;
        if (!glyphRange(g, from, to) || to - from < 10 || qint16(Get16(glyf, from)) >= 0)
            continue;
        qsizetype at = from + 10;
        for (;;) {
            if (at + 4 > qsizetype(to))
                break;
            const quint16 flags = Get16(glyf, at);
            const quint32 part = Get16(glyf, at + 2);
            if (!keep.count(part))
                todo.push_back(part);
            at += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            if (!(flags & 0x20))
                break;
        }
    }
    QByteArray newGlyf, newLoca;
    for (int g = 0; g < count; ++g) {
        Append32(newLoca, quint32(newGlyf.size()));
        quint32 from = 0, to = 0;
        if (keep.count(quint32(g)) && glyphRange(quint32(g), from, to)) {
            newGlyf.append(glyf.constData() + from, to - from);
            newGlyf.append(QByteArray((4 - newGlyf.size() % 4) % 4, '\0'));
        }
    }
    Append32(newLoca, quint32(newGlyf.size()));
    // The check sum of the whole file no longer holds; long glyph offsets.
    std::memset(head.data() + 8, 0, 4);
    Put16(head, 50, 1);
    std::map<QByteArray, QByteArray> tables{{"head", head}, {"maxp", maxp}, {"loca", newLoca}, {"glyf", newGlyf}};
    for (const char* tag : {"hhea", "hmtx", "OS/2", "name", "cvt ", "fpgm", "prep"}) {
        const QByteArray t = raw.fontTable(tag);
        if (!t.isEmpty())
            tables.emplace(QByteArray(tag), t);
    }
    return Sfnt(0x00010000, std::move(tables));
}

// A TrueType font of one empty glyph: the program of a text layer, whose
// text is never drawn. Readers that open every font still get a valid one.
QByteArray GlyphlessFont()
{
    auto words = [](std::initializer_list<int> values) {
        QByteArray t;
        for (const int v : values)
            t.append(char(v >> 8)).append(char(v));
        return t;
    };
    // head: version, revision, check sum, magic, flags, units per em,
    // dates, box, style, smallest size, direction, short offsets, format.
    const QByteArray head = words({1, 0, 1, 0, 0, 0, 0x5F0F, 0x3CF5, 0x000B, 1000, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, -200, 1000, 800, 0, 8, 2, 0, 0});
    // hhea: version, ascender, descender, gap, widest, side bearings,
    // extent, caret, reserved, format, one horizontal metric.
    const QByteArray hhea = words({1, 0, 800, -200, 0, 1000, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1});
    // maxp: version 1, one glyph, no points, contours, twilight or code.
    const QByteArray maxp = words({1, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0});
    return Sfnt(0x00010000, {{"head", head}, {"hhea", hhea}, {"maxp", maxp}, {"loca", words({0, 0})},
                             {"glyf", QByteArray()}, {"hmtx", words({1000, 0})}});
}

// A PostScript name: letters and digits of the family and style.
std::string PostScriptName(const QRawFont& raw)
{
    std::string name;
    // Without the foundry Qt adds to tell apart families of the same name.
    const QString full = raw.familyName().section(QLatin1String(" ["), 0, 0) + QLatin1Char('-') + raw.styleName();
    for (const QChar c : full)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            name += char(c.unicode());
    return name.empty() ? std::string("Font") : name;
}

const char* CapOperand(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::SquareCap: return "2 J\n";
    case Qt::RoundCap: return "1 J\n";
    default: return "0 J\n";
    }
}

const char* JoinOperand(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::BevelJoin: return "2 j\n";
    case Qt::RoundJoin: return "1 j\n";
    default: return "0 j\n";
    }
}

} // namespace

class TPdfPaintEngine : public vectorout::TVectorPaintEngine<TPdfPaintEngine> {
public:
    TPdfPaintEngine(QIODevice* out, QSize pixels, int dpi, QSizeF paper, const QString& title)
        // Gradients are left to the painter, which draws them as pictures.
        : TVectorPaintEngine(PaintEngineFeatures(QPaintEngine::AllFeatures) & ~PaintEngineFeatures(
                           QPaintEngine::PerspectiveTransform | QPaintEngine::LinearGradientFill
                           | QPaintEngine::RadialGradientFill | QPaintEngine::ConicalGradientFill
                           | QPaintEngine::PorterDuff | QPaintEngine::BlendModes))
        , FOut(out), FPixels(pixels), FDpi(dpi), FPaper(paper), FTitle(title)
    {
    }
    ~TPdfPaintEngine() override = default;

    bool begin(QPaintDevice*) override;
    bool end() override;
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override;

    void drawPath(const QPainterPath& path) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    bool DrawTextRun(const QPointF& at, const QString& text, const QFont& font, double width);

    void NewPage();
    bool Ok() const { return FError.isEmpty(); }
    QString ErrorString() const { return FError; }

private:
    // What has been said in the page's graphics state, so that it is said
    // again only when it changes. Restoring a saved state forgets it all.
    struct Said {
        bool Known = false;
        QRgb Stroke = 0, Fill = 0;
        int FillPattern = 0;  // a hatch pattern in place of the fill colour
        bool StrokeKnown = false, FillKnown = false;
        double Width = -1;
        int Cap = -1, Join = -1;
        double Miter = -1;
        std::string Dash;
        int AlphaState = 0;  // 0: both opaque
        const TFace* Font = nullptr;
        double FontSize = 0;
    };

    // ---- the file
    qint64 Pos() const { return FFlushed + qint64(FBuf.size()); }
    void Flush();
    void MaybeFlush()
    {
        if (FBuf.size() > FlushSize)
            Flush();
    }
    int NewObject()
    {
        FOffsets.push_back(-1);
        return int(FOffsets.size()) - 1;
    }
    void BeginObject(int n);
    void EndObject() { FBuf += "endobj\n"; }
    // A stream object; DICT are further entries of its dictionary.
    void WriteStream(int n, const std::string& dict, const std::string& data, bool deflated);
    void WritePendingPage();
    void StartPage();
    void FinishPage();
    void WriteFonts();
    void WriteFont(TFace& face);

    // ---- drawing
    void C(const char* s) { FContent += s; }
    void X(double x) { AppendNum(FContent, x + FDx); }
    void Y(double y) { AppendNum(FContent, y + FDy); }
    void Point(double x, double y)
    {
        X(x);
        FContent += ' ';
        Y(y);
    }

    void SetClip(const QPainterPath& path, Qt::ClipOperation op);
    // Brings the page's clip, colours, line and transparency to what the
    // painter says before a figure; FILL and STROKE tell what it paints.
    void Prepare(bool fill, bool stroke);
    void PrepareClip();
    void PrepareFill(QRgb color);
    void PrepareStroke();
    void PrepareAlpha(int strokeAlpha, int fillAlpha);
    // A transform beyond a move is said for one figure, inside a saved state.
    void BeginTransform();
    void EndTransform();
    bool Filled() const { return FBrush.style() != Qt::NoBrush; }
    bool Stroked() const { return FPen.style() != Qt::NoPen; }
    // The operator painting the path built: fill, stroke or both.
    void Paint(bool fill, bool stroke, bool evenOdd);
    int HatchPattern(const QBrush& brush);
    int ImageObject(const QImage& image, bool smooth);
    TFace* FaceFor(const QFont& font);
    TFace& TextLayerFor(TFace& face);
    // TEXT as invisible text of FACE's text layer, spanning WIDTH: what
    // readers select and search of a run drawn as outlines. Readers take a
    // run of a right-to-left script in the order its letters stand on the
    // page, RIGHT_TO_LEFT tells that TEXT is one.
    void WriteTextLayer(const QPointF& p, TFace& face, const QString& text, bool rightToLeft, const QFont& font,
                        double width);
    // A run of GLYPHS of FACE, stretched to WIDTH.
    void WriteText(const QPointF& p, TFace& face, const std::vector<quint32>& glyphs, const QFont& font, double width);

    friend class vectorout::TVectorPaintEngine<TPdfPaintEngine>;
    template <class Rect>
    void WriteRects(const Rect* rects, int count);
    template <class Line>
    void WriteLines(const Line* lines, int count);
    template <class Point_>
    void WritePolygon(const Point_* points, int count, PolygonDrawMode mode);
    template <class Point_>
    void WritePoints(const Point_* points, int count);
    void WritePathData(const QPainterPath& path, double dx, double dy);

    QIODevice* FOut;
    QSize FPixels;
    int FDpi;
    QSizeF FPaper;
    QString FTitle;
    std::string FBuf;
    qint64 FFlushed = 0;
    QString FError;
    std::vector<qint64> FOffsets;
    std::vector<int> FPageObjects;
    std::string FContent;
    size_t FLastContentSize = 0;
    // The last page's content, compressed on the pool while the next page is
    // drawn; the task is declared after what it works on, so that it is
    // waited for before those go.
    std::string FPendingContent;
    std::string FPendingData;
    TPoolTask FPending;

    QPen FPen;
    QBrush FBrush;
    QTransform FTransform;
    bool FMoveOnly = true;
    double FDx = 0, FDy = 0;  // the move of a move-only transform
    bool FSmoothPictures = false;
    bool FWrapped = false;

    bool FClipOn = false;
    QPainterPath FClip;  // in page pixels
    bool FClipDirty = false;
    bool FClipOpen = false;  // a saved state holds the page's clip
    Said FSaid;

    std::map<std::pair<int, int>, int> FAlphaStates;  // graphics state numbers by alphas
    std::map<std::pair<int, QRgb>, int> FHatches;
    std::vector<std::pair<int, int>> FPatternObjects;  // number, object
    std::vector<std::pair<int, int>> FImageObjects;    // number, object
    std::vector<std::pair<int, int>> FStateObjects;    // number, object
    std::unordered_map<qint64, int> FImagesByKey;
    std::vector<std::unique_ptr<TFace>> FFaces;
    std::map<QString, TFace*> FFacesByKey;
    std::map<QString, TFace*> FFacesByName;
    QFont FLastFont;
    TFace* FLastFace = nullptr;
    std::vector<quint32> FGlyphs;
};

// ---- the file

void TPdfPaintEngine::Flush()
{
    if (FBuf.empty())
        return;
    if (FError.isEmpty() && FOut->write(FBuf.data(), qint64(FBuf.size())) != qint64(FBuf.size()))
        FError = FOut->errorString();
    FFlushed += qint64(FBuf.size());
    FBuf.clear();
}

void TPdfPaintEngine::BeginObject(int n)
{
    FOffsets[size_t(n)] = Pos();
    AppendInt(FBuf, n);
    FBuf += " 0 obj\n";
}

void TPdfPaintEngine::WriteStream(int n, const std::string& dict, const std::string& data, bool deflated)
{
    BeginObject(n);
    FBuf += "<< /Length ";
    AppendInt(FBuf, qint64(data.size()));
    if (deflated)
        FBuf += " /Filter /FlateDecode";
    FBuf += dict;
    FBuf += " >>\nstream\n";
    if (data.size() > FlushSize) {
        Flush();
        if (FError.isEmpty() && FOut->write(data.data(), qint64(data.size())) != qint64(data.size()))
            FError = FOut->errorString();
        FFlushed += qint64(data.size());
    } else {
        FBuf += data;
    }
    FBuf += "\nendstream\n";
    EndObject();
    MaybeFlush();
}

bool TPdfPaintEngine::begin(QPaintDevice*)
{
    FOffsets.assign(FirstFreeObject, -1);
    FBuf.reserve(FlushSize + FlushSize / 4);
    // The file is written as it is drawn, so the header names the version
    // of the newest feature the writer can use: transparency and soft masks
    // (1.4). Font programs are TrueType only, which 1.3 already reads.
    FBuf += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    FPen = QPen();
    FBrush = QBrush();
    StartPage();
    return true;
}

void TPdfPaintEngine::StartPage()
{
    FContent.clear();
    FContent.reserve(FLastContentSize + FLastContentSize / 8);
    // Page pixels, from the top left corner down, on paper measured in points.
    const double scale = 72.0 / FDpi;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, scale);
    FContent.append(buf, r.ptr);
    C(" 0 0 ");
    r = std::to_chars(buf, buf + sizeof buf, -scale);
    FContent.append(buf, r.ptr);
    C(" 0 ");
    AppendNum(FContent, FPaper.height());
    C(" cm\n");
    FSaid = Said();
    FClipOpen = false;
    FClipDirty = FClipOn;
}

void TPdfPaintEngine::FinishPage()
{
    if (FClipOpen)
        C("Q\n");
    FClipOpen = false;
    FLastContentSize = FContent.size();
    WritePendingPage();
    // The page is compressed on another core while the next one is drawn.
    FPendingContent = std::move(FContent);
    FPending.Start([this] { FPendingData = Deflate(FPendingContent); });
    FContent = std::string();
}

void TPdfPaintEngine::WritePendingPage()
{
    if (!FPending.Started())
        return;
    FPending.Finish();
    const std::string data = std::move(FPendingData);
    FPendingContent = std::string();
    const int contents = NewObject();
    WriteStream(contents, std::string(), data, true);
    const int page = NewObject();
    BeginObject(page);
    FBuf += "<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 ";
    AppendNum(FBuf, FPaper.width());
    FBuf += ' ';
    AppendNum(FBuf, FPaper.height());
    FBuf += "] /Contents ";
    AppendInt(FBuf, contents);
    FBuf += " 0 R >>\n";
    EndObject();
    FPageObjects.push_back(page);
}

void TPdfPaintEngine::NewPage()
{
    FinishPage();
    StartPage();
}

bool TPdfPaintEngine::end()
{
    FinishPage();
    WritePendingPage();
    WriteFonts();

    BeginObject(ResourcesObject);
    FBuf += "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    auto names = [this](const char* key, const char* prefix, const std::vector<std::pair<int, int>>& list) {
        if (list.empty())
            return;
        FBuf += key;
        FBuf += " <<";
        for (const auto& [number, object] : list) {
            FBuf += " /";
            FBuf += prefix;
            AppendInt(FBuf, number);
            FBuf += ' ';
            AppendInt(FBuf, object);
            FBuf += " 0 R";
        }
        FBuf += " >>";
    };
    std::vector<std::pair<int, int>> fonts;
    for (size_t i = 0; i < FFaces.size(); ++i)
        if (FFaces[i]->Object)
            fonts.emplace_back(int(i) + 1, FFaces[i]->Object);
    names("\n/Font", "F", fonts);
    names("\n/XObject", "Im", FImageObjects);
    names("\n/Pattern", "P", FPatternObjects);
    names("\n/ExtGState", "G", FStateObjects);
    FBuf += " >>\n";
    EndObject();

    BeginObject(PagesObject);
    FBuf += "<< /Type /Pages /Count ";
    AppendInt(FBuf, qint64(FPageObjects.size()));
    FBuf += " /Kids [";
    for (size_t i = 0; i < FPageObjects.size(); ++i) {
        FBuf += i % 16 == 0 ? "\n" : " ";
        AppendInt(FBuf, FPageObjects[i]);
        FBuf += " 0 R";
    }
    FBuf += "] >>\n";
    EndObject();

    BeginObject(CatalogObject);
    FBuf += "<< /Type /Catalog /Pages 2 0 R >>\n";
    EndObject();

    BeginObject(InfoObject);
    FBuf += "<< /Title ";
    AppendTextString(FBuf, FTitle);
    FBuf += " /Creator ";
    AppendTextString(FBuf, QStringLiteral("Quillmap"));
    FBuf += " >>\n";
    EndObject();

    const qint64 xref = Pos();
    FBuf += "xref\n0 ";
    AppendInt(FBuf, qint64(FOffsets.size()));
    FBuf += "\n0000000000 65535 f \n";
    for (size_t i = 1; i < FOffsets.size(); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", (long long)std::max<qint64>(FOffsets[i], 0));
        FBuf += line;
    }
    FBuf += "trailer\n<< /Size ";
    AppendInt(FBuf, qint64(FOffsets.size()));
    FBuf += " /Root 1 0 R /Info 4 0 R >>\nstartxref\n";
    AppendInt(FBuf, xref);
    FBuf += "\n%%EOF\n";
    Flush();
    return Ok();
}

// ---- fonts

TFace* TPdfPaintEngine::FaceFor(const QFont& font)
{
    if (FLastFace && font == FLastFont)
        return FLastFace;
    const QString key = font.key();
    auto it = FFacesByKey.find(key);
    TFace* face = nullptr;
    if (it != FFacesByKey.end()) {
        face = it->second;
    } else {
        QRawFont raw = QRawFont::fromFont(font);
        if (raw.isValid()) {
            // One embedded font for each face, whatever sizes it is drawn at.
            const QString name = raw.familyName() + QLatin1Char('\n') + raw.styleName();
            auto byName = FFacesByName.find(name);
            if (byName != FFacesByName.end()) {
                face = byName->second;
            } else {
                auto made = std::make_unique<TFace>();
                made->Raw = raw;
                made->UnitsPerEm = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
                made->Embeddable = !raw.fontTable("glyf").isEmpty() && LicenceAllowsEmbedding(raw.fontTable("OS/2"));
                ReadAdvances(*made);
                made->Name = "F" + std::to_string(FFaces.size() + 1);
                face = made.get();
                FFaces.push_back(std::move(made));
                FFacesByName.emplace(name, face);
            }
        }
        FFacesByKey.emplace(key, face);
    }
    FLastFont = font;
    FLastFace = face;
    return face;
}

TFace& TPdfPaintEngine::TextLayerFor(TFace& face)
{
    if (!face.TextLayer) {
        auto made = std::make_unique<TFace>();
        made->Raw = face.Raw;
        made->Layer = true;
        made->Name = "F" + std::to_string(FFaces.size() + 1);
        face.TextLayer = made.get();
        FFaces.push_back(std::move(made));
    }
    return *face.TextLayer;
}

void TPdfPaintEngine::WriteFonts()
{
    // A face drawn only as outlines or only through its text layer has no
    // font of its own in the file.
    for (auto& face : FFaces)
        if (!face->Used.empty() && !face->Object) {
            face->Object = NewObject();
            WriteFont(*face);
        }
}

void TPdfPaintEngine::WriteFont(TFace& face)
{
    const QRawFont& raw = face.Raw;
    const double toThousandths = 1000.0 / face.UnitsPerEm;
    const QByteArray program = face.Layer ? GlyphlessFont() : TrueTypeSubset(raw, face.Used);
    // The subset's name starts with a tag of six capitals, one per face.
    std::string tag = "QMAAAA";
    size_t k = size_t(std::find_if(FFaces.begin(), FFaces.end(), [&](const auto& f) { return f.get() == &face; })
                      - FFaces.begin());
    for (int p = 5; p >= 2 && k; --p, k /= 26)
        tag[size_t(p)] = char('A' + k % 26);
    const std::string baseName = tag + "+" + PostScriptName(raw);

    const int cidFont = NewObject();
    const int descriptor = NewObject();
    const int file = NewObject();
    const int toUnicode = NewObject();
    // Every code of a text layer is the empty glyph.
    const int codesToGlyphs = face.Layer ? NewObject() : 0;

    BeginObject(face.Object);
    FBuf += "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName + " /Encoding /Identity-H /DescendantFonts [";
    AppendInt(FBuf, cidFont);
    FBuf += " 0 R] /ToUnicode ";
    AppendInt(FBuf, toUnicode);
    FBuf += " 0 R >>\n";
    EndObject();

    BeginObject(cidFont);
    FBuf += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseName
            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    AppendInt(FBuf, descriptor);
    if (codesToGlyphs) {
        FBuf += " 0 R /CIDToGIDMap ";
        AppendInt(FBuf, codesToGlyphs);
        FBuf += " 0 R /W [";
    } else {
        FBuf += " 0 R /CIDToGIDMap /Identity /W [";
    }
    // Runs of consecutive glyphs share one list of widths.
    quint32 next = 0;
    bool open = false;
    for (const auto& entry : face.Used) {
        if (!open || entry.first != next) {
            if (open)
                FBuf += ']';
            FBuf += '\n';
            AppendInt(FBuf, entry.first);
            FBuf += " [";
            open = true;
        } else {
            FBuf += ' ';
        }
        AppendNum(FBuf, face.Advance(entry.first) * toThousandths);
        next = entry.first + 1;
    }
    if (open)
        FBuf += ']';
    FBuf += "] >>\n";
    EndObject();

    const QByteArray headTable = raw.fontTable("head");
    double box[4] = {0, 0, 1000, 1000};
    if (headTable.size() >= 44)
        for (int i = 0; i < 4; ++i)
            box[i] = qint16(Get16(headTable, 36 + 2 * i)) * toThousandths;
    BeginObject(descriptor);
    FBuf += "<< /Type /FontDescriptor /FontName /" + baseName + " /Flags 32 /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        AppendNum(FBuf, box[i]);
        FBuf += i < 3 ? " " : "] /ItalicAngle ";
    }
    AppendNum(FBuf, raw.style() == QFont::StyleNormal ? 0 : -12);
    FBuf += " /Ascent ";
    AppendNum(FBuf, raw.ascent() / raw.pixelSize() * 1000);
    FBuf += " /Descent ";
    AppendNum(FBuf, -raw.descent() / raw.pixelSize() * 1000);
    FBuf += " /CapHeight ";
    AppendNum(FBuf, raw.capHeight() / raw.pixelSize() * 1000);
    FBuf += " /StemV 80 /FontFile2 ";
    AppendInt(FBuf, file);
    FBuf += " 0 R >>\n";
    EndObject();

    WriteStream(file, " /Length1 " + std::to_string(program.size()),
                Deflate(program.constData(), size_t(program.size()), 6), true);
    if (codesToGlyphs) {
        const std::string zeros(2 * (face.Used.rbegin()->first + 1), '\0');
        WriteStream(codesToGlyphs, std::string(), Deflate(zeros), true);
    }

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<quint32, char32_t>> known;
    for (const auto& entry : face.Used)
        if (entry.second)
            known.push_back(entry);
    for (size_t i = 0; i < known.size(); i += 100) {
        const size_t n = std::min<size_t>(100, known.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            cmap += '<';
            AppendHex4(cmap, known[k].first);
            cmap += "> <";
            const char32_t c = known[k].second;
            if (c >= 0x10000) {
                AppendHex4(cmap, QChar::highSurrogate(c));
                AppendHex4(cmap, QChar::lowSurrogate(c));
            } else {
                AppendHex4(cmap, c);
            }
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    WriteStream(toUnicode, std::string(), Deflate(cmap), true);
}

// ---- state

void TPdfPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen)
        FPen = state.pen();
    if (flags & DirtyBrush)
        FBrush = state.brush();
    vectorout::ForEachClipSet(state, [this](const QPainterPath& path, Qt::ClipOperation op) { SetClip(path, op); });
    if (flags & DirtyClipEnabled) {
        const bool on = state.isClipEnabled() && !FClip.isEmpty();
        if (on != FClipOn) {
            FClipOn = on;
            FClipDirty = true;
        }
    }
    if (flags & DirtyTransform) {
        FTransform = state.transform();
        FMoveOnly = FTransform.type() <= QTransform::TxTranslate;
        FDx = FMoveOnly ? FTransform.dx() : 0;
        FDy = FMoveOnly ? FTransform.dy() : 0;
    }
    if (flags & DirtyHints)
        FSmoothPictures = state.renderHints().testFlag(QPainter::SmoothPixmapTransform);
}

void TPdfPaintEngine::SetClip(const QPainterPath& path, Qt::ClipOperation op)
{
    QPainterPath next;
    if (!vectorout::NextClip(FClipOn, FClip, path, op, FPixels, next)) {
        if (FClipOn)
            FClipDirty = true;
        FClipOn = false;
        FClip = QPainterPath();
        return;
    }
    if (FClipOn && next == FClip)
        return;
    // An empty clip is kept: it hides everything.
    if (next.isEmpty())
        next.addRect(QRectF(-1, -1, 0, 0));
    FClip = next;
    FClipOn = true;
    FClipDirty = true;
}

void TPdfPaintEngine::PrepareClip()
{
    if (!FClipDirty)
        return;
    FClipDirty = false;
    // A clip can only be narrowed: a new one starts from the saved state.
    if (FClipOpen) {
        C("Q\n");
        FSaid = Said();
        FClipOpen = false;
    }
    if (!FClipOn)
        return;
    C("q\n");
    FClipOpen = true;
    WritePathData(FClip, 0, 0);
    C(FClip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n");
}

void TPdfPaintEngine::PrepareFill(QRgb color)
{
    if (FSaid.FillKnown && FSaid.FillPattern == 0 && FSaid.Fill == color)
        return;
    AppendRgb(FContent, color);
    C(" rg\n");
    FSaid.FillKnown = true;
    FSaid.FillPattern = 0;
    FSaid.Fill = color;
}

void TPdfPaintEngine::PrepareStroke()
{
    const QRgb color = FPen.color().rgb();
    if (!FSaid.StrokeKnown || FSaid.Stroke != color) {
        AppendRgb(FContent, color);
        C(" RG\n");
        FSaid.StrokeKnown = true;
        FSaid.Stroke = color;
    }
    const double width = FPen.widthF();
    if (FSaid.Width != width) {
        AppendNum(FContent, width);
        C(" w\n");
        FSaid.Width = width;
    }
    if (FSaid.Cap != int(FPen.capStyle())) {
        C(CapOperand(FPen.capStyle()));
        FSaid.Cap = int(FPen.capStyle());
    }
    const Qt::PenJoinStyle join = FPen.joinStyle() == Qt::SvgMiterJoin ? Qt::MiterJoin : FPen.joinStyle();
    if (FSaid.Join != int(join)) {
        C(JoinOperand(join));
        FSaid.Join = int(join);
    }
    if (join == Qt::MiterJoin && FSaid.Miter != FPen.miterLimit()) {
        AppendNum(FContent, std::max(1.0, FPen.miterLimit()));
        C(" M\n");
        FSaid.Miter = FPen.miterLimit();
    }
    std::string dash;
    if (FPen.style() != Qt::SolidLine) {
        // Dash lengths are in pen widths; a hairline's are in pixels.
        const double unit = width < 0.001 ? 1 : width;
        const QList<qreal> pattern = FPen.dashPattern();
        dash = "[";
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (i)
                dash += ' ';
            AppendNum(dash, pattern[i] * unit);
        }
        dash += "] ";
        AppendNum(dash, FPen.dashOffset() * unit);
    }
    if (dash != FSaid.Dash) {
        C(dash.empty() ? "[] 0" : dash.c_str());
        C(" d\n");
        FSaid.Dash = dash;
    }
}

void TPdfPaintEngine::PrepareAlpha(int strokeAlpha, int fillAlpha)
{
    const int key = (strokeAlpha << 8) | fillAlpha;
    const int said = FSaid.AlphaState ? FSaid.AlphaState : (255 << 8 | 255);
    if (key == said)
        return;
    auto it = FAlphaStates.find({strokeAlpha, fillAlpha});
    if (it == FAlphaStates.end()) {
        const int object = NewObject();
        BeginObject(object);
        FBuf += "<< /Type /ExtGState /CA ";
        FBuf += Component(strokeAlpha);
        FBuf += " /ca ";
        FBuf += Component(fillAlpha);
        FBuf += " >>\n";
        EndObject();
        const int number = int(FStateObjects.size()) + 1;
        FStateObjects.emplace_back(number, object);
        it = FAlphaStates.emplace(std::make_pair(strokeAlpha, fillAlpha), number).first;
    }
    C("/G");
    AppendInt(FContent, it->second);
    C(" gs\n");
    FSaid.AlphaState = key;
}

void TPdfPaintEngine::Prepare(bool fill, bool stroke)
{
    PrepareClip();
    if (fill) {
        const Qt::BrushStyle style = FBrush.style();
        if (style >= Qt::Dense1Pattern && style <= Qt::DiagCrossPattern) {
            const int number = HatchPattern(FBrush);
            if (!FSaid.FillKnown || FSaid.FillPattern != number) {
                C("/Pattern cs /P");
                AppendInt(FContent, number);
                C(" scn\n");
                FSaid.FillKnown = true;
                FSaid.FillPattern = number;
            }
        } else {
            PrepareFill(FBrush.color().rgb());
        }
    }
    if (stroke)
        PrepareStroke();
    const int strokeAlpha = stroke ? FPen.color().alpha() : 255;
    const int fillAlpha = fill ? FBrush.color().alpha() : 255;
    // A figure that leaves out its fill or outline leaves its alpha as it was.
    const int said = FSaid.AlphaState;
    PrepareAlpha(stroke || !said ? strokeAlpha : (said >> 8), fill || !said ? fillAlpha : (said & 255));
}

void TPdfPaintEngine::BeginTransform()
{
    FWrapped = !FMoveOnly;
    if (!FWrapped)
        return;
    C("q ");
    const double m[] = {FTransform.m11(), FTransform.m12(), FTransform.m21(),
                        FTransform.m22(), FTransform.dx(),  FTransform.dy()};
    for (double v : m) {
        // Six places: the turning parts are small numbers.
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 1e6) / 1e6);
        FContent.append(buf, r.ptr);
        FContent += ' ';
    }
    C("cm\n");
}

void TPdfPaintEngine::EndTransform()
{
    if (!FWrapped)
        return;
    C("Q\n");
    // What was said inside the saved state is gone with it; the clip is not.
    const bool clipOpen = FClipOpen;
    FSaid = Said();
    FClipOpen = clipOpen;
    FWrapped = false;
}

void TPdfPaintEngine::Paint(bool fill, bool stroke, bool evenOdd)
{
    if (fill && stroke)
        C(evenOdd ? "B*\n" : "B\n");
    else if (fill)
        C(evenOdd ? "f*\n" : "f\n");
    else if (stroke)
        C("S\n");
    else
        C("n\n");
}

// The 8 x 8 pixel tile of a hatched brush in the brush colour, lying on the
// page as the painter lays it on a bitmap.
int TPdfPaintEngine::HatchPattern(const QBrush& brush)
{
    const auto key = std::make_pair(int(brush.style()), brush.color().rgb());
    if (const auto it = FHatches.find(key); it != FHatches.end())
        return it->second;
    const QImage tile = vectorout::HatchTile(brush.style());
    std::string cells;
    AppendRgb(cells, brush.color().rgb());
    cells += " rg\n";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (qRed(tile.pixel(x, y)) < 128) {
                AppendInt(cells, x);
                cells += ' ';
                AppendInt(cells, y);
                cells += " 1 1 re\n";
            }
    cells += "f\n";
    const int object = NewObject();
    const double scale = 72.0 / FDpi;
    std::string dict = " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8]"
                       " /XStep 8 /YStep 8 /Resources << >> /Matrix [";
    AppendNum(dict, scale);
    dict += " 0 0 ";
    AppendNum(dict, -scale);
    dict += " 0 ";
    AppendNum(dict, FPaper.height());
    dict += ']';
    WriteStream(object, dict, cells, false);
    const int number = int(FPatternObjects.size()) + 1;
    FPatternObjects.emplace_back(number, object);
    FHatches.emplace(key, number);
    return number;
}

// ---- figures

void TPdfPaintEngine::WritePathData(const QPainterPath& path, double dx, double dy)
{
    const int n = path.elementCount();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        AppendNum(FContent, e.x + dx);
        FContent += ' ';
        AppendNum(FContent, e.y + dy);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            start = i;
            C(" m\n");
            break;
        case QPainterPath::LineToElement:
            C(" l\n");
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            // The three points of a curve go out as one operator.
            if (i + 1 < n && path.elementAt(i + 1).type == QPainterPath::CurveToDataElement) {
                FContent += ' ';
            } else {
                C(" c\n");
            }
            break;
        }
        // A figure ending where it began is closed, so that its corner joins.
        const bool last = i + 1 == n || path.elementAt(i + 1).type == QPainterPath::MoveToElement;
        if (last && i - start >= 2 && e.x == path.elementAt(start).x && e.y == path.elementAt(start).y)
            C("h\n");
    }
}

template <class Rect>
void TPdfPaintEngine::WriteRects(const Rect* rects, int count)
{
    const bool fill = Filled(), stroke = Stroked();
    if (count <= 0 || (!fill && !stroke))
        return;
    Prepare(fill, stroke);
    BeginTransform();
    for (int i = 0; i < count; ++i) {
        const Rect r = rects[i].normalized();
        Point(r.x(), r.y());
        FContent += ' ';
        AppendNum(FContent, r.width());
        FContent += ' ';
        AppendNum(FContent, r.height());
        C(" re\n");
        Paint(fill, stroke, false);
    }
    EndTransform();
    MaybeFlush();
}

template <class Line>
void TPdfPaintEngine::WriteLines(const Line* lines, int count)
{
    if (count <= 0 || !Stroked())
        return;
    Prepare(false, true);
    BeginTransform();
    for (int i = 0; i < count; ++i) {
        Point(lines[i].x1(), lines[i].y1());
        C(" m ");
        Point(lines[i].x2(), lines[i].y2());
        C(" l\n");
    }
    C("S\n");
    EndTransform();
}

void TPdfPaintEngine::drawPath(const QPainterPath& path)
{
    const bool fill = Filled(), stroke = Stroked();
    if (path.isEmpty() || (!fill && !stroke))
        return;
    Prepare(fill, stroke);
    BeginTransform();
    WritePathData(path, FDx, FDy);
    Paint(fill, stroke, path.fillRule() == Qt::OddEvenFill);
    EndTransform();
}

template <class Point_>
void TPdfPaintEngine::WritePolygon(const Point_* points, int count, PolygonDrawMode mode)
{
    const bool line = mode == PolylineMode;
    const bool fill = !line && Filled(), stroke = Stroked();
    if (count <= 0 || (!fill && !stroke))
        return;
    Prepare(fill, stroke);
    BeginTransform();
    for (int i = 0; i < count; ++i) {
        Point(points[i].x(), points[i].y());
        C(i ? " l\n" : " m\n");
    }
    if (!line)
        C("h\n");
    Paint(fill, stroke, mode == OddEvenMode);
    EndTransform();
    MaybeFlush();
}

// A point is the pixel below and right of it, in the pen colour.
template <class Point_>
void TPdfPaintEngine::WritePoints(const Point_* points, int count)
{
    if (count <= 0 || !Stroked())
        return;
    PrepareClip();
    PrepareFill(FPen.color().rgb());
    PrepareAlpha(FSaid.AlphaState ? FSaid.AlphaState >> 8 : 255, FPen.color().alpha());
    BeginTransform();
    for (int i = 0; i < count; ++i) {
        Point(std::floor(points[i].x()), std::floor(points[i].y()));
        C(" 1 1 re\n");
    }
    C("f\n");
    EndTransform();
}

// ---- pictures and text

int TPdfPaintEngine::ImageObject(const QImage& image, bool smooth)
{
    const qint64 key = image.cacheKey() * 2 + (smooth ? 1 : 0);
    if (const auto it = FImagesByKey.find(key); it != FImagesByKey.end())
        return it->second;
    const int w = image.width(), h = image.height();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string pixels;
    pixels.reserve(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), size_t(w) * 3);
    int mask = 0;
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        std::string a;
        a.reserve(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            a.append(reinterpret_cast<const char*>(alpha.constScanLine(y)), size_t(w));
        mask = NewObject();
        const std::string dict = " /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height "
                                 + std::to_string(h) + " /ColorSpace /DeviceGray /BitsPerComponent 8";
        WriteStream(mask, dict, Deflate(a.data(), a.size(), 1), true);
    }
    const int object = NewObject();
    std::string dict = " /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h)
                       + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (smooth)
        dict += " /Interpolate true";
    if (mask)
        dict += " /SMask " + std::to_string(mask) + " 0 R";
    WriteStream(object, dict, Deflate(pixels.data(), pixels.size(), 1), true);
    const int number = int(FImageObjects.size()) + 1;
    FImageObjects.emplace_back(number, object);
    FImagesByKey.emplace(key, number);
    return number;
}

void TPdfPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr)
{
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void TPdfPaintEngine::drawImage(const QRectF& rect, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags)
{
    if (image.isNull())
        return;
    const QRect source = sr.toAlignedRect().intersected(image.rect());
    if (source.isEmpty())
        return;
    const QImage part = source == image.rect() ? image : image.copy(source);
    const int number = ImageObject(part, FSmoothPictures);
    const QRectF r = rect.normalized();
    PrepareClip();
    BeginTransform();
    // An image fills the unit square upwards; the page runs downwards.
    C("q ");
    AppendNum(FContent, r.width());
    C(" 0 0 ");
    AppendNum(FContent, -r.height());
    FContent += ' ';
    Point(r.x(), r.y() + r.height());
    C(" cm /Im");
    AppendInt(FContent, number);
    C(" Do Q\n");
    EndTransform();
    MaybeFlush();
}

void TPdfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    const QString text = textItem.text();
    const QFont font = textItem.font();
    TFace* face = text.isEmpty() ? nullptr : FaceFor(font);
    if (!face) {
        QPaintEngine::drawTextItem(p, textItem);
        return;
    }
    const bool rightToLeft = textItem.renderFlags() & QTextItem::RightToLeft;
    if (!face->Embeddable) {
        WriteTextLayer(p, *face, text, rightToLeft, font, textItem.width());
        QPaintEngine::drawTextItem(p, textItem);
        return;
    }
    const QList<quint32> glyphs = face->Raw.glyphIndexesForString(text);
    // The face's glyphs one per character are right only for text that needs
    // no shaping. A run the painter took from another face, because the
    // label's face lacks its characters, would come out as empty boxes, and
    // a run of a script that joins its letters or runs right to left would
    // come out unjoined and backwards: such runs are drawn as the outlines of
    // the glyphs the painter shaped.
    const bool needsShaping = std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Script script = c.script();
        return c.isMark() || (script >= QChar::Script_Hebrew && script <= QChar::Script_Myanmar)
               || c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    if (needsShaping || std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end()) {
        WriteTextLayer(p, *face, text, rightToLeft, font, textItem.width());
        QPaintEngine::drawTextItem(p, textItem);
        return;
    }
    const QList<uint> chars = text.toUcs4();
    FGlyphs.assign(glyphs.begin(), glyphs.end());
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        face->Use(glyphs[i], glyphs.size() == chars.size() ? char32_t(chars[i]) : 0);
    WriteText(p, *face, FGlyphs, font, textItem.width());
}

bool TPdfPaintEngine::DrawTextRun(const QPointF& at, const QString& text, const QFont& font, double width)
{
    if (font.underline() || font.strikeOut() || font.overline())
        return false;
    TFace* face = FaceFor(font);
    if (!face || !face->Embeddable)
        return false;
    // Below the scripts that join letters or run right to left, a run drawn
    // glyph by glyph from the face's own widths looks as the shaped one does.
    FGlyphs.clear();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c >= 0x0590)
            return false;
        quint16& g = face->GlyphOfChar[c];
        if (g == 0xFFFF) {
            const QList<quint32> one = face->Raw.glyphIndexesForString(QString(ch));
            g = one.size() == 1 && one[0] < 0xFFFF ? quint16(one[0]) : 0;
        }
        // A character the face lacks is drawn from another face by the painter.
        if (g == 0)
            return false;
        FGlyphs.push_back(g);
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        face->Use(FGlyphs[size_t(i)], text[i].unicode());
    WriteText(at, *face, FGlyphs, font, width);
    return true;
}

void TPdfPaintEngine::WriteTextLayer(const QPointF& p, TFace& face, const QString& text, bool rightToLeft,
                                     const QFont& font, double width)
{
    TFace& layer = TextLayerFor(face);
    QRawFont sized;  // the face at 1000 pixels, made when a character is new
    FGlyphs.clear();
    QList<uint> chars = text.toUcs4();
    if (rightToLeft)
        std::reverse(chars.begin(), chars.end());
    for (const char32_t c : chars) {
        if (c < 0x20)
            continue;
        const quint32 code = layer.Code(c);
        FGlyphs.push_back(code);
        // Widths of the face where it has the character, so that readers
        // place each one near its outline; the run is stretched to WIDTH.
        if (!layer.Advances[code]) {
            if (!sized.isValid()) {
                sized = face.Raw;
                sized.setPixelSize(1000);
            }
            const QList<quint32> glyph = sized.glyphIndexesForString(QString::fromUcs4(&c, 1));
            const QList<QPointF> advance = sized.advancesForGlyphIndexes(glyph);
            const double a = glyph.size() == 1 && glyph[0] && advance.size() == 1 ? advance[0].x() : 0;
            layer.Advances[code] = quint16(std::clamp(a > 0 ? std::lround(a) : 500L, 1L, 4000L));
        }
    }
    WriteText(p, layer, FGlyphs, font, width);
}

void TPdfPaintEngine::WriteText(const QPointF& p, TFace& face, const std::vector<quint32>& glyphs, const QFont& font,
                                double width)
{
    if (glyphs.empty())
        return;
    double natural = 0;
    for (const quint32 g : glyphs)
        natural += face.Advance(g);
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * FDpi / 72;
    natural *= size / face.UnitsPerEm;
    // The run spans exactly the width the layout measured for it.
    const double stretch = natural > 0 && width > 0 ? width / natural : 1;

    PrepareClip();
    PrepareFill(FPen.color().rgb());
    PrepareAlpha(FSaid.AlphaState ? FSaid.AlphaState >> 8 : 255, FPen.color().alpha());
    BeginTransform();
    C("BT\n");
    if (FSaid.Font != &face || FSaid.FontSize != size) {
        C("/");
        FContent += face.Name;
        FContent += ' ';
        AppendNum(FContent, size);
        C(" Tf\n");
        FSaid.Font = &face;
        FSaid.FontSize = size;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(stretch * 1e5) / 1e5);
    FContent.append(buf, r.ptr);
    C(" 0 0 -1 ");
    Point(p.x(), p.y());
    // A text layer is neither filled nor stroked; the mode is set back at
    // once, so every other run can count on the default.
    C(face.Layer ? " Tm 3 Tr <" : " Tm <");
    for (const quint32 g : glyphs)
        AppendHex4(FContent, g);
    C(face.Layer ? "> Tj 0 Tr\nET\n" : "> Tj\nET\n");
    EndTransform();
    MaybeFlush();
}

// ---- the device

TPdfWriter::TPdfWriter(QIODevice* out, QSize pixels, int dpi, QSizeF paper, const QString& title)
    : FEngine(std::make_unique<TPdfPaintEngine>(out, pixels, dpi, paper, title)), FPixels(pixels), FDpi(dpi)
{
}

TPdfWriter::~TPdfWriter() = default;

QPaintEngine* TPdfWriter::paintEngine() const
{
    return FEngine.get();
}

void TPdfWriter::NewPage()
{
    FEngine->NewPage();
}

bool TPdfWriter::DrawTextRun(QPainter& painter, const QPointF& at, const QString& text, double width)
{
    // The run is drawn in the pen, transform and clip the painter holds now.
    FEngine->syncState();
    return FEngine->DrawTextRun(at, text, painter.font(), width);
}

bool TPdfWriter::Ok() const
{
    return FEngine->Ok();
}

QString TPdfWriter::ErrorString() const
{
    return FEngine->ErrorString();
}

int TPdfWriter::metric(PaintDeviceMetric metric) const
{
    return vectorout::PageMetric(metric, FPixels, FDpi);
}
