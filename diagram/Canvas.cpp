#include "diagram/Canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <array>
#include <optional>
#include <cmath>

#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "diagram/TextRunSink.h"

QColor ToQColor(TColor color)
{
    TColor c = ColorToRGB(color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

// What a drawing font is made from; the same key makes the same font.
struct TFontKey {
    QString Name;
    int PixelHeight = 0;
    TFontStyles Style;
    bool FixedPitch = false;
    friend bool operator==(const TFontKey&, const TFontKey&) = default;
};

struct TCanvas::State {
    QPainter* Painter = nullptr;
    std::unique_ptr<QPainter> OwnPainter;
    QTransform Base;
    QRegion Clip;
    QRegion BaseClip;
    bool HasBaseClip = false;
    // The font last made for the painter, its metrics and the widths measured
    // with it: a text cell measures each line for wrapping, for placing and
    // for drawing, and shaping the same text again gives the same width.
    TFontKey FontKey;
    QFont Font;
    std::unique_ptr<QFontMetrics> Metrics;
    QHash<QString, int> Widths;
    TTextRunSink* TextRuns = nullptr;  // the device, when it takes labels as characters
};

namespace {

QPainter::CompositionMode CompositionFor(TPenMode mode)
{
    switch (mode) {
    case pmBlack: return QPainter::RasterOp_ClearDestination;
    case pmWhite: return QPainter::RasterOp_SetDestination;
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmCopy:
    case pmNop:
        break;
    }
    return QPainter::CompositionMode_SourceOver;
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case bsSolid: return Qt::SolidPattern;
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

QBrush QtBrush(const TBrush& brush)
{
    return QBrush(ToQColor(brush.Color()), QtBrushStyle(brush.Style()));
}

// The one-pixel solid pen of figures. Text takes its colour from the pen
// alone; drawn with this pen rather than one of its own, text between
// outlines changes no pen, which a printed page would record every time.
QPen ThinPen(const QColor& color)
{
    QPen pen(color);
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QPolygon ToQPolygon(const TPointArray& points)
{
    QPolygon poly;
    poly.reserve(int(points.size()));
    for (const TPoint& p : points)
        poly << QPoint(p.X, p.Y);
    return poly;
}

// The figure rectangle of (L, T, R, B): its outline runs through L..R-1, and
// without a pen the fill covers L..R-2, as the window system's figures do.
QRectF FigureRect(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return QRectF(left, top, right - left - 1, bottom - top - 1);
}

// Pixels are filled when their centres lie inside: a curved figure without a
// pen is widened by just under half a pixel so that its extreme rows and
// columns are filled as the outline would have reached them.
QRectF FillOnlyRect(const QRectF& r)
{
    return r.adjusted(-0.49, -0.49, 0.49, 0.49);
}

// Angle in degrees, counter-clockwise on the screen, of a point seen from a centre.
double RayAngle(double cx, double cy, double x, double y)
{
    if (x == cx && y == cy)
        return 0;
    return std::atan2(-(y - cy), x - cx) * 180.0 / M_PI;
}

} // namespace

// ---- life

TCanvas::TCanvas(QPaintDevice* device)
    : FState(std::make_unique<State>())
    , FPen(std::make_unique<TPen>())
    , FBrush(std::make_unique<TBrush>())
    , FFont(std::make_unique<TFont>())
{
    FState->OwnPainter = std::make_unique<QPainter>(device);
    FState->Painter = FState->OwnPainter.get();
    if (device && device->devType() == QInternal::Printer)
        FFontPixelsPerInch = device->logicalDpiY();
    FState->Painter->setRenderHint(QPainter::Antialiasing, false);
    FState->Painter->setBackgroundMode(Qt::TransparentMode);
    FState->Base = FState->Painter->transform();
    FState->TextRuns = dynamic_cast<TTextRunSink*>(device);
}

TCanvas::TCanvas(QPainter* painter)
    : FState(std::make_unique<State>())
    , FPen(std::make_unique<TPen>())
    , FBrush(std::make_unique<TBrush>())
    , FFont(std::make_unique<TFont>())
{
    FState->Painter = painter;
    painter->save();
    if (painter->device() && painter->device()->devType() == QInternal::Printer)
        FFontPixelsPerInch = painter->device()->logicalDpiY();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBackgroundMode(Qt::TransparentMode);
    FState->Base = painter->transform();
    FState->TextRuns = dynamic_cast<TTextRunSink*>(painter->device());
    if (painter->hasClipping()) {
        // What the painter was limited to stays the limit.
        FState->BaseClip = painter->clipRegion();
        FState->HasBaseClip = true;
    }
}

TCanvas::~TCanvas()
{
    if (FState->OwnPainter) {
        if (FState->OwnPainter->isActive())
            FState->OwnPainter->end();
    } else {
        FState->Painter->restore();
    }
}

QPainter* TCanvas::Painter() const
{
    return FState->Painter;
}

QPaintDevice* TCanvas::Device() const
{
    return FState->Painter->device();
}

void TCanvas::SetFontPixelsPerInch(int value)
{
    if (value > 0)
        FFontPixelsPerInch = value;
}

void TCanvas::SetPenScale(double value)
{
    if (value > 0)
        FPenScale = value;
}

int TCanvas::FontPixelHeight() const
{
    int h = FFont->Height();
    if (FFontPixelsPerInch != TFont::PixelsPerInch)
        h = -qm::Round(double(FFont->Size()) * FFontPixelsPerInch / 72.0);
    if (h < 0)
        return -h;
    if (h == 0)
        return qm::Round(8.0 * FFontPixelsPerInch / 72.0);
    // A positive height is the cell height, leading included: find the
    // character height that gives it.
    QFont f(FFont->Name());
    f.setPixelSize(h);
    QFontMetrics fm(f);
    return std::max(1, qm::Round(double(h) * h / std::max(1, fm.height())));
}

// ---- tools

bool TCanvas::PreparePen(bool)
{
    QPainter& p = *FState->Painter;
    TPenStyle style = FPen->Style();
    if (style == psClear) {
        p.setPen(Qt::NoPen);
        return false;
    }
    QColor color = ToQColor(FPen->Color());
    const int width = std::max(FPen->Width(), 1);
    QPen pen = ThinPen(color);
    if (width > 1 || FPenScale != 1) {
        // Wider than a pixel: a pen of its width in drawing units, on a page
        // as many device pixels as the page's scale makes of one unit.
        pen.setWidthF(width * FPenScale);
        if (width > 1) {
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
        }
    }
    // Dash lengths are in pen widths (pixels for a one-pixel pen), so a wide
    // pen dashes in proportion to its width; the thin pen's lengths are the
    // window system's cosmetic dash patterns.
    switch (style) {
    case psDash: pen.setDashPattern({18, 6}); break;
    case psDot: pen.setDashPattern({3, 3}); break;
    case psDashDot: pen.setDashPattern({9, 6, 3, 6}); break;
    case psDashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    case psAlternate: pen.setDashPattern({1, 1}); break;
    default: break;
    }
    // Round ends would grow into the gaps.
    if (pen.style() != Qt::SolidLine)
        pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    return true;
}

void TCanvas::PrepareBrush()
{
    // The painter takes any brush it is given as a change, and a printed page
    // then records the same fill colour before every figure.
    const QBrush brush = QtBrush(*FBrush);
    if (FState->Painter->brush() != brush)
        FState->Painter->setBrush(brush);
}

bool TCanvas::PrepareFigure()
{
    if (FPen->Mode() == pmNop)
        return false;
    FState->Painter->setCompositionMode(CompositionFor(FPen->Mode()));
    PreparePen();
    PrepareBrush();
    return true;
}

void TCanvas::PrepareFont()
{
    State& st = *FState;
    TFontKey key{FFont->Name(), std::max(1, FontPixelHeight()), FFont->Style(), FFont->Pitch() == fpFixed};
    if (!st.Metrics || !(key == st.FontKey)) {
        QFont f(key.Name);
        f.setPixelSize(key.PixelHeight);
        f.setBold(key.Style.Contains(fsBold));
        f.setItalic(key.Style.Contains(fsItalic));
        f.setUnderline(key.Style.Contains(fsUnderline));
        f.setStrikeOut(key.Style.Contains(fsStrikeOut));
        if (key.FixedPitch)
            f.setFixedPitch(true);
        st.Painter->setFont(f);
        // The painter completes the font from its device; measure what it draws.
        st.Font = st.Painter->font();
        st.FontKey = std::move(key);
        st.Metrics = std::make_unique<QFontMetrics>(st.Font, Device());
        st.Widths.clear();
    } else if (!(st.Painter->font() == st.Font)) {
        // Graphics that draw themselves may have left another font behind.
        st.Painter->setFont(st.Font);
    }
}

int TCanvas::PreparedTextWidth(const QString& text) const
{
    State& st = *FState;
    auto it = st.Widths.constFind(text);
    if (it != st.Widths.constEnd())
        return *it;
    const int width = st.Metrics->horizontalAdvance(text);
    // Labels are short and few repeat; the cache only has to outlive a cell.
    if (st.Widths.size() >= 256)
        st.Widths.clear();
    st.Widths.insert(text, width);
    return width;
}

// ---- figures

QRectF TCanvas::PenFigureRect(int left, int top, int right, int bottom, bool curved) const
{
    QRectF r = FigureRect(left, top, right, bottom);
    const double width = std::max(FPen->Width(), 1) * FPenScale;
    if (FPen->Style() == psInsideFrame && width > 1) {
        double inset = (width - 1) / 2.0;
        r.adjust(inset, inset, -inset, -inset);
    }
    if (curved && FPen->Style() == psClear)
        r = FillOnlyRect(r);
    return r;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!PrepareFigure())
        return;
    FState->Painter->drawRect(PenFigureRect(left, top, right, bottom, false));
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (!PrepareFigure())
        return;
    FState->Painter->drawEllipse(PenFigureRect(left, top, right, bottom, true));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int w, int h)
{
    if (!PrepareFigure())
        return;
    const QRectF r = PenFigureRect(left, top, right, bottom, true);
    double rx = std::min(std::abs(w) / 2.0, r.width() / 2.0);
    double ry = std::min(std::abs(h) / 2.0, r.height() / 2.0);
    if (rx <= 0 || ry <= 0)
        FState->Painter->drawRect(r);
    else
        FState->Painter->drawRoundedRect(r, rx, ry, Qt::AbsoluteSize);
}

void TCanvas::Polygon(const TPointArray& points)
{
    if (points.size() < 2 || !PrepareFigure())
        return;
    FState->Painter->drawPolygon(ToQPolygon(points), Qt::OddEvenFill);
}

void TCanvas::Polyline(const TPointArray& points)
{
    if (points.size() < 2 || !PrepareFigure())
        return;
    FState->Painter->drawPolyline(ToQPolygon(points));
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    TPoint from = FPenPos;
    FPenPos = {x, y};
    if (!PrepareFigure())
        return;
    FState->Painter->drawLine(QPoint(from.X, from.Y), QPoint(x, y));
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!PrepareFigure())
        return;
    QRectF box = FigureRect(x1, y1, x2, y2);
    double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    double start = RayAngle(cx, cy, x3, y3);
    double end = RayAngle(cx, cy, x4, y4);
    double span = end - start;
    if (span <= 0)
        span += 360;
    FState->Painter->drawArc(box, qm::Round(start * 16), qm::Round(span * 16));
}

void TCanvas::FillRect(const TRect& r)
{
    if (FBrush->Style() == bsClear)
        return;
    QPainter& p = *FState->Painter;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), QtBrush(*FBrush));
}

