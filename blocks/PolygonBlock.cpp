/*
 * Implements a block whose shape is a list of vertices, each with its own stretch handle. While
 * the user places points they are diagram coordinates; finishing makes their bounding box both the
 * block's bounds and the drawer's reference rectangle, and from then on the points are reference
 * coordinates mapped to the block. RebuildPolygon brings the reference rectangle and the handles
 * into line with the points, so it follows finishing, loading and each applied vertex drag. During
 * such a drag a second point list holds the preview, and the real points change only on apply.
 */
#include "blocks/PolygonBlock.h"

#include <algorithm>

#include "diagram/BlockDrawer.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "diagram/DragInfo.h"
#include "diagram/StretchHandle.h"

// ---- points

const TClassInfo& TPolygonPoint::StaticClassInfo()
{
    static const TClassInfo info{"TPolygonPoint", &TDrawPoint::StaticClassInfo(), {},
        TDrawPoint::StaticClassInfo().Published, {}};
    return info;
}

TPolygonPoint::~TPolygonPoint()
{
    // The cast fails for a point outside a polygon point list, and the handle is then left alone.
    // Preview points refer to the same handles as the real ones, so only the list marked as owner
    // may delete them.
    auto* points = dynamic_cast<TPolygonPoints*>(Collection());
    if (!points || !points->OwnsHandles() || !FVertexHandle)
        return;
    if (TCollection* handles = FVertexHandle->Collection())
        handles->Delete(FVertexHandle->Index());
}

void TPolygonPoint::Assign(const TPersistent& source)
{
    TDrawPoint::Assign(source);
    // The pointer is shared, not the handle duplicated. A list filled this way must not own
    // handles, or one handle would be deleted twice.
    if (const auto* other = dynamic_cast<const TPolygonPoint*>(&source))
        FVertexHandle = other->FVertexHandle;
}

TPolygonPoints::TPolygonPoints(TPersistent* owner)
    : TDrawPoints(owner, [] { return std::make_unique<TPolygonPoint>(); })
{
}

TPolygonPoints::~TPolygonPoints()
{
    // While this is still a polygon point list, so the points find out
    // whether their handles go with them.
    Clear();
}

TPolygonPoint* TPolygonPoints::PointOfHandle(const TStretchHandle* handle) const
{
    // Points that have no handle yet hold null, so a null argument would otherwise match the first
    // of them.
    if (!handle)
        return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->VertexHandle() == handle)
            return Items(i);
    return nullptr;
}

namespace {

using B = TCustomDiagramBlock;

void CopyPoints(const TPolygonPoints& from, TPolygonPoints& to)
{
    CollectionUpdate update(&to);
    // The target is emptied before reading, so the two lists must be different objects.
    to.Clear();
    for (int i = 0; i < from.Count(); ++i)
        to.AddItem()->Assign(*from.Items(i));
}

// Puts a reference rectangle back when the scope ends, also on failure.
class ReferenceRectScope {
public:
    ReferenceRectScope(TBlockDrawer* drawer, const TRect& r) : FDrawer(drawer), FSaved(drawer->ReferenceRect)
    {
        drawer->ReferenceRect = r;
    }
    ~ReferenceRectScope() { FDrawer->ReferenceRect = FSaved; }
    // A copy would put the saved rectangle back a second time, possibly over a newer one.
    ReferenceRectScope(const ReferenceRectScope&) = delete;
    ReferenceRectScope& operator=(const ReferenceRectScope&) = delete;

private:
    TBlockDrawer* FDrawer;
    TRect FSaved;
};

} // namespace

// ---- TCustomPolygonBlock

const TPropInfo& TCustomPolygonBlock::PropExtraPolygon()
{
    static const TPropInfo p = props::Collection<TCustomPolygonBlock, TPolygonPoints>("Polygon", &TCustomPolygonBlock::Points);
    return p;
}

