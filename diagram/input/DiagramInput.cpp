// The diagram's mouse and keyboard state machine: selecting, rubber-band
// selection, moving the selection, dragging handles, inserting objects and
// attaching line ends, previewed with inverting pens over the last frame and
// applied once when the gesture ends.
#include <QtCore/qnamespace.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/Canvas.h"
#include "diagram/Diagram.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/Rounding.h"
#include "diagram/input/GestureOverlay.h"
#include "diagram/input/InputState.h"
#include "diagram/view/DiagramScrollBar.h"
#include "diagram/view/SnapGrid.h"
#include "lines/CustomDiagramLine.h"
#include "lines/LinkPoint.h"
#include "lines/StretchHandle.h"

namespace {

// ---- the view's coordinates, zoom, grid and scrolling as the gestures need them

TPoint ToDiagram(const TatDiagram& d, TPoint client)
{
    return d.ClientToDiagram(client);
}

TPoint ToClient(const TatDiagram& d, TPoint p)
{
    return d.DiagramToClient(p);
}

bool OnRuler(const TatDiagram& d, TPoint client)
{
    return d.RulerAt(client) != nullptr;
}

double ZoomOf(const TatDiagram& d)
{
    return d.ZoomFactor();
}

// A displacement in diagram units: the displacement, not the resulting
// position, lands on the grid while it is active.
TPoint SnapDelta(const TatDiagram& d, TPoint delta)
{
    return d.SnapPoint(delta);
}

TPoint SnapClient(const TatDiagram& d, TPoint client)
{
    return d.SnapClientPoint(client);
}

// Grid steps of a keyboard nudge, 1 without an active grid.
TPoint NudgeStep(const TatDiagram& d)
{
    // The view has to supply a grid object even when snapping is off, because Active() is asked
    // without a null test. KeyDown multiplies this step by the arrow direction.
    const TSnapGrid* grid = d.SnapGrid();
    if (!grid->Active())
        return {1, 1};
    return {qm::Round(grid->SizeX()), qm::Round(grid->SizeY())};
}

TPoint ScrollPosition(const TatDiagram& d)
{
    return {d.HorzScrollBar()->Position(), d.VertScrollBar()->Position()};
}

void ScrollTo(TatDiagram& d, TPoint position)
{
    d.HorzScrollBar()->SetPosition(position.X);
    d.VertScrollBar()->SetPosition(position.Y);
}

void ScrollBy(TatDiagram& d, int dx, int dy)
{
    TPoint p = ScrollPosition(d);
    ScrollTo(d, {p.X + dx, p.Y + dy});
}

int ClientHeightOf(const TatDiagram& d)
{
    return d.ClientHeight();
}

void ZoomTo(TatDiagram& d, bool zoomIn, const TRect& r)
{
    d.ZoomStep(zoomIn, r);
}

bool LinesFirst(const TatDiagram& d)
{
    return d.PaintLinesFirst();
}

TCursor LinkCursorOf(const TatDiagram& d)
{
    return d.LinkCursor();
}

TCursor PanCursorOf(const TatDiagram& d)
{
    return d.PanCursor();
}

TCursor ZoomCursorOf(const TatDiagram& d)
{
    return d.ZoomCursor();
}

TLinkPoint* LinkPointAt(const TatDiagram& d, TPoint p, const TDiagramControl* exclude, bool onlyCollapsable,
                        bool skipSelected)
{
    return d.FindLinkPointAt(p, exclude, onlyCollapsable, skipSelected);
}

// An owned link point gets its position from its owner, while one without an owner falls back to
// its own rounded coordinates. The result is in diagram units, so callers that need a screen
// position pass it through ToClient.
TPoint LinkPointPosition(const TLinkPoint* lp)
{
    const TDiagramControl* owner = lp->Owner();
    return owner ? owner->GetLinkPointPosition(lp) : TPoint{qm::Round(lp->OrX()), qm::Round(lp->OrY())};
}

// ---- small helpers

TRect Widened(TRect r, int by)
{
    return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

// Hits uses this rectangle as its first test and FindControlAt builds the hit index from it. Both
// must use the same margin, or an object could be found when idle and missed during a gesture. An
// extent of 10 to 50 becomes 5 to 55.
TRect HitArea(const TDiagramControl* c)
{
    return Widened(c->GetSurroundRect(), 5);
}

// The rectangle test comes first, so PointInControl is asked only for points near the object. A
// point more than 5 units outside the surrounding rectangle is rejected whatever PointInControl
// would answer.
bool Hits(const TDiagramControl* c, TPoint p, bool blocksOnly)
{
    if (!c->IsShown())
        return false;
    if (blocksOnly && !dynamic_cast<const TCustomDiagramBlock*>(c))
        return false;
    return HitArea(c).Contains(p) && c->PointInControl(p);
}

TRect NormalizedRect(TPoint a, TPoint b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// What a gesture could have changed on an object, to tell whether it did.
std::vector<double> GeometryOf(const TDiagramControl* c)
{
    // Two of these lists are compared as a whole, so their length counts too: an added or removed
    // handle makes them differ even if the remaining values agree.
    std::vector<double> g;
    TRect b = c->GetBoundsRect();
    g.insert(g.end(), {double(b.Left), double(b.Top), double(b.Right), double(b.Bottom), c->Angle()});
    for (int i = 0; i < c->Handles()->Count(); ++i)
        g.insert(g.end(), {c->Handles()->Items(i)->OrX(), c->Handles()->Items(i)->OrY()});
    // Anchors belong to the comparison because a line can be attached or detached while its
    // coordinates stay the same, and that must still count as a change.
    for (int i = 0; i < c->LinkPoints()->Count(); ++i) {
        const TLinkPoint* lp = c->LinkPoints()->Items(i);
        // The address serves only as an identity to compare and is never turned back into a
        // pointer.
        g.insert(g.end(), {double(reinterpret_cast<std::uintptr_t>(lp->Anchor())), double(lp->AnchorIndex())});
    }
    return g;
}

// Writes the anchor of a link point: the given link point's owner and index, or none.
void AttachTo(TLinkPoint* lp, TLinkPoint* target)
{
    lp->AttachTo(target);
}

// A canvas over the frame on the screen for the time of one step.
class OverlayScope {
public:
    // Canvas() is null when there is no overlay or when BeginOverlay returns none, so users of the
    // scope have to cope with a null canvas.
    explicit OverlayScope(TGestureOverlay* overlay) : FOverlay(overlay)
    {
        FCanvas = FOverlay ? FOverlay->BeginOverlay() : nullptr;
    }
    ~OverlayScope()
    {
        // EndOverlay is called only to match a BeginOverlay that returned a canvas. The scope must
        // end before anything else opens the overlay again.
        if (FCanvas)
            FOverlay->EndOverlay();
    }
    // A copy would hold the same canvas and call EndOverlay a second time.
    OverlayScope(const OverlayScope&) = delete;
    OverlayScope& operator=(const OverlayScope&) = delete;
    TCanvas* Canvas() const { return FCanvas; }

private:
    TGestureOverlay* FOverlay;
    TCanvas* FCanvas;
};

void DrawDottedRect(TCanvas* canvas, const TRect& r)
{
    if (!canvas)
        return;
    PenBrushGuard saved(canvas);
    canvas->Brush()->SetStyle(bsClear);
    // Inverting makes the drawing its own undo: the same rectangle drawn twice leaves the pixels
    // as they were. The erase steps depend on this, so the second drawing must use exactly the
    // same rectangle and pen.
    canvas->Pen()->SetMode(pmNot);
    canvas->Pen()->SetStyle(psDot);
    canvas->Pen()->SetWidth(1);
    canvas->Rectangle(r);
}

} // namespace

// ---- hit tests

TDiagramControl* TatDiagram::FindControlAt(TPoint p, bool blocksOnly) const
{
    // The point arrives in diagram units but rulers are located in client coordinates, hence the
    // conversion back. An object scrolled under a ruler cannot be hit there.
    if (OnRuler(*this, ToClient(*this, p)))
        return nullptr;
    if (FMouseState != msIdle) {
        // During a gesture nothing moves: look the point up in a snapshot.
        THitIndex& hits = FInput->Hits;
        // The index is built at the first lookup that finds it invalid and then reused, so a mouse
        // move during a gesture need not test every object. Code that changes objects while the
        // state is not msIdle has to invalidate it, as InputControlRemoved does.
        if (!hits.Valid())
            hits.Build(FDControls, &HitArea);
        return hits.FindTopmost(p, [&](TDiagramControl* c) { return Hits(c, p, blocksOnly); });
    }
    // Later entries of FDControls lie on top, so the walk runs backwards and the first hit is the
    // topmost object.
    for (auto it = FDControls.rbegin(); it != FDControls.rend(); ++it)
        if (Hits(*it, p, blocksOnly))
            return *it;
    return nullptr;
}

TStretchHandle* TatDiagram::FindHandleAt(TPoint p) const
{
    if (OnRuler(*this, ToClient(*this, p)) || FSelecteds.empty())
        return nullptr;
    // The tolerance is 5 screen pixels expressed in diagram units, so handles stay equally easy to
    // grab at every zoom: a factor of 0.5 gives 10 units, a factor of 5 gives 1.
    const int t = qm::Round(5 / ZoomOf(*this));
    // Between objects the first selected one in FDControls order wins; only the handles within one
    // object are tried from the last to the first.
    for (TDiagramControl* c : FDControls) {
        if (!c->Selected() || !c->IsShown())
            continue;
        TStretchHandles* handles = c->Handles();
        // Later handles are drawn over earlier ones (a polygon's vertex over
        // the size handle on the same corner): the one on top is hit.
        for (int i = handles->Count() - 1; i >= 0; --i) {
            TStretchHandle* h = handles->Items(i);
            if (!h->Visible())
                continue;
            TPoint hp = c->GetHandlePosition(h);
            if (std::abs(p.X - hp.X) <= t && std::abs(p.Y - hp.Y) <= t)
                return h;
        }
    }
    return nullptr;
}

TPoint TatDiagram::GestureStart() const
{
    return FInput->GestureStart;
}

TCursor TatDiagram::ScreenCursor() const
{
    return FInput->ScreenCursor;
}

// A null candidate or a template that is not a line gives false, so callers can pass the result of
// LinkPointAt straight in. The end is tested alone with AcceptAnchor, then the whole link with
// AcceptLink, where the target is null because it is not known yet.
bool TatDiagram::AcceptsAsSource(TLinkPoint* candidate, TDiagramControl* lineTemplate)
{
    auto* line = dynamic_cast<TCustomDiagramLine*>(lineTemplate);
    if (!candidate || !line)
        return false;
    line->EnsureTwoLinkPoints();
    return AcceptAnchor(line->SourceLinkPoint(), candidate) && AcceptLink(line, candidate, nullptr);
}

bool TatDiagram::DefaultLineAccepts(TLinkPoint* candidate)
{
    // A throwaway line of the class answers whether a connection could start here.
    const TClassInfo* cls = nullptr;
    if (const TRegDControl* entry = FindDControlEntry(FDefaultLineClass))
        cls = entry->DControlClass;
    // The InheritsFrom test is what permits the static_cast below. An unknown class, or one
    // without a Create function, simply means that no line can start.
    if (!cls || !cls->Create || !cls->InheritsFrom(TCustomDiagramLine::StaticClassInfo()))
        return false;
    // The probe is created without an owner, so the unique_ptr is the one to free it. MouseMove
    // gets here on every idle move over a link point while a default line class is set, so
    // creating such a line should stay cheap and free of side effects.
    std::unique_ptr<TComponent> probe(cls->Create(nullptr));
    return AcceptsAsSource(candidate, static_cast<TDiagramControl*>(probe.get()));
}

// Clears the raw pointers the input state holds to an object that is leaving. It has to run while
// the object's link points are still alive, because the anchors are recognised by asking each for
// its Owner().
void TatDiagram::InputControlRemoved(TDiagramControl* control)
{
    TDiagramInputState& s = *FInput;
    s.Hits.Invalidate();
    if (s.Pressed == control)
        s.Pressed = nullptr;
    if (s.DragControl == control) {
        // The object under a handle drag went away: the drag ends with it.
        s.DragControl = nullptr;
        // The handle belongs to the departing object, so it goes too. Resetting PrevPos marks the
        // preview as gone, which keeps later erase steps from drawing through a dead pointer.
        s.DragHandle = nullptr;
        s.PrevPos = NoPoint;
        if (FMouseState == msHandleDrag)
            FMouseState = msIdle;
    }
    auto it = std::find(s.MoveControls.begin(), s.MoveControls.end(), control);
    if (it != s.MoveControls.end()) {
        // MoveInfos runs parallel to MoveControls, index by index, so both lose the same position.
        // The info is erased first because its index is computed from the iterator, which the
        // erase on the next line invalidates.
        s.MoveInfos.erase(s.MoveInfos.begin() + (it - s.MoveControls.begin()));
        s.MoveControls.erase(it);
    }
    auto dropAnchor = [&](TLinkPoint*& lp) {
        if (lp && lp->Owner() == control)
            lp = nullptr;
    };
    dropAnchor(s.SourceAnchor);
    dropAnchor(s.SnapAnchor);
    dropAnchor(s.SnapOwn);
}

// ---- press

void TatDiagram::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Comes before the ruler test, so a press on a ruler ends text editing as well.
    if (IsEditingText())
        CloseEditor(true);
    TDiagramInputState& s = *FInput;
    // FinishGesture and CompleteInsertion put this cursor back when the gesture ends. Every press
    // overwrites it, including those made in the middle of a point by point insertion.
    s.SavedCursor = s.ScreenCursor;
    const TPoint client{x, y};
    if (OnRuler(*this, client))
        return;
    const TPoint p = ToDiagram(*this, client);
    switch (FMouseState) {
    case msIdle:
        PressIdle(button, shift, client, p);
        break;
    case msInsertWait:
        if (button == mbLeft) {
            UnselectAll();
            Redraw();
            TLinkPoint* source = nullptr;
            if (dynamic_cast<TCustomDiagramLine*>(FInsertingControl)) {
                TLinkPoint* candidate = LinkPointAt(*this, p, nullptr, false, false);
                if (AcceptsAsSource(candidate, FInsertingControl))
                    source = candidate;
            }
            // With an accepted source the gesture starts exactly on the link point, even off the
            // grid; otherwise it starts at the press position snapped to the grid.
            StartInserting(source ? ToClient(*this, LinkPointPosition(source)) : SnapClient(*this, client), source);
        }
        break;
    case msPointWait:
        if (button == mbLeft && FInsertingControl) {
            UnselectAll();
            Redraw();
            // Unlike in msInsertWait, the start stays the snapped press position even if a source
            // link point is found below; the anchor travels separately in InsertInfo.
            s.GestureStart = SnapClient(*this, client);
            s.PrevPos = NoPoint;
            FMouseState = msPointInsert;
            s.SourceAnchor = nullptr;
            if (dynamic_cast<TCustomDiagramLine*>(FInsertingControl)) {
                TLinkPoint* candidate = LinkPointAt(*this, p, nullptr, false, false);
                if (AcceptsAsSource(candidate, FInsertingControl))
                    s.SourceAnchor = candidate;
            }
            TInsertDragInfo& info = s.InsertInfo;
            // Starting from an empty info keeps a target or canvas of an earlier insertion out of
            // this one. Start and end are equal at first since no segment exists yet.
            info = TInsertDragInfo{};
            info.Diagram = this;
            info.Mode = dmFirstPoint;
            info.SourceAnchor = s.SourceAnchor;
            info.StartPoint = ToDiagram(*this, s.GestureStart);
            info.EndPoint = info.StartPoint;
            FInsertingControl->PointInsertDrag(info);
        }
        break;
    case msPointInsert:
        // Single presses do nothing here because vertices are added on release, in MouseUp. Only a
        // double press ends the line.
        if (button == mbLeft && shift.Contains(ssDouble))
            FinishPointInsert(false);
        break;
    case msPanWait:
        if (button == mbLeft) {
            s.GestureStart = client;
            // MouseMove computes each scroll position from this one and the press point instead of
            // adding up small steps, so rounding or skipped moves cannot accumulate.
            s.PanScrollStart = ScrollPosition(*this);
            FMouseState = msPanning;
        }
        break;
    case msZoomWait:
        if (button == mbLeft) {
            s.GestureStart = client;
            s.PrevPos = NoPoint;
            s.RubberRect = {client.X, client.Y, client.X, client.Y};
            // Shift turns the mode's direction round for this press.
            s.ZoomIn = s.ZoomModeIn != shift.Contains(ssShift);
            FMouseState = msZooming;
        }
        break;
    default:
        break;
    }
}

// Decides what a press means in a fixed order: a handle, then a collapse box, then the start of a
// default line, then the object under the pointer, and finally empty space, which opens a rubber
// band. Each branch returns, so moving one changes which target wins where they overlap.
void TatDiagram::PressIdle(TMouseButton button, TShiftState shift, TPoint client, TPoint p)
{
    TDiagramInputState& s = *FInput;
    // Selection changes of one press reach the host as one change.
    SelectionChangeGuard batch(*this);
    TDiagramControl* o = nullptr;
    // When lines are painted first, blocks lie over them, so a block under the pointer is
    // preferred. The unrestricted search then runs only if no block was hit.
    if (LinesFirst(*this))
        o = FindControlAt(p, true);
    if (!o)
        o = FindControlAt(p, false);
    TStretchHandle* h = FindHandleAt(p);
    TLinkPoint* box = LinkPointAt(*this, p, nullptr, true, false);

    const TControlRestrictions noDrag{crNoResize, crNoSelect};
    // Handles of an owner that may not be resized or selected are passed over, and the press falls
    // through to whatever else lies at the point.
    if (h && button == mbLeft && !h->Owner()->Restrictions().Intersects(noDrag)) {
        TDiagramControl* owner = h->Owner();
        owner->HandleMouseDown(button, shift, h, client.X, client.Y);
        if (OnDControlMouseDown)
            OnDControlMouseDown(this, owner, button, shift, client.X, client.Y);
        if (shift.Contains(ssDouble)) {
            owner->DblClick();
            if (OnDControlDblClick)
                OnDControlDblClick(this, owner);
        } else {
            // Set only for a single press. RaiseClickAndUp compares the released object with
            // Pressed, so the release after a double click raises no further click.
            s.Pressed = owner;
        }
        StartHandleDrag(h);
        return;
    }
    if (box) {
        FMouseState = msCollapseClick;
        // The separate state swallows the release: MouseUp then only returns to msIdle and the
        // object below the box gets neither a click nor a mouse up. It is set before the toggle,
        // and any button triggers it.
        ToggleCollapse(box);
        return;
    }
    if (button == mbLeft && !FDefaultLineClass.isEmpty()) {
        TLinkPoint* l = LinkPointAt(*this, p, nullptr, false, false);
        if (l && DefaultLineAccepts(l)) {
            // Creates the template line and goes straight on to msInserting with the link point as
            // source, so the waiting state is skipped and this same press already draws the line.
            StartInsert(FDefaultLineClass, false);
            Redraw();
            StartInserting(ToClient(*this, LinkPointPosition(l)), l);
            return;
        }
    }
    if (o) {
        o->MouseDown(button, shift, client.X, client.Y);
        if (OnDControlMouseDown)
            OnDControlMouseDown(this, o, button, shift, client.X, client.Y);
        if (shift.Contains(ssDouble)) {
            o->DblClick();
            if (OnDControlDblClick)
                OnDControlDblClick(this, o);
            // Leaves before the selection, Pressed and a move are touched, so a double press only
            // delivers its events.
            return;
        }
        // Such an object has received its mouse down, but without Pressed it gets no click on
        // release, only the mouse up.
        if (o->Restrictions().Contains(crNoSelect))
            return;
        s.Pressed = o;
        if (button == mbLeft) {
            if (shift.Contains(ssShift)) {
                // Shift toggles one object and leaves the rest of the selection alone. No move
                // starts, since the object may just have been deselected.
                o->SetSelected(!o->Selected());
                Redraw();
                return;
            }
            // Pressing an object that is already selected keeps the whole selection, so that a
            // group can be dragged by any of its members.
            if (!o->Selected())
                UnselectAll();
            o->SetSelected(true);
            Redraw();
            // Every plain left press starts a move, even if it turns out to be a click. Without
            // displacement EndMove applies nothing and leaves no undo step.
            StartMoving(client);
            return;
        }
        if (button == mbRight) {
            if (!o->Selected())
                UnselectAll();
            o->SetSelected(true);
            Redraw();
        }
        // Left presses have returned by now, so this serves the other buttons. The object hit and
        // the owner of the handle can be different objects, hence the test on both.
        if (h && !o->Restrictions().Intersects(noDrag) && !h->Owner()->Restrictions().Intersects(noDrag)) {
            o->SetSelected(true);
            StartHandleDrag(h);
        }
        return;
    }
    if (button == mbLeft) {
        UnselectAll();
        Redraw();
        // The band is kept in client coordinates while it is drawn; MouseUp converts its corners
        // to diagram units for the selection.
        s.GestureStart = client;
        s.RubberRect = {client.X, client.Y, client.X, client.Y};
        s.PrevPos = NoPoint;
        FMouseState = msRubberBand;
    }
}

void TatDiagram::StartHandleDrag(TStretchHandle* handle)
{
    TDiagramInputState& s = *FInput;
    TDiagramControl* owner = handle->Owner();
    FMouseState = msHandleDrag;
    s.DragHandle = handle;
    s.DragControl = owner;
    // Displacements are measured from the handle's own position, not from where it was grabbed.
    // With a handle at 100, grabbed at 103 and dragged to 120, the displacement is 20 at zoom 1
    // without a grid, so the handle ends under the pointer.
    s.GestureStart = ToClient(*this, owner->GetHandlePosition(handle));
    // NoPoint means that no preview is on the screen. EndHandleDrag also reads it as "the mouse
    // never moved" and applies nothing.
    s.PrevPos = NoPoint;
    s.HandleInfo = THandleDragInfo{};
    s.HandleInfo.Handle = handle;
    owner->StartResize();
    if (OnBeforeResize)
        OnBeforeResize(this);
}

void TatDiagram::StartMoving(TPoint client)
{
    TDiagramInputState& s = *FInput;
    s.GestureStart = client;
    FMouseState = msMoving;
    s.PrevPos = NoPoint;
    s.SnapAnchor = s.SnapOwn = nullptr;
    // The gesture works on its own copy of the selection, and MoveInfos gets one entry per object
    // at the same index. InputControlRemoved keeps the two in step.
    s.MoveControls.assign(FSelecteds.begin(), FSelecteds.end());
    s.MoveInfos.assign(s.MoveControls.size(), TControlMoveInfo{});
    for (TDiagramControl* c : s.MoveControls)
        c->StartMove();
    if (OnBeforeMove)
        OnBeforeMove(this);
}

void TatDiagram::StartInserting(TPoint clientStart, TLinkPoint* sourceAnchor)
{
    TDiagramInputState& s = *FInput;
    s.GestureStart = clientStart;
    s.SourceAnchor = sourceAnchor;
    s.PrevPos = NoPoint;
    s.InsertInfo = TInsertDragInfo{};
    FMouseState = msInserting;
}

// ---- move

void TatDiagram::MouseMove(TShiftState shift, int x, int y)
{
    TDiagramInputState& s = *FInput;
    const TPoint client{x, y};
    const TPoint p = ToDiagram(*this, client);

    TDiagramControl* o = FindControlAt(p, false);
    if (o != FHovered) {
        TDiagramControl* previous = FHovered;
        // FHovered holds the new object before any handler runs, so a nested mouse move does not
        // report the same change again. The entered block is told before the one that was left.
        FHovered = o;
        if (auto* block = dynamic_cast<TCustomDiagramBlock*>(o)) {
            block->BlockMouseEnter();
            if (OnBlockMouseEnter)
                OnBlockMouseEnter(this, block);
        }
        if (auto* block = dynamic_cast<TCustomDiagramBlock*>(previous)) {
            block->BlockMouseLeave();
            if (OnBlockMouseLeave)
                OnBlockMouseLeave(this, block);
        }
    }
    // Later choices override earlier ones: the default, then the cursor of the object under the
    // pointer, then that of the current state.
    TCursor cursor = crDefault;
    if (o) {
        o->MouseMove(shift, x, y);
        if (OnDControlMouseMove)
            OnDControlMouseMove(this, o, shift, x, y);
        cursor = o->Cursor();
    }

    switch (FMouseState) {
    case msIdle: {
        if (!FDefaultLineClass.isEmpty()) {
            TLinkPoint* l = LinkPointAt(*this, p, nullptr, false, false);
            if (l && DefaultLineAccepts(l))
                cursor = LinkCursorOf(*this);
        }
        // Comes after the link test, so on a handle that may be dragged its cursor wins over the
        // link cursor, matching the order in PressIdle.
        if (TStretchHandle* h = FindHandleAt(p); h && !h->Owner()->Restrictions().Contains(crNoResize))
            cursor = h->Cursor();
        break;
    }
    case msRubberBand:
        RubberStep(client);
        break;
    case msInserting:
        InsertStep(client);
        if (dynamic_cast<TCustomDiagramLine*>(FInsertingControl) && s.InsertInfo.TargetAnchor)
            cursor = LinkCursorOf(*this);
        break;
    case msInsertWait:
    case msPointWait:
        if (dynamic_cast<TCustomDiagramLine*>(FInsertingControl)
            && AcceptsAsSource(LinkPointAt(*this, p, nullptr, false, false), FInsertingControl))
            cursor = LinkCursorOf(*this);
        break;
    case msMoving:
        MoveStep(client);
        if (s.SnapAnchor)
            cursor = LinkCursorOf(*this);
        break;
    case msHandleDrag:
        HandleStep(client);
        if (s.DragHandle) {
            cursor = dynamic_cast<TCustomDiagramLine*>(s.DragControl) && s.HandleInfo.AnchorCandidate
                ? LinkCursorOf(*this) : s.DragHandle->Cursor();
        }
        break;
    case msPointInsert:
        PointStep(client);
        if (dynamic_cast<TCustomDiagramLine*>(FInsertingControl)
            && AcceptsAsSource(LinkPointAt(*this, p, nullptr, false, false), FInsertingControl))
            cursor = LinkCursorOf(*this);
        break;
    case msPanWait:
        cursor = PanCursorOf(*this);
        break;
    case msPanning: {
        // The content follows the pointer: with the scroll position at 200, a press at x 100 and
        // the pointer now at 70, the new position is 200 + (100 - 70) = 230.
        ScrollTo(*this, {s.PanScrollStart.X + (s.GestureStart.X - x), s.PanScrollStart.Y + (s.GestureStart.Y - y)});
        Redraw();
        cursor = PanCursorOf(*this);
        break;
    }
    case msZoomWait:
        cursor = ZoomCursorOf(*this);
        break;
    case msZooming:
        RubberStep(client);
        cursor = ZoomCursorOf(*this);
        break;
    default:
        break;
    }
    s.ScreenCursor = cursor;
}

void TatDiagram::MouseLeave()
{
    FInput->ScreenCursor = crDefault;
}

// Serves both the selection band and the zoom rectangle. The old rectangle is inverted away before
// RubberRect is overwritten, since afterwards its coordinates would be lost and it would stay on
// the screen.
void TatDiagram::RubberStep(TPoint client)
{
    TDiagramInputState& s = *FInput;
    OverlayScope overlay(FOverlay);
    if (s.PrevPos != NoPoint)
        DrawDottedRect(overlay.Canvas(), s.RubberRect);
    // Sorting the corners lets the band be pulled in any direction from the press point.
    s.RubberRect = NormalizedRect(s.GestureStart, client);
    DrawDottedRect(overlay.Canvas(), s.RubberRect);
    s.PrevPos = client;
}

// Computes the displacement of every object in the move. The preview and the final application
// both go through here, so the objects land where the preview showed them for the same pointer
// position.
void TatDiagram::FillMoveInfos(TPoint client, TDragMode mode)
{
    TDiagramInputState& s = *FInput;
    const double z = ZoomOf(*this);
    // The full displacement since the press, turned from pixels into diagram units: 60 pixels at
    // zoom 2 are 30 units. Measuring from the start each time avoids accumulated rounding.
    const TPoint raw{qm::Round((client.X - s.GestureStart.X) * (1 / z)), qm::Round((client.Y - s.GestureStart.Y) * (1 / z))};
    const TPoint snapped = SnapDelta(*this, raw);

    // One end of a moving line may land on a link point of an object that stays.
    s.SnapAnchor = s.SnapOwn = nullptr;
    for (TDiagramControl* c : s.MoveControls) {
        auto* line = dynamic_cast<TCustomDiagramLine*>(c);
        if (!line || line->Restrictions().Contains(crNoMove) || !line->Selected())
            continue;
        line->EnsureTwoLinkPoints();
        for (int i = 0; i < line->LinkPoints()->Count() && !s.SnapAnchor; ++i) {
            TLinkPoint* own = line->LinkPoints()->Items(i);
            // An end whose anchor object moves along stays attached to it and is not offered to
            // another link point.
            if (own->Anchor() && own->Anchor()->Selected())
                continue;
            TPoint at = LinkPointPosition(own);
            // Searches where the end would be without grid snapping, so that link points off the
            // grid can be reached. The line itself and selected objects are skipped, because they
            // move too and are no fixed target.
            TLinkPoint* f = LinkPointAt(*this, {at.X + raw.X, at.Y + raw.Y}, line, false, true);
            if (!f)
                continue;
            // The other end keeps its anchor only when that object moves too.
            TLinkPoint* other = line->LinkPoints()->Items(1 - std::min(i, 1));
            // The index above picks the opposite end: 1 for the first link point, and 0 for the
            // second and any further one.
            TLinkPoint* otherAnchor = other->AnchorLink();
            if (otherAnchor && !(otherAnchor->Owner() && otherAnchor->Owner()->Selected()))
                otherAnchor = nullptr;
            // AcceptLink expects the source anchor first and the target anchor second, so the
            // candidate takes the place of the end that is being attached.
            TLinkPoint* a1 = i == 0 ? f : otherAnchor;
            TLinkPoint* a2 = i == 0 ? otherAnchor : f;
            if (AcceptLink(line, a1, a2) && AcceptAnchor(own, f)) {
                s.SnapAnchor = f;
                s.SnapOwn = own;
            }
        }
        if (s.SnapAnchor)
            break;
    }
    TPoint snapDelta{};
    if (s.SnapAnchor) {
        TPoint to = LinkPointPosition(s.SnapAnchor);
        TPoint from = LinkPointPosition(s.SnapOwn);
        // A snapped end dictates the displacement of the whole selection, in place of mouse and
        // grid. An end at (40, 10) and a link point at (100, 30) give (60, 20) for every object
        // that may move, so their relative positions are kept.
        snapDelta = {to.X - from.X, to.Y - from.Y};
    }
    for (std::size_t i = 0; i < s.MoveControls.size(); ++i) {
        TDiagramControl* c = s.MoveControls[i];
        TControlMoveInfo& info = s.MoveInfos[i];
        info.Mode = mode;
        info.SnapAnchor = s.SnapAnchor;
        info.OwnLinkPoint = s.SnapOwn;
        // These objects keep their entry with a zero displacement, because the lists are walked by
        // index and each object still gets its MoveDrag call.
        if (!c->Selected() || c->Restrictions().Contains(crNoMove))
            info.Delta = {};
        else
            info.Delta = s.SnapAnchor ? snapDelta : snapped;
    }
}

void TatDiagram::MoveStep(TPoint client)
{
    TDiagramInputState& s = *FInput;
    OverlayScope overlay(FOverlay);
    // The erase pass needs the infos exactly as they were drawn, so it must come before
    // FillMoveInfos replaces them. Only the mode and the canvas are changed.
    if (s.PrevPos != NoPoint) {
        for (std::size_t i = 0; i < s.MoveControls.size(); ++i) {
            s.MoveInfos[i].Mode = dmErase;
            s.MoveInfos[i].Canvas = overlay.Canvas();
            s.MoveControls[i]->MoveDrag(s.MoveInfos[i]);
        }
    }
    FillMoveInfos(client, dmDraw);
    for (std::size_t i = 0; i < s.MoveControls.size(); ++i) {
        s.MoveInfos[i].Canvas = overlay.Canvas();
        s.MoveControls[i]->MoveDrag(s.MoveInfos[i]);
    }
    s.PrevPos = client;
    if (OnMoving)
        OnMoving(this, client.X, client.Y);
}

void TatDiagram::EndMove(TPoint client, bool cancelled)
{
    TDiagramInputState& s = *FInput;
    // Has to come first: it redraws from the stored infos, which FillMoveInfos overwrites with the
    // final displacement.
    EraseGesturePreview();
    bool applied = false;
    if (!cancelled) {
        FillMoveInfos(client, dmApply);
        bool anyDelta = std::any_of(s.MoveInfos.begin(), s.MoveInfos.end(),
            [](const TControlMoveInfo& i) { return i.Delta != TPoint{}; });
        // A click without movement gives only zero displacements, so nothing is applied and
        // existing anchors are not detached.
        if (anyDelta) {
            // Local copies keep the indexes steady while the move is applied, since
            // InputControlRemoved shortens the lists in the input state if an object goes away.
            std::vector<TDiagramControl*> moved = s.MoveControls;
            std::vector<TControlMoveInfo> infos = s.MoveInfos;
            std::vector<std::vector<double>> before;
            for (TDiagramControl* c : moved)
                before.push_back(GeometryOf(c));
            TLinkPoint* snapAnchor = s.SnapAnchor;
            TLinkPoint* snapOwn = s.SnapOwn;
            {
                MovingGuard moving(*this);
                for (std::size_t i = 0; i < moved.size(); ++i) {
                    // Applying changes the objects and draws nothing; FinishGesture repaints
                    // afterwards.
                    infos[i].Canvas = nullptr;
                    moved[i]->MoveDrag(infos[i]);
                }
                // A moved line leaves the objects that stayed behind.
                for (TDiagramControl* c : moved) {
                    if (!c->Selected())
                        continue;
                    for (int k = 0; k < c->LinkPoints()->Count(); ++k) {
                        TLinkPoint* lp = c->LinkPoints()->Items(k);
                        if (lp->Anchor() && !lp->Anchor()->Selected())
                            AttachTo(lp, nullptr);
                    }
                }
                // Must follow the loop above. The new anchor belongs to an object that is not
                // selected, so the loop would detach it again at once.
                if (snapOwn && snapAnchor)
                    AttachTo(snapOwn, snapAnchor);
            }
            // Iterates over a copy so that the walk does not depend on FDControls staying
            // unchanged during the notifications.
            std::vector<TDiagramControl*> controls(FDControls.begin(), FDControls.end());
            for (TDiagramControl* c : controls)
                if (c->Selected())
                    c->NotifyAnchoredLinks(false);
            // The index test comes first so that GeometryOf is not called on an object that has
            // left the diagram. One changed object is enough for an undo step.
            for (std::size_t i = 0; i < moved.size() && !applied; ++i)
                applied = IndexOfDControl(moved[i]) >= 0 && GeometryOf(moved[i]) != before[i];
        }
    }
    s.MoveControls.clear();
    s.MoveInfos.clear();
    s.SnapAnchor = s.SnapOwn = nullptr;
    FinishGesture(applied, OnAfterMove, "move");
}

// Common end of moves and handle drags. The state is idle before the handler runs, so the handler
// sees a finished gesture. A cancelled or ineffective gesture still repaints and restores the
// cursor, but reports no modification and pushes no undo step.
void TatDiagram::FinishGesture(bool applied, const TNotifyEvent& after, const QString& step)
{
    FMouseState = msIdle;
    UpdateExtent();
    Redraw();
    if (applied) {
        if (after)
            after(this);
        NotifyModified();
        PushUndoStack(step);
    }
    FInput->ScreenCursor = FInput->SavedCursor;
}

// ---- handle drag

void TatDiagram::HandleStep(TPoint client)
{
    TDiagramInputState& s = *FInput;
    TDiagramControl* owner = s.DragControl;
    // InputControlRemoved clears both pointers when the object disappears during the drag.
    if (!owner || !s.DragHandle)
        return;
    const TPoint p = ToDiagram(*this, client);
    const double z = ZoomOf(*this);
    // Built in a local variable because s.HandleInfo still describes the preview on the screen and
    // is needed below to erase it.
    THandleDragInfo info;
    info.Handle = s.DragHandle;

    if (auto* line = dynamic_cast<TCustomDiagramLine*>(owner)) {
        line->EnsureTwoLinkPoints();
        const int index = s.DragHandle->Index();
        const int last = line->Handles()->Count() - 1;
        // Only the first and last handle of a line are its ends and can be attached; those between
        // them are moved freely.
        if (index == 0 || index == last) {
            TLinkPoint* candidate = LinkPointAt(*this, p, owner, false, false);
            TLinkPoint* own = index == 0 ? line->SourceLinkPoint() : line->TargetLinkPoint();
            TLinkPoint* other = index == 0 ? line->TargetLinkPoint() : line->SourceLinkPoint();
            // The arguments stay in source, target order whichever end is dragged. The other end
            // contributes the anchor it already has.
            TLinkPoint* a1 = index == 0 ? candidate : other->AnchorLink();
            TLinkPoint* a2 = index == 0 ? other->AnchorLink() : candidate;
            if (candidate && AcceptAnchor(own, candidate) && AcceptLink(line, a1, a2))
                info.AnchorCandidate = candidate;
        }
    }
    info.BlockUnderMouse = dynamic_cast<TCustomDiagramBlock*>(FindControlAt(p, true));
    if (info.AnchorCandidate) {
        TPoint at = ToClient(*this, LinkPointPosition(info.AnchorCandidate));
        // An accepted link point overrides the grid so that the end lands on it exactly. With the
        // handle's start at client x 100, the link point at 160 and zoom 2, the displacement is 30
        // units.
        info.Delta = {qm::Round((at.X - s.GestureStart.X) * (1 / z)), qm::Round((at.Y - s.GestureStart.Y) * (1 / z))};
    } else {
        info.Delta = SnapDelta(*this,
            {qm::Round((client.X - s.GestureStart.X) * (1 / z)), qm::Round((client.Y - s.GestureStart.Y) * (1 / z))});
    }

    OverlayScope overlay(FOverlay);
    if (s.PrevPos != NoPoint) {
        s.HandleInfo.Mode = dmErase;
        s.HandleInfo.Canvas = overlay.Canvas();
        owner->ResizeDrag(s.HandleInfo);
    }
    s.HandleInfo = info;
    // The info stays in the input state after drawing, because EndHandleDrag applies this same
    // one.
    s.HandleInfo.Mode = dmDraw;
    s.HandleInfo.Canvas = overlay.Canvas();
    owner->ResizeDrag(s.HandleInfo);
    s.PrevPos = client;
    if (OnDControlResizing)
        OnDControlResizing(this, client.X, client.Y);
}

void TatDiagram::EndHandleDrag(bool cancelled)
{
    TDiagramInputState& s = *FInput;
    TDiagramControl* owner = s.DragControl;
    bool applied = false;
    // PrevPos is tested before the erase, which resets it. Without a single drag step there is no
    // valid HandleInfo, so a mere click on a handle changes nothing.
    if (s.PrevPos != NoPoint && owner) {
        EraseGesturePreview();
        if (!cancelled) {
            std::vector<double> before = GeometryOf(owner);
            // Applies the info of the last HandleStep and does not recompute it from the release
            // position, so the result is what was last previewed.
            s.HandleInfo.Mode = dmApply;
            s.HandleInfo.Canvas = nullptr;
            owner->ResizeDrag(s.HandleInfo);
            // If applying removed the object, InputControlRemoved has cleared DragControl and the
            // comparison fails before GeometryOf could touch the object.
            applied = s.DragControl == owner && GeometryOf(owner) != before;
        }
    }
    s.PrevPos = NoPoint;
    s.DragHandle = nullptr;
    s.DragControl = nullptr;
    FinishGesture(applied, OnAfterResize, "resize");
}

// ---- insertion by dragging

void TatDiagram::FillInsertInfo(TPoint client, TDragMode mode)
{
    TDiagramInputState& s = *FInput;
    const TPoint p = ToDiagram(*this, client);
    TInsertDragInfo info;
    info.Diagram = this;
    info.Mode = mode;
    info.SourceAnchor = s.SourceAnchor;
    info.StartPoint = ToDiagram(*this, s.GestureStart);
    TLinkPoint* target = LinkPointAt(*this, p, nullptr, false, false);
    // A line must not end on the very link point it started from.
    if (target == s.SourceAnchor)
        target = nullptr;
    // The link rules concern lines only; for any other kind of object the link point found is
    // passed on untested.
    if (auto* line = dynamic_cast<TCustomDiagramLine*>(FInsertingControl); line && target) {
        line->EnsureTwoLinkPoints();
        if (!AcceptAnchor(line->TargetLinkPoint(), target) || !AcceptLink(line, s.SourceAnchor, target))
            target = nullptr;
    }
    info.TargetAnchor = target;
    info.ControlUnderMouse = FindControlAt(p, false);
    // A link point wins over the grid here as well, as in the other gestures.
    info.EndPoint = target ? LinkPointPosition(target) : ToDiagram(*this, SnapClient(*this, client));
    // Tells the object that this was hardly a drag. Both axes must stay within 10 diagram units:
    // from (100, 100), an end at (110, 95) is tiny and one at (111, 100) is not.
    info.TinyGesture = std::abs(info.EndPoint.X - info.StartPoint.X) <= 10 && std::abs(info.EndPoint.Y - info.StartPoint.Y) <= 10;
    s.InsertInfo = info;
}

void TatDiagram::InsertStep(TPoint client)
{
    TDiagramInputState& s = *FInput;
    if (!FInsertingControl)
        return;
    OverlayScope overlay(FOverlay);
    // Same pattern as the other steps: erase with the stored info, recompute it, draw, and
    // remember the position. FillInsertInfo replaces the whole info, canvas included, so the
    // canvas is set again after it.
    if (s.PrevPos != NoPoint) {
        s.InsertInfo.Mode = dmErase;
        s.InsertInfo.Canvas = overlay.Canvas();
        FInsertingControl->InsertDrag(s.InsertInfo);
    }
    FillInsertInfo(client, dmDraw);
    s.InsertInfo.Canvas = overlay.Canvas();
    FInsertingControl->InsertDrag(s.InsertInfo);
    s.PrevPos = client;
}

void TatDiagram::EndInsert(TPoint client, bool cancelled)
{
    // Read before the insertion is completed, because a cancel deletes the template and a success
    // clears FInsertingControl.
    const QString identifier = FInsertingControl ? FInsertingControl->DControlID() : QString();
    const bool inserted = CompleteInsertion(cancelled, [&](TDiagramControl* control) {
        // Filled while the template is still the one being inserted, so that a
        // line's target end is tested against the link rules.
        FillInsertInfo(client, dmApply);
        control->InsertDrag(FInput->InsertInfo);
    });
    // A new template of the same kind follows only a successful insertion, so cancelling also ends
    // repeated inserting.
    if (FKeepInserting && inserted && !identifier.isEmpty())
        StartInsert(identifier, true);
}

// Ends both kinds of insertion; the caller's function does the final step on the template. On
// success the template is handed to the diagram, on cancel it is deleted, and either way
// FInsertingControl is null and the state idle. Returns whether an object was inserted.
bool TatDiagram::CompleteInsertion(bool cancelled, const std::function<void(TDiagramControl*)>& apply)
{
    TDiagramInputState& s = *FInput;
    // Runs while FInsertingControl and FMouseState are still set, since the erase draws through
    // both.
    EraseGesturePreview();
    TDiagramControl* inserted = FInsertingControl;
    const bool applying = inserted && !cancelled;
    if (applying) {
        try {
            apply(inserted);
            // Cleared before SetDiagram, so that the object no longer counts as the pending
            // template once it joins the diagram.
            FInsertingControl = nullptr;
            inserted->SetDiagram(this);
        } catch (...) {
            FInsertingControl = nullptr;
            // Before it has joined a diagram nobody else owns the object, so it is freed here. If
            // SetDiagram had already taken effect when the exception came, the diagram holds it
            // and it must not be deleted.
            if (!inserted->Diagram())
                delete inserted;
            s.SourceAnchor = nullptr;
            s.PrevPos = NoPoint;
            FMouseState = msIdle;
            // The state is already idle when the exception goes on to the caller, so the next
            // press starts afresh.
            throw;
        }
        // Selected before the undo step is pushed, so the object is already part of the selection
        // at that moment.
        inserted->SetSelected(true);
        PushUndoStack("insert");
    } else {
        FInsertingControl = nullptr;
        delete inserted;
    }
    s.SourceAnchor = nullptr;
    s.PrevPos = NoPoint;
    FMouseState = msIdle;
    UpdateExtent();
    Redraw();
    s.ScreenCursor = s.SavedCursor;
    return applying;
}

// ---- insertion point by point

void TatDiagram::PointStep(TPoint client)
{
    TDiagramInputState& s = *FInput;
    if (!FInsertingControl)
        return;
    OverlayScope overlay(FOverlay);
    if (s.PrevPos != NoPoint) {
        s.InsertInfo.Mode = dmErase;
        s.InsertInfo.Canvas = overlay.Canvas();
        FInsertingControl->PointInsertDrag(s.InsertInfo);
    }
    TInsertDragInfo& info = s.InsertInfo;
    info.Diagram = this;
    info.Mode = dmDraw;
    info.Canvas = overlay.Canvas();
    info.SourceAnchor = s.SourceAnchor;
    info.StartPoint = ToDiagram(*this, s.GestureStart);
    // While points are being set the end follows the grid only; a link point matters at the
    // release, in MouseUp.
    info.EndPoint = ToDiagram(*this, SnapClient(*this, client));
    info.ControlUnderMouse = FindControlAt(ToDiagram(*this, client), false);
    FInsertingControl->PointInsertDrag(info);
    s.PrevPos = client;
}

bool TatDiagram::AddInsertPoint(TPoint client)
{
    TDiagramInputState& s = *FInput;
    const TPoint snapped = SnapClient(*this, client);
    const TPoint last = ToDiagram(*this, s.GestureStart);
    const TPoint at = ToDiagram(*this, snapped);
    // A snapped position within 5 units of the last vertex on both axes adds none, which filters
    // out the release of the starting press and small jitters. After a vertex at (50, 50), a point
    // at (54, 47) is ignored and one at (56, 50) is taken.
    if (std::abs(at.X - last.X) <= 5 && std::abs(at.Y - last.Y) <= 5)
        return false;
    // Erases with the old InsertInfo, so it must precede the changes to mode, start and end below.
    EraseGesturePreview();
    TInsertDragInfo& info = s.InsertInfo;
    info.Diagram = this;
    info.Mode = dmAddPoint;
    info.Canvas = nullptr;
    info.StartPoint = last;
    info.EndPoint = at;
    {
        OverlayScope overlay(FOverlay);
        info.Canvas = overlay.Canvas();
        FInsertingControl->PointInsertDrag(info);
    }
    s.PrevPos = NoPoint;
    // The new vertex is the start of the next segment, for the preview as well as for the next
    // distance test.
    s.GestureStart = snapped;
    return true;
}

// Takes no position: the object finishes from the InsertInfo of the last step, including a
// TargetAnchor that MouseUp may have stored there.
void TatDiagram::FinishPointInsert(bool cancelled)
{
    CompleteInsertion(cancelled, [&](TDiagramControl* control) {
        TInsertDragInfo& info = FInput->InsertInfo;
        info.Diagram = this;
        info.Mode = dmFinish;
        info.Canvas = nullptr;
        control->PointInsertDrag(info);
    });
}

// ---- previews

void TatDiagram::DrawGesturePreview(TCanvas* canvas)
{
    TDiagramInputState& s = *FInput;
    // Without a PrevPos no step has run, and the stored rectangle or infos do not describe a
    // preview.
    if (s.PrevPos == NoPoint)
        return;
    switch (FMouseState) {
    case msRubberBand:
    case msZooming:
        DrawDottedRect(canvas, s.RubberRect);
        break;
    case msMoving:
        for (std::size_t i = 0; i < s.MoveControls.size(); ++i) {
            // Works on a copy, because the stored info is still needed for the next erase or for
            // applying and must keep its own mode and canvas.
            TControlMoveInfo info = s.MoveInfos[i];
            info.Mode = dmDraw;
            info.Canvas = canvas;
            s.MoveControls[i]->MoveDrag(info);
        }
        break;
    case msHandleDrag:
        if (s.DragControl) {
            THandleDragInfo info = s.HandleInfo;
            info.Mode = dmDraw;
            info.Canvas = canvas;
            s.DragControl->ResizeDrag(info);
        }
        break;
    case msInserting:
    case msPointInsert:
        if (FInsertingControl) {
            TInsertDragInfo info = s.InsertInfo;
            info.Mode = dmDraw;
            info.Canvas = canvas;
            if (FMouseState == msInserting)
                FInsertingControl->InsertDrag(info);
            else
                FInsertingControl->PointInsertDrag(info);
        }
        break;
    default:
        break;
    }
}

// Drawing the preview once more in the inverting mode takes it off the screen.
void TatDiagram::EraseGesturePreview()
{
    TDiagramInputState& s = *FInput;
    if (s.PrevPos == NoPoint)
        return;
    {
        OverlayScope overlay(FOverlay);
        if (overlay.Canvas())
            DrawGesturePreview(overlay.Canvas());
    }
    // Reset even if there was no canvas to draw on. Without it a second call would invert the
    // preview back onto the screen.
    s.PrevPos = NoPoint;
}

// ---- release

void TatDiagram::RaiseClickAndUp(TDiagramControl* control, TMouseButton button, TShiftState shift, int x, int y)
{
    if (!control)
        return;
    // A click needs press and release on the same object, and it is raised before the mouse up.
    if (control == FInput->Pressed) {
        control->Click();
        if (OnDControlClick)
            OnDControlClick(this, control);
    }
    // A click handler may have removed the object.
    if (IndexOfDControl(control) < 0)
        return;
    control->MouseUp(button, shift, x, y);
    if (OnDControlMouseUp)
        OnDControlMouseUp(this, control, button, shift, x, y);
}

void TatDiagram::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TDiagramInputState& s = *FInput;
    const TPoint client{x, y};
    const TPoint p = ToDiagram(*this, client);
    switch (FMouseState) {
    case msRubberBand: {
        EraseGesturePreview();
        // Changed only after the erase, which chooses what to draw by the state. From here on
        // FindControlAt searches the objects directly again.
        FMouseState = msIdle;
        Redraw();
        TPoint a = ToDiagram(*this, s.GestureStart);
        SelectInRect(NormalizedRect(a, p));
        RaiseClickAndUp(FindControlAt(p, false), button, shift, x, y);
        break;
    }
    case msIdle:
        RaiseClickAndUp(FindControlAt(p, false), button, shift, x, y);
        break;
    case msMoving:
        EndMove(client, false);
        // A plain click on an object arrives here too, since its press started a move. Searching
        // after the move finds the object at its new place, and Pressed still names it.
        RaiseClickAndUp(FindControlAt(p, false), button, shift, x, y);
        break;
    case msHandleDrag: {
        // Kept in a local because EndHandleDrag clears DragControl. The owner gets the events even
        // if the pointer has left it; if it was removed, the index test in RaiseClickAndUp stops
        // them.
        TDiagramControl* owner = s.DragControl;
        EndHandleDrag(false);
        RaiseClickAndUp(owner, button, shift, x, y);
        break;
    }
    case msInserting:
        EndInsert(client, false);
        break;
    case msPointInsert: {
        if (button != mbLeft || !FInsertingControl)
            break;
        TLinkPoint* l = dynamic_cast<TCustomDiagramLine*>(FInsertingControl)
            ? LinkPointAt(*this, p, nullptr, false, false) : nullptr;
        // A release on a link point finishes the line there, but not the
        // release of the press that started it on one: only a release that
        // adds a vertex does.
        if (AddInsertPoint(client) && l && AcceptsAsSource(l, FInsertingControl)) {
            // FinishPointInsert passes InsertInfo on unchanged, so the target has to be stored
            // before the call.
            s.InsertInfo.TargetAnchor = l;
            FinishPointInsert(false);
        }
        break;
    }
    case msPanning:
        // Back to waiting, not to idle: pan mode stays on for further drags, and msZooming returns
        // to msZoomWait in the same way.
        FMouseState = msPanWait;
        Redraw();
        break;
    case msCollapseClick:
        FMouseState = msIdle;
        break;
    case msZooming: {
        // Converted to diagram units before ZoomTo changes the scale, since the same client points
        // mean other positions afterwards.
        TRect r = NormalizedRect(ToDiagram(*this, s.GestureStart), p);
        EraseGesturePreview();
        ZoomTo(*this, s.ZoomIn, r);
        Redraw();
        FMouseState = msZoomWait;
        break;
    }
    default:
        break;
    }
    // Cleared last, because the branches above compare against it to decide on a click.
    s.Pressed = nullptr;
}

