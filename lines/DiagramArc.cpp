/*
 * Shapes a line as an arc held by three handles: start, middle and end. CalcHandles places them
 * for a routing request and CalcPoints turns them into a polyline, both choosing by FArcType
 * between parabola and circle. A parabola's middle is reduced to its height over the chord, taken
 * with HeightOver and put back with ChordOffset, so those two must agree on the sign. A circular
 * arc's middle follows the chord through MapByChord.
 */
#include "lines/DiagramArc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "diagram/Rounding.h"
#include "lines/DiagramBezier.h"
#include "diagram/StretchHandle.h"

const TEnumInfo& ArcTypeInfo()
{
    static const TEnumInfo info{"TArcType", {"atParabolic", "atCircular"}};
    return info;
}

namespace {

// A circle through three nearly collinear points can be huge; one point per
// unit of its length is kept below this many.
constexpr int kMaxArcPoints = 50000;

TPointX PositionOf(const TStretchHandle* h)
{
    return {h->OrX(), h->OrY()};
}

void SetPosition(TStretchHandle* h, TPointX p)
{
    h->SetOrX(p.X);
    h->SetOrY(p.Y);
}

// Signed distance of p from the chord a-b, positive on the side that
// ChordOffset puts positive heights; 0 for a chord without length.
double HeightOver(TPointX a, TPointX b, TPointX p)
{
    const double vx = b.X - a.X, vy = b.Y - a.Y;
    const double len = std::hypot(vx, vy);
    if (len == 0)
        return 0;
    const double wx = p.X - a.X, wy = p.Y - a.Y;
    // For the chord (0,0)-(100,0) and p at (50,-25) this is (50 * 0 + 25 * 100) / 100 = 25, and
    // ChordOffset turns 25 back into (50,-25).
    return (wx * vy - wy * vx) / len;
}

// The point at height h over the middle of the chord s-t.
TPointX ChordOffset(TPoint s, TPoint t, double h)
{
    const double mx = qm::Div(s.X + t.X, 2), my = qm::Div(s.Y + t.Y, 2);
    const double vx = t.X - s.X, vy = t.Y - s.Y;
    const double len = std::hypot(vx, vy);
    if (len == 0)
        return {mx, my};
    const double ux = vx / len, uy = vy / len;
    return {mx + h * uy, my - h * ux};
}

// Angle of p about o, counter-clockwise with y up, in [0, 2 pi).
double AngleAbout(TPointX o, TPointX p)
{
    // The y difference is negated because y grows downwards: a point straight above o gets pi / 2.
    double a = std::atan2(-(p.Y - o.Y), p.X - o.X);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

TPointX Turn(TPointX p, TPointX about, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const double dx = p.X - about.X, dy = p.Y - about.Y;
    return {about.X + dx * c - dy * s, about.Y + dx * s + dy * c};
}

} // namespace

const TClassInfo& TDiagramArc::StaticClassInfo()
{
    static const TPropInfo arcType = props::Enum<TDiagramArc, TArcType>("ArcType", ArcTypeInfo(), &TDiagramArc::ArcType, &TDiagramArc::SetArcType);
    static const TClassInfo info{"TDiagramArc", &TDiagramLine::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramArc(owner); },
        [] {
            TPropList list = TDiagramLine::StaticClassInfo().Published;
            list.push_back(&arcType);
            return list;
        }(),
        {}};
    return info;
}

TDiagramArc::TDiagramArc(TComponent* owner)
    : TDiagramLine(owner)
{
    // The base constructor has already routed once, but its virtual calls could reach only
    // TDiagramLine's overrides; this call is the first that can reach the ones here.
    RouteNew({50, 50}, {100, 100});
    SetTextCellMode(1);
}

void TDiagramArc::SetArcType(TArcType value)
{
    if (value == FArcType)
        return;
    // Set before the points are rebuilt, since CalcPoints reads it. A middle off the bisector
    // stays there under atParabolic and the parabola is fitted through it, until CalcHandles next
    // runs.
    FArcType = value;
    UpdatePoints();
    UpdateCells();
    Changed();
}

