#include "lines/CustomDiagramLine.h"

#include <algorithm>

#include "diagram/Diagram.h"
#include "lines/LinkPoint.h"
#include "lines/StretchHandle.h"

const TPropInfo& TCustomDiagramLine::PropExtraHandles()
{
    static const TPropInfo p = props::Collection<TDiagramControl, TStretchHandles>("Handles", &TDiagramControl::Handles);
    return p;
}

const TPropInfo& TCustomDiagramLine::PropExtraLinkPoints()
{
    static const TPropInfo p = props::Collection<TDiagramControl, TLinkPoints>("LinkPoints", &TDiagramControl::LinkPoints);
    return p;
}

const TClassInfo& TCustomDiagramLine::StaticClassInfo()
{
    static const TClassInfo info{"TCustomDiagramLine", &TDiagramControl::StaticClassInfo(), {},
        {&PropName(), &PropTag()}, {&PropExtraHandles(), &PropExtraLinkPoints()}};
    return info;
}

TCustomDiagramLine::TCustomDiagramLine(TComponent* owner)
    : TDiagramControl(owner)
{
    EnsureTwoLinkPoints();
}

TCustomDiagramLine::~TCustomDiagramLine()
{
    ReleaseFromDiagram();
}

void TCustomDiagramLine::EnsureTwoLinkPoints()
{
    TLinkPoints* points = LinkPoints();
    while (points->Count() < 2)
        points->AddLinkPoint(0, 0);
    while (points->Count() > 2)
        points->Delete(points->Count() - 1);
}

TLinkPoint* TCustomDiagramLine::SourceLinkPoint()
{
    EnsureTwoLinkPoints();
    return LinkPoints()->Items(0);
}

TLinkPoint* TCustomDiagramLine::TargetLinkPoint()
{
    EnsureTwoLinkPoints();
    return LinkPoints()->Items(1);
}

void TCustomDiagramLine::HandlesChanged()
{
    CalcPoints();
    NotifyAnchoredLinks(false);
}

void TCustomDiagramLine::CalcPoints()
{
    FPoints.clear();
    TStretchHandles* handles = Handles();
    FPoints.reserve(std::size_t(handles->Count()));
    for (int i = 0; i < handles->Count(); ++i) {
        TStretchHandle* h = handles->Items(i);
        FPoints.push_back({h->OrX(), h->OrY()});
    }
    Changed();
}

bool TCustomDiagramLine::PointInControl(TPoint) const
{
    // Line hit testing replaces this.
    return false;
}

void TCustomDiagramLine::MoveBy(int dx, int dy)
{
    TStretchHandles* handles = Handles();
    handles->BeginUpdate();
    try {
        for (int i = 0; i < handles->Count(); ++i) {
            TStretchHandle* h = handles->Items(i);
            h->SetOrX(h->OrX() + dx);
            h->SetOrY(h->OrY() + dy);
        }
    } catch (...) {
        handles->EndUpdate();
        throw;
    }
    handles->EndUpdate();
}

TRect TCustomDiagramLine::GetBoundsRect() const
{
    if (FPoints.empty())
        return {};
    double l = FPoints[0].X, t = FPoints[0].Y, r = l, b = t;
    for (const TPointX& p : FPoints) {
        l = std::min(l, p.X);
        t = std::min(t, p.Y);
        r = std::max(r, p.X);
        b = std::max(b, p.Y);
    }
    return {int(l), int(t), int(r), int(b)};
}

void TCustomDiagramLine::Draw(TCanvas*, const TRect&)
{
    // Line painting replaces this.
}

void TCustomDiagramLine::MoveDrag(TControlMoveInfo&)
{
}

void TCustomDiagramLine::InsertDrag(TInsertDragInfo&)
{
}

void TCustomDiagramLine::PointInsertDrag(TInsertDragInfo&)
{
}

void TCustomDiagramLine::ResizeDrag(THandleDragInfo&)
{
}

void TCustomDiagramLine::DiagramChanging(TatDiagram* oldDiagram, TatDiagram* newDiagram)
{
    if (oldDiagram) {
        NotifyAnchoredLinks(true);
        oldDiagram->RemoveLine(this);
    }
    if (newDiagram) {
        newDiagram->AddLine(this);
        if (!newDiagram->IsLoading() && newDiagram->OnInsertLink)
            newDiagram->OnInsertLink(newDiagram, this);
        newDiagram->NotifyModified();
        ApplyDiagramFont();
    }
}
