// The block side of the drag gestures: the nine handles, the dotted outline a
// gesture previews, and the geometry of moving, inserting, resizing and rotating.
#include "blocks/CustomDiagramBlock.h"

#include <array>
#include <cmath>

#include "diagram/BlockDrawer.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Angles.h"
#include "diagram/Rounding.h"
#include "diagram/DragInfo.h"
#include "diagram/StretchHandle.h"

namespace {

TPoint RoundPoint(TPointX p)
{
    return {qm::Round(p.X), qm::Round(p.Y)};
}

// The drawer turning about a fixed point rather than a rectangle's centre.
void TurnAbout(TBlockDrawer* drawer, TPoint centre, double angle)
{
    // Load gets an empty rectangle because only the angle matters once the centre is given
    // explicitly.
    drawer->Load(nullptr, TRect{}, angle);
    drawer->RotationMode = rmCustomCenter;
    drawer->RotationCenter = centre;
}

// The rectangle that, turned by the angle about its own centre, has p and q as
// opposite corners.
TRect CornerRect(TBlockDrawer* drawer, TPoint p, TPoint q, double angle)
{
    // The midpoint of a diagonal is the rectangle's centre at any angle, so p and q are enough to
    // find it. With p (0, 0), q (100, 40) and 90 degrees the centre is (50, 20) and the result
    // runs from (30, -30) to (70, 70): 40 wide, 100 high.
    TurnAbout(drawer, {qm::Mid(p.X, q.X), qm::Mid(p.Y, q.Y)}, angle);
    TPoint a = drawer->UnrotatePoint(p);
    TPoint b = drawer->UnrotatePoint(q);
    return NormalizeRect(a.X, a.Y, b.X, b.Y);
}

// The cursor a size handle shows, in handle order starting at the top-left one.
constexpr std::array<TCursor, 8> SizeCursors{
    crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE, crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};

// The corner (by handle index) that stays in place while a handle is dragged.
int FixedCornerOf(int indexNumber)
{
    // A side handle keeps one end of the opposite side: the top handle 2 keeps the bottom-left
    // corner 7, the right handle 4 the top-left corner 1.
    switch (indexNumber) {
    case 1: case 8: return 5;
    case 2: case 3: return 7;
    case 4: case 5: case 6: return 1;
    case 7: return 3;
    default: return 0;
    }
}

// Gesture outlines are drawn over the window's frame, in client coordinates.
TRect ClientRect(TDiagramDocument* diagram, const TRect& r)
{
    return diagram ? diagram->DrawContext().ToDevice(r) : r;
}

} // namespace

// Only the limit changes here. A block that is already narrower keeps its width until a resize
// drag passes through ApplySizeConstraints.
void TCustomDiagramBlock::SetMinWidth(int value)
{
    FMinWidth = std::max(value, 5);
}

void TCustomDiagramBlock::SetMinHeight(int value)
{
    FMinHeight = std::max(value, 5);
}

// Compares Data, not the place in the list: the rotation handle has index 0 although PlaceHandles
// lists it last. A null result tells PlaceHandles to add the handle.
TStretchHandle* TCustomDiagramBlock::HandleByIndex(int indexNumber) const
{
    for (int i = 0; i < Handles()->Count(); ++i)
        if (Handles()->Items(i)->Data() == indexNumber)
            return Handles()->Items(i);
    return nullptr;
}

// PlaceHandles writes the cursors of an unturned block, so AngleChanged has to come after it to
// turn them again.
void TCustomDiagramBlock::BuildHandles()
{
    if (HandlesMade())
        PlaceHandles();
    AngleChanged();
}

void TCustomDiagramBlock::InitHandles(TStretchHandles&)
{
    PlaceHandles();
    UpdateHandleCursors();
}

