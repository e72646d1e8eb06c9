/*
 * Rounds points to a grid and draws that grid as dots or lines. The grid sizes are kept in diagram
 * units: drawing multiplies them by the zoom, and taking them from the rulers divides by it.
 * Setters that affect the picture end in Changed, which asks the diagram for a redraw, and so does
 * the pen through its OnChange.
 */
#include "control/view/SnapGrid.h"

#include <cmath>

#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "control/view/DiagramRuler.h"

const TEnumInfo& GridStyleInfo()
{
    static const TEnumInfo info{"TGridStyle", {"gsDots", "gsLines"}};
    return info;
}

const TClassInfo& TSnapGrid::StaticClassInfo()
{
    using G = TSnapGrid;
    static const TPropInfo active = props::Bool<G>("Active", &G::Active, &G::SetActive);
    static const TPropInfo force = props::Bool<G>("Force", &G::Force, &G::SetForce);
    static const TPropInfo visible = props::Bool<G>("Visible", &G::Visible, &G::SetVisible);
    static const TPropInfo sizeX = props::Float<G>("SizeX", &G::SizeX, &G::SetSizeX);
    static const TPropInfo sizeY = props::Float<G>("SizeY", &G::SizeY, &G::SetSizeY);
    static const TPropInfo style = props::Enum<G, TGridStyle>("Style", GridStyleInfo(), &G::Style, &G::SetStyle);
    static const TPropInfo pen = props::Object<G, TPen>("Pen", &G::Pen);
    static const TPropInfo snapToRuler = props::Bool<G>("SnapToRuler", &G::SnapToRuler, &G::SetSnapToRuler);
    static const TClassInfo info{"TSnapGrid", nullptr, {},
        {&active, &force, &visible, &sizeX, &sizeY, &style, &pen, &snapToRuler}, {}};
    return info;
}

TSnapGrid::TSnapGrid(TatDiagram* diagram)
    : FDiagram(diagram), FPen(std::make_unique<TPen>())
{
    FPen->SetOwner(this);
    FPen->OnChange = [this](TObject*) { Changed(); };
}

TSnapGrid::~TSnapGrid() = default;

TPersistent* TSnapGrid::GetOwner() const
{
    return FDiagram;
}

void TSnapGrid::Changed()
{
    FDiagram->Redraw();
}

void TSnapGrid::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
}

void TSnapGrid::SetSizeX(double value)
{
    if (value == FSizeX)
        return;
    FSizeX = value;
    Changed();
}

void TSnapGrid::SetSizeY(double value)
{
    if (value == FSizeY)
        return;
    FSizeY = value;
    Changed();
}

void TSnapGrid::SetStyle(TGridStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

// Switching on takes the rulers' spacing at once; switching off keeps the sizes last taken.
void TSnapGrid::SetSnapToRuler(bool value)
{
    if (value == FSnapToRuler)
        return;
    FSnapToRuler = value;
    if (value)
        UpdateFromRulers();
}

namespace {
// One coordinate onto a grid line: the quotient is rounded (ties to even),
// then the product. A grid size of 0 (or less) has no lines to snap to.
int SnapCoord(int v, double size)
{
    // The negated test also catches NaN, which a plain size <= 0 would let through to the
    // division.
    if (!(size > 0))
        return v;
    // With size 8, 13 gives 1.625, then 2, then 16. The tie 20 / 8 = 2.5 goes to the even 2, so 20
    // also becomes 16.
    return qm::Round(size * qm::Round(v / size));
}
} // namespace

TPoint TSnapGrid::RoundToGrid(TPoint p) const
{
    return {SnapCoord(p.X, FSizeX), SnapCoord(p.Y, FSizeY)};
}

TPoint TSnapGrid::SnapPoint(TPoint p) const
{
    return FActive ? RoundToGrid(p) : p;
}

void TSnapGrid::UpdateFromRulers()
{
    double z = FDiagram->View()->ZoomFactor();
    // Tick spacing is in view pixels: 10 at zoom 2 gives a size of 5, which DrawGrid scales back
    // to 10. Each setter redraws only if its size really changed.
    SetSizeX(FDiagram->TopRuler()->TickSpacing() / z);
    SetSizeY(FDiagram->LeftRuler()->TickSpacing() / z);
}

void TSnapGrid::DrawGrid(TCanvas* canvas)
{
    const double z = FDiagram->View()->ZoomFactor();
    // Size 8 at zoom 0.2 gives a step of 1.6. One such step, in either direction, is enough to
    // leave out the whole grid.
    const double stepX = FSizeX * z;
    const double stepY = FSizeY * z;
    // Steps under two pixels would cover the view in grid colour rather than
    // show a grid (and cost millions of dots): such a grid is not drawn.
    if (!(stepX >= 2) || !(stepY >= 2))
        return;
    const TRect clip = FDiagram->View()->GetClipRect(canvas);
    const TPoint origin = FDiagram->View()->ViewOrigin();
    // Rows and columns before the clip rectangle would not show; start at the
    // first that may (the positions are the same as counted from the origin).
    const long long firstCol = std::max(0LL, static_cast<long long>(std::floor((clip.Left - origin.X) / stepX)) - 1);
    // With clip.Top 100, origin.Y -20 and a step of 16, 120 / 16 floors to 7 and the loop starts
    // at row 6. The extra row allows for rounding at the edge, and the lower bound of 0 keeps the
    // grid from starting before the origin.
    const long long firstRow = std::max(0LL, static_cast<long long>(std::floor((clip.Top - origin.Y) / stepY)) - 1);
    // Puts the canvas pen and brush back on each way out, as the line style below replaces the
    // pen.
    PenBrushGuard saved(canvas);
    if (FStyle == gsDots) {
        TPointArray dots;
        for (long long j = firstRow;; ++j) {
            // Positions are computed from the index rather than by adding the step repeatedly, so
            // fractional steps do not drift across a large view.
            double y = origin.Y + j * stepY;
            if (!(y < clip.Bottom))
                break;
            for (long long i = firstCol;; ++i) {
                double x = origin.X + i * stepX;
                if (!(x < clip.Right))
                    break;
                dots.push_back({qm::Round(x), qm::Round(y)});
            }
        }
        // The dots go to the canvas in one call. They take only the pen's colour; its width and
        // style matter for lines alone.
        canvas->SetPixels(dots, FPen->Color());
        return;
    }
    canvas->Pen()->Assign(*FPen);
    for (long long i = firstCol;; ++i) {
        double x = origin.X + i * stepX;
        if (!(x < clip.Right))
            break;
        // Lines begin at the origin, not at the clip edge, so a dashed pen keeps its pattern in
        // place when only a part is repainted.
        canvas->MoveTo(qm::Round(x), origin.Y);
        canvas->LineTo(qm::Round(x), clip.Bottom);
    }
    for (long long j = firstRow;; ++j) {
        double y = origin.Y + j * stepY;
        if (!(y < clip.Bottom))
            break;
        canvas->MoveTo(origin.X, qm::Round(y));
        canvas->LineTo(clip.Right, qm::Round(y));
    }
}

void TSnapGrid::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TSnapGrid*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    // Fields are written directly rather than through the setters, so they share the one redraw at
    // the end.
    FActive = other->FActive;
    FVisible = other->FVisible;
    FSizeX = other->FSizeX;
    FSizeY = other->FSizeY;
    FStyle = other->FStyle;
    FPen->Assign(*other->FPen);
    Changed();
}
