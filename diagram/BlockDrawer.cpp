/*
 * Maps points between a reference rectangle and the current one, turns them about a centre, and
 * builds outlines and turned bitmaps. A caller sets up the drawer with Load, scales points with
 * ReferenceToRect and then turns them with RotatePoint; going back runs UnrotatePoint and then
 * RectToReference. The free functions below the class need no drawer.
 */
#include "diagram/BlockDrawer.h"

#include <algorithm>
#include <cmath>

#include <QImage>

#include "diagram/Canvas.h"
#include "diagram/Pictures.h"
#include "diagram/Rounding.h"

// The sine and cosine are kept here for all later turns. The angle is stored as given, so 360 is
// not treated as 0 and takes the turning path.
void TBlockDrawer::SetAngle(double angle)
{
    FAngle = angle;
    double rad = angle * M_PI / 180.0;
    FSin = std::sin(rad);
    FCos = std::cos(rad);
}

void TBlockDrawer::Load(TCanvas* canvas, const TRect& rect, double angle)
{
    Canvas = canvas;
    CurrentRect = rect;
    // A custom centre has to be set after Load, which drops it. ReferenceRect stays as it was.
    RotationMode = rmRectCenter;
    SetAngle(angle);
}

TPoint TBlockDrawer::ReferenceToRect(double x, double y) const
{
    const TRect& o = ReferenceRect;
    const TRect& c = CurrentRect;
    TPoint p;
    // With a reference of 0..100 and a current 20..60, x = 25 gives 0.25 * 40 + 20 = 30. A
    // reference without width puts every point on the left edge instead of dividing by zero.
    p.X = o.Left == o.Right ? c.Left : qm::Round((x - o.Left) / (o.Right - o.Left) * (c.Right - c.Left)) + c.Left;
    p.Y = o.Top == o.Bottom ? c.Top : qm::Round((y - o.Top) / (o.Bottom - o.Top) * (c.Bottom - c.Top)) + c.Top;
    return p;
}

// The inverse of ReferenceToRect, exact only up to rounding: in a current rectangle smaller than
// the reference, several reference points share one position.
TPoint TBlockDrawer::RectToReference(double x, double y) const
{
    const TRect& o = ReferenceRect;
    const TRect& c = CurrentRect;
    TPoint p;
    p.X = c.Left == c.Right ? o.Left : qm::Round((x - c.Left) / (c.Right - c.Left) * (o.Right - o.Left)) + o.Left;
    p.Y = c.Top == c.Bottom ? o.Top : qm::Round((y - c.Top) / (c.Bottom - c.Top) * (o.Bottom - o.Top)) + o.Top;
    return p;
}

TPointX TBlockDrawer::Center() const
{
    if (RotationMode == rmCustomCenter)
        return {double(RotationCenter.X), double(RotationCenter.Y)};
    // Halves are kept: a rectangle from 0 to 5 turns about 2.5.
    return {(CurrentRect.Left + CurrentRect.Right) / 2.0, (CurrentRect.Top + CurrentRect.Bottom) / 2.0};
}

TPointX TBlockDrawer::Turn(double x, double y, double s, double c) const
{
    TPointX o = Center();
    // As y grows downwards, a positive angle turns clockwise on the screen: (10, 0) turned by 90
    // about (0, 0) lands on (0, 10).
    return {o.X + (x - o.X) * c - (y - o.Y) * s, o.Y + (x - o.X) * s + (y - o.Y) * c};
}

TPointX TBlockDrawer::RotatePoint(double x, double y) const
{
    if (FAngle == 0)
        return {x, y};
    return Turn(x, y, FSin, FCos);
}

TPoint TBlockDrawer::RotatePoint(TPoint p) const
{
    TPointX r = RotatePoint(double(p.X), double(p.Y));
    return {qm::Round(r.X), qm::Round(r.Y)};
}

TPointX TBlockDrawer::UnrotatePoint(double x, double y) const
{
    if (FAngle == 0)
        return {x, y};
    // Negating the sine alone reverses the turn.
    return Turn(x, y, -FSin, FCos);
}

TPoint TBlockDrawer::UnrotatePoint(TPoint p) const
{
    TPointX r = UnrotatePoint(double(p.X), double(p.Y));
    return {qm::Round(r.X), qm::Round(r.Y)};
}

TPointArray TBlockDrawer::RotatePoints(const TPointArray& points) const
{
    TPointArray out;
    out.reserve(points.size());
    for (const TPoint& p : points)
        out.push_back(RotatePoint(p));
    return out;
}

void TBlockDrawer::DrawRect(int left, int top, int right, int bottom) const
{
    if (!Canvas)
        return;
    if (FAngle == 0) {
        // The canvas outline stops one short of right and bottom, hence the + 1; a polygon passes
        // through its corners and needs none.
        Canvas->Rectangle(left, top, right + 1, bottom + 1);
        return;
    }
    Canvas->Polygon(RotatePoints({{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}}));
}

