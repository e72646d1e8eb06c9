/*
 * Moves the selected objects together, previewing on each mouse move and changing them on release.
 * Begin fixes the list of objects, FillMoveInfos works out one displacement for them, and MoveDrag
 * hands it to each object with a mode. FControls and FInfos run in parallel, so entry i of one
 * belongs to entry i of the other. End applies the move, updates the attachments of lines and
 * reports whether any geometry changed.
 */
#include "control/input/MoveGesture.h"

#include <algorithm>

#include "diagram/EditStep.h"
#include "control/input/DiagramInput.h"
#include "control/view/GestureOverlay.h"
#include "lines/CustomDiagramLine.h"
#include "diagram/LinkPoint.h"

// Each object gets StartMove before the host hears of the move. The selection is copied once, so
// objects selected later do not join.
void TMoveGesture::Begin(TPoint client)
{
    TatDiagram& d = Diagram();
    FInput.GestureStart = client;
    FPrevPos = NoPoint;
    FSnapAnchor = FSnapOwn = nullptr;
    FControls.clear();
    for (int i = 0; i < d.SelectedCount(); ++i)
        FControls.push_back(d.Selecteds(i));
    FInfos.assign(FControls.size(), TControlMoveInfo{});
    for (TDiagramControl* c : FControls)
        c->StartMove();
    if (d.OnBeforeMove)
        d.OnBeforeMove(&d);
}

// Works in two passes: it looks for one line end that can snap to a link point, then gives every
// movable object the same displacement, from the snap if there is one and from the grid otherwise.
void TMoveGesture::FillMoveInfos(TPoint client, TDragMode mode)
{
    TatDiagram& d = Diagram();
    // The displacement, not the resulting position, lands on the grid.
    const TPoint raw = DiagramDelta(client);
    const TPoint snapped = d.SnapPoint(raw);

    // One end of a moving line may land on a link point of an object that stays.
    FSnapAnchor = FSnapOwn = nullptr;
    for (TDiagramControl* c : FControls) {
        TCustomDiagramLine* line = c->AsLine();
        if (!line || line->Restrictions().Contains(crNoMove) || !line->Selected())
            continue;
        line->EnsureTwoLinkPoints();
        for (int i = 0; i < line->LinkPoints()->Count() && !FSnapAnchor; ++i) {
            TLinkPoint* own = line->LinkPoints()->Items(i);
            // An end attached to a selected object travels with it and needs no new anchor.
            if (own->Anchor() && own->Anchor()->Selected())
                continue;
            TPoint at = TDiagramInput::LinkPointPosition(own);
            // The search uses the unsnapped displacement, so the grid cannot carry the end past a
            // link point near the pointer.
            TLinkPoint* f = d.FindLinkPointAt({at.X + raw.X, at.Y + raw.Y}, line, false, true);
            if (!f)
                continue;
            // The other end keeps its anchor only when that object moves too.
            TLinkPoint* other = line->LinkPoints()->Items(1 - std::min(i, 1));
            TLinkPoint* otherAnchor = other->AnchorLink();
            if (otherAnchor && !(otherAnchor->Owner() && otherAnchor->Owner()->Selected()))
                otherAnchor = nullptr;
            // The rules take the anchors in the order of the line's ends: for the second end, i is
            // 1, so the other anchor comes first and the found one second.
            TLinkPoint* a1 = i == 0 ? f : otherAnchor;
            TLinkPoint* a2 = i == 0 ? otherAnchor : f;
            if (d.AcceptLink(line, a1, a2) && d.AcceptAnchor(own, f)) {
                FSnapAnchor = f;
                FSnapOwn = own;
            }
        }
        // One snap decides the move for all, so the first accepted one ends the search.
        if (FSnapAnchor)
            break;
    }
    TPoint snapDelta{};
    if (FSnapAnchor) {
        TPoint to = TDiagramInput::LinkPointPosition(FSnapAnchor);
        TPoint from = TDiagramInput::LinkPointPosition(FSnapOwn);
        // With the end at (100,100) and the link point at (150,100), a raw movement of (47,3)
        // becomes (50,0), and the whole selection moves by that.
        snapDelta = {to.X - from.X, to.Y - from.Y};
    }
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        TDiagramControl* c = FControls[i];
        TControlMoveInfo& info = FInfos[i];
        info.Mode = mode;
        info.SnapAnchor = FSnapAnchor;
        info.OwnLinkPoint = FSnapOwn;
        // Objects that may not move, or are no longer selected, stay in the lists with a zero
        // displacement.
        if (!c->Selected() || c->Restrictions().Contains(crNoMove))
            info.Delta = {};
        else
            info.Delta = FSnapAnchor ? snapDelta : snapped;
    }
}