void TCanvas::FrameRect(const TRect& r)
{
    if (r.IsEmpty())
        return;
    QPainter& p = *FState->Painter;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor c = ToQColor(FBrush->Color());
    int w = r.Width(), h = r.Height();
    p.fillRect(QRect(r.Left, r.Top, w, 1), c);
    p.fillRect(QRect(r.Left, r.Bottom - 1, w, 1), c);
    p.fillRect(QRect(r.Left, r.Top, 1, h), c);
    p.fillRect(QRect(r.Right - 1, r.Top, 1, h), c);
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    QPainter& p = *FState->Painter;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(QRect(x, y, 1, 1), ToQColor(color));
}

void TCanvas::SetPixels(const TPointArray& points, TColor color)
{
    if (points.empty())
        return;
    QPainter& p = *FState->Painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(ToQColor(color), 0));
    p.drawPoints(ToQPolygon(points));
    p.restore();
}

TColor TCanvas::Pixel(int x, int y) const
{
    QPaintDevice* d = Device();
    if (!d)
        return clNone;
    if (d->devType() == QInternal::Image) {
        auto* img = static_cast<QImage*>(d);
        if (!img->valid(x, y))
            return clNone;
        return FromQColor(QColor(img->pixel(x, y)));
    }
    if (d->devType() == QInternal::Pixmap) {
        QImage img = static_cast<QPixmap*>(d)->copy(x, y, 1, 1).toImage();
        if (img.isNull())
            return clNone;
        return FromQColor(QColor(img.pixel(0, 0)));
    }
    return clNone;
}

