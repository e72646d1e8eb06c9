// Painting of lines, their arrowheads and the dotted previews of gestures.
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "lines/CrossingIndex.h"
#include "lines/CustomDiagramLine.h"
#include "lines/HelperLine.h"
#include "lines/LineArrow.h"
#include "diagram/StretchHandle.h"

// Gives the line's points in client pixels. Within a diagram the fractional positions go straight
// to the view transform, so they are not rounded before scaling.
TPointArray TCustomDiagramLine::ClientPoints(const TStretchHandles* handles) const
{
    // A line outside a diagram (an insertion preview) already holds client positions.
    TPointXArray points = PointsOf(handles);
    TPointArray result;
    result.reserve(points.size());
    if (!Diagram()) {
        for (const TPointX& p : points)
            result.push_back(TPoint{qm::Round(p.X), qm::Round(p.Y)});
        return result;
    }
    const TViewTransform view = Diagram()->DrawContext().Transform;
    for (const TPointX& p : points)
        result.push_back(view.ToDevice(p));
    return result;
}

void TCustomDiagramLine::Draw(TCanvas* canvas, const TRect&)
{
    {
        // The guard's scope closes before DrawCells, so the cells do not start out under the
        // line's pen and clear brush.
        PenBrushGuard saved(canvas);
        canvas->Pen()->Assign(Selected() ? *FSelPen : *FPen);
        canvas->Brush()->SetStyle(bsClear);
        DrawPolyline(canvas, ClientPoints(Handles()), true);
    }
    DrawCells(canvas);
}

void TCustomDiagramLine::DrawPolyline(TCanvas* canvas, const TPointArray& points, bool arrows)
{
    if (points.size() < 2)
        return;
    // Hops over the lines of the same kind that lie below this one, found
    // through the index rather than by walking every earlier line.
    const TDrawContext context = Diagram() ? Diagram()->DrawContext(canvas) : TDrawContext{};
    const bool hops = DrawsCrossIndicators() && Diagram() && context.ShowHops;
    const TCrossingIndex* index = hops ? &TCrossingIndex::Of(*Diagram()) : nullptr;
    // Stays -1 when hops are off. Order 0 has no line below it either, so the look-up runs for
    // positive orders only.
    const int order = index ? index->OrderOf(this) : -1;
    std::vector<const TCrossingIndex::TSegment*> near;
    TPointX origin, scale{1, 1}, margin{1, 1};
    if (order > 0) {
        // Whatever the output mode, diagram to client is a scale and a shift.
        constexpr double span = 10000;
        // The scale is measured over a long span because device points are whole pixels: one pixel
        // of rounding shifts it by just 0.0001. With o.X 20 and far.X 15020 the scale is 1.5.
        TPoint o = context.ToDevice(TPointX{0, 0});
        TPoint far = context.ToDevice(TPointX{span, span});
        origin = {double(o.X), double(o.Y)};
        // The lower limit keeps the divisions below from meeting a zero scale.
        scale = {std::max((far.X - o.X) / span, 1e-6), std::max((far.Y - o.Y) / span, 1e-6)};
        // One diagram unit plus the width of one pixel in diagram units; at scale 1.5 that is
        // about 1.67.
        margin = {1 + 1 / scale.X, 1 + 1 / scale.Y};
    }
    std::vector<TPointArray> below;
    canvas->MoveTo(points[0].X, points[0].Y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (order > 0) {
            // Back to diagram units for the look-up, widened so that rounding
            // cannot hide a segment the client test would find.
            auto toDiagram = [&](TPoint c) {
                // Undoes the shift, then the scale: client X 170 with origin 20 and scale 1.5 is
                // diagram X 100.
                return TPointX{(c.X - origin.X) / scale.X, (c.Y - origin.Y) / scale.Y};
            };
            TPointX a = toDiagram(points[i - 1]), b = toDiagram(points[i]);
            near.clear();
            // This is a coarse filter whose box may take in segments that do not cross.
            // CrossingHops makes the final decision in client pixels. The min and max are needed
            // because a segment may run in either direction.
            index->SegmentsBelow(order, {std::min(a.X, b.X) - margin.X, std::min(a.Y, b.Y) - margin.Y},
                                 {std::max(a.X, b.X) + margin.X, std::max(a.Y, b.Y) + margin.Y}, near);
            if (!near.empty()) {
                below.clear();
                for (const TCrossingIndex::TSegment* seg : near)
                    below.push_back({context.ToDevice(seg->A), context.ToDevice(seg->B)});
                // The hops come back sorted from the segment's start, so the pen can go through
                // them in turn and then on to the segment's end.
                for (const TPoint& h : CrossingHops(points[i - 1], points[i], below))
                    canvas->LineTo(h.X, h.Y);
            }
        }
        canvas->LineTo(points[i].X, points[i].Y);
    }
    if (!arrows)
        return;
    // Heads are placed from the route's own points, without the hops, and painted after the line
    // so that they lie on top of it.
    TArrowPlacement place = PlaceArrows(points);
    if (place.HasSource)
        FSourceArrow->Draw(canvas, place.SourceFrom, place.SourceTip);
    if (place.HasTarget)
        FTargetArrow->Draw(canvas, place.TargetFrom, place.TargetTip);
}

void TCustomDiagramLine::DrawPreview(TCanvas* canvas)
{
    if (!canvas)
        return;
    PreviewPenGuard preview(canvas);
    // Reads the drag buffer, not Handles(), so the committed route is untouched by a gesture's
    // preview. Heads are left out.
    DrawPolyline(canvas, ClientPoints(FDragBuffer.get()), false);
}

void TLineArrow::Draw(TCanvas* canvas, TPoint from, TPoint tip) const
{
    // These checks come first because the view and the pen are both reached through the line.
    if (!canvas || !FLine || !FLine->Diagram() || FShape == asNone)
        return;
    // The head's size in pixels follows the zoom.
    const TDiagramDocument* d = FLine->Diagram();
    const TViewTransform view = d->DrawContext().Transform;
    TPoint origin = view.ToDevice(TPoint{0, 0});
    TPoint size = view.ToDevice(TPoint{FWidth, FHeight});
    // Figure takes pixels, and `from` serves only to give the arrow shapes their direction; the
    // other shapes ignore it.
    TArrowFigure f = Figure(from, tip, size.X - origin.X, size.Y - origin.Y);
    PenBrushGuard saved(canvas);
    canvas->Brush()->Assign(*FBrush);
    canvas->Pen()->Assign(*FLine->Pen());
    switch (f.Kind) {
    case TArrowFigure::afNone:
        break;
    case TArrowFigure::afPolygon:
        canvas->Polygon(f.Points);
        break;
    case TArrowFigure::afPolyline:
        canvas->Polyline(f.Points);
        break;
    case TArrowFigure::afRectangle:
        canvas->Rectangle(f.Box);
        break;
    case TArrowFigure::afEllipse:
        canvas->Ellipse(f.Box);
        break;
    }
}