void TMoveGesture::Move(const TMouseInput& e, TCursor& cursor)
{
    TatDiagram& d = Diagram();
    {
        TOverlayScope overlay(d.GestureOverlay());
        // The old records must be used for erasing before FillMoveInfos overwrites them.
        if (HasPreview()) {
            for (std::size_t i = 0; i < FControls.size(); ++i) {
                FInfos[i].Mode = dmErase;
                FInfos[i].Canvas = overlay.Canvas();
                FControls[i]->MoveDrag(FInfos[i]);
            }
        }
        FillMoveInfos(e.Client, dmDraw);
        for (std::size_t i = 0; i < FControls.size(); ++i) {
            FInfos[i].Canvas = overlay.Canvas();
            FControls[i]->MoveDrag(FInfos[i]);
        }
        FPrevPos = e.Client;
        if (d.OnMoving)
            d.OnMoving(&d, e.Client.X, e.Client.Y);
    }
    if (FSnapAnchor)
        cursor = d.LinkCursor();
}

// The move is applied before the lookup, so the object is found at its new place.
void TMoveGesture::Release(const TMouseInput& e)
{
    End(e.Client, false);
    FInput.RaiseClickAndUp(Diagram().FindControlAt(e.Point, false), e);
}

// End skips the applying part when cancelled, so the objects get no dmApply call.
void TMoveGesture::Cancel()
{
    End(FInput.GestureStart, true);
}

void TMoveGesture::End(TPoint client, bool cancelled)
{
    TatDiagram& d = Diagram();
    // Done while FInfos still describes the preview on screen.
    ErasePreview();
    EditStep step(d, "move");
    bool applied = false;
    if (!cancelled) {
        FillMoveInfos(client, dmApply);
        bool anyDelta = std::any_of(FInfos.begin(), FInfos.end(),
            [](const TControlMoveInfo& i) { return i.Delta != TPoint{}; });
        // A click without a drag, or a drag that snaps to zero, changes nothing and leaves applied
        // false.
        if (anyDelta) {
            // Working on copies keeps the indexes matched even if ControlRemoved shortens the
            // member lists meanwhile.
            std::vector<TDiagramControl*> moved = FControls;
            std::vector<TControlMoveInfo> infos = FInfos;
            std::vector<std::vector<double>> before;
            for (TDiagramControl* c : moved)
                before.push_back(GeometryOf(c));
            TLinkPoint* snapAnchor = FSnapAnchor;
            TLinkPoint* snapOwn = FSnapOwn;
            {
                MovingGuard moving(d);
                for (std::size_t i = 0; i < moved.size(); ++i) {
                    infos[i].Canvas = nullptr;
                    moved[i]->MoveDrag(infos[i]);
                }
                // A moved line leaves the objects that stayed behind.
                for (TDiagramControl* c : moved) {
                    if (!c->Selected())
                        continue;
                    for (int k = 0; k < c->LinkPoints()->Count(); ++k) {
                        TLinkPoint* lp = c->LinkPoints()->Items(k);
                        // An end is freed when its object was not part of the move; ends on
                        // selected objects stay attached.
                        if (lp->Anchor() && !lp->Anchor()->Selected())
                            lp->AttachTo(nullptr);
                    }
                }
                // This must follow the loop above, which would otherwise detach the line again
                // from an object that stays.
                if (snapOwn && snapAnchor)
                    snapOwn->AttachTo(snapAnchor);
            }
            // The list is copied so that the loop does not depend on the diagram's own list while
            // objects are being notified.
            std::vector<TDiagramControl*> controls;
            for (int i = 0; i < d.DControlCount(); ++i)
                controls.push_back(d.DControls(i));
            for (TDiagramControl* c : controls)
                if (c->Selected())
                    c->NotifyAnchoredLinks(false);
            // Membership is tested first, so the geometry of an object no longer in the diagram is
            // not read. One changed object is enough.
            for (std::size_t i = 0; i < moved.size() && !applied; ++i)
                applied = d.IndexOfDControl(moved[i]) >= 0 && GeometryOf(moved[i]) != before[i];
        }
    }
    // Emptied before finishing, so a repaint from there on draws no preview.
    FControls.clear();
    FInfos.clear();
    FSnapAnchor = FSnapOwn = nullptr;
    FInput.FinishEdit(applied, d.OnAfterMove, step);
}

void TMoveGesture::DrawPreview(TCanvas* canvas)
{
    for (std::size_t i = 0; i < FControls.size(); ++i) {
        TControlMoveInfo info = FInfos[i];
        info.Mode = dmDraw;
        info.Canvas = canvas;
        FControls[i]->MoveDrag(info);
    }
}

void TMoveGesture::ControlRemoved(TDiagramControl* control)
{
    auto it = std::find(FControls.begin(), FControls.end(), control);
    if (it != FControls.end()) {
        // The record goes first because its index comes from the iterator, which erasing from
        // FControls would invalidate.
        FInfos.erase(FInfos.begin() + (it - FControls.begin()));
        FControls.erase(it);
    }
    if (FSnapAnchor && FSnapAnchor->Owner() == control)
        FSnapAnchor = nullptr;
    if (FSnapOwn && FSnapOwn->Owner() == control)
        FSnapOwn = nullptr;
}