void TBlockDrawer::DrawPolygon(const TPointArray& points) const
{
    if (!Canvas)
        return;
    Canvas->Polygon(FAngle != 0 ? RotatePoints(points) : points);
}

TPointArray EllipsePoints(int x1, int y1, int x2, int y2, int startAngle, int endAngle, bool forward)
{
    // The 1 is added before taking the absolute value, so a reversed box counts differently: 0 to
    // 9 gives 10, but 9 to 0 gives 8. RoundRectPoints allows for this.
    double hw = std::abs(x2 - x1 + 1) / 2.0;
    double hh = std::abs(y2 - y1 + 1) / 2.0;
    // Happens when x2 is x1 - 1, or likewise for y. Past this check the larger half axis is at
    // least 0.5, so n is at least 3 and can be divided by.
    if (hw == 0 || hh == 0)
        return {{x1, y1}, {x2, y2}};
    double r = std::max(hw, hh);
    int n = qm::Round(2 * M_PI * r);
    double step = 2 * M_PI / n;
    // Angles become step numbers. For a 10 by 10 box r is 5 and n is 31; 0 to 90 degrees run from
    // step 0 to 8.
    int s = qm::Round(startAngle * 2 * M_PI * r / 360.0);
    int e = qm::Round(endAngle * 2 * M_PI * r / 360.0);
    double cx = (x1 + x2) / 2.0;
    double cy = (y1 + y2) / 2.0;
    auto point = [&](int k) {
        return TPoint{qm::Round(cx + std::cos(k * step) * hw), qm::Round(cy + std::sin(k * step) * hh)};
    };
    TPointArray pts;
    // An end well before the start would make the count negative, and the cast would turn that
    // into a huge size.
    pts.reserve(std::size_t(std::max(0, e - s + 2)));
    if (forward) {
        pts.push_back(point(s));
        for (int k = s; k <= e; ++k)
            pts.push_back(point(k));
    } else {
        pts.push_back(point(e));
        for (int k = e; k >= s; --k)
            pts.push_back(point(k));
    }
    return pts;
}

TPointArray RoundRectPoints(int x1, int y1, int x2, int y2, int w, int h)
{
    TPointArray pts;
    auto append = [&pts](const TPointArray& arc) { pts.insert(pts.end(), arc.begin(), arc.end()); };
    // The arcs run clockwise from the upper left, and the joins between them form the straight
    // sides. Left boxes end at w - 1 and right ones at -w - 1, because EllipsePoints then measures
    // w for both.
    append(EllipsePoints(x1, y1, x1 + w - 1, y1 + h - 1, 181, 269, true));
    append(EllipsePoints(x2, y1, x2 - w - 1, y1 + h - 1, 269, 359, true));
    append(EllipsePoints(x2, y2, x2 - w - 1, y2 - h - 1, 1, 89, true));
    append(EllipsePoints(x1, y2, x1 + w - 1, y2 - h - 1, 91, 179, true));
    pts.push_back(pts.front());
    return pts;
}

TRect NormalizeRect(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

TColor RotateBitmap(const TBitmap& source, TBitmap& dest, double angle)
{
    const TColor fill = source.Transparent() ? source.TransparentColor() : clBlue;
    const QImage src = source.Image().convertToFormat(QImage::Format_RGB32);
    // The angle is negated because the loop goes backwards, from each target pixel to the source
    // pixel it shows; this leaves no holes.
    const double t = -angle * M_PI / 180.0;
    const double s = std::sin(t), c = std::cos(t);
    const int w = src.width(), h = src.height();
    // The box around the turned picture: 100 x 50 turned by 90 degrees becomes 50 x 100.
    const int dw = std::abs(qm::Round(h * s)) + std::abs(qm::Round(w * c));
    const int dh = std::abs(qm::Round(w * s)) + std::abs(qm::Round(h * c));
    QImage out(dw, dh, QImage::Format_RGB32);
    const TColor rgb = ColorToRGB(fill);
    const QRgb fillPixel = qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    for (int y = 0; y < dh; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int v = y - qm::Div(dh, 2);
        for (int x = 0; x < dw; ++x) {
            const int u = x - qm::Div(dw, 2);
            const int sx = qm::Div(w, 2) + qm::Round(c * u - s * v);
            const int sy = qm::Div(h, 2) + qm::Round(s * u + c * v);
            // Takes the nearest pixel without blending, so the fill colour stays exact and
            // DrawTransparentBitmap can leave it out.
            line[x] = (sx >= 0 && sx < w && sy >= 0 && sy < h) ? src.pixel(sx, sy) : fillPixel;
        }
    }
    dest.SetImage(out);
    return fill;
}

void DrawTransparentBitmap(TCanvas* canvas, const TBitmap& bitmap, int x, int y, TColor transparentColor)
{
    canvas->DrawTransparent(x, y, bitmap.Image(), transparentColor);
}