// Positions are stored relative to the drawer's reference rectangle; GetHandlePosition maps them
// to the current bounds and angle on demand, so moving or resizing needs no new layout. Handles
// found by index are reused, so a repeated call adds no duplicates.
void TCustomDiagramBlock::PlaceHandles()
{
    const TRect o = Drawer()->ReferenceRect;
    const int mx = qm::Mid(o.Left, o.Right);
    const int my = qm::Mid(o.Top, o.Bottom);
    struct HandlePlace {
        int index;
        THandleStyle style;
        int x, y;
        TCursor cursor;
    };
    const HandlePlace places[] = {
        {1, hsSize, o.Left, o.Top, crSizeNWSE},
        {2, hsSize, mx, o.Top, crSizeNS},
        {3, hsSize, o.Right, o.Top, crSizeNESW},
        {4, hsSize, o.Right, my, crSizeWE},
        {5, hsSize, o.Right, o.Bottom, crSizeNWSE},
        {6, hsSize, mx, o.Bottom, crSizeNS},
        {7, hsSize, o.Left, o.Bottom, crSizeNESW},
        {8, hsSize, o.Left, my, crSizeWE},
        {0, hsRotate, o.Right - qm::Div(o.Right - o.Left, 10), my, crHandPoint},
    };
    for (const HandlePlace& s : places) {
        TStretchHandle* h = HandleByIndex(s.index);
        if (!h)
            h = Handles()->AddItem();
        h->SetOrX(s.x);
        h->SetOrY(s.y);
        h->SetCursor(s.cursor);
        h->SetData(s.index);
        h->SetStyle(s.style);
    }
}

void TCustomDiagramBlock::UpdateHandleCursors()
{
    if (!HandlesMade())
        return;
    // Counts the 45-degree steps nearest to the angle, and each step moves a handle one cursor
    // further. At 90 degrees a is 2, so handle 1, now at the top right, takes entry 2, the NESW
    // cursor. At 350 degrees a is 8, which the modulo brings back to no shift.
    const int a = qm::Trunc((Angle() + 22.5) / 45);
    for (int i = 1; i <= 8; ++i)
        if (TStretchHandle* h = HandleByIndex(i))
            h->SetCursor(SizeCursors[std::size_t(((i + a - 1) % 8 + 8) % 8)]);
}

void TCustomDiagramBlock::AngleChanged()
{
    TDiagramControl::AngleChanged();
    UpdateHandleCursors();
    NotifyAnchoredLinks(false);
}

// Reloads the block's shared drawer with its stored bounds and angle, so a caller that has set the
// drawer up differently must fetch handle positions first. A rotation handle that may not be used
// gets NoPoint.
TPoint TCustomDiagramBlock::GetHandlePosition(const TStretchHandle* handle) const
{
    if (handle->Style() == hsRotate && Restrictions().Contains(crNoRotation))
        return NoPoint;
    Drawer()->Load(nullptr, BlockRect(), Angle());
    return Drawer()->RotatePoint(Drawer()->ReferenceToRect(handle->OrX(), handle->OrY()));
}

void TCustomDiagramBlock::DrawOutline(TCanvas* canvas, const TRect& r, double angle)
{
    if (!canvas)
        return;
    PreviewPenGuard preview(canvas);
    // DrawShape relies on a loaded drawer. The rectangle and angle are the previewed ones, not
    // those stored in the block.
    Drawer()->Load(canvas, r, angle);
    if (FShapedOutline)
        DrawShape(canvas, r, angle);
    else
        Drawer()->DrawRect(r);
}

// A preview leaves the stored bounds alone, so Delta has to be the whole distance from the start
// of the gesture, not the last mouse step.
void TCustomDiagramBlock::MoveDrag(TControlMoveInfo& info)
{
    TRect n = BlockRect();
    n.Left += info.Delta.X;
    n.Right += info.Delta.X;
    n.Top += info.Delta.Y;
    n.Bottom += info.Delta.Y;
    switch (info.Mode) {
    // Erasing and drawing share one path because the outline inverts: drawing it again at the same
    // place removes it.
    case dmErase:
    case dmDraw:
        DrawOutline(info.Canvas, ClientRect(Diagram(), n), Angle());
        break;
    case dmApply:
        SetBounds(n.Left, n.Top, n.Width(), n.Height());
        break;
    }
}

