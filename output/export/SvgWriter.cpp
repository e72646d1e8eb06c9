#include "output/export/SvgWriter.h"
#include "output/export/VectorOutput.h"

#include <QBuffer>
#include <QFont>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QRegion>
#include <QTextItem>
#include <QTransform>
#include <bitset>
#include <charconv>
#include <map>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using vectorout::AppendInt;
using vectorout::AppendNum;

// Output is handed to the device in pieces of about this size.
constexpr size_t FlushSize = 1 << 20;

void AppendHex2(std::string& s, int v)
{
    static const char digits[] = "0123456789abcdef";
    s += digits[(v >> 4) & 15];
    s += digits[v & 15];
}

void AppendColor(std::string& s, const QColor& c)
{
    s += '#';
    AppendHex2(s, c.red());
    AppendHex2(s, c.green());
    AppendHex2(s, c.blue());
    s += '"';
}

// A colour attribute's value (its closing quote included) and, for a colour
// that is not opaque, the attribute KIND-opacity that goes with it.
void AppendColorAndOpacity(std::string& s, const QColor& c, const char* kind)
{
    AppendColor(s, c);
    if (c.alpha() != 255) {
        s += ' ';
        s += kind;
        s += "-opacity=\"";
        AppendNum(s, c.alphaF());
        s += '"';
    }
}

// Text for element content and attribute values, as UTF-8. Characters XML
// cannot carry (controls other than tab and line ends, lone surrogates, the
// non-characters U+FFFE and U+FFFF) are left out or replaced, so that every
// reader can open the file; Qt encodes the rest.
void AppendEscaped(std::string& s, const QString& text)
{
    auto plain = [](char16_t c) {
        if (c < 0x80)
            return (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') && c != '&' && c != '<' && c != '>' && c != '"';
        return !QChar::isSurrogate(c) && c != 0xFFFE && c != 0xFFFF;
    };
    const qsizetype n = text.size();
    const QChar* p = text.constData();
    qsizetype i = 0;
    while (i < n && plain(p[i].unicode()))
        ++i;
    if (i == n) {
        const QByteArray utf8 = text.toUtf8();
        s.append(utf8.constData(), std::size_t(utf8.size()));
        return;
    }
    QString clean(p, i);
    clean.reserve(n + 16);
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        switch (c) {
        case '&': clean += u"&amp;"; continue;
        case '<': clean += u"&lt;"; continue;
        case '>': clean += u"&gt;"; continue;
        case '"': clean += u"&quot;"; continue;
        default: break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            clean += p[i];
            clean += p[++i];
        } else if (plain(c)) {
            clean += p[i];
        } else if (c >= 0x80) {
            clean += QChar::ReplacementCharacter;
        }
    }
    const QByteArray utf8 = clean.toUtf8();
    s.append(utf8.constData(), std::size_t(utf8.size()));
}

const char* CapName(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::SquareCap: return "square";
    case Qt::RoundCap: return "round";
    default: return "butt";
    }
}

const char* JoinName(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::BevelJoin: return "bevel";
    case Qt::RoundJoin: return "round";
    default: return "miter";
    }
}

} // namespace

class TSvgPaintEngine : public vectorout::TVectorPaintEngine<TSvgPaintEngine> {
public:
    TSvgPaintEngine(QIODevice* out, QSize size, const QString& title)
        : TVectorPaintEngine(PaintEngineFeatures(QPaintEngine::AllFeatures) & ~PaintEngineFeatures(
                           QPaintEngine::PatternBrush | QPaintEngine::PerspectiveTransform
                           | QPaintEngine::ConicalGradientFill | QPaintEngine::PorterDuff))
        , FOut(out), FSize(size), FTitle(title)
    {
    }

    bool begin(QPaintDevice*) override;
    bool end() override;
    Type type() const override { return QPaintEngine::SVG; }
    void updateState(const QPaintEngineState& state) override;

