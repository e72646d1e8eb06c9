/*
 * Shapes a line as a cubic curve with a control handle near each end. CalcHandles places the
 * handles for a routing request, and CalcPoints samples the curve they describe. MapByChord links
 * the two chords of a move: it lays out a new curve from a model chord of length 100, and carries
 * the control points along when an end moves. The arc uses it for its circular form as well.
 */
#include "lines/DiagramBezier.h"

#include <cmath>

#include "diagram/Rounding.h"
#include "diagram/StretchHandle.h"

TPointX MapByChord(TPointX p, TPointX fromStart, TPointX fromEnd, TPointX toStart, TPointX toEnd)
{
    const double ox = fromEnd.X - fromStart.X, oy = fromEnd.Y - fromStart.Y;
    const double nx = toEnd.X - toStart.X, ny = toEnd.Y - toStart.Y;
    const double len2 = ox * ox + oy * oy;
    if (len2 == 0)
        return p;
    // The ratio of the new chord to the old as a complex number: turn and scale.
    const double re = (nx * ox + ny * oy) / len2;
    // Taking (0,0)-(100,0) to (0,0)-(100,50) gives re = 1 and im = 0.5, so the point (0,-20) goes
    // to (10,-20) and (100,20) to (90,70).
    const double im = (ny * ox - nx * oy) / len2;
    // About the end: the point's place as seen from the old end, carried to the new one.
    const double zx = p.X - fromEnd.X, zy = p.Y - fromEnd.Y;
    return {toEnd.X + zx * re - zy * im, toEnd.Y + zx * im + zy * re};
}

namespace {

TPointX PositionOf(const TStretchHandle* h)
{
    return {h->OrX(), h->OrY()};
}

void SetPosition(TStretchHandle* h, TPointX p)
{
    h->SetOrX(p.X);
    h->SetOrY(p.Y);
}

TPointX ToX(TPoint p)
{
    return {double(p.X), double(p.Y)};
}

double Distance(TPointX a, TPointX b)
{
    return std::hypot(b.X - a.X, b.Y - a.Y);
}

} // namespace

const TClassInfo& TDiagramBezier::StaticClassInfo()
{
    static const TClassInfo info{"TDiagramBezier", &TDiagramLine::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramBezier(owner); },
        TDiagramLine::StaticClassInfo().Published, {}};
    return info;
}

TDiagramBezier::TDiagramBezier(TComponent* owner)
    : TDiagramLine(owner)
{
    RouteNew({0, 0}, {100, 50});
    SetTextCellMode(1);
}

void TDiagramBezier::CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route)
{
    CollectionUpdate update(handles);
    while (handles->Count() < 4)
        handles->AddHandle(0, 0, hsSize, crSizeNWSE);
    const int last = handles->Count() - 1;
    // Read before the ends are overwritten at the bottom; the control points are mapped from this
    // old chord to the new one.
    const TPointX oldStart = PositionOf(handles->Items(0));
    const TPointX oldEnd = PositionOf(handles->Items(last));
    const TPointX s = ToX(route.SourcePoint), t = ToX(route.TargetPoint);
    const int dragged = route.DragHandle ? route.DragHandle->Index() : -1;
    switch (route.Kind) {
    case TLineRouteInfo::rkSetEnds:
    case TLineRouteInfo::rkInsert:
        // A new curve is an S: control points 20 % of the chord to either side.
        SetPosition(handles->Items(1), MapByChord({0, -20}, {0, 0}, {100, 0}, s, t));
        SetPosition(handles->Items(last - 1), MapByChord({100, 20}, {0, 0}, {100, 0}, s, t));
        break;
    default:
        // A dragged control point moves alone by the delta. Dragging an end falls outside this
        // range and carries all the inner handles along with the chord.
        if (route.Kind == TLineRouteInfo::rkDragHandle && dragged > 0 && dragged < last) {
            TStretchHandle* h = handles->Items(dragged);
            SetPosition(h, {h->OrX() + route.Delta.X, h->OrY() + route.Delta.Y});
            break;
        }
        for (int i = 1; i < last; ++i)
            SetPosition(handles->Items(i), MapByChord(PositionOf(handles->Items(i)), oldStart, oldEnd, s, t));
        break;
    }
    SetPosition(handles->Items(0), s);
    SetPosition(handles->Items(last), t);
}

void TDiagramBezier::CalcPoints(const TStretchHandles* handles) const
{
    if (handles->Count() < 4)
        return;
    const TPointX p0 = PositionOf(handles->Items(0)), p1 = PositionOf(handles->Items(1));
    const TPointX p2 = PositionOf(handles->Items(2)), p3 = PositionOf(handles->Items(3));
    // About one point per ten units of the summed distances, so longer curves get more points. The
    // step below divides by n - 1, which is why small counts leave early.
    const int n = qm::Div(qm::Round(Distance(p0, p1) + Distance(p1, p3) + Distance(p3, p2)), 10);
    if (n <= 1) {
        for (int i = 0; i < n; ++i)
            AddPoint(0, 0);
        return;
    }
    // A cubic Hermite curve whose tangents are ten times the legs to the
    // control points: it bulges about three times as far as a Bezier curve.
    auto coefficients = [](double a0, double a1, double a2, double a3) {
        // The coefficients give a0 at t = 0 and a3 at t = 1. For handles (0,0), (10,-20), (90,70),
        // (100,50), x comes to 100 t and y to -500 t^3 + 750 t^2 - 200 t, which passes (50,25) at
        // t = 0.5.
        const double t0 = 10 * (a1 - a0), t1 = 10 * (a3 - a2);
        struct { double c3, c2, c1, c0; } c{2 * (a0 - a3) + t0 + t1, 3 * (a3 - a0) - 2 * t0 - t1, t0, a0};
        return c;
    };
    const auto cx = coefficients(p0.X, p1.X, p2.X, p3.X);
    const auto cy = coefficients(p0.Y, p1.Y, p2.Y, p3.Y);
    const double dt = 1.0 / (n - 1);
    double t = 0;
    for (int i = 0; i < n; ++i) {
        AddPoint(((cx.c3 * t + cx.c2) * t + cx.c1) * t + cx.c0, ((cy.c3 * t + cy.c2) * t + cy.c1) * t + cy.c0);
        // The steps are summed, so t reaches 1 at the last point only up to rounding.
        t += dt;
    }
}