void TCustomDiagramBlock::InsertDrag(TInsertDragInfo& info)
{
    const TPoint s = info.StartPoint;
    const TPoint e = info.EndPoint;
    TRect n{s.X, s.Y, e.X, e.Y};
    const bool noResize = Restrictions().Contains(crNoResize);
    // A block that may not be resized keeps its size, and so does one dropped with a tiny gesture.
    // Only the first follows the drag direction: a 50 by 50 block dragged from (100, 100) to (80,
    // 130) covers x 50 to 100 and y 100 to 150.
    if (noResize || (info.Mode == dmApply && info.TinyGesture)) {
        int w = Width();
        int h = Height();
        if (noResize && e.X < s.X)
            w = -w;
        if (noResize && e.Y < s.Y)
            h = -h;
        n = NormalizeRect(s.X, s.Y, s.X + w, s.Y + h);
    }
    switch (info.Mode) {
    case dmErase:
    case dmDraw:
        DrawOutline(info.Canvas, ClientRect(info.Diagram, n), Angle());
        break;
    case dmApply: {
        // Dragging up or left leaves the edges reversed, so they are sorted before a width and
        // height are taken. MinWidth and MinHeight are not applied to an inserted block.
        TRect r = NormalizeRect(n.Left, n.Top, n.Right, n.Bottom);
        SetBounds(r.Left, r.Top, r.Width(), r.Height());
        break;
    }
    }
}

// A size handle changes only the rectangle and a rotation handle only the angle; the other value
// keeps its stored state, so one outline call serves both previews.
void TCustomDiagramBlock::ResizeDrag(THandleDragInfo& info)
{
    const TStretchHandle* handle = info.Handle;
    if (!handle || handle->Style() == hsCustom)
        return;
    TRect n = BlockRect();
    double angle = Angle();
    if (handle->Style() == hsSize)
        n = CalcResizeRect(handle, info.Delta.X, info.Delta.Y);
    else
        angle = CalcRotationAngle(handle, info.Delta.X, info.Delta.Y);
    switch (info.Mode) {
    case dmErase:
    case dmDraw:
        DrawOutline(info.Canvas, ClientRect(Diagram(), n), angle);
        break;
    case dmApply:
        if (handle->Style() == hsSize)
            SetBounds(n.Left, n.Top, n.Width(), n.Height());
        else
            SetAngle(angle);
        break;
    }
}

// The rotation handle lies level with the centre on an unturned block, so the direction from the
// centre to the dragged handle is the new angle itself.
double TCustomDiagramBlock::CalcRotationAngle(const TStretchHandle* handle, int dx, int dy) const
{
    if (Restrictions().Contains(crNoRotation))
        return Angle();
    const TRect r = BlockRect();
    const TPoint c{qm::Mid(r.Left, r.Right), qm::Mid(r.Top, r.Bottom)};
    const TPoint h = GetHandlePosition(handle);
    const double vx = h.X + dx - c.X;
    const double vy = h.Y + dy - c.Y;
    double a;
    // The arctangent covers only the right half-plane, so 180 is added when vx is negative: (-30,
    // 30) gives -45 and then 135. Up and to the right the result is negative, which SetAngle
    // wraps. With a step of 5, 47 degrees snaps to 45.
    if (vx != 0)
        a = std::atan(vy / vx) * 57.295779513082320877;
    else
        a = vy > 0 ? 90 : vy < 0 ? -90 : 0;
    if (vx < 0)
        a += 180;
    if (a > 360)
        a = qm::NormalizeDegrees(a);
    // A step of 0 would divide by zero; it means no snapping.
    if (FRotationStep > 0)
        a = double(qm::Round(a / FRotationStep)) * FRotationStep;
    return a;
}

TRect TCustomDiagramBlock::CalcResizeRect(const TStretchHandle* handle, int dx, int dy) const
{
    const TRect old = BlockRect();
    if (Restrictions().Contains(crNoResize))
        return old;
    auto pos = [this](int index) {
        const TStretchHandle* h = HandleByIndex(index);
        return h ? GetHandlePosition(h) : NoPoint;
    };
    const int index = handle->Data();
    const TPoint hp = GetHandlePosition(handle);
    const TPoint p{hp.X + dx, hp.Y + dy};
    TRect n = old;
    switch (index) {
    case 1: case 3: case 5: case 7: {
        const int fixed = (index + 3) % 8 + 1;  // 1 <-> 5, 3 <-> 7
        n = CornerRect(Drawer(), p, pos(fixed), Angle());
        break;
    }
    // For a side handle, q and s are the two ends of the opposite side. The side keeps its length,
    // and only movement across it counts.
    case 2: case 4: case 6: case 8: {
        int qi = 0, si = 0;
        switch (index) {
        case 2: qi = 7; si = 5; break;
        case 4: qi = 1; si = 7; break;
        case 6: qi = 1; si = 3; break;
        case 8: qi = 3; si = 5; break;
        }
        const TPoint q = pos(qi);
        const TPoint s = pos(si);
        TBlockDrawer* d = Drawer();
        d->Load(nullptr, old, Angle());
        // The comparison below works on unturned points, where the fixed side is upright or level.
        // For an unturned block from (0, 0) to (100, 50), dragging handle 4 by (20, 7) puts p at
        // (120, 32); q is (0, 0), so the corner becomes (120, 0) and the 7 is dropped.
        const TPointX p1 = d->UnrotatePoint(p.X, p.Y);
        const TPointX q1 = d->UnrotatePoint(q.X, q.Y);
        const TPointX s1 = d->UnrotatePoint(s.X, s.Y);
        // The new far corner: on the dragged side's line, level with the fixed side.
        TPointX c1 = std::abs(q1.Y - s1.Y) >= std::abs(q1.X - s1.X) ? TPointX{p1.X, q1.Y} : TPointX{q1.X, p1.Y};
        const TPoint c = RoundPoint(d->RotatePoint(c1.X, c1.Y));
        n = CornerRect(d, s, c, Angle());
        break;
    }
    default:
        break;
    }
    return ApplySizeConstraints(handle, n, old);
}