// ---- text

void TCanvas::TextOut(int x, int y, const QString& text)
{
    QPainter& p = *FState->Painter;
    PrepareFont();
    const QFontMetrics& fm = *FState->Metrics;
    const int width = PreparedTextWidth(text);
    const int orientation = FFont->Orientation();
    // Level text needs no turn: drawn at its place, a printed page does not
    // carry a saved state and a moved origin for every label.
    const bool turned = orientation != 0;
    if (turned) {
        p.save();
        p.translate(x, y);
        p.rotate(-orientation / 10.0);
    }
    const QPoint at = turned ? QPoint(0, 0) : QPoint(x, y);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (FBrush->Style() == bsSolid)
        p.fillRect(QRect(at, QSize(width, fm.height())), ToQColor(FBrush->Color()));
    p.setPen(ThinPen(ToQColor(FFont->Color())));
    const QPoint baseline = at + QPoint(0, fm.ascent());
    if (!FState->TextRuns || !FState->TextRuns->DrawTextRun(p, baseline, text, width))
        p.drawText(baseline, text);
    if (turned)
        p.restore();
    FPenPos = {x + width, y};
}

TSize TCanvas::TextExtent(const QString& text) const
{
    const_cast<TCanvas*>(this)->PrepareFont();
    return {PreparedTextWidth(text), FState->Metrics->height()};
}

