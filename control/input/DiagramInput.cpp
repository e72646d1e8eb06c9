// The diagram's mouse and keyboard entry points: the gesture in charge gets
// each event; what every gesture shares (hover, hit tests, cursors, the
// keyboard) is handled here.
#include "control/input/DiagramInput.h"

#include <QtCore/qnamespace.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/EditStep.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"
#include "diagram/Rounding.h"
#include "control/input/Gesture.h"
#include "control/input/IdleGesture.h"
#include "control/input/InsertDragGesture.h"
#include "control/input/PanGesture.h"
#include "control/input/PointInsertGesture.h"
#include "control/input/ZoomGesture.h"
#include "control/view/DiagramScrollBar.h"
#include "control/view/SnapGrid.h"
#include "lines/CustomDiagramLine.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"

namespace {

// Grows the surround rectangle by 5 diagram units a side, as a cheap first test. The snapshot in
// FindControlAt is built from the same areas, so both ways of looking up a point agree. A surround
// of 10, 10, 50, 30 gives 5, 5, 55, 35.
TRect HitArea(const TDiagramControl* c)
{
    TRect r = c->GetSurroundRect();
    return {r.Left - 5, r.Top - 5, r.Right + 5, r.Bottom + 5};
}

bool Hits(TDiagramControl* c, TPoint p, bool blocksOnly)
{
    if (!c->IsShown())
        return false;
    if (blocksOnly && !c->AsBlock())
        return false;
    // The area alone is not a hit: a point in the margin counts only if the object itself claims
    // it in PointInControl.
    return HitArea(c).Contains(p) && c->PointInControl(p);
}

// Grid steps of a keyboard nudge, 1 without an active grid.
TPoint NudgeStep(const TatDiagram& d)
{
    const TSnapGrid* grid = d.SnapGrid();
    if (!grid->Active())
        return {1, 1};
    return {qm::Round(grid->SizeX()), qm::Round(grid->SizeY())};
}

} // namespace

// ---- the input

TDiagramInput::TDiagramInput(TatDiagram& diagram)
    : FDiagram(diagram), FGesture(std::make_unique<TIdleGesture>(*this))
{
}

TDiagramInput::~TDiagramInput() = default;

TDiagramMouseState TDiagramInput::State() const
{
    return FGesture->State();
}

void TDiagramInput::Switch(std::unique_ptr<TGesture> gesture)
{
    std::unique_ptr<TGesture> old = std::exchange(FGesture, std::move(gesture));
    // At depth 0 the replaced gesture is destroyed on return, so a gesture method that leads here
    // needs an EventScope open around it.
    if (FEventDepth > 0)
        FRetired.push_back(std::move(old));
}

void TDiagramInput::Idle()
{
    Start<TIdleGesture>();
}

void TDiagramInput::EnterMode(TDiagramMouseState state)
{
    switch (state) {
    case msInsertWait:
        Start<TInsertDragGesture>();
        break;
    case msPointWait:
        Start<TPointInsertGesture>();
        break;
    case msPanWait:
        Start<TPanGesture>();
        break;
    case msZoomWait:
        Start<TZoomGesture>();
        break;
    default:
        Idle();
        break;
    }
}

TDiagramInput::EventScope::EventScope(TDiagramInput& input)
    : FInput(input)
{
    ++FInput.FEventDepth;
}

TDiagramInput::EventScope::~EventScope()
{
    // Only the outermost scope empties the list. If a handler calls SetMouseState during
    // MouseDown, the depth goes 1, 2, 1, and the gesture whose Press is still running survives
    // until MouseDown itself ends.
    if (--FInput.FEventDepth == 0)
        FInput.FRetired.clear();
}

// Drops the pointers held here before the object goes: the snapshot is full of them, and Pressed
// is compared again at the release. The gesture is told last, as it may answer by going idle.
void TDiagramInput::ControlRemoved(TDiagramControl* control)
{
    Hits.Invalidate();
    if (Pressed == control)
        Pressed = nullptr;
    FGesture->ControlRemoved(control);
}

TLinkPoint* TDiagramInput::SourceAt(TPoint p) const
{
    TDiagramControl* lineTemplate = FDiagram.InsertingControl();
    if (!lineTemplate || !lineTemplate->AsLine())
        return nullptr;
    TLinkPoint* candidate = FDiagram.FindLinkPointAt(p, nullptr, false, false);
    return AcceptsAsSource(candidate, lineTemplate) ? candidate : nullptr;
}