const TClassInfo& TCustomPolygonBlock::StaticClassInfo()
{
    static const TClassInfo info{"TCustomPolygonBlock", &TCustomDiagramBlock::StaticClassInfo(), {},
        TCustomDiagramBlock::StaticClassInfo().Published, {&PropExtraPolygon()}};
    return info;
}

const TClassInfo& TPolygonBlock::StaticClassInfo()
{
    static const TClassInfo info{"TPolygonBlock", &TCustomPolygonBlock::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TPolygonBlock(owner); },
        {&PropName(), &PropTag(), &B::PropLeft(), &B::PropTop(), &B::PropWidth(), &B::PropHeight(), &B::PropAngle(),
         &B::PropBrush(), &B::PropSelBrush(), &B::PropColor(), &B::PropSelColor(), &B::PropPen(), &PropLinkPoints(),
         &B::PropStrings(), &B::PropAlignment(), &B::PropVertAlign(), &B::PropClipText(), &B::PropWordWrap(),
         &PropTextCells(), &PropRestrictions(), &PropFont(), &PropDiagramFont(), &B::PropMinWidth(),
         &B::PropMinHeight(), &B::PropShadow(), &B::PropShowHint(), &PropParentShowHint(), &PropHint(),
         &B::PropGradient(), &B::PropBitmap(), &B::PropBitmapMode(), &B::PropBitmapTransparent(), &B::PropMetafile(),
         &B::PropPicture(), &B::PropPictureMode(), &B::PropTransparent(), &PropCursor(), &PropStringData()},
        {}};
    return info;
}

TCustomPolygonBlock::TCustomPolygonBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
    , FPoints(std::make_unique<TPolygonPoints>(this))
    , FPreviewPoints(std::make_unique<TPolygonPoints>(this))
{
    // Only the real points get ownership; the preview list borrows their handles.
    FPoints->SetOwnsHandles(true);
    SetShape(bsNoShape);
    TTextCell* cell = FirstTextCell();
    cell->SetAlignment(taCenter);
    cell->SetVertAlign(vaCenter);
    SetShapedOutline(true);
}

TCustomPolygonBlock::~TCustomPolygonBlock()
{
    // Done here while the points and this class's overrides still exist; by the time the base
    // destructor runs, both are gone.
    ReleaseFromDiagram();
    // The handles go with the block.
    FPoints->SetOwnsHandles(false);
}

TPoint TCustomPolygonBlock::ToClient(TDiagramDocument* diagram, TPoint p) const
{
    // Without a diagram there is no view to convert to, and the point passes through unchanged.
    return diagram ? diagram->DrawContext().ToDevice(p) : p;
}

TPointArray TCustomPolygonBlock::MapPoints(const TPolygonPoints* list) const
{
    TBlockDrawer* d = Drawer();
    TPointArray pts;
    if (list->Count() == 0)
        return pts;
    // The extra place is for the first point repeated at the end, so a triangle yields four
    // points. ResizeDrag relies on this size and on outline indices matching point indices. The
    // drawer must be loaded beforehand.
    pts.reserve(std::size_t(list->Count()) + 1);
    for (int i = 0; i < list->Count(); ++i)
        pts.push_back(d->ReferenceToRect(list->Items(i)->X(), list->Items(i)->Y()));
    pts.push_back(pts.front());
    return d->RotatePoints(pts);
}

TRect TCustomPolygonBlock::PointsBounds() const
{
    // A block read without points keeps the usual reference rectangle.
    if (FPoints->Count() == 0)
        return {0, 0, 100, 100};
    // Starts from the first point and not from zero, which would pull the origin into the box.
    // Points (30, 40), (80, 20) and (60, 90) give 30, 20, 80, 90.
    TRect r{FPoints->Items(0)->X(), FPoints->Items(0)->Y(), FPoints->Items(0)->X(), FPoints->Items(0)->Y()};
    for (int i = 1; i < FPoints->Count(); ++i) {
        const TPolygonPoint* p = FPoints->Items(i);
        r.Left = std::min(r.Left, p->X());
        r.Top = std::min(r.Top, p->Y());
        r.Right = std::max(r.Right, p->X());
        r.Bottom = std::max(r.Bottom, p->Y());
    }
    return r;
}

