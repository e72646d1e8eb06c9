/*
 * Decides whether line ends may attach to link points, and finds and draws those points.
 * AcceptLink and AcceptAnchor start from a default answer and let an event handler change it.
 * Picking compares positions in diagram units, while drawing takes client positions, so both
 * drawing loops convert each point before handing it to DrawLinkPoint. Whether a point can
 * collapse decides both its picture and whether ToggleCollapse acts on it.
 */
#include "control/Diagram.h"

#include <cstdlib>

#include "blocks/CustomDiagramBlock.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "lines/CustomDiagramLine.h"
#include "diagram/LinkPoint.h"

// The diagram's side of anchoring: the acceptance rules, collapsing and
// finding link points.
void TatDiagram::ToggleCollapse(TLinkPoint* linkPoint)
{
    if (linkPoint && linkPoint->CanCollapse())
        linkPoint->SetCollapsed(!linkPoint->Collapsed());
}

// Accepts unless a handler says otherwise; the handler is asked only when there is a line and at
// least one of its anchors is set.
bool TatDiagram::AcceptLink(TCustomDiagramLine* link, TLinkPoint* anchor1, TLinkPoint* anchor2)
{
    bool accept = true;
    if (link && (anchor1 || anchor2) && OnAcceptLink)
        OnAcceptLink(this, link, anchor1, anchor2, accept);
    return accept;
}

// A missing point or anchor is accepted at once, without asking the handler. Constraints bind only
// points owned by a line, by their place in its list: with three points, lcSourceOnly admits item
// 0, lcTargetOnly item 2, and the middle one fails both.
bool TatDiagram::AcceptAnchor(TLinkPoint* linkPoint, TLinkPoint* anchor)
{
    bool accept = true;
    if (!linkPoint || !anchor)
        return accept;
    if (auto* line = dynamic_cast<TCustomDiagramLine*>(linkPoint->Owner())) {
        TLinkPoints* ends = line->LinkPoints();
        switch (anchor->LinkConstraint()) {
        case lcAll:
            break;
        case lcSourceOnly:
            accept = ends->Count() > 0 && ends->Items(0) == linkPoint;
            break;
        case lcTargetOnly:
            accept = ends->Count() > 0 && ends->Items(ends->Count() - 1) == linkPoint;
            break;
        case lcNone:
            accept = false;
            break;
        }
    }
    // The handler receives the verdict so far and can overturn it either way, even for lcNone.
    if (OnAcceptAnchor)
        OnAcceptAnchor(this, linkPoint, anchor, accept);
    return accept;
}

TLinkPoint* TatDiagram::FindLinkPointAt(TPoint p, const TDiagramControl* exclude, bool onlyCollapsable,
                                        bool skipSelected) const
{
    // Nothing is picked through a ruler.
    if (RulerAt(DiagramToClient(p)))
        return nullptr;
    // The tolerance is in diagram units, whatever the zoom.
    constexpr int tolerance = 5;
    auto pointOf = [&](const TDiagramControl* c) -> TLinkPoint* {
        if (!c->IsShown() || c == exclude || (skipSelected && c->Selected()))
            return nullptr;
        TLinkPoints* points = c->LinkPoints();
        for (int i = 0; i < points->Count(); ++i) {
            TLinkPoint* lp = points->Items(i);
            if (onlyCollapsable && !lp->CanCollapse())
                continue;
            TPoint q = lp->GetDiagramPoint();
            // The first match wins, not the nearest, and the zone is a square: for P at (100, 100)
            // a point at (105, 95) is hit, one at (106, 100) is not.
            if (std::abs(p.X - q.X) <= tolerance && std::abs(p.Y - q.Y) <= tolerance)
                return lp;
        }
        return nullptr;
    };
    for (int i = BlockCount() - 1; i >= 0; --i)
        if (TLinkPoint* lp = pointOf(Blocks(i)))
            return lp;
    // Blocks come round again here but have already failed, so this pass can only find points of
    // other objects.
    for (int i = DControlCount() - 1; i >= 0; --i)
        if (TLinkPoint* lp = pointOf(DControls(i)))
            return lp;
    return nullptr;
}

void TatDiagram::DrawLinkPoint(TCanvas* canvas, TLinkPoint* linkPoint, TPoint at)
{
    if (!canvas || !linkPoint)
        return;
    if (OnDrawLinkPoint) {
        bool done = false;
        OnDrawLinkPoint(this, canvas, linkPoint, at, done);
        if (done)
            return;
    }
    const int x = at.X, y = at.Y;
    // Taken after the handler has had its turn, so it covers only the pen and brush changes made
    // below.
    PenBrushGuard saved(canvas);
    TPen* pen = canvas->Pen();
    if (linkPoint->CanCollapse()) {
        // A box with a minus, or a plus while the branch is hidden.
        pen->SetMode(pmCopy);
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetColor(clGray);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clWhite);
        canvas->Rectangle(x - 4, y - 4, x + 5, y + 5);
        pen->SetColor(clBlack);
        canvas->MoveTo(x - 2, y);
        canvas->LineTo(x + 3, y);
        if (linkPoint->Collapsed()) {
            canvas->MoveTo(x, y - 2);
            canvas->LineTo(x, y + 3);
        }
        return;
    }
    if (TDiagramControl* owner = linkPoint->Owner())
        pen->Assign(*owner->LinkPointPen());
    canvas->MoveTo(x - 2, y - 2);
    canvas->LineTo(x + 3, y + 3);
    canvas->MoveTo(x + 2, y - 2);
    canvas->LineTo(x - 3, y + 3);
}

void TatDiagram::DrawLinkPoints(TCanvas* canvas, TDiagramControl* control)
{
    TLinkPoints* points = control->LinkPoints();
    for (int i = 0; i < points->Count(); ++i) {
        TLinkPoint* lp = points->Items(i);
        // Only the position is mapped; the marks have fixed sizes in client pixels.
        DrawLinkPoint(canvas, lp, DiagramToClient(lp->GetDiagramPoint()));
    }
}

void TatDiagram::DrawCollapseBoxes(TCanvas* canvas, TDiagramControl* control)
{
    // Drawn again after everything else, so that lines never cover a box.
    TLinkPoints* points = control->LinkPoints();
    for (int i = 0; i < points->Count(); ++i) {
        TLinkPoint* lp = points->Items(i);
        if (lp->CanCollapse())
            DrawLinkPoint(canvas, lp, DiagramToClient(lp->GetDiagramPoint()));
    }
}
