#pragma once
// What the SVG and PDF writers share: numbers written straight into the
// output text, the clip a painter's change leaves, the tile of a hatched
// brush and the measures of a page device.
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPaintEngineState>
#include <QPainterPath>
#include <QSize>
#include <charconv>
#include <cmath>
#include <string>

namespace vectorout {

inline void AppendInt(std::string& s, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
}

// Numbers to a thousandth, whole numbers without a point: nearly everything
// the diagram draws sits on whole pixels.
inline void AppendNum(std::string& s, double v)
{
    // Whole numbers go straight out: below this size a thousandth of them
    // is exact and rounding to it gives the number back.
    if (v > -1e12 && v < 1e12) {
        const auto whole = static_cast<long long>(v);
        if (double(whole) == v) {
            AppendInt(s, whole);
            return;
        }
    }
    if (!std::isfinite(v)) {
        s += '0';
        return;
    }
    const double r = std::round(v * 1000) / 1000;
    if (r == std::trunc(r) && std::abs(r) < 1e15) {
        AppendInt(s, (long long)r);
        return;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
    s.append(buf, res.ptr);
}

// A paint engine whose figures are written the same way from whole and from
// fractional coordinates: the painter's overloads for each go to one template
// of the engine ENGINE (WriteRects, WriteLines, WritePolygon, WritePoints).
template <class Engine>
class TVectorPaintEngine : public QPaintEngine {
public:
    using QPaintEngine::QPaintEngine;

    void drawRects(const QRect* rects, int count) override { Self().WriteRects(rects, count); }
    void drawRects(const QRectF* rects, int count) override { Self().WriteRects(rects, count); }
    void drawLines(const QLine* lines, int count) override { Self().WriteLines(lines, count); }
    void drawLines(const QLineF* lines, int count) override { Self().WriteLines(lines, count); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        Self().WritePolygon(points, count, mode);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        Self().WritePolygon(points, count, mode);
    }
    void drawPoints(const QPointF* points, int count) override { Self().WritePoints(points, count); }
    void drawPoints(const QPoint* points, int count) override { Self().WritePoints(points, count); }

private:
    Engine& Self() { return static_cast<Engine&>(*this); }
};

// Hands SET each clip a painter's state change gives, with its operation, in
// device coordinates: clips are given in the coordinates of the transform in
// force when they were set, which is the one the painter passes with them.
template <class Set>
void ForEachClipSet(const QPaintEngineState& state, Set&& set)
{
    if (state.state() & QPaintEngine::DirtyClipPath)
        set(state.transform().map(state.clipPath()), state.clipOperation());
    if (state.state() & QPaintEngine::DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        set(state.transform().map(path), state.clipOperation());
    }
}

// The clip that setting PATH with OP leaves, on a page of PAGE pixels where
// CLIP is in force when CLIP_ON. False when nothing is clipped any more: the
// clip was removed, or is a rectangle around the whole page (how a removed
// clip is often said).
bool NextClip(bool clipOn, const QPainterPath& clip, const QPainterPath& path, Qt::ClipOperation op, QSize page,
              QPainterPath& next);

// The 8 x 8 pixel tile of a hatched brush of STYLE, black on white, as the
// painter lays it on a bitmap.
QImage HatchTile(Qt::BrushStyle style);

// The measures of a page device of PIXELS at DPI dots per inch.
int PageMetric(QPaintDevice::PaintDeviceMetric metric, QSize pixels, int dpi);

} // namespace vectorout
