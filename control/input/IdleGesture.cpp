/*
 * Turns a press, made while no gesture runs, into the gesture that fits what lies under the
 * pointer. Press tries the candidates in a fixed order: resize handle, collapse box, default line
 * from a link point, object, empty space; the first that applies usually returns. Events go to the
 * object before the host's handler is called, and the selection is settled before a move starts.
 * Move only picks a cursor, and Release reports the click.
 */
#include "control/input/IdleGesture.h"

#include "control/input/CollapseClickGesture.h"
#include "control/input/DiagramInput.h"
#include "control/input/HandleDragGesture.h"
#include "control/input/InsertDragGesture.h"
#include "control/input/MoveGesture.h"
#include "control/input/RubberBandGesture.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"

void TIdleGesture::Press(const TMouseInput& e)
{
    TatDiagram& d = Diagram();
    const int x = e.Client.X, y = e.Client.Y;
    // Selection changes of one press reach the host as one change.
    SelectionChangeGuard batch(d);
    TDiagramControl* o = nullptr;
    if (d.PaintLinesFirst())
        o = d.FindControlAt(e.Point, true);
    // Runs when the lookup above was skipped or found nothing.
    if (!o)
        o = d.FindControlAt(e.Point, false);
    TStretchHandle* h = d.FindHandleAt(e.Point);
    TLinkPoint* box = d.FindLinkPointAt(e.Point, nullptr, true, false);

    const TControlRestrictions noDrag{crNoResize, crNoSelect};
    // A handle whose owner has either restriction is passed over here, and the press goes on to
    // the tests below.
    if (h && e.Button == mbLeft && !h->Owner()->Restrictions().Intersects(noDrag)) {
        TDiagramControl* owner = h->Owner();
        owner->HandleMouseDown(e.Button, e.Shift, h, x, y);
        if (d.OnDControlMouseDown)
            d.OnDControlMouseDown(&d, owner, e.Button, e.Shift, x, y);
        if (e.Shift.Contains(ssDouble)) {
            owner->DblClick();
            if (d.OnDControlDblClick)
                d.OnDControlDblClick(&d, owner);
        } else {
            FInput.Pressed = owner;
        }
        FInput.Start<THandleDragGesture>(h).Begin();
        return;
    }
    // This test does not look at the button, so a press with any button toggles the box.
    if (box) {
        FInput.Start<TCollapseClickGesture>();
        d.ToggleCollapse(box);
        return;
    }
    if (e.Button == mbLeft && !d.DefaultLineClass().isEmpty()) {
        TLinkPoint* l = d.FindLinkPointAt(e.Point, nullptr, false, false);
        if (l && FInput.DefaultLineAccepts(l)) {
            // The insertion is set up first because the drag gesture works on the diagram's
            // inserting control and ignores moves while there is none.
            d.StartInsert(d.DefaultLineClass(), false);
            d.Redraw();
            FInput.Start<TInsertDragGesture>().Begin(d.DiagramToClient(TDiagramInput::LinkPointPosition(l)), l);
            return;
        }
    }
    if (o) {
        o->MouseDown(e.Button, e.Shift, x, y);
        if (d.OnDControlMouseDown)
            d.OnDControlMouseDown(&d, o, e.Button, e.Shift, x, y);
        if (e.Shift.Contains(ssDouble)) {
            o->DblClick();
            if (d.OnDControlDblClick)
                d.OnDControlDblClick(&d, o);
            return;
        }
        // Such an object has had its mouse events by now, but it is neither remembered as pressed
        // nor selected.
        if (o->Restrictions().Contains(crNoSelect))
            return;
        FInput.Pressed = o;
        if (e.Button == mbLeft) {
            if (e.Shift.Contains(ssShift)) {
                o->SetSelected(!o->Selected());
                d.Redraw();
                return;
            }
            // Pressing an object already selected keeps the others: with A and B selected, a press
            // on B drags both, while a press on C drags C alone.
            if (!o->Selected())
                d.UnselectAll();
            o->SetSelected(true);
            d.Redraw();
            // Begin copies the selection, so it must be final by now.
            FInput.Start<TMoveGesture>().Begin(e.Client);
            return;
        }
        if (e.Button == mbRight) {
            if (!o->Selected())
                d.UnselectAll();
            o->SetSelected(true);
            d.Redraw();
        }
        // Left presses have returned above, so this starts handle drags for the other buttons.
        if (h && !o->Restrictions().Intersects(noDrag) && !h->Owner()->Restrictions().Intersects(noDrag)) {
            o->SetSelected(true);
            FInput.Start<THandleDragGesture>(h).Begin();
        }
        return;
    }
    if (e.Button == mbLeft) {
        d.UnselectAll();
        d.Redraw();
        FInput.Start<TRubberBandGesture>().Begin(e.Client);
    }
}

void TIdleGesture::Move(const TMouseInput& e, TCursor& cursor)
{
    TatDiagram& d = Diagram();
    if (!d.DefaultLineClass().isEmpty()) {
        TLinkPoint* l = d.FindLinkPointAt(e.Point, nullptr, false, false);
        if (l && FInput.DefaultLineAccepts(l))
            cursor = d.LinkCursor();
    }
    // Tested last, so a handle's cursor wins over the link cursor.
    if (TStretchHandle* h = d.FindHandleAt(e.Point); h && !h->Owner()->Restrictions().Contains(crNoResize))
        cursor = h->Cursor();
}

// Ends presses that started no gesture, such as a Shift click or a right click on an object.
void TIdleGesture::Release(const TMouseInput& e)
{
    FInput.RaiseClickAndUp(Diagram().FindControlAt(e.Point, false), e);
}