    void drawEllipse(const QRectF& r) override;
    void drawPath(const QPainterPath& path) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    // A label as its characters, in FONT and the pen colour.
    void WriteText(const QPointF& p, const QString& text, const QFont& font);
    // True when FONT itself has a letter for every character of TEXT, all of
    // them from scripts written left to right without joining marks: the
    // painter hands such text over in one piece.
    bool FontDrawsAlone(const QFont& font, const QString& text);
    // A label the painter has not handed over, written in the engine's
    // transform and clip when the painter's (TRANSFORM, CLIPPED) are the same;
    // false, with nothing written, when they are not.
    bool WriteLabel(const QPointF& p, const QString& text, const QFont& font, const QPen& pen,
                    const QTransform& transform, bool clipped);

    bool Ok() const { return FError.isEmpty(); }
    QString ErrorString() const { return FError; }

private:
    // What an element needs of the group around it.
    enum Needs { NeedStroke = 1, NeedFont = 2 };

    void Flush();
    void Write(const char* s) { FBuf += s; }
    void X(double x) { AppendNum(FBuf, x + FDx); }
    void Y(double y) { AppendNum(FBuf, y + FDy); }
    // The place attributes, the value of the last one left open.
    void At(double x, double y)
    {
        Write(" x=\"");
        X(x);
        Write("\" y=\"");
        Y(y);
    }
    void Box(const QRectF& r)
    {
        At(r.x(), r.y());
        Write("\" width=\"");
        AppendNum(FBuf, r.width());
        Write("\" height=\"");
        AppendNum(FBuf, r.height());
    }
    void Point(double x, double y)
    {
        X(x);
        FBuf += ',';
        Y(y);
    }

    void SetPen(const QPen& pen);
    void SetBrush(const QBrush& brush);
    int HatchPattern(const QBrush& brush);
    void SetFont(const QFont& font);
    void SetTransform(const QTransform& xf);
    void SetClip(const QPainterPath& path, Qt::ClipOperation op);

    bool Stroked() const { return FPen.style() != Qt::NoPen; }
    // Closes the current group when it does not suit the next element and
    // opens one with the pen, font, transform and clip in force.
    void Group(int needs);
    void CloseGroup();
    void WriteClip();
    // Starts an element: the group, "<tag", its fill and what the group's
    // pen does not say for it. FILLED is false for figures without inside.
    void Begin(const char* tag, bool filled);
    void WriteGradient(const QGradient& g);
    void WritePathData(const QPainterPath& path);
    // Ends an element's attributes, handing a full buffer to the device.
    void End()
    {
        Write("\"/>\n");
        if (FBuf.size() > FlushSize)
            Flush();
    }
    friend class vectorout::TVectorPaintEngine<TSvgPaintEngine>;
    template <class Rect>
    void WriteRects(const Rect* rects, int count);
    template <class Line>
    void WriteLines(const Line* lines, int count);
    template <class Point_>
    void WritePolygon(const Point_* points, int count, PolygonDrawMode mode);
    template <class Point_>
    void WritePoints(const Point_* points, int count);

    QIODevice* FOut;
    QSize FSize;
    QString FTitle;
    std::string FBuf;
    QString FError;

    QPen FPen;
    QBrush FBrush;
    QFont FFont;
    std::string FPenAttrs;   // stroke attributes of the pen in force
    std::string FFontAttrs;  // font attributes of the painter's font
    std::string FFill;       // the fill attribute of the brush in force
    bool FFillWritten = true;  // a gradient's definition is out
    double FGradientDx = 0, FGradientDy = 0;  // the move it was written for
    bool FCosmetic = false;
    QTransform FTransform;       // the transform in force
    std::string FTransformAttr;  // a transform beyond a move, or empty
    double FDx = 0, FDy = 0;     // a move, added to coordinates instead

    bool FSmoothPictures = false;  // stretched pictures are smoothed, not blocky

    bool FClipOn = false;
    bool FClipSet = false;  // a clip was given, perhaps empty, perhaps disabled
    QPainterPath FClip;  // in device coordinates
    int FClipId = 0;     // the clip path written for FClip, 0 when not yet
    int FNextId = 1;

    std::map<std::pair<int, QRgb>, int> FHatches;  // pattern ids by style and colour

    // Which characters the font last asked about has letters for.
    static constexpr char16_t CoverageEnd = 0x250;  // the Latin letters end here
    QFont FCoverageFont;
    QRawFont FCoverage;
    std::bitset<CoverageEnd> FCoverageKnown, FCovered;

