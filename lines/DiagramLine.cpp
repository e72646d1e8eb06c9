/*
 * Draws a line straight from handle to handle: CalcHandles rebuilds the set with just the two
 * ends, and CalcPoints turns the visible handles into points in their order.
 */
#include "lines/DiagramLine.h"

#include <exception>

#include "diagram/Rounding.h"
#include "diagram/StretchHandle.h"

const TClassInfo& TDiagramLine::StaticClassInfo()
{
    static const TClassInfo info{"TDiagramLine", &TCustomDiagramLine::StaticClassInfo(),
        [](TComponent* owner) -> TComponent* { return new TDiagramLine(owner); },
        {&PropName(), &PropTag(), &PropPen(), &PropSelPen(), &PropSourceArrow(), &PropTargetArrow(),
         &PropCursor(), &PropTextCells(), &PropFont(), &PropStringData(), &PropVisible(), &PropLayer()},
        {}};
    return info;
}

TDiagramLine::TDiagramLine(TComponent* owner)
    : TCustomDiagramLine(owner)
{
    RouteNew({0, 0}, {100, 50});
}

void TDiagramLine::CalcHandles(TStretchHandles* handles, const TLineRouteInfo& route)
{
    // One change report for the whole new set.
    handles->BeginUpdate();
    // EndUpdate must run on the failing path too, or the BeginUpdate above would stay unmatched;
    // the exception then goes on to the caller.
    try {
        handles->Clear();
        handles->AddHandle(route.SourcePoint.X, route.SourcePoint.Y, hsSize, crSizeNWSE, 0);
        handles->AddHandle(route.TargetPoint.X, route.TargetPoint.Y, hsSize, crSizeNWSE, 0);
    } catch (...) {
        handles->EndUpdate();
        throw;
    }
    handles->EndUpdate();
}

void TDiagramLine::CalcPoints(const TStretchHandles* handles) const
{
    for (int i = 0; i < handles->Count(); ++i) {
        const TStretchHandle* h = handles->Items(i);
        // A hidden handle adds no point, so its neighbours are joined directly. Positions are
        // rounded to whole units here.
        if (h->Visible())
            AddPoint(qm::Round(h->OrX()), qm::Round(h->OrY()));
    }
}