bool TDiagramInput::AcceptsAsSource(TLinkPoint* candidate, TDiagramControl* lineTemplate) const
{
    TCustomDiagramLine* line = lineTemplate ? lineTemplate->AsLine() : nullptr;
    if (!candidate || !line)
        return false;
    // Has to come before SourceLinkPoint is read, so that the line has a source end to test. It
    // acts on the line passed in, even though this method is const.
    line->EnsureTwoLinkPoints();
    // The candidate is tested as the anchor of the source end, then as the source of a link whose
    // target is still null, because no target has been chosen yet.
    return FDiagram.AcceptAnchor(line->SourceLinkPoint(), candidate) && FDiagram.AcceptLink(line, candidate, nullptr);
}

bool TDiagramInput::DefaultLineAccepts(TLinkPoint* candidate) const
{
    // A throwaway line of the class answers whether a connection could start here.
    const TClassInfo* cls = nullptr;
    if (const TRegDControl* entry = FindDControlEntry(FDiagram.DefaultLineClass()))
        cls = entry->DControlClass;
    // The inheritance test must precede the static_cast below, which checks nothing at run time.
    // An unregistered class leaves cls null and ends here with false.
    if (!cls || !cls->Create || !cls->InheritsFrom(TCustomDiagramLine::StaticClassInfo()))
        return false;
    std::unique_ptr<TComponent> probe(cls->Create(nullptr));
    return AcceptsAsSource(candidate, static_cast<TDiagramControl*>(probe.get()));
}

TPoint TDiagramInput::LinkPointPosition(const TLinkPoint* lp)
{
    const TDiagramControl* owner = lp->Owner();
    return owner ? owner->GetLinkPointPosition(lp) : TPoint{qm::Round(lp->OrX()), qm::Round(lp->OrY())};
}

// The order is Click, OnDControlClick, MouseUp, OnDControlMouseUp. The first two go out only if
// the release is on the pressed object; the last two also reach an object that was not pressed,
// provided it is still in the diagram.
void TDiagramInput::RaiseClickAndUp(TDiagramControl* control, const TMouseInput& e)
{
    if (!control)
        return;
    TatDiagram& d = FDiagram;
    const int x = e.Client.X, y = e.Client.Y;
    if (control == Pressed) {
        control->Click();
        if (d.OnDControlClick)
            d.OnDControlClick(&d, control);
    }
    // A click handler may have removed the object.
    if (d.IndexOfDControl(control) < 0)
        return;
    control->MouseUp(e.Button, e.Shift, x, y);
    if (d.OnDControlMouseUp)
        d.OnDControlMouseUp(&d, control, e.Button, e.Shift, x, y);
}

TPoint TDiagramInput::ScrollPosition() const
{
    return {FDiagram.HorzScrollBar()->Position(), FDiagram.VertScrollBar()->Position()};
}

void TDiagramInput::ScrollTo(TPoint position)
{
    FDiagram.HorzScrollBar()->SetPosition(position.X);
    FDiagram.VertScrollBar()->SetPosition(position.Y);
}

// Going idle first means the `after` handler already finds msIdle. The handler runs before Commit,
// so the step is still open while it works. An edit that changed nothing is committed without
// being marked.
void TDiagramInput::FinishEdit(bool applied, const TNotifyEvent& after, EditStep& step)
{
    Idle();
    FDiagram.UpdateExtent();
    FDiagram.Redraw();
    if (applied) {
        if (after)
            after(&FDiagram);
        step.MarkChanged();
    }
    step.Commit();
    ScreenCursor = SavedCursor;
}

bool TDiagramInput::CompleteInsertion(TGesture& gesture, bool cancelled,
                                      const std::function<void(TDiagramControl*)>& apply)
{
    TatDiagram& d = FDiagram;
    // Drawing a preview again removes it only while what it shows is unchanged, so it has to go
    // before apply alters the template.
    gesture.ErasePreview();
    TDiagramControl* inserted = d.InsertingControl();
    const bool applying = inserted && !cancelled;
    if (applying) {
        EditStep step(d, "insert");
        try {
            apply(inserted);
            // Taking the template ends its time as the waiting one; from here it must either join
            // the diagram or be deleted.
            d.TakeInsertingControl();
            inserted->SetDiagram(&d);
        } catch (...) {
            d.TakeInsertingControl();
            // The exception may come before or after the template joined. Without a diagram nobody
            // else holds it and it is deleted here; with one, it belongs to the diagram and must
            // not be.
            if (!inserted->Diagram())
                delete inserted;
            Idle();
            throw;
        }
        inserted->SetSelected(true);
        // Joining the diagram is the change, even for a class that raises
        // no modified notification as it joins.
        step.MarkChanged();
        step.Commit();
    } else {
        delete d.TakeInsertingControl();
    }
    // This replaces the calling gesture, which goes on running as a retired object until the event
    // scope closes.
    Idle();
    d.UpdateExtent();
    d.Redraw();
    ScreenCursor = SavedCursor;
    return applying;
}