int TCanvas::TextHeight() const
{
    const_cast<TCanvas*>(this)->PrepareFont();
    return FState->Metrics->height();
}

// ---- clipping

void TCanvas::ApplyClip()
{
    QPainter& p = *FState->Painter;
    // Regions are given in canvas coordinates, not through the world transform.
    p.setTransform(FState->Base);
    if (FHasClip) {
        QRegion r = FState->HasBaseClip ? FState->Clip.intersected(FState->BaseClip) : FState->Clip;
        p.setClipRegion(r, Qt::ReplaceClip);
    } else if (FState->HasBaseClip) {
        p.setClipRegion(FState->BaseClip, Qt::ReplaceClip);
    } else if (p.hasClipping()) {
        // Disabling the clip and selecting a new one later does not always
        // take on the raster engine; an unlimited rectangle does.
        p.setClipRegion(QRegion(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25)), Qt::ReplaceClip);
    }
    ApplyTransform();
}

void TCanvas::SelectClipRegion(const QRegion& region)
{
    FState->Clip = region;
    FHasClip = true;
    ApplyClip();
}

void TCanvas::SelectClipRect(const TRect& r)
{
    SelectClipRegion(QRegion(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top)));
}

void TCanvas::SelectClipEllipse(const TRect& r)
{
    SelectClipRegion(EllipseRegion(r));
}

void TCanvas::SelectClipRoundRect(const TRect& r, int w, int h)
{
    SelectClipRegion(RoundRectRegion(r, w, h));
}

void TCanvas::SelectClipPolygon(const TPointArray& points)
{
    SelectClipRegion(PolygonRegion(points));
}

void TCanvas::RemoveClip()
{
    FState->Clip = QRegion();
    FHasClip = false;
    ApplyClip();
}