    bool FGroupOpen = false;
    std::string FGroupPen, FGroupFont, FGroupTransform;
    int FGroupClip = 0;
};

bool TSvgPaintEngine::begin(QPaintDevice*)
{
    FBuf.reserve(FlushSize + FlushSize / 4);
    char head[400];
    // The page size in millimetres at 96 dots per inch.
    std::snprintf(head, sizeof head,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                  "<svg width=\"%gmm\" height=\"%gmm\" viewBox=\"0 0 %d %d\"\n"
                  " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                  " version=\"1.1\" xml:space=\"preserve\">\n",
                  FSize.width() * 25.4 / 96, FSize.height() * 25.4 / 96, FSize.width(), FSize.height());
    FBuf += head;
    Write("<title>");
    AppendEscaped(FBuf, FTitle);
    Write("</title>\n");
    SetPen(QPen());
    SetBrush(QBrush());
    SetFont(FFont);
    return true;
}

bool TSvgPaintEngine::end()
{
    CloseGroup();
    Write("</svg>\n");
    Flush();
    return Ok();
}

void TSvgPaintEngine::Flush()
{
    if (FBuf.empty())
        return;
    if (FError.isEmpty() && FOut->write(FBuf.data(), qint64(FBuf.size())) != qint64(FBuf.size()))
        FError = FOut->errorString();
    FBuf.clear();
}

// ---- state

void TSvgPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen)
        SetPen(state.pen());
    if (flags & DirtyBrush)
        SetBrush(state.brush());
    if ((flags & DirtyFont) && !(state.font() == FFont)) {
        FFont = state.font();
        SetFont(FFont);
    }
    vectorout::ForEachClipSet(state, [this](const QPainterPath& path, Qt::ClipOperation op) { SetClip(path, op); });
    if (flags & DirtyClipEnabled)
        FClipOn = state.isClipEnabled() && FClipSet;
    if (flags & DirtyTransform)
        SetTransform(state.transform());
    if (flags & DirtyHints)
        FSmoothPictures = state.renderHints().testFlag(QPainter::SmoothPixmapTransform);
}

void TSvgPaintEngine::SetPen(const QPen& pen)
{
    FPen = pen;
    std::string& a = FPenAttrs;
    a.clear();
    if (pen.style() == Qt::NoPen) {
        a = "stroke=\"none\"";
        FCosmetic = false;
        return;
    }
    a = "stroke=\"";
    AppendColorAndOpacity(a, pen.color(), "stroke");
    FCosmetic = pen.isCosmetic() || pen.widthF() == 0;
    const double width = pen.widthF() == 0 ? 1 : pen.widthF();
    a += " stroke-width=\"";
    AppendNum(a, width);
    a += "\" stroke-linecap=\"";
    a += CapName(pen.capStyle());
    a += "\" stroke-linejoin=\"";
    a += JoinName(pen.joinStyle());
    a += '"';
    if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin) {
        a += " stroke-miterlimit=\"";
        AppendNum(a, pen.miterLimit());
        a += '"';
    }
    if (pen.style() != Qt::SolidLine) {
        // Dash lengths are in pen widths.
        const QList<qreal> dashes = pen.dashPattern();
        if (!dashes.isEmpty()) {
            a += " stroke-dasharray=\"";
            for (qsizetype i = 0; i < dashes.size(); ++i) {
                if (i)
                    a += ',';
                AppendNum(a, dashes[i] * width);
            }
            a += '"';
            if (pen.dashOffset() != 0) {
                a += " stroke-dashoffset=\"";
                AppendNum(a, pen.dashOffset() * width);
                a += '"';
            }
        }
    }
}

void TSvgPaintEngine::SetBrush(const QBrush& brush)
{
    FBrush = brush;
    FFill = " fill=\"";
    FFillWritten = true;
    switch (brush.style()) {
    case Qt::SolidPattern:
        AppendColorAndOpacity(FFill, brush.color(), "fill");
        break;
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
        // Defined where it is used, as its points move with the element.
        FFillWritten = false;
        break;
    default:
        if (brush.style() >= Qt::Dense1Pattern && brush.style() <= Qt::DiagCrossPattern) {
            FFill += "url(#p";
            AppendInt(FFill, HatchPattern(brush));
            FFill += ")\"";
        } else {
            // Pictures as brushes cannot be said here and draw no fill.
            FFill += "none\"";
        }
        break;
    }
}