void TCustomPolygonBlock::RebuildPolygon()
{
    Drawer()->ReferenceRect = PointsBounds();
    BuildHandles();
    TStretchHandles* handles = Handles();
    for (int i = 0; i < FPoints->Count(); ++i) {
        TPolygonPoint* p = FPoints->Items(i);
        // A point that already has a handle keeps it and only has its position updated, so
        // repeated calls add no second handle.
        if (!p->VertexHandle())
            p->SetVertexHandle(handles->AddHandle(p->X(), p->Y(), hsSize, crSizeNWSE, 0));
        p->VertexHandle()->SetOrX(p->X());
        p->VertexHandle()->SetOrY(p->Y());
    }
}

void TCustomPolygonBlock::MoveVertex(TPolygonPoint* point, int dx, int dy)
{
    TBlockDrawer* d = Drawer();
    // This replaces whatever rectangle the drawer held. Callers depend on it: the apply step maps
    // with this state, while the preview loads the device rectangle again.
    d->Load(nullptr, BlockRect(), Angle());
    TPoint q = d->ReferenceToRect(point->X(), point->Y());
    q = d->RotatePoint(q);
    // The offset is added where the user sees the vertex, after stretching and turning, and is
    // then taken back through both. In an unturned block 200 wide with a reference width of 100, a
    // vertex at 50 appears at 100; dragging it by 10 gives 110, which is 55. The result may lie
    // outside the reference rectangle until RebuildPolygon runs.
    q = {q.X + dx, q.Y + dy};
    q = d->UnrotatePoint(q);
    q = d->RectToReference(q.X, q.Y);
    point->SetX(q.X);
    point->SetY(q.Y);
}

void TCustomPolygonBlock::DrawShape(TCanvas* canvas, const TRect& r, double)
{
    // A block without points still shows as a rectangle, and BuildSurroundPts likewise falls back
    // to the base outline.
    if (FPoints->Count() == 0) {
        Drawer()->DrawRect(r);
        return;
    }
    canvas->Polygon(MapPoints(FPoints.get()));
}

void TCustomPolygonBlock::BuildSurroundPts(TPointArray& pts) const
{
    if (FPoints->Count() == 0) {
        TCustomDiagramBlock::BuildSurroundPts(pts);
        return;
    }
    Drawer()->Load(nullptr, BlockRect(), Angle());
    pts = MapPoints(FPoints.get());
}

TRect TCustomPolygonBlock::TranslateCellRect(const TRect& cellRect) const
{
    // Text is laid out over the whole block, whatever the points.
    ReferenceRectScope whole(Drawer(), {0, 0, 100, 100});
    // The reference rectangle is normally the points' box, for instance 30 to 80, which would
    // misplace a cell laid out from 0 to 100. The scope restores it after the result is computed.
    return TCustomDiagramBlock::TranslateCellRect(cellRect);
}

