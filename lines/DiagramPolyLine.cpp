/*
 * Turns clicks and drags into a line of freely placed vertices. During an insertion the committed
 * vertices collect in Handles() as diagram positions, while the drag buffer holds a separate set
 * that is converted to client positions and drawn. CalcHandles places the vertices both for the
 * rubber segment and for moves and handle drags. It builds on the handles it finds, so the buffer
 * must be emptied before each rubber segment.
 */
#include "lines/DiagramPolyLine.h"

#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "diagram/DragInfo.h"
#include "diagram/StretchHandle.h"

namespace {

void SetPosition(TStretchHandle* h, double x, double y)
{
    h->SetOrX(x);
    h->SetOrY(y);
}

// A line being inserted is not on the diagram yet: its previews are drawn
// from client positions.
void ToClient(TStretchHandles* handles, TDiagramDocument* diagram)
{
    if (!diagram)
        return;
    CollectionUpdate update(handles);
    for (int i = 0; i < handles->Count(); ++i) {
        TStretchHandle* h = handles->Items(i);
        // The client position overwrites the diagram position, so the buffer has to be refilled
        // before it is converted again.
        const TPoint c = diagram->DrawContext().ToDevice(TPoint{qm::Round(h->OrX()), qm::Round(h->OrY())});
        SetPosition(h, c.X, c.Y);
    }
}

} // namespace

const TClassInfo& TDiagramPolyLine::StaticClassInfo()
{
    static const TClassInfo info{"TDiagramPolyLine", &TDiagramLine::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramPolyLine(owner); },
        TDiagramLine::StaticClassInfo().Published, {}};
    return info;
}

void TDiagramPolyLine::CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route)
{
    CollectionUpdate update(handles);
    // An empty list gets its two ends here; a longer one keeps all its vertices.
    while (handles->Count() < 2)
        handles->AddHandle(0, 0, hsSize, crSizeNWSE);
    const int last = handles->Count() - 1;
    SetPosition(handles->Items(0), route.SourcePoint.X, route.SourcePoint.Y);
    SetPosition(handles->Items(last), route.TargetPoint.X, route.TargetPoint.Y);
    for (int i = 1; i < last; ++i) {
        const bool dragged = route.Kind == TLineRouteInfo::rkDragHandle && route.DragHandle && route.DragHandle->Index() == i;
        if (route.Kind == TLineRouteInfo::rkMove || dragged) {
            TStretchHandle* h = handles->Items(i);
            // Delta is added to the handle's present position, so a second call shifts it again.
            // With four handles, dragging index 2 from (40, 40) by (5, -3) puts it at (45, 37) and
            // leaves index 1 alone.
            SetPosition(h, h->OrX() + route.Delta.X, h->OrY() + route.Delta.Y);
        }
    }
}

void TDiagramPolyLine::PointInsertDrag(TInsertDragInfo& info)
{
    TStretchHandles* buffer = DragBuffer();
    switch (int(info.Mode)) {
    case dmFirstPoint: {
        CollectionUpdate update(Handles());
        Handles()->Clear();
        Handles()->AddHandle(info.StartPoint.X, info.StartPoint.Y, hsSize, crSizeNWSE);
        break;
    }
    case dmDraw: {
        // The rubber segment from the last vertex to the mouse.
        {
            CollectionUpdate update(buffer);
            // Vertices left in the buffer by dmAddPoint would otherwise stay between the two ends
            // that CalcHandles sets.
            buffer->Clear();
        }
        TLineRouteInfo route;
        route.SourcePoint = info.StartPoint;
        route.TargetPoint = info.EndPoint;
        route.Kind = TLineRouteInfo::rkInsert;
        CalcHandles(buffer, route);
        ToClient(buffer, info.Diagram);
        DrawPreview(info.Canvas);
        break;
    }
    case dmErase:
        // Nothing is recalculated: the buffer must still hold the segment that was drawn last.
        DrawPreview(info.Canvas);
        break;
    case dmAddPoint: {
        Handles()->AddHandle(info.EndPoint.X, info.EndPoint.Y, hsSize, crSizeNWSE);
        // Without a canvas the vertex is still committed; only the drawing is skipped.
        if (!info.Canvas)
            break;
        // The committed vertices stay visible until the next repaint.
        buffer->Assign(*Handles());
        // Only the copy is converted, so Handles() keeps its diagram positions.
        ToClient(buffer, info.Diagram);
        TPointArray points;
        for (const TPointX& p : PointsOf(buffer))
            points.push_back({qm::Round(p.X), qm::Round(p.Y)});
        PenBrushGuard saved(info.Canvas);
        info.Canvas->Pen()->Assign(*Pen());
        info.Canvas->Brush()->SetStyle(bsClear);
        DrawPolyline(info.Canvas, points, false);
        break;
    }
    case dmFinish:
        // A double click on the first point still leaves a line with two ends.
        if (Handles()->Count() == 1)
            Handles()->AddHandle(Handles()->Items(0)->OrX(), Handles()->Items(0)->OrY(), hsSize, crSizeNWSE);
        EnsureTwoLinkPoints();
        break;
    default:
        break;
    }
}