TRect TCustomDiagramBlock::ApplySizeConstraints(const TStretchHandle* handle, const TRect& newRect, const TRect& oldRect) const
{
    int l = newRect.Left, t = newRect.Top, r = newRect.Right, b = newRect.Bottom;
    // These corrections may shift an edge that should stay put; the anchoring at the end makes up
    // for that.
    if (r - l < FMinWidth)
        r = l + FMinWidth;
    if (b - t < FMinHeight)
        t = b - FMinHeight;
    const int ow = oldRect.Width();
    const int oh = oldRect.Height();
    // A block without width or height has no ratio to keep.
    if (Restrictions().Contains(crKeepRatio) && ow != 0 && oh != 0) {
        const int w = r - l;
        const int h = b - t;
        // The shorter new side is kept and the other follows the old ratio. An old 100 by 50 block
        // dragged to 160 by 60 keeps the height 60 and becomes 120 wide.
        if (w < h) {
            const int h2 = qm::Round(double(w) * oh / ow);
            if (b == oldRect.Bottom)
                t = b - h2;
            else
                b = t + h2;
        } else {
            const int w2 = qm::Round(double(h) * ow / oh);
            if (r == oldRect.Right)
                l = r - w2;
            else
                r = l + w2;
        }
    }
    const TStretchHandle* anchorHandle = handle ? HandleByIndex(FixedCornerOf(handle->Data())) : nullptr;
    if (!anchorHandle)
        return NormalizeRect(l, t, r, b);
    // Read before TurnAbout, because GetHandlePosition reloads the same drawer. The bounds are
    // still the old ones, so this is where the corner stood when the drag began.
    const TPoint f = GetHandlePosition(anchorHandle);

    // Turn the corrected rectangle about its own centre and slide it so that
    // the corner nearest the fixed point lands on it.
    TBlockDrawer* d = Drawer();
    TurnAbout(d, {qm::Mid(l, r), qm::Mid(t, b)}, Angle());
    const std::array<TPointX, 4> corners{
        d->RotatePoint(l, t), d->RotatePoint(r, t), d->RotatePoint(l, b), d->RotatePoint(r, b)};
    std::size_t nearest = 0;
    double best = 0;
    // Squared distances are enough for a comparison; on a tie the earlier corner wins.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const double ddx = corners[i].X - f.X, ddy = corners[i].Y - f.Y;
        const double d = ddx * ddx + ddy * ddy;
        if (i == 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    // The corners are stored so that opposite indexes add up to 3: top-right 1 pairs with
    // bottom-left 2.
    const TPointX opposite = corners[3 - nearest];
    const TPointX o2{opposite.X + (f.X - corners[nearest].X), opposite.Y + (f.Y - corners[nearest].Y)};
    // A turned rectangle's centre moves with its size, so the unturned bounds must be worked out
    // again about the midpoint of the anchored diagonal.
    TurnAbout(d, {qm::Div(qm::Round(f.X + o2.X), 2), qm::Div(qm::Round(f.Y + o2.Y), 2)}, Angle());
    const TPoint a = RoundPoint(d->UnrotatePoint(f.X, f.Y));
    const TPoint z = RoundPoint(d->UnrotatePoint(o2.X, o2.Y));
    return NormalizeRect(a.X, a.Y, z.X, z.Y);
}