void TDiagramArc::CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route)
{
    CollectionUpdate update(handles);
    while (handles->Count() < 3)
        handles->AddHandle(0, 0, hsSize, crSizeNWSE);
    TStretchHandle* middle = handles->Items(1);
    // The old ends must be read before the last lines overwrite them: they form the chord the
    // middle is measured against.
    const TPointX oldStart = PositionOf(handles->Items(0));
    const TPointX oldEnd = PositionOf(handles->Items(2));
    const TPoint s = route.SourcePoint, t = route.TargetPoint;
    const TPointX sx{double(s.X), double(s.Y)}, tx{double(t.X), double(t.Y)};
    switch (route.Kind) {
    // For the ends (50,50) and (100,100) the chord is about 70.7 long, the height about 17.7, and
    // the middle goes to (87.5,62.5).
    case TLineRouteInfo::rkSetEnds:
    case TLineRouteInfo::rkInsert:
        // A new arc rises a quarter of its chord.
        SetPosition(middle, ChordOffset(s, t, std::hypot(t.X - s.X, t.Y - s.Y) / 4));
        break;
    default:
        if (route.Kind == TLineRouteInfo::rkDragHandle && route.DragHandle && route.DragHandle->Index() == 1) {
            const TPointX moved{middle->OrX() + route.Delta.X, middle->OrY() + route.Delta.Y};
            // A parabola's middle stays on the perpendicular bisector of its chord.
            SetPosition(middle, FArcType == atCircular ? moved : ChordOffset(s, t, HeightOver(sx, tx, moved)));
            break;
        }
        // The circle's middle turns and scales with the chord, while the parabola's keeps its
        // height in units. When a chord grows from 100 to 200, a middle 25 above its centre ends
        // up 50 above it for a circle and 25 for a parabola.
        if (FArcType == atCircular)
            SetPosition(middle, MapByChord(PositionOf(middle), oldStart, oldEnd, sx, tx));
        else
            SetPosition(middle, ChordOffset(s, t, HeightOver(oldStart, oldEnd, PositionOf(middle))));
        break;
    }
    SetPosition(handles->Items(0), sx);
    SetPosition(handles->Items(2), tx);
}

void TDiagramArc::CalcPoints(const TStretchHandles* handles) const
{
    if (handles->Count() < 3)
        return;
    const TPointX a = PositionOf(handles->Items(0)), b = PositionOf(handles->Items(1)), c = PositionOf(handles->Items(2));
    // Twice the signed area of the triangle a-b-c. The circle's divisor d is twice this value, so
    // the test below also keeps it away from zero.
    const double area2 = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
    if (std::abs(area2) < 1e-10)
        return;
    if (FArcType == atParabolic) {
        // Turned so that the chord lies level, the arc is y = p x^2 + q x + r.
        const double g = std::atan2(c.Y - a.Y, c.X - a.X);
        const TPointX b1 = Turn(b, a, -g), c1 = Turn(c, a, -g);
        const double x[3] = {a.X, b1.X, c1.X}, y[3] = {a.Y, b1.Y, c1.Y};
        auto det3 = [](const double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        const double m[3][3] = {{x[0] * x[0], x[0], 1}, {x[1] * x[1], x[1], 1}, {x[2] * x[2], x[2], 1}};
        const double d = det3(m);
        // Zero when two x values coincide, as with the middle straight over an end: no function of
        // x passes through both points.
        if (d == 0)
            return;
        double coef[3];
        for (int k = 0; k < 3; ++k) {
            double mk[3][3];
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col)
                    mk[r][col] = col == k ? y[r] : m[r][col];
            // Cramer's rule, with column k replaced by the y values. The points (0,0), (50,-25),
            // (100,0) give p = 0.01, q = -1 and r = 0.
            coef[k] = det3(mk) / d;
        }
        const double step = (c1.X - a.X) / 99;
        for (int i = 0; i < 100; ++i) {
            const double px = a.X + i * step;
            const TPointX p = Turn({px, (coef[0] * px + coef[1]) * px + coef[2]}, a, g);
            AddPoint(p.X, p.Y);
        }
        return;
    }
    // The centre: where the perpendicular bisectors of A-C and A-B meet.
    const double d = 2 * ((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X));
    const double b2 = (b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y);
    const double c2 = (c.X - a.X) * (c.X - a.X) + (c.Y - a.Y) * (c.Y - a.Y);
    // For a (0,0), b (50,-50) and c (100,0), d is 10000 and the centre (50,0), so the radius is
    // 50.
    const TPointX o{a.X + ((c.Y - a.Y) * b2 - (b.Y - a.Y) * c2) / d, a.Y + ((b.X - a.X) * c2 - (c.X - a.X) * b2) / d};
    const double r = std::hypot(a.X - o.X, a.Y - o.Y);
    if (r == 0)
        return;
    double aa = AngleAbout(o, a), ab = AngleAbout(o, b), ac = AngleAbout(o, c);
    // The direct way from angle aa to ac may miss b. The smaller of the two is then raised by a
    // full turn, which reverses the sweep: aa = pi, ac = 0 with ab = 3 pi / 2 becomes pi to 2 pi.
    const bool through = (aa <= ab && ab <= ac) || (ac <= ab && ab <= aa);
    if (!through) {
        if (aa <= ac)
            aa += 2 * std::numbers::pi;
        else
            ac += 2 * std::numbers::pi;
    }
    const double sweep = ac - aa;
    // The cap is applied before rounding so that a huge length still fits an int, and the lower
    // bound of 2 keeps n - 1 from being zero.
    const int n = std::clamp(qm::Round(std::min(std::abs(r * sweep), double(kMaxArcPoints))), 2, kMaxArcPoints);
    for (int i = 0; i < n; ++i) {
        const double angle = aa + sweep * i / (n - 1);
        AddPoint(o.X + r * std::cos(angle), o.Y - r * std::sin(angle));
    }
}
