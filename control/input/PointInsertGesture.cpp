/*
 * Builds the inserted object vertex by vertex through PointInsertDrag calls. The first left press
 * sets the starting point, Move previews the segment from the last vertex to the pointer, and each
 * Release far enough away adds a vertex. Finish closes the insertion, whether completed or
 * cancelled. FInput.GestureStart holds the last vertex placed, not the first press, once AddPoint
 * has run.
 */
#include "control/input/PointInsertGesture.h"

#include <cstdlib>

#include "control/view/DiagramView.h"
#include "control/input/DiagramInput.h"
#include "control/view/GestureOverlay.h"
#include "diagram/LinkPoint.h"

void TPointInsertGesture::Press(const TMouseInput& e)
{
    TatDiagram& d = Diagram();
    TDiagramControl* inserting = d.InsertingControl();
    // Later presses add nothing themselves, since vertices come from releases; only a left double
    // click counts, and it finishes.
    if (FInserting) {
        if (e.Button == mbLeft && e.Shift.Contains(ssDouble))
            Finish(false);
        return;
    }
    if (e.Button != mbLeft || !inserting)
        return;
    d.UnselectAll();
    d.Redraw();
    FInput.GestureStart = d.View()->SnapClientPoint(e.Client);
    FPrevPos = NoPoint;
    FInserting = true;
    FSourceAnchor = FInput.SourceAt(e.Point);
    FInfo = TInsertDragInfo{};
    FInfo.Diagram = &d;
    FInfo.Mode = dmFirstPoint;
    FInfo.SourceAnchor = FSourceAnchor;
    FInfo.StartPoint = d.ClientToDiagram(FInput.GestureStart);
    // The first segment has no length until the mouse moves.
    FInfo.EndPoint = FInfo.StartPoint;
    inserting->PointInsertDrag(FInfo);
}

void TPointInsertGesture::Move(const TMouseInput& e, TCursor& cursor)
{
    TatDiagram& d = Diagram();
    TDiagramControl* inserting = d.InsertingControl();
    if (FInserting && inserting) {
        TOverlayScope overlay(d.GestureOverlay());
        // The last record must be erased before the fields below are replaced.
        if (HasPreview()) {
            FInfo.Mode = dmErase;
            FInfo.Canvas = overlay.Canvas();
            inserting->PointInsertDrag(FInfo);
        }
        FInfo.Diagram = &d;
        FInfo.Mode = dmDraw;
        FInfo.Canvas = overlay.Canvas();
        FInfo.SourceAnchor = FSourceAnchor;
        FInfo.StartPoint = d.ClientToDiagram(FInput.GestureStart);
        FInfo.EndPoint = d.ClientToDiagram(d.View()->SnapClientPoint(e.Client));
        FInfo.ControlUnderMouse = d.FindControlAt(e.Point, false);
        inserting->PointInsertDrag(FInfo);
        FPrevPos = e.Client;
    }
    if (FInput.SourceAt(e.Point))
        cursor = d.LinkCursor();
}

void TPointInsertGesture::Release(const TMouseInput& e)
{
    TatDiagram& d = Diagram();
    TDiagramControl* inserting = d.InsertingControl();
    if (!FInserting || e.Button != mbLeft || !inserting)
        return;
    // Objects that are not lines get no link point here, so a release never finishes them.
    TLinkPoint* l = inserting->AsLine() ? d.FindLinkPointAt(e.Point, nullptr, false, false) : nullptr;
    // A release on a link point finishes the line there, but not the
    // release of the press that started it on one: only a release that
    // adds a vertex does.
    if (AddPoint(e.Client) && l && FInput.AcceptsAsSource(l, inserting)) {
        FInfo.TargetAnchor = l;
        Finish(false);
    }
}

void TPointInsertGesture::Cancel()
{
    // Escape does not leave the waiting mode; the pointer command does.
    if (FInserting)
        Finish(true);
}

// Adds a vertex at the snapped position, sends the segment to the object and makes that vertex the
// start of the next one.
bool TPointInsertGesture::AddPoint(TPoint client)
{
    TatDiagram& d = Diagram();
    const TPoint snapped = d.View()->SnapClientPoint(client);
    const TPoint last = d.ClientToDiagram(FInput.GestureStart);
    const TPoint at = d.ClientToDiagram(snapped);
    // Measured in diagram coordinates from the last vertex: after (100,100), a release at (105,96)
    // is ignored and one at (106,100) is added. This also keeps the release of the first press
    // from doubling the starting point.
    if (std::abs(at.X - last.X) <= 5 && std::abs(at.Y - last.Y) <= 5)
        return false;
    ErasePreview();
    FInfo.Diagram = &d;
    FInfo.Mode = dmAddPoint;
    FInfo.Canvas = nullptr;
    FInfo.StartPoint = last;
    FInfo.EndPoint = at;
    {
        TOverlayScope overlay(d.GestureOverlay());
        FInfo.Canvas = overlay.Canvas();
        d.InsertingControl()->PointInsertDrag(FInfo);
    }
    // The preview is already erased, so the next Move must not erase it again.
    FPrevPos = NoPoint;
    FInput.GestureStart = snapped;
    return true;
}

// FInfo still holds the points of the last step, and TargetAnchor when Release ended on a link
// point.
void TPointInsertGesture::Finish(bool cancelled)
{
    FInput.CompleteInsertion(*this, cancelled, [&](TDiagramControl* control) {
        FInfo.Diagram = &Diagram();
        FInfo.Mode = dmFinish;
        FInfo.Canvas = nullptr;
        control->PointInsertDrag(FInfo);
    });
}

void TPointInsertGesture::DrawPreview(TCanvas* canvas)
{
    TDiagramControl* inserting = Diagram().InsertingControl();
    if (!FInserting || !inserting)
        return;
    // Drawing from a copy leaves the mode and canvas of the running insertion alone.
    TInsertDragInfo info = FInfo;
    info.Mode = dmDraw;
    info.Canvas = canvas;
    inserting->PointInsertDrag(info);
}

// The next Move then passes no source anchor in place of one whose object has gone.
void TPointInsertGesture::ControlRemoved(TDiagramControl* control)
{
    if (FSourceAnchor && FSourceAnchor->Owner() == control)
        FSourceAnchor = nullptr;
}
