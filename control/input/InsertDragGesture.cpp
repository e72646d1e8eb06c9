/*
 * Drags out the object being inserted by sending it InsertDrag calls with a mode: erase, draw or
 * apply. Press or an outside caller runs Begin, each Move erases the last preview and draws a new
 * one, and End applies the result. FInfo holds what was last drawn, so the erase must come before
 * it is refilled.
 */
#include "control/input/InsertDragGesture.h"

#include <cstdlib>

#include "control/view/DiagramView.h"
#include "control/input/DiagramInput.h"
#include "control/view/GestureOverlay.h"
#include "lines/CustomDiagramLine.h"
#include "diagram/LinkPoint.h"

// Also called directly by TIdleGesture when the press has already happened, so it enters the
// dragging state itself. NoPoint records that no preview has been drawn yet.
void TInsertDragGesture::Begin(TPoint clientStart, TLinkPoint* sourceAnchor)
{
    FInput.GestureStart = clientStart;
    FSourceAnchor = sourceAnchor;
    FPrevPos = NoPoint;
    FInfo = TInsertDragInfo{};
    FDragging = true;
}

void TInsertDragGesture::Press(const TMouseInput& e)
{
    if (FDragging || e.Button != mbLeft)
        return;
    TatDiagram& d = Diagram();
    d.UnselectAll();
    d.Redraw();
    TLinkPoint* source = FInput.SourceAt(e.Point);
    // On a link point the drag starts exactly at that point; elsewhere it starts at the snapped
    // mouse position.
    Begin(source ? d.DiagramToClient(TDiagramInput::LinkPointPosition(source)) : d.View()->SnapClientPoint(e.Client), source);
}

// Builds a new record and stores it at the end. The canvas is left unset, so Move fills it in
// before drawing.
void TInsertDragGesture::FillInsertInfo(TPoint client, TDragMode mode)
{
    TatDiagram& d = Diagram();
    const TPoint p = d.ClientToDiagram(client);
    TInsertDragInfo info;
    info.Diagram = &d;
    info.Mode = mode;
    info.SourceAnchor = FSourceAnchor;
    info.StartPoint = d.ClientToDiagram(FInput.GestureStart);
    TLinkPoint* target = d.FindLinkPointAt(p, nullptr, false, false);
    // A line may not end on the link point it started from.
    if (target == FSourceAnchor)
        target = nullptr;
    TDiagramControl* inserting = d.InsertingControl();
    if (TCustomDiagramLine* line = inserting ? inserting->AsLine() : nullptr; line && target) {
        // Both ends are ensured before the target end is read for the rule check. Objects that are
        // not lines skip the check and keep the target found.
        line->EnsureTwoLinkPoints();
        if (!d.AcceptAnchor(line->TargetLinkPoint(), target) || !d.AcceptLink(line, FSourceAnchor, target))
            target = nullptr;
    }
    info.TargetAnchor = target;
    info.ControlUnderMouse = d.FindControlAt(p, false);
    info.EndPoint = target ? TDiagramInput::LinkPointPosition(target) : d.ClientToDiagram(d.View()->SnapClientPoint(client));
    // Both distances must be within 10 in diagram coordinates: from (100,100), an end at (110,92)
    // is tiny and one at (111,100) is not.
    info.TinyGesture = std::abs(info.EndPoint.X - info.StartPoint.X) <= 10 && std::abs(info.EndPoint.Y - info.StartPoint.Y) <= 10;
    FInfo = info;
}

void TInsertDragGesture::Move(const TMouseInput& e, TCursor& cursor)
{
    TatDiagram& d = Diagram();
    TDiagramControl* inserting = d.InsertingControl();
    if (!FDragging) {
        if (FInput.SourceAt(e.Point))
            cursor = d.LinkCursor();
        return;
    }
    if (!inserting)
        return;
    {
        TOverlayScope overlay(d.GestureOverlay());
        // Erasing reuses the previous record with just the mode and canvas changed, so it covers
        // the same shape.
        if (HasPreview()) {
            FInfo.Mode = dmErase;
            FInfo.Canvas = overlay.Canvas();
            inserting->InsertDrag(FInfo);
        }
        FillInsertInfo(e.Client, dmDraw);
        FInfo.Canvas = overlay.Canvas();
        inserting->InsertDrag(FInfo);
        FPrevPos = e.Client;
    }
    if (inserting->AsLine() && FInfo.TargetAnchor)
        cursor = d.LinkCursor();
}

void TInsertDragGesture::Release(const TMouseInput& e)
{
    if (FDragging)
        End(e.Client, false);
}

// Ends at the last previewed position, or at the start when nothing was drawn.
void TInsertDragGesture::Cancel()
{
    // Escape does not leave the waiting mode; the pointer command does.
    if (FDragging)
        End(HasPreview() ? FPrevPos : FInput.GestureStart, true);
}

void TInsertDragGesture::End(TPoint client, bool cancelled)
{
    TatDiagram& d = Diagram();
    TDiagramControl* inserting = d.InsertingControl();
    // Read now because it is needed after the insertion completes, when this object is no longer
    // the template.
    const QString identifier = inserting ? inserting->DControlID() : QString();
    const bool inserted = FInput.CompleteInsertion(*this, cancelled, [&](TDiagramControl* control) {
        // Filled while the template is still the one being inserted, so that a
        // line's target end is tested against the link rules.
        FillInsertInfo(client, dmApply);
        control->InsertDrag(FInfo);
    });
    // Repeats with the same kind of object, but only after an insertion that succeeded.
    if (d.KeepInserting() && inserted && !identifier.isEmpty())
        d.StartInsert(identifier, true);
}

void TInsertDragGesture::DrawPreview(TCanvas* canvas)
{
    TDiagramControl* inserting = Diagram().InsertingControl();
    if (!FDragging || !inserting)
        return;
    // A copy keeps a repaint from changing the record that the next erase relies on.
    TInsertDragInfo info = FInfo;
    info.Mode = dmDraw;
    info.Canvas = canvas;
    inserting->InsertDrag(info);
}

// Keeps later records from naming a link point of an object that has gone; the drag goes on
// without a source.
void TInsertDragGesture::ControlRemoved(TDiagramControl* control)
{
    if (FSourceAnchor && FSourceAnchor->Owner() == control)
        FSourceAnchor = nullptr;
}
