#include "blocks/CustomDiagramBlock.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "blocks/BlockDrawer.h"
#include "diagram/Diagram.h"
#include "diagram/Rounding.h"
#include "lines/LinkPoint.h"

const TPropInfo& TCustomDiagramBlock::PropLeft()
{
    static const TPropInfo p = props::Int<TCustomDiagramBlock>("Left", &TCustomDiagramBlock::Left, &TCustomDiagramBlock::SetLeft);
    return p;
}

const TPropInfo& TCustomDiagramBlock::PropTop()
{
    static const TPropInfo p = props::Int<TCustomDiagramBlock>("Top", &TCustomDiagramBlock::Top, &TCustomDiagramBlock::SetTop);
    return p;
}

const TPropInfo& TCustomDiagramBlock::PropWidth()
{
    static const TPropInfo p = props::Int<TCustomDiagramBlock>("Width", &TCustomDiagramBlock::Width, &TCustomDiagramBlock::SetWidth);
    return p;
}

const TPropInfo& TCustomDiagramBlock::PropHeight()
{
    static const TPropInfo p = props::Int<TCustomDiagramBlock>("Height", &TCustomDiagramBlock::Height, &TCustomDiagramBlock::SetHeight);
    return p;
}

const TClassInfo& TCustomDiagramBlock::StaticClassInfo()
{
    static const TClassInfo info{"TCustomDiagramBlock", &TDiagramControl::StaticClassInfo(), {},
        {&PropName(), &PropTag(), &PropLeft(), &PropTop(), &PropWidth(), &PropHeight()}, {}};
    return info;
}

TCustomDiagramBlock::TCustomDiagramBlock(TComponent* owner)
    : TDiagramControl(owner)
{
    BuildHandles();
}

TCustomDiagramBlock::~TCustomDiagramBlock()
{
    ReleaseFromDiagram();
}

void TCustomDiagramBlock::SetBounds(int left, int top, int width, int height)
{
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    BoundsChanged();
}

void TCustomDiagramBlock::BoundsChanged()
{
    if (!Diagram())
        return;
    if (!Diagram()->Moving())
        NotifyAnchoredLinks(false);
    Changed();
    Diagram()->NotifyModified();
}

TPointArray TCustomDiagramBlock::GetSurroundPts() const
{
    // The rectangle turned about its centre.
    TRect r = BlockRect();
    double cx = (r.Left + r.Right) / 2.0;
    double cy = (r.Top + r.Bottom) / 2.0;
    double rad = Angle() * M_PI / 180.0;
    double s = std::sin(rad), c = std::cos(rad);
    auto turn = [&](int x, int y) {
        double dx = x - cx, dy = y - cy;
        return TPoint{qm::Round(cx + dx * c - dy * s), qm::Round(cy + dx * s + dy * c)};
    };
    return {turn(r.Left, r.Top), turn(r.Right, r.Top), turn(r.Right, r.Bottom), turn(r.Left, r.Bottom)};
}

namespace {
QPolygon ToPolygon(const TPointArray& pts)
{
    QPolygon poly;
    poly.reserve(int(pts.size()));
    for (const TPoint& p : pts)
        poly << QPoint(p.X, p.Y);
    return poly;
}
} // namespace

bool TCustomDiagramBlock::PointInControl(TPoint p) const
{
    return QRegion(ToPolygon(GetSurroundPts()), Qt::OddEvenFill).contains(QPoint(p.X, p.Y));
}

TRect TCustomDiagramBlock::GetSurroundRect() const
{
    TPointArray pts = GetSurroundPts();
    if (pts.empty())
        return BlockRect();
    TRect r{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
    for (const TPoint& p : pts) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

TPoint TCustomDiagramBlock::GetLinkPointPosition(const TLinkPoint* linkPoint) const
{
    // The point's place in the reference rectangle mapped onto the block and
    // turned with it.
    TBlockDrawer* drawer = Drawer();
    drawer->Load(nullptr, BlockRect(), Angle());
    return drawer->RotatePoint(drawer->ReferenceToRect(linkPoint->OrX(), linkPoint->OrY()));
}

void TCustomDiagramBlock::MoveBy(int dx, int dy)
{
    SetBounds(FLeft + dx, FTop + dy, FWidth, FHeight);
}

void TCustomDiagramBlock::Draw(TCanvas*, const TRect&)
{
    // Block painting replaces this.
}

void TCustomDiagramBlock::PointInsertDrag(TInsertDragInfo&)
{
}

void TCustomDiagramBlock::DiagramChanging(TatDiagram* oldDiagram, TatDiagram* newDiagram)
{
    if (oldDiagram) {
        NotifyAnchoredLinks(true);
        oldDiagram->RemoveBlock(this);
    }
    if (newDiagram) {
        newDiagram->AddBlock(this);
        if (!newDiagram->IsLoading() && newDiagram->OnInsertBlock)
            newDiagram->OnInsertBlock(newDiagram, this);
        newDiagram->NotifyModified();
        ApplyDiagramFont();
        SetParentShowHint(ParentShowHint());
    }
}