// The 8 x 8 pixel tile of a hatched brush, its pixels in the brush colour,
// lying on the page as the painter lays it.
int TSvgPaintEngine::HatchPattern(const QBrush& brush)
{
    const auto key = std::make_pair(int(brush.style()), brush.color().rgba());
    if (const auto it = FHatches.find(key); it != FHatches.end())
        return it->second;
    const QImage tile = vectorout::HatchTile(brush.style());
    const int id = FNextId++;
    FHatches.emplace(key, id);
    Write("<defs><pattern id=\"p");
    AppendInt(FBuf, id);
    Write("\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\"><path stroke=\"none\" fill=\"");
    AppendColorAndOpacity(FBuf, brush.color(), "fill");
    Write(" d=\"");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (qRed(tile.pixel(x, y)) < 128) {
                FBuf += 'M';
                AppendInt(FBuf, x);
                FBuf += ',';
                AppendInt(FBuf, y);
                FBuf += "h1v1h-1z";
            }
    Write("\"/></pattern></defs>\n");
    return id;
}

void TSvgPaintEngine::SetFont(const QFont& font)
{
    std::string& a = FFontAttrs;
    a = "font-family=\"";
    AppendEscaped(a, font.family());
    a += "\" font-size=\"";
    // Sizes are pixels at 96 dots per inch.
    AppendNum(a, font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF() * 96 / 72);
    a += "\" font-weight=\"";
    AppendInt(a, font.weight());
    a += "\" font-style=\"";
    a += font.italic() ? "italic\"" : "normal\"";
}

void TSvgPaintEngine::SetTransform(const QTransform& xf)
{
    FTransform = xf;
    if (xf.type() <= QTransform::TxTranslate) {
        FTransformAttr.clear();
        FDx = xf.dx();
        FDy = xf.dy();
        return;
    }
    FDx = FDy = 0;
    std::string& a = FTransformAttr;
    a = "transform=\"matrix(";
    const double m[] = {xf.m11(), xf.m12(), xf.m21(), xf.m22(), xf.dx(), xf.dy()};
    for (int i = 0; i < 6; ++i) {
        if (i)
            a += ',';
        // Six places: the turning parts are small numbers.
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, std::round(m[i] * 1e6) / 1e6);
        a.append(buf, r.ptr);
    }
    a += ")\"";
}

void TSvgPaintEngine::SetClip(const QPainterPath& path, Qt::ClipOperation op)
{
    QPainterPath next;
    if (!vectorout::NextClip(FClipOn, FClip, path, op, FSize, next)) {
        FClipOn = FClipSet = false;
        FClip = QPainterPath();
        FClipId = 0;
        return;
    }
    if (FClipOn && next == FClip)
        return;
    // An empty clip is kept: it hides everything.
    FClip = next;
    FClipOn = FClipSet = true;
    FClipId = 0;
}

// ---- groups

void TSvgPaintEngine::CloseGroup()
{
    if (FGroupOpen)
        Write("</g>\n");
    FGroupOpen = false;
}

void TSvgPaintEngine::WriteClip()
{
    FClipId = FNextId++;
    Write("<defs><clipPath id=\"c");
    AppendInt(FBuf, FClipId);
    Write("\"><path d=\"");
    WritePathData(FClip);
    Write("\" clip-rule=\"");
    Write(FClip.fillRule() == Qt::OddEvenFill ? "evenodd" : "nonzero");
    Write("\"/></clipPath></defs>\n");
}