void TCustomPolygonBlock::PointInsertDrag(TInsertDragInfo& info)
{
    TDiagramDocument* diagram = info.Diagram ? info.Diagram : Diagram();
    TCanvas* canvas = info.Canvas;
    switch (int(info.Mode)) {
    case dmErase:
    case dmDraw: {
        // The end is remembered so that the next erase goes over exactly the line drawn last, even
        // if the pointer has moved since.
        if (info.Mode == dmDraw)
            FRubberEnd = info.EndPoint;
        if (!canvas || FPoints->Count() == 0)
            break;
        PreviewPenGuard preview(canvas);
        const TPolygonPoint* last = FPoints->Items(FPoints->Count() - 1);
        canvas->Polyline({ToClient(diagram, {last->X(), last->Y()}), ToClient(diagram, FRubberEnd)});
        break;
    }
    case dmFirstPoint:
        // Starting again drops any points from before.
        FPoints->Clear();
        FPoints->AddPoint(info.StartPoint.X, info.StartPoint.Y);
        break;
    case dmAddPoint: {
        FPoints->AddPoint(info.EndPoint.X, info.EndPoint.Y);
        const int n = FPoints->Count();
        // A single point has no edge to draw yet.
        if (!canvas || n < 2)
            break;
        // The committed edge stays on the screen until the next repaint.
        PenBrushGuard saved(canvas);
        canvas->Pen()->Assign(*Pen());
        const TPolygonPoint* a = FPoints->Items(n - 2);
        const TPolygonPoint* b = FPoints->Items(n - 1);
        canvas->Polyline({ToClient(diagram, {a->X(), a->Y()}), ToClient(diagram, {b->X(), b->Y()})});
        break;
    }
    case dmFinish:
        // The points are still in diagram coordinates: the block covers them
        // exactly and the mapping starts as the identity.
        SetBounds(PointsBounds());
        // Bounds and reference rectangle are now equal, so a point at (30, 40) still maps to (30,
        // 40).
        RebuildPolygon();
        break;
    default:
        break;
    }
}

void TCustomPolygonBlock::ResizeDrag(THandleDragInfo& info)
{
    TPolygonPoint* vertex = FPoints->PointOfHandle(info.Handle);
    // Handles that belong to no vertex resize the block in the ordinary way.
    if (!vertex) {
        TCustomDiagramBlock::ResizeDrag(info);
        return;
    }
    switch (int(info.Mode)) {
    case dmDraw:
        // A draw moves the preview vertex first and then shares the code below, while an erase
        // goes over the preview as last drawn.
        PreviewVertex(vertex->Index(), info.Delta.X, info.Delta.Y);
        [[fallthrough]];
    case dmErase: {
        TCanvas* canvas = info.Canvas;
        if (!canvas || FPreviewPoints->Count() == 0)
            break;
        PreviewPenGuard preview(canvas);
        const TRect client = Diagram() ? Diagram()->DrawContext().ToDevice(BlockRect()) : BlockRect();
        Drawer()->Load(canvas, client, Angle());
        // The mapped outline is kept between mouse moves. A different point count, device
        // rectangle or angle makes all of it invalid; otherwise only the points listed as stale
        // are mapped again.
        if (FPreviewOutline.size() != std::size_t(FPreviewPoints->Count()) + 1 || client != FOutlineRect
            || Angle() != FOutlineAngle) {
            FPreviewOutline = MapPoints(FPreviewPoints.get());
            FOutlineRect = client;
            FOutlineAngle = Angle();
        } else {
            for (int index : FOutlineStale) {
                const TPolygonPoint* p = FPreviewPoints->Items(index);
                FPreviewOutline[std::size_t(index)] = Drawer()->RotatePoint(Drawer()->ReferenceToRect(p->X(), p->Y()));
            }
            // Point 0 may have been among the stale ones, and the closing point has to follow it.
            FPreviewOutline.back() = FPreviewOutline.front();
        }
        FOutlineStale.clear();
        // Inverting twice restores a pixel: within a mouse-move step, taking
        // off the two old edges at the vertex and putting on the two new ones
        // leaves the rest of the outline on the overlay. Any other erase or
        // draw toggles the whole outline.
        const int n = FPreviewPoints->Count();
        const int i = vertex->Index();
        // Wraps in both directions, as the remainder of a negative number is negative in C++. With
        // five points, index -1 becomes 4.
        auto at = [&](int k) { return FPreviewOutline[std::size_t(((k % n) + n) % n)]; };
        // A draw may limit itself to the two edges only if the erase before it did the same, which
        // FHalfErased records.
        const bool edgesOnly = info.Mode == dmErase ? info.DrawFollows : FHalfErased;
        if (!edgesOnly) {
            TPointArray rest;
            rest.reserve(std::size_t(n));
            // With five points and vertex 2 this collects 3, 4, 0, 1, which is three edges; the
            // polyline below adds 1-2 and 2-3. Each edge is thus inverted once, since a second
            // pass would wipe it out.
            for (int k = 1; k < n; ++k)
                rest.push_back(at(i + k));
            canvas->Polyline(rest);
        }
        canvas->Polyline({at(i - 1), at(i), at(i + 1)});
        FHalfErased = info.Mode == dmErase && info.DrawFollows;
        break;
    }
    case dmApply: {
        // The real points are about to change, so the next preview must copy them afresh.
        FPreviewCurrent = false;
        MoveVertex(vertex, info.Delta.X, info.Delta.Y);
        // The drawer still maps from the old reference rectangle.
        TBlockDrawer* d = Drawer();
        TRect b;
        for (int i = 0; i < FPoints->Count(); ++i) {
            const TPoint p = d->ReferenceToRect(FPoints->Items(i)->X(), FPoints->Items(i)->Y());
            // The first point sets the box, for the same reason as in PointsBounds. The box is
            // measured before turning.
            if (i == 0)
                b = {p.X, p.Y, p.X, p.Y};
            b = {std::min(b.Left, p.X), std::min(b.Top, p.Y), std::max(b.Right, p.X), std::max(b.Bottom, p.Y)};
        }
        // The block turns about the centre of its new rectangle; shifting that
        // rectangle keeps the vertices that did not move where they were.
        const TPoint c{qm::Mid(b.Left, b.Right), qm::Mid(b.Top, b.Bottom)};
        // This is where the new centre appears under the old turn. With a block turned 180 degrees
        // about (50, 50), a new centre at (60, 50) appears at (40, 50), so the rectangle shifts by
        // -20. Without a turn the shift is zero.
        const TPoint rc = d->RotatePoint(c);
        const int sx = rc.X - c.X, sy = rc.Y - c.Y;
        SetBounds(TRect{b.Left + sx, b.Top + sy, b.Right + sx, b.Bottom + sy});
        // Must wait until the loop above has finished with the old reference rectangle, which this
        // replaces.
        RebuildPolygon();
        // The bounds may not have changed while the shape did.
        Changed();
        break;
    }
    default:
        break;
    }
}