// ---- the control's mouse and key entry points, and what they ask

void TDiagramInput::SetMouseState(TDiagramMouseState state)
{
    // The scope keeps a replaced gesture until this call returns, even when no mouse or key event
    // is being handled.
    EventScope event(*this);
    EnterMode(state);
}

TDiagramControl* TDiagramInput::FindControlAt(TPoint p, bool blocksOnly)
{
    if (View().RulerAt(View().DiagramToClient(p)))
        return nullptr;
    if (State() != msIdle) {
        // During a gesture nothing moves: look the point up in a snapshot.
        THitIndex& hits = Hits;
        // Built at the first lookup of a gesture and reused until invalidated, so a long drag does
        // not test every object at each mouse move.
        if (!hits.Valid())
            hits.Build(FDiagram.FDControls, &HitArea);
        // The leading :: is needed: inside the class, plain Hits names the snapshot member and
        // hides the hit test.
        return hits.FindTopmost(p, [&](TDiagramControl* c) { return ::Hits(c, p, blocksOnly); });
    }
    // Later objects lie on top, so the walk goes backwards and the first hit is the answer.
    for (auto it = FDiagram.FDControls.rbegin(); it != FDiagram.FDControls.rend(); ++it)
        if (::Hits(*it, p, blocksOnly))
            return *it;
    return nullptr;
}

TStretchHandle* TDiagramInput::FindHandleAt(TPoint p) const
{
    if (View().RulerAt(View().DiagramToClient(p)) || FDiagram.FSelecteds.empty())
        return nullptr;
    // Turns 5 screen pixels into diagram units, so handles stay equally easy to catch at any usual
    // zoom: 10 units at zoom 0.5, 1 unit at zoom 5. Far zoomed in, at 20, it rounds to 0 and only
    // the exact position hits.
    const int t = qm::Round(5 / View().ZoomFactor());
    for (TDiagramControl* c : FDiagram.FDControls) {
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

void TDiagramInput::DrawGesturePreview(TCanvas* canvas)
{
    TGesture& gesture = Gesture();
    if (gesture.HasPreview())
        gesture.DrawPreview(canvas);
}

void TDiagramInput::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    EventScope event(*this);
    // The editor closes before the gesture sees the press, and also when the press is on a ruler.
    if (FDiagram.IsEditingText())
        FDiagram.CloseEditor(true);
    // Kept for FinishEdit and CompleteInsertion, which put this cursor back when the gesture ends.
    SavedCursor = ScreenCursor;
    const TPoint client{x, y};
    if (View().RulerAt(client))
        return;
    Gesture().Press({button, shift, client, View().ClientToDiagram(client)});
}

void TDiagramInput::MouseMove(TShiftState shift, int x, int y)
{
    EventScope event(*this);
    const TPoint client{x, y};
    // A move has no button of its own; mbLeft merely fills the field.
    const TMouseInput e{mbLeft, shift, client, View().ClientToDiagram(client)};

    TDiagramControl* o = FindControlAt(e.Point, false);
    if (o != FDiagram.FHovered) {
        TDiagramControl* previous = FDiagram.FHovered;
        // Set before the handlers run, so they see the new hovered object. Enter is raised before
        // leave. Only blocks get these events: going from a block to a line raises just the leave
        // of the block.
        FDiagram.FHovered = o;
        if (TCustomDiagramBlock* block = o ? o->AsBlock() : nullptr) {
            block->BlockMouseEnter();
            if (FDiagram.OnBlockMouseEnter)
                FDiagram.OnBlockMouseEnter(&FDiagram, block);
        }
        if (TCustomDiagramBlock* block = previous ? previous->AsBlock() : nullptr) {
            block->BlockMouseLeave();
            if (FDiagram.OnBlockMouseLeave)
                FDiagram.OnBlockMouseLeave(&FDiagram, block);
        }
    }
    TCursor cursor = crDefault;
    if (o) {
        o->MouseMove(shift, x, y);
        if (FDiagram.OnDControlMouseMove)
            FDiagram.OnDControlMouseMove(&FDiagram, o, shift, x, y);
        cursor = o->Cursor();
    }
    // The cursor is settled in three steps: the default, then the wish of the object under the
    // mouse, then the gesture, which has the last word.
    Gesture().Move(e, cursor);
    ScreenCursor = cursor;
}

void TDiagramInput::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    EventScope event(*this);
    const TPoint client{x, y};
    Gesture().Release({button, shift, client, View().ClientToDiagram(client)});
    // Cleared only after Release, because RaiseClickAndUp compares against it to tell a click from
    // a plain mouse-up.
    Pressed = nullptr;
}