void TCanvas::SetBaseClip(const TRect& r)
{
    FState->BaseClip = QRegion(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
    FState->HasBaseClip = true;
    ApplyClip();
}

void TCanvas::ClearBaseClip()
{
    FState->BaseClip = QRegion();
    FState->HasBaseClip = false;
    ApplyClip();
}

TRect TCanvas::ClipRect() const
{
    QRect box;
    if (FHasClip)
        box = (FState->HasBaseClip ? FState->Clip.intersected(FState->BaseClip) : FState->Clip).boundingRect();
    else if (FState->HasBaseClip)
        box = FState->BaseClip.boundingRect();
    else if (QPaintDevice* d = Device()) {
        // An image for a high-density screen has more pixels than units;
        // a widget already answers in units.
        QSize units(d->width(), d->height());
        if (d->devType() == QInternal::Image || d->devType() == QInternal::Pixmap) {
            const qreal ratio = d->devicePixelRatio();
            units = QSize(qCeil(d->width() / ratio), qCeil(d->height() / ratio));
        }
        box = FState->Base.inverted().mapRect(QRect(QPoint(0, 0), units));
    }
    if (box.isEmpty())
        return {};
    return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

QRegion TCanvas::PolygonRegion(const TPointArray& points)
{
    if (points.size() < 3)
        return QRegion();
    return QRegion(ToQPolygon(points), Qt::OddEvenFill);
}

QRegion TCanvas::EllipseRegion(const TRect& r)
{
    return QRegion(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top).normalized(), QRegion::Ellipse);
}

QRegion TCanvas::RoundRectRegion(const TRect& r, int w, int h)
{
    QRectF box = QRectF(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top).normalized());
    QPainterPath path;
    double rx = std::min(std::abs(w) / 2.0, box.width() / 2.0);
    double ry = std::min(std::abs(h) / 2.0, box.height() / 2.0);
    if (rx <= 0 || ry <= 0)
        return QRegion(box.toRect());
    path.addRoundedRect(box, rx, ry, Qt::AbsoluteSize);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill);
}

// ---- world transform

void TCanvas::ApplyTransform()
{
    QTransform world(FWorld.eM11, FWorld.eM12, FWorld.eM21, FWorld.eM22, FWorld.eDx, FWorld.eDy);
    FState->Painter->setTransform(world * FState->Base);
}

void TCanvas::SetWorldTransform(const TXForm& xf)
{
    FWorld = xf;
    ApplyTransform();
}

// ---- bitmaps

void TCanvas::Draw(int x, int y, const QImage& image)
{
    if (image.isNull())
        return;
    QPainter& p = *FState->Painter;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const TRect& r, const QImage& image)
{
    if (image.isNull())
        return;
    QPainter& p = *FState->Painter;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(QRectF(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), image);
}

void TCanvas::DrawTransparent(int x, int y, const QImage& image, TColor transparentColor)
{
    if (image.isNull())
        return;
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    TColor tc = ColorToRGB(transparentColor);
    QRgb key = qRgb(GetRValue(tc), GetGValue(tc), GetBValue(tc)) & 0xFFFFFF;
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col)
            if ((line[col] & 0xFFFFFF) == key)
                line[col] = 0;
    }
    Draw(x, y, masked);
}

// ---- guards

PenBrushGuard::PenBrushGuard(TCanvas* canvas)
    : FCanvas(canvas), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
    FPen->Assign(*canvas->Pen());
    FBrush->Assign(*canvas->Brush());
}

PenBrushGuard::~PenBrushGuard()
{
    FCanvas->Pen()->Assign(*FPen);
    FCanvas->Brush()->Assign(*FBrush);
}

PreviewPenGuard::PreviewPenGuard(TCanvas* canvas) : FSaved(canvas)
{
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetMode(pmNot);
    canvas->Pen()->SetStyle(psDot);
    canvas->Pen()->SetWidth(1);
}

FontGuard::FontGuard(TCanvas* canvas)
    : FCanvas(canvas), FFont(std::make_unique<TFont>())
{
    FFont->Assign(*canvas->Font());
}

FontGuard::~FontGuard()
{
    FCanvas->Font()->Assign(*FFont);
}

ClipGuard::~ClipGuard()
{
    FCanvas->RemoveClip();
}

WorldTransformGuard::WorldTransformGuard(TCanvas* canvas)
    : FCanvas(canvas), FSaved(canvas->WorldTransform())
{
}

WorldTransformGuard::~WorldTransformGuard()
{
    FCanvas->SetWorldTransform(FSaved);
}