void TSvgPaintEngine::Group(int needs)
{
    const int clip = FClipOn ? (FClipId ? FClipId : -1) : 0;
    if (FGroupOpen && FGroupClip == clip && FGroupTransform == FTransformAttr
        && (!(needs & NeedStroke) || FGroupPen == FPenAttrs) && (!(needs & NeedFont) || FGroupFont == FFontAttrs))
        return;
    // What the element does not need is kept from the group before, so that
    // a run of figures with text between them stays in one group.
    const bool had = FGroupOpen || !FGroupPen.empty();
    CloseGroup();
    if (FClipOn && !FClipId) {
        // The clip path is drawn in device coordinates; the group's moves
        // are added to the coordinates of its elements, not to the clip.
        const double dx = FDx, dy = FDy;
        FDx = FDy = 0;
        WriteClip();
        FDx = dx;
        FDy = dy;
    }
    FGroupOpen = true;
    if ((needs & NeedStroke) || !had)
        FGroupPen = FPenAttrs;
    if ((needs & NeedFont) || !had)
        FGroupFont = FFontAttrs;
    FGroupTransform = FTransformAttr;
    FGroupClip = FClipOn ? FClipId : 0;
    Write("<g ");
    FBuf += FGroupPen;
    FBuf += ' ';
    FBuf += FGroupFont;
    if (FClipOn) {
        Write(" clip-path=\"url(#c");
        AppendInt(FBuf, FClipId);
        Write(")\"");
    }
    if (!FTransformAttr.empty()) {
        FBuf += ' ';
        FBuf += FTransformAttr;
    }
    Write(">\n");
}

void TSvgPaintEngine::WriteGradient(const QGradient& g)
{
    const int id = FNextId++;
    FFill = " fill=\"url(#g";
    AppendInt(FFill, id);
    FFill += ")\"";
    FGradientDx = FDx;
    FGradientDy = FDy;
    const bool box = g.coordinateMode() == QGradient::ObjectBoundingMode || g.coordinateMode() == QGradient::ObjectMode;
    // Gradient points are in the element's coordinates, moves included.
    const double dx = box ? 0 : FDx, dy = box ? 0 : FDy;
    auto num = [this](double v) { AppendNum(FBuf, v); };
    // Each attribute closes the one before it: the element's id is open.
    auto attr = [&](const char* name, double v) {
        Write(name);
        num(v);
    };
    if (g.type() == QGradient::LinearGradient) {
        const auto& lg = static_cast<const QLinearGradient&>(g);
        Write("<defs><linearGradient id=\"g");
        AppendInt(FBuf, id);
        attr("\" x1=\"", lg.start().x() + dx);
        attr("\" y1=\"", lg.start().y() + dy);
        attr("\" x2=\"", lg.finalStop().x() + dx);
        attr("\" y2=\"", lg.finalStop().y() + dy);
    } else {
        const auto& rg = static_cast<const QRadialGradient&>(g);
        Write("<defs><radialGradient id=\"g");
        AppendInt(FBuf, id);
        attr("\" cx=\"", rg.center().x() + dx);
        attr("\" cy=\"", rg.center().y() + dy);
        attr("\" r=\"", rg.radius());
        attr("\" fx=\"", rg.focalPoint().x() + dx);
        attr("\" fy=\"", rg.focalPoint().y() + dy);
    }
    Write(box ? "\" gradientUnits=\"objectBoundingBox\"" : "\" gradientUnits=\"userSpaceOnUse\"");
    if (g.spread() == QGradient::ReflectSpread)
        Write(" spreadMethod=\"reflect\"");
    else if (g.spread() == QGradient::RepeatSpread)
        Write(" spreadMethod=\"repeat\"");
    if (!FBrush.transform().isIdentity()) {
        const QTransform& t = FBrush.transform();
        Write(" gradientTransform=\"matrix(");
        const double m[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
        for (int i = 0; i < 6; ++i) {
            if (i)
                FBuf += ',';
            num(m[i]);
        }
        Write(")\"");
    }
    Write(">");
    for (const QGradientStop& stop : g.stops()) {
        Write("<stop offset=\"");
        num(stop.first);
        Write("\" stop-color=\"");
        AppendColorAndOpacity(FBuf, stop.second, "stop");
        Write("/>");
    }
    Write(g.type() == QGradient::LinearGradient ? "</linearGradient></defs>\n" : "</radialGradient></defs>\n");
}

void TSvgPaintEngine::Begin(const char* tag, bool filled)
{
    const bool stroked = Stroked();
    Group(stroked ? NeedStroke : 0);
    if (filled && (!FFillWritten || (FBrush.gradient() && (FGradientDx != FDx || FGradientDy != FDy)))) {
        FFillWritten = true;
        if (const QGradient* g = FBrush.gradient())
            WriteGradient(*g);
    }
    FBuf += '<';
    FBuf += tag;
    if (filled)
        FBuf += FFill;
    else
        Write(" fill=\"none\"");
    if (!stroked) {
        if (FGroupPen != FPenAttrs)
            Write(" stroke=\"none\"");
    } else if (FCosmetic) {
        // One device pixel however the picture is scaled, as on the screen.
        Write(" vector-effect=\"non-scaling-stroke\"");
    }
}

// ---- figures

template <class Rect>
void TSvgPaintEngine::WriteRects(const Rect* rects, int count)
{
    for (int i = 0; i < count; ++i) {
        const Rect r = rects[i].normalized();
        Begin("rect", true);
        Box(r);
        End();
    }
}

template <class Line>
void TSvgPaintEngine::WriteLines(const Line* lines, int count)
{
    if (count <= 0 || !Stroked())
        return;
    Begin("path", false);
    Write(" d=\"");
    for (int i = 0; i < count; ++i) {
        FBuf += 'M';
        Point(lines[i].x1(), lines[i].y1());
        FBuf += 'L';
        Point(lines[i].x2(), lines[i].y2());
    }
    End();
}

void TSvgPaintEngine::drawEllipse(const QRectF& rect)
{
    const QRectF r = rect.normalized();
    Begin("ellipse", true);
    Write(" cx=\"");
    X(r.center().x());
    Write("\" cy=\"");
    Y(r.center().y());
    Write("\" rx=\"");
    AppendNum(FBuf, r.width() / 2);
    Write("\" ry=\"");
    AppendNum(FBuf, r.height() / 2);
    End();
}

void TSvgPaintEngine::WritePathData(const QPainterPath& path)
{
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            FBuf += 'M';
            break;
        case QPainterPath::LineToElement:
            FBuf += 'L';
            break;
        case QPainterPath::CurveToElement:
            FBuf += 'C';
            break;
        case QPainterPath::CurveToDataElement:
            FBuf += ' ';
            break;
        }
        Point(e.x, e.y);
    }
}

