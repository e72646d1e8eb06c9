// Painting of lines and the dotted previews of gestures.
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "lines/CrossingIndex.h"
#include "lines/CustomDiagramLine.h"
#include "lines/HelperLine.h"
#include "lines/LineArrow.h"
#include "diagram/StretchHandle.h"

TPointArray TCustomDiagramLine::ClientPoints(const TStretchHandles* handles) const
{
    // A line outside a diagram (an insertion preview) already holds client positions.
    TPointXArray preview;
    if (handles != Handles())
        preview = PointsOf(handles);
    else
        EnsurePoints();
    const TPointXArray& points = handles != Handles() ? preview : FPoints;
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
        PenBrushGuard saved(canvas);
        canvas->Pen()->Assign(Selected() ? *FSelPen : *FPen);
        canvas->Brush()->SetStyle(bsClear);
        if (!DrawVisiblePieces(canvas))
            DrawPolyline(canvas, ClientPoints(Handles()), true);
    }
    DrawCells(canvas);
}

bool TCustomDiagramLine::DrawVisiblePieces(TCanvas* canvas)
{
    EnsurePoints();
    const std::size_t n = FPoints.size();
    if (n <= 2 * kPointsPerBox || !Diagram() || FPointBoxes.size() != (n - 2) / kPointsPerBox + 1)
        return false;
    const TRect clip = canvas->ClipRect();
    if (clip.Right <= clip.Left || clip.Bottom <= clip.Top)
        return false;
    const TDrawContext context = Diagram()->DrawContext(canvas);
    const TViewTransform& view = context.Transform;
    // Wide enough for the pen's width and joins at any zoom and on a page,
    // and for the rounding of both transforms: a skipped segment paints no
    // pixel in the clip.
    const int pen = std::max(canvas->Pen()->Width(), 1);
    const int margin = qm::Round(2 * pen * std::max(1, qm::Round(context.SizeZoom)) * canvas->PenScale()) + 8;
    const TRect area = view.ToDiagram(TRect{clip.Left - margin, clip.Top - margin, clip.Right + margin, clip.Bottom + margin});
    const double left = std::min(area.Left, area.Right) - 2.0, right = std::max(area.Left, area.Right) + 2.0;
    const double top = std::min(area.Top, area.Bottom) - 2.0, bottom = std::max(area.Top, area.Bottom) + 2.0;

    TPointArray piece;
    auto flush = [&] {
        DrawSegments(canvas, piece);
        piece.clear();
    };
    for (std::size_t k = 0; k < FPointBoxes.size(); ++k) {
        const TPointsBox& box = FPointBoxes[k];
        if (box.Right < left || box.Left > right || box.Bottom < top || box.Top > bottom) {
            if (!piece.empty())
                flush();
            continue;
        }
        const std::size_t first = k * kPointsPerBox, last = std::min(first + kPointsPerBox, n - 1);
        for (std::size_t i = piece.empty() ? first : first + 1; i <= last; ++i)
            piece.push_back(view.ToDevice(FPoints[i]));
    }
    if (!piece.empty())
        flush();

    // The arrowheads sit on the first and last segments that show a length
    // on the device, as on a line drawn whole.
    TPointArray ends;
    std::size_t head = 0;
    ends.push_back(view.ToDevice(FPoints[0]));
    while (++head < n) {
        ends.push_back(view.ToDevice(FPoints[head]));
        if (ends.back() != ends.front())
            break;
    }
    if (head < n) {
        TPointArray tail{view.ToDevice(FPoints[n - 1])};
        for (std::size_t k = n - 1; k-- > head;) {
            tail.push_back(view.ToDevice(FPoints[k]));
            if (tail.back() != tail.front())
                break;
        }
        ends.insert(ends.end(), tail.rbegin(), tail.rend());
    }
    const TArrowPlacement place = PlaceArrows(ends);
    if (place.HasSource)
        FSourceArrow->Draw(canvas, place.SourceFrom, place.SourceTip);
    if (place.HasTarget)
        FTargetArrow->Draw(canvas, place.TargetFrom, place.TargetTip);
    return true;
}

void TCustomDiagramLine::DrawPolyline(TCanvas* canvas, const TPointArray& points, bool arrows)
{
    if (points.size() < 2)
        return;
    DrawSegments(canvas, points);
    if (!arrows)
        return;
    TArrowPlacement place = PlaceArrows(points);
    if (place.HasSource)
        FSourceArrow->Draw(canvas, place.SourceFrom, place.SourceTip);
    if (place.HasTarget)
        FTargetArrow->Draw(canvas, place.TargetFrom, place.TargetTip);
}

void TCustomDiagramLine::DrawSegments(TCanvas* canvas, const TPointArray& points)
{
    if (points.size() < 2)
        return;
    // Hops over the lines of the same kind that lie below this one, found
    // through the index rather than by walking every earlier line.
    const TDrawContext context = Diagram() ? Diagram()->DrawContext(canvas) : TDrawContext{};
    const bool hops = DrawsCrossIndicators() && Diagram() && context.ShowHops;
    const TCrossingIndex* index = hops ? &TCrossingIndex::Of(*Diagram()) : nullptr;
    const int order = index ? index->OrderOf(this) : -1;
    std::vector<const TCrossingIndex::TSegment*> near;
    TPointX origin, scale{1, 1}, margin{1, 1};
    if (order > 0) {
        // Whatever the output mode, diagram to client is a scale and a shift.
        constexpr double span = 10000;
        TPoint o = context.ToDevice(TPointX{0, 0});
        TPoint far = context.ToDevice(TPointX{span, span});
        origin = {double(o.X), double(o.Y)};
        scale = {std::max((far.X - o.X) / span, 1e-6), std::max((far.Y - o.Y) / span, 1e-6)};
        margin = {1 + 1 / scale.X, 1 + 1 / scale.Y};
    }
    std::vector<TPointArray> below;
    canvas->MoveTo(points[0].X, points[0].Y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (order > 0) {
            // Back to diagram units for the look-up, widened so that rounding
            // cannot hide a segment the client test would find.
            auto toDiagram = [&](TPoint c) {
                return TPointX{(c.X - origin.X) / scale.X, (c.Y - origin.Y) / scale.Y};
            };
            TPointX a = toDiagram(points[i - 1]), b = toDiagram(points[i]);
            near.clear();
            index->SegmentsBelow(order, {std::min(a.X, b.X) - margin.X, std::min(a.Y, b.Y) - margin.Y},
                                 {std::max(a.X, b.X) + margin.X, std::max(a.Y, b.Y) + margin.Y}, near);
            if (!near.empty()) {
                below.clear();
                for (const TCrossingIndex::TSegment* seg : near)
                    below.push_back({context.ToDevice(seg->A), context.ToDevice(seg->B)});
                for (const TPoint& h : CrossingHops(points[i - 1], points[i], below))
                    canvas->LineTo(h.X, h.Y);
            }
        }
        canvas->LineTo(points[i].X, points[i].Y);
    }
}

void TCustomDiagramLine::DrawPreview(TCanvas* canvas)
{
    if (!canvas)
        return;
    PreviewPenGuard preview(canvas);
    DrawPolyline(canvas, ClientPoints(DragBuffer()), false);
}
