/*
 * Turns the drag of a handle into ResizeDrag calls on its owner: erase and draw while the mouse
 * moves, one apply at the release. Begin must run before the first move, as it sets the start that
 * deltas are measured from. FInfo keeps the last drawn step, which is used to erase it, redraw it
 * and finally apply it.
 */
#include "control/input/HandleDragGesture.h"

#include "diagram/EditStep.h"
#include "control/input/DiagramInput.h"
#include "control/view/GestureOverlay.h"
#include "lines/CustomDiagramLine.h"
#include "diagram/LinkPoint.h"
#include "diagram/StretchHandle.h"

THandleDragGesture::THandleDragGesture(TDiagramInput& input, TStretchHandle* handle)
    : TGesture(input), FHandle(handle), FControl(handle->Owner())
{
    FInfo.Handle = handle;
}

void THandleDragGesture::Begin()
{
    TatDiagram& d = Diagram();
    // The start is the handle's own position, not the point pressed, so a delta says exactly where
    // the handle goes.
    FInput.GestureStart = d.DiagramToClient(FControl->GetHandlePosition(FHandle));
    FPrevPos = NoPoint;
    FControl->StartResize();
    if (d.OnBeforeResize)
        d.OnBeforeResize(&d);
}

void THandleDragGesture::Step(TPoint client)
{
    TatDiagram& d = Diagram();
    TDiagramControl* owner = FControl;
    if (!owner || !FHandle)
        return;
    const TPoint p = d.ClientToDiagram(client);
    THandleDragInfo info;
    info.Handle = FHandle;

    if (TCustomDiagramLine* line = owner->AsLine()) {
        line->EnsureTwoLinkPoints();
        const int index = FHandle->Index();
        const int last = line->Handles()->Count() - 1;
        if (index == 0 || index == last) {
            TLinkPoint* candidate = d.FindLinkPointAt(p, owner, false, false);
            TLinkPoint* own = index == 0 ? line->SourceLinkPoint() : line->TargetLinkPoint();
            TLinkPoint* other = index == 0 ? line->TargetLinkPoint() : line->SourceLinkPoint();
            // a1 is the source side and a2 the target side. Dragging handle 0 puts the candidate
            // in a1, while a2 keeps whatever the other end is attached to.
            TLinkPoint* a1 = index == 0 ? candidate : other->AnchorLink();
            TLinkPoint* a2 = index == 0 ? other->AnchorLink() : candidate;
            if (candidate && d.AcceptAnchor(own, candidate) && d.AcceptLink(line, a1, a2))
                info.AnchorCandidate = candidate;
        }
    }
    TDiagramControl* under = d.FindControlAt(p, true);
    info.BlockUnderMouse = under ? under->AsBlock() : nullptr;
    // An attaching end lands exactly on the link point; snapping this delta to the grid could pull
    // it off again.
    if (info.AnchorCandidate)
        info.Delta = DiagramDelta(d.DiagramToClient(TDiagramInput::LinkPointPosition(info.AnchorCandidate)));
    else
        info.Delta = d.SnapPoint(DiagramDelta(client));

    TOverlayScope overlay(d.GestureOverlay());
    // Erasing needs the values of the previous drawing, so it must happen before FInfo takes the
    // new ones.
    if (HasPreview()) {
        FInfo.Mode = dmErase;
        FInfo.Canvas = overlay.Canvas();
        FInfo.DrawFollows = true;
        owner->ResizeDrag(FInfo);
    }
    FInfo = info;
    FInfo.Mode = dmDraw;
    FInfo.Canvas = overlay.Canvas();
    owner->ResizeDrag(FInfo);
    FPrevPos = client;
    if (d.OnDControlResizing)
        d.OnDControlResizing(&d, client.X, client.Y);
}

void THandleDragGesture::Move(const TMouseInput& e, TCursor& cursor)
{
    Step(e.Client);
    if (FHandle)
        cursor = FControl && FControl->AsLine() && FInfo.AnchorCandidate ? Diagram().LinkCursor() : FHandle->Cursor();
}

void THandleDragGesture::Release(const TMouseInput& e)
{
    TDiagramControl* owner = FControl;
    // End clears FControl, hence the copy taken above for the click and mouse-up events.
    End(false);
    FInput.RaiseClickAndUp(owner, e);
}

void THandleDragGesture::Cancel()
{
    End(true);
}

void THandleDragGesture::End(bool cancelled)
{
    TatDiagram& d = Diagram();
    TDiagramControl* owner = FControl;
    EditStep step(d, "resize");
    bool applied = false;
    if (HasPreview() && owner) {
        ErasePreview();
        if (!cancelled) {
            std::vector<double> before = GeometryOf(owner);
            FInfo.Mode = dmApply;
            FInfo.Canvas = nullptr;
            owner->ResizeDrag(FInfo);
            // If the object was removed during the apply, ControlRemoved has nulled FControl, and
            // the first test keeps GeometryOf off it. A handle dropped where it started leaves
            // equal geometry, so OnAfterResize is not raised.
            applied = FControl == owner && GeometryOf(owner) != before;
        }
    }
    FPrevPos = NoPoint;
    FHandle = nullptr;
    FControl = nullptr;
    FInput.FinishEdit(applied, d.OnAfterResize, step);
}

void THandleDragGesture::DrawPreview(TCanvas* canvas)
{
    if (!FControl)
        return;
    // Works on a copy, so FInfo keeps its own mode and canvas.
    THandleDragInfo info = FInfo;
    info.Mode = dmDraw;
    info.Canvas = canvas;
    FControl->ResizeDrag(info);
}

void THandleDragGesture::ControlRemoved(TDiagramControl* control)
{
    if (control != FControl)
        return;
    // The object under the drag went away: the drag ends with it.
    FControl = nullptr;
    FHandle = nullptr;
    // The preview is forgotten rather than erased, since drawing it would need the departing
    // object.
    FPrevPos = NoPoint;
    FInput.Idle();
}