void TSvgPaintEngine::drawPath(const QPainterPath& path)
{
    if (path.isEmpty())
        return;
    Begin("path", true);
    if (path.fillRule() == Qt::OddEvenFill && FBrush.style() != Qt::NoBrush)
        Write(" fill-rule=\"evenodd\"");
    Write(" d=\"");
    WritePathData(path);
    End();
}

template <class Point_>
void TSvgPaintEngine::WritePolygon(const Point_* points, int count, PolygonDrawMode mode)
{
    if (count <= 0)
        return;
    const bool line = mode == PolylineMode;
    Begin(line ? "polyline" : "polygon", !line);
    if (mode == OddEvenMode && FBrush.style() != Qt::NoBrush)
        Write(" fill-rule=\"evenodd\"");
    Write(" points=\"");
    for (int i = 0; i < count; ++i) {
        if (i)
            FBuf += ' ';
        Point(points[i].x(), points[i].y());
    }
    End();
}

// A point is the pixel below and right of it, in the pen colour.
template <class Point_>
void TSvgPaintEngine::WritePoints(const Point_* points, int count)
{
    if (count <= 0 || !Stroked())
        return;
    Group(0);
    Write("<path stroke=\"none\" fill=\"");
    AppendColor(FBuf, FPen.color());
    Write(" d=\"");
    for (int i = 0; i < count; ++i) {
        FBuf += 'M';
        Point(std::floor(points[i].x()), std::floor(points[i].y()));
        FBuf += "h1v1h-1z";
    }
    End();
}

// ---- pictures and text

void TSvgPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr)
{
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void TSvgPaintEngine::drawImage(const QRectF& rect, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags)
{
    if (image.isNull())
        return;
    const QRect source = sr.toAlignedRect();
    const QImage part = source == image.rect() ? image : image.copy(source);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!part.save(&buffer, "PNG"))
        return;
    const QRectF r = rect.normalized();
    Group(0);
    Write("<image");
    Box(r);
    Write("\" preserveAspectRatio=\"none\"");
    if (!FSmoothPictures)
        Write(" image-rendering=\"optimizeSpeed\"");
    Write(" xlink:href=\"data:image/png;base64,");
    const QByteArray base64 = png.toBase64();
    FBuf.append(base64.constData(), size_t(base64.size()));
    Write("\"/>\n");
    Flush();
}

void TSvgPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    WriteText(p, textItem.text(), textItem.font());
}

void TSvgPaintEngine::WriteText(const QPointF& p, const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return;
    if (!(font == FFont)) {
        FFont = font;
        SetFont(FFont);
    }
    Group(NeedFont);
    // Text is filled in the pen colour and never outlined.
    Write("<text fill=\"");
    AppendColorAndOpacity(FBuf, FPen.color(), "fill");
    if (FGroupPen != "stroke=\"none\"")
        Write(" stroke=\"none\"");
    At(p.x(), p.y());
    Write("\">");
    AppendEscaped(FBuf, text);
    Write("</text>\n");
    if (FBuf.size() > FlushSize)
        Flush();
}

bool TSvgPaintEngine::FontDrawsAlone(const QFont& font, const QString& text)
{
    if (!(font == FCoverageFont) || !FCoverage.isValid()) {
        FCoverageFont = font;
        FCoverage = QRawFont::fromFont(font);
        FCoverageKnown.reset();
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u >= CoverageEnd)
            return false;
        if (!FCoverageKnown[u]) {
            FCoverageKnown.set(u);
            FCovered.set(u, FCoverage.supportsCharacter(c));
        }
        if (!FCovered[u])
            return false;
    }
    return true;
}

bool TSvgPaintEngine::WriteLabel(const QPointF& p, const QString& text, const QFont& font, const QPen& pen,
                                 const QTransform& transform, bool clipped)
{
    if (clipped || FClipOn || !(transform == FTransform))
        return false;
    // The painter hands its pen over before its next figure, and believes
    // until then that the engine holds the pen it had.
    const QPen before = FPen;
    const bool otherPen = !(pen == FPen);
    if (otherPen)
        SetPen(pen);
    WriteText(p, text, font);
    if (otherPen)
        SetPen(before);
    return true;
}

// ---- the device

TSvgWriter::TSvgWriter(QIODevice* out, QSize size, const QString& title)
    : FEngine(std::make_unique<TSvgPaintEngine>(out, size, title)), FSize(size)
{
}

TSvgWriter::~TSvgWriter() = default;

QPaintEngine* TSvgWriter::paintEngine() const
{
    return FEngine.get();
}

namespace {

// What the painter would hand to the engine in one piece, at the point it was
// given, in its font, as far as its state tells: text running left to right
// (as Latin text does when its direction is left to the text), no background
// or lines drawn with it, no letters changed in size, and well short of the
// length at which the painter splits a run.
bool PainterDrawsInOnePiece(const QPainter& painter, const QString& text)
{
    if (text.size() > 1000 || painter.layoutDirection() == Qt::RightToLeft
        || painter.backgroundMode() != Qt::TransparentMode)
        return false;
    const QFont& font = painter.font();
    return !font.underline() && !font.strikeOut() && !font.overline() && font.capitalization() == QFont::MixedCase;
}

} // namespace

bool TSvgWriter::DrawTextRun(QPainter& painter, const QPointF& at, const QString& text, double)
{
    // Labels the painter would split, and labels under a transform or clip
    // the engine does not hold yet, are left to the painter.
    if (text.isEmpty() || painter.pen().style() == Qt::NoPen)
        return true;
    return PainterDrawsInOnePiece(painter, text) && FEngine->FontDrawsAlone(painter.font(), text)
        && FEngine->WriteLabel(at, text, painter.font(), painter.pen(), painter.combinedTransform(),
                               painter.hasClipping());
}

bool TSvgWriter::Ok() const
{
    return FEngine->Ok();
}

QString TSvgWriter::ErrorString() const
{
    return FEngine->ErrorString();
}

int TSvgWriter::metric(PaintDeviceMetric metric) const
{
    return vectorout::PageMetric(metric, FSize, 96);
}
