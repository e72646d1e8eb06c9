/*
 * Two fixed-size colour pickers that hand a colour to OnPick when the mouse is released over it.
 * The honeycomb works out its cells once, in its constructor; painting, hints and picking then
 * read that list. The spectrum keeps no cells: ColorAt computes a colour from a point, and it both
 * fills the cached picture and answers a pick, so the two agree.
 */
#include "commands/DgrColorPanels.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "diagram/Canvas.h"

namespace {

constexpr int Rings = 6;          // 1 + 6 + 12 + ... + 36 = 127 cells
constexpr double CellRadius = 7;  // centre to corner
constexpr int Margin = 4;

// The corners lie at -30, 30, 90 degrees and so on, which puts upright sides left and right and a
// point at top and bottom. The cell spacing in the constructor relies on this orientation.
QPainterPath Hexagon(QPointF centre)
{
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
        const double a = (60.0 * i - 30.0) * M_PI / 180.0;
        const QPointF corner = centre + QPointF(CellRadius * std::cos(a), CellRadius * std::sin(a));
        if (i == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

} // namespace

TDgrColorCubePanel::TDgrColorCubePanel(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    const double dx = std::sqrt(3.0) * CellRadius;
    const double dy = 1.5 * CellRadius;
    const QPointF origin(Margin + Rings * dx + dx / 2, Margin + Rings * dy + CellRadius);
    // White in the middle; the hue turns around the centre and grows
    // stronger towards the edge.
    for (int r = -Rings; r <= Rings; ++r) {
        for (int q = -Rings; q <= Rings; ++q) {
            // q and r run along slanted axes, and the ring is the largest of the three distances.
            // q = 3, r = -5 lies in ring 5; q = 4, r = 3 gives 7 and is skipped, which trims the
            // 13 by 13 grid to a hexagon.
            const int ring = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
            if (ring > Rings)
                continue;
            const QPointF centre = origin + QPointF(dx * (q + r / 2.0), dy * r);
            const QPointF offset = centre - origin;
            double hue = std::atan2(offset.y(), offset.x()) * 180.0 / M_PI;
            if (hue < 0)
                hue += 360;
            // Ring 0 has no saturation and is white whatever its hue; ring 3 is at half strength.
            const QColor c = QColor::fromHsvF(float(hue / 360.0), float(double(ring) / Rings), 1.0f);
            FCells.push_back({centre, FromQColor(c)});
        }
    }
    setFixedSize(int(2 * Margin + (2 * Rings + 1) * dx + 1), int(2 * Margin + 2 * Rings * dy + 2 * CellRadius + 1));
}

// The nearest centre wins, which settles points within reach of two cells. The limit is the corner
// distance of 7, while a flat side is only about 6.06 away, so a point just past an outer side
// still counts.
int TDgrColorCubePanel::CellAt(QPointF p) const
{
    int best = -1;
    double bestDistance = CellRadius;
    for (int i = 0; i < int(FCells.size()); ++i) {
        const QPointF d = p - FCells[std::size_t(i)].Centre;
        const double distance = std::hypot(d.x(), d.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void TDgrColorCubePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < int(FCells.size()); ++i) {
        p.setPen(QPen(i == FHot ? Qt::black : QColor(0x80, 0x80, 0x80), i == FHot ? 2 : 1));
        p.setBrush(ToQColor(FCells[std::size_t(i)].Color));
        p.drawPath(Hexagon(FCells[std::size_t(i)].Centre));
    }
}

void TDgrColorCubePanel::mouseMoveEvent(QMouseEvent* event)
{
    const int hot = CellAt(event->position());
    if (hot == FHot)
        return;
    FHot = hot;
    QString hint;
    if (hot >= 0 && ShowRGBHint) {
        const TColor c = FCells[std::size_t(hot)].Color;
        hint = QString::asprintf("Red: %d,  Green: %d,  Blue: %d", GetRValue(c), GetGValue(c), GetBValue(c));
    }
    setToolTip(hint);
    update();
}

void TDgrColorCubePanel::mouseReleaseEvent(QMouseEvent* event)
{
    const int cell = CellAt(event->position());
    if (cell >= 0 && OnPick)
        OnPick(FCells[std::size_t(cell)].Color);
}

TDgrColorSpectrumPanel::TDgrColorSpectrumPanel(QWidget* parent) : QWidget(parent)
{
    setFixedSize(Size, Size);
}

TColor TDgrColorSpectrumPanel::ColorAt(int x, int y)
{
    x = std::clamp(x, 0, Size - 1);
    y = std::clamp(y, 0, Size - 1);
    // Hue from left to right; from white at the top through the pure hue
    // in the middle to black at the bottom.
    const float hue = float(x) / Size;
    // With a Size of 128, y = 32 gives saturation 0.5 at full value, y = 64 the pure hue and y =
    // 96 half value.
    const int half = Size / 2;
    const float saturation = y < half ? float(y) / half : 1.0f;
    const float value = y < half ? 1.0f : 1.0f - float(y - half) / half;
    return FromQColor(QColor::fromHsvF(hue, saturation, value));
}

void TDgrColorSpectrumPanel::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    const int side = int(std::ceil(Size * ratio));
    // The width is in device pixels, 160 at a ratio of 1.25, so the picture is built on the first
    // paint and again when a new ratio changes the side.
    if (FPicture.width() != side) {
        FPicture = QImage(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                FPicture.setPixelColor(x, y, ToQColor(ColorAt(int(x / ratio), int(y / ratio))));
        FPicture.setDevicePixelRatio(ratio);
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), FPicture);
}

void TDgrColorSpectrumPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A drag can end outside the panel; without this test ColorAt would clamp the point and report
    // an edge colour.
    if (rect().contains(pos) && OnPick)
        OnPick(ColorAt(pos.x(), pos.y()));
}