void TDiagramInput::KeyDown(int& keyCode, TShiftState shift)
{
    EventScope event(*this);
    const int key = keyCode;
    if (key == Qt::Key_Escape && FDiagram.KeyActions().Contains(kaEscape)) {
        Gesture().Cancel();
        return;
    }
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && FDiagram.KeyActions().Contains(kaPage)) {
        const int h = View().ClientHeight();
        const TPoint at = ScrollPosition();
        // Scrolls by one client height: from position 300 with a height of 200, Page Down asks for
        // 500 and Page Up for 100.
        ScrollTo({at.X, at.Y + (key == Qt::Key_PageUp ? -h : h)});
        FDiagram.Redraw();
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
    // Ctrl is tested first, so Ctrl+Shift with an arrow moves the selection. With kaMove disabled,
    // Ctrl and an arrow do nothing rather than fall through to selecting.
    if (shift.Contains(ssCtrl)) {
        if (FDiagram.KeyActions().Contains(kaMove)) {
            GestureStart = {0, 0};
            const TPoint step = NudgeStep(FDiagram);
            FDiagram.MoveSelection(dx * step.X, dy * step.Y);
        }
    } else if (shift.Contains(ssShift)) {
        if (FDiagram.KeyActions().Contains(kaResize))
            GestureStart = {0, 0};
    } else if (FDiagram.KeyActions().Contains(kaSelect)) {
        SelectNeighbour(direction);
    }
}

void TDiagramInput::SelectNeighbour(TSelectDirection direction)
{
    // Wide integers: the reference of an empty selection reaches MaxInt.
    std::int64_t rl = INT_MAX, rt = INT_MAX, rr = 0, rb = 0;
    // Collects the box around all selected blocks. With none selected, rt stays INT_MAX, so for
    // sdUp d is huge, the cone takes in any ordinary block, and the one with the largest bottom
    // wins.
    for (TDiagramControl* c : FDiagram.FBlocks) {
        auto* b = static_cast<TCustomDiagramBlock*>(c);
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
    for (TDiagramControl* c : FDiagram.FBlocks) {
        auto* b = static_cast<TCustomDiagramBlock*>(c);
        if (!b->IsShown())
            continue;
        TRect r = b->BlockRect();
        std::int64_t d = 0, key = 0;
        bool inCone = false;
        switch (direction) {
        case sdUp:
            d = rt - r.Bottom;
            // The cone widens by one unit a side for each unit of distance. With a selection from
            // 100 to 200 across and its top at 300, a block with its bottom at 250 has d = 50 and
            // must reach into the range 50 to 250.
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
        // A positive d rules out blocks that touch or overlap the selection's edge, and so the
        // selected blocks themselves. The smallest key wins whatever the sideways offset; on a tie
        // the earlier block in FBlocks stays.
        if (d > 0 && inCone && (!best || key < bestKey)) {
            best = b;
            bestKey = key;
        }
    }
    // Leaves the selection as it was when nothing lies that way; unselecting any earlier would
    // lose it.
    if (!best)
        return;
    SelectionChangeGuard bracket(FDiagram);
    FDiagram.UnselectAll();
    best->SetSelected(true);
}

void TDiagramInput::StartPanMode()
{
    // Comes before the mode is set, so that whatever state cancelling leaves behind is overridden
    // by the pan mode.
    FDiagram.CancelInsert();
    SetMouseState(msPanWait);
    ScreenCursor = FDiagram.PanCursor();
}

void TDiagramInput::StartZoomMode(bool zoomIn)
{
    FDiagram.CancelInsert();
    // Set before the gesture starts, so the direction is already in place when the zoom gesture is
    // created.
    ZoomModeIn = zoomIn;
    SetMouseState(msZoomWait);
    ScreenCursor = FDiagram.ZoomCursor();
}