void TCustomPolygonBlock::StartResize()
{
    TCustomDiagramBlock::StartResize();
    // A new drag starts with nothing on the overlay, so its first draw has to copy the points and
    // put up the whole outline.
    FPreviewCurrent = false;
    FHalfErased = false;
}

void TCustomPolygonBlock::PreviewVertex(int index, int dx, int dy)
{
    if (!FPreviewCurrent || FPreviewPoints->Count() != FPoints->Count()) {
        CopyPoints(*FPoints, *FPreviewPoints);
        // An empty outline fails the size test in ResizeDrag, which forces a full mapping.
        FPreviewOutline.clear();
        FPreviewCurrent = true;
    } else if (FPreviewIndex >= 0 && FPreviewIndex < FPoints->Count()) {
        // Back where it is before another vertex, or the same one again, moves.
        FPreviewPoints->Items(FPreviewIndex)->Assign(*FPoints->Items(FPreviewIndex));
        FOutlineStale.push_back(FPreviewIndex);
    }
    // The offset counts from the start of the drag, so each step begins at the real point. Offsets
    // of 5 and then 8 must end at 8, not at 13.
    FPreviewPoints->Items(index)->Assign(*FPoints->Items(index));
    MoveVertex(FPreviewPoints->Items(index), dx, dy);
    FOutlineStale.push_back(index);
    FPreviewIndex = index;
}

void TCustomPolygonBlock::Loaded()
{
    TCustomDiagramBlock::Loaded();
    // Points read from a stream have coordinates but no handles, and the reference rectangle does
    // not match them until this runs.
    RebuildPolygon();
}