// ---- keyboard

void TatDiagram::DblClick()
{
    // The double click itself reaches the objects through MouseDown (ssDouble).
}

void TatDiagram::KeyUp(int&, TShiftState)
{
}

void TatDiagram::KeyDown(int& keyCode, TShiftState shift)
{
    const int key = keyCode;
    TDiagramInputState& s = *FInput;
    if (key == Qt::Key_Escape && FKeyActions.Contains(kaEscape)) {
        switch (FMouseState) {
        case msRubberBand:
            EraseGesturePreview();
            FMouseState = msIdle;
            UnselectAll();
            break;
        case msInserting:
            // On a cancel the position has no effect, because CompleteInsertion then skips the
            // function that would use it.
            EndInsert(s.PrevPos == NoPoint ? s.GestureStart : s.PrevPos, true);
            break;
        case msMoving:
            EndMove(s.GestureStart, true);
            break;
        case msHandleDrag:
            EndHandleDrag(true);
            break;
        case msPointInsert:
            FinishPointInsert(true);
            break;
        default:
            break;
        }
        // Escape ends here in every state. The waiting modes for inserting, panning and zooming
        // are left as they are.
        return;
    }
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && FKeyActions.Contains(kaPage)) {
        const int h = ClientHeightOf(*this);
        ScrollBy(*this, 0, key == Qt::Key_PageUp ? -h : h);
        Redraw();
        return;
    }
    int dx = 0, dy = 0;
    TSelectDirection direction = sdUp;
    switch (key) {
    case Qt::Key_Left: dx = -1; direction = sdLeft; break;
    case Qt::Key_Right: dx = 1; direction = sdRight; break;
    case Qt::Key_Up: dy = -1; direction = sdUp; break;
    case Qt::Key_Down: dy = 1; direction = sdDown; break;
    default: return;
    }
    // Ctrl is tested first, so with Ctrl and Shift together the selection is moved.
    if (shift.Contains(ssCtrl)) {
        if (FKeyActions.Contains(kaMove)) {
            s.GestureStart = {0, 0};
            const TPoint step = NudgeStep(*this);
            // One press moves by one grid step: on an active grid of 10 by 20, Ctrl with the down
            // arrow gives (0, 20).
            MoveSelection(dx * step.X, dy * step.Y);
        }
    } else if (shift.Contains(ssShift)) {
        if (FKeyActions.Contains(kaResize))
            s.GestureStart = {0, 0};
    } else if (FKeyActions.Contains(kaSelect)) {
        SelectNeighbour(direction);
    }
}

// Selects the nearest shown block in one direction, measured from the rectangle around all
// selected blocks. If none qualifies, the selection stays as it is.
void TatDiagram::SelectNeighbour(TSelectDirection direction)
{
    // Wide integers: the reference of an empty selection reaches MaxInt.
    std::int64_t rl = INT_MAX, rt = INT_MAX, rr = 0, rb = 0;
    for (TCustomDiagramBlock* b : FBlocks) {
        if (!b->Selected())
            continue;
        TRect r = b->BlockRect();
        rl = std::min<std::int64_t>(rl, r.Left);
        rt = std::min<std::int64_t>(rt, r.Top);
        rr = std::max<std::int64_t>(rr, r.Right);
        rb = std::max<std::int64_t>(rb, r.Bottom);
    }
    TCustomDiagramBlock* best = nullptr;
    std::int64_t bestKey = 0;
    for (TCustomDiagramBlock* b : FBlocks) {
        if (!b->IsShown())
            continue;
        TRect r = b->BlockRect();
        std::int64_t d = 0, key = 0;
        bool inCone = false;
        switch (direction) {
        case sdUp:
            // The distance is also how far the search widens to each side, which gives a cone of
            // 45 degrees. With a selection from 100 to 200 across, a block 30 units above it
            // qualifies if it reaches into 70 to 230.
            d = rt - r.Bottom;
            inCone = r.Right > rl - d && r.Left < rr + d;
            key = -std::int64_t(r.Bottom);  // the lowest bottom is the nearest
            break;
        case sdDown:
            d = r.Top - rb;
            inCone = r.Right > rl - d && r.Left < rr + d;
            key = r.Top;
            break;
        case sdLeft:
            d = rl - r.Right;
            inCone = r.Bottom > rt - d && r.Top < rb + d;
            key = -std::int64_t(r.Right);
            break;
        case sdRight:
            d = r.Left - rr;
            inCone = r.Bottom > rt - d && r.Top < rb + d;
            key = r.Left;
            break;
        }
        // Demanding a positive distance also rules out the selected blocks, which lie inside the
        // reference rectangle. On equal keys the earlier block in FBlocks stays the choice.
        if (d > 0 && inCone && (!best || key < bestKey)) {
            best = b;
            bestKey = key;
        }
    }
    if (!best)
        return;
    // Opened only once a target is known; it joins the deselection and the new selection into one
    // change for the host.
    SelectionChangeGuard bracket(*this);
    UnselectAll();
    best->SetSelected(true);
}

void TatDiagram::StartPanMode()
{
    // A pending insertion is given up before the state changes, so that its template does not
    // linger behind the new mode.
    CancelInsert();
    FMouseState = msPanWait;
    FInput->ScreenCursor = PanCursorOf(*this);
}

void TatDiagram::StartZoomMode(bool zoomIn)
{
    CancelInsert();
    // This is the direction of the mode and lasts; each press derives its own ZoomIn from it and
    // the Shift key.
    FInput->ZoomModeIn = zoomIn;
    FMouseState = msZoomWait;
    FInput->ScreenCursor = ZoomCursorOf(*this);
}
