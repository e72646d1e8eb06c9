/*
 * Holds the shape, size and fill of a line's head and draws it in client coordinates. Figure works
 * out the geometry from pixel sizes without touching a canvas, and Draw scales the stored diagram
 * units, asks Figure for the outline and paints it. Edits through the setters, Assign or the brush
 * end in Changed, which passes them on to the line if there is one.
 */
#include "lines/LineArrow.h"

#include <cmath>

#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"

const TEnumInfo& ArrowShapeInfo()
{
    static const TEnumInfo info{"TArrowShape", {"asNone", "asSolidArrow", "asLineArrow", "asDiamond", "asRectangle", "asEllipse"}};
    return info;
}

const TClassInfo& TLineArrow::StaticClassInfo()
{
    static const TPropInfo shape = props::Enum<TLineArrow, TArrowShape>("Shape", ArrowShapeInfo(), &TLineArrow::Shape, &TLineArrow::SetShape);
    static const TPropInfo width = props::Int<TLineArrow>("Width", &TLineArrow::Width, &TLineArrow::SetWidth);
    static const TPropInfo height = props::Int<TLineArrow>("Height", &TLineArrow::Height, &TLineArrow::SetHeight);
    // Registered with a getter alone: the brush object stays the same and is changed in place.
    static const TPropInfo brush = props::Object<TLineArrow, TBrush>("Brush", &TLineArrow::Brush);
    static const TClassInfo info{"TLineArrow", nullptr, {}, {&shape, &width, &height, &brush}, {}};
    return info;
}

TLineArrow::TLineArrow(TCustomDiagramLine* line)
    : FLine(line)
{
    // A head takes the colour of a line that is already drawn; new lines are black.
    FBrush->SetColor(line && line->Diagram() ? line->Pen()->Color() : clBlack);
    FBrush->SetStyle(bsSolid);
    FBrush->SetOwner(this);
    // Connected last, so the colour and style set above do not report a change to the line.
    FBrush->OnChange = [this](TObject*) { Changed(); };
}

TLineArrow::~TLineArrow() = default;

void TLineArrow::Changed()
{
    if (FLine)
        FLine->Changed();
}

void TLineArrow::SetShape(TArrowShape value)
{
    if (value == FShape)
        return;
    FShape = value;
    Changed();
}

void TLineArrow::SetWidth(int value)
{
    if (value == FWidth)
        return;
    FWidth = value;
    Changed();
}

void TLineArrow::SetHeight(int value)
{
    if (value == FHeight)
        return;
    FHeight = value;
    Changed();
}

void TLineArrow::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TLineArrow*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    // The owning line is not copied; this head goes on reporting to its own.
    FShape = other->FShape;
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    FBrush->Assign(*other->FBrush);
    Changed();
}

TArrowFigure TLineArrow::Figure(TPoint from, TPoint tip, int w, int h) const
{
    TArrowFigure f;
    const int hw = qm::Round(w / 2.0);
    const int hh = qm::Round(h / 2.0);
    switch (FShape) {
    case asNone:
        break;
    case asSolidArrow:
    case asLineArrow: {
        TPoint c1 = tip, c2 = from;
        double dx = tip.X - from.X, dy = tip.Y - from.Y;
        double len = std::sqrt(dx * dx + dy * dy);
        // A tip on its from-point has no direction: the head degenerates
        // instead of dividing by zero.
        if (len != 0) {
            // (ux, uy) points along the line and (nx, ny) across it. From (0, 0) to a tip at (100,
            // 0) with w and h 10, the base centre is (90, 0) and the corners are (90, 5) and (90,
            // -5).
            double ux = dx / len, uy = dy / len;
            double nx = -uy, ny = ux;
            double bx = tip.X - ux * h, by = tip.Y - uy * h;
            c1 = {qm::Round(bx + nx * w / 2), qm::Round(by + ny * w / 2)};
            c2 = {qm::Round(bx - nx * w / 2), qm::Round(by - ny * w / 2)};
        }
        if (FShape == asSolidArrow) {
            f.Kind = TArrowFigure::afPolygon;
            f.Points = {tip, c1, c2, tip};
        } else {
            f.Kind = TArrowFigure::afPolyline;
            // Each stroke meets the tip; the last one goes back over from c2.
            f.Points = {c1, tip, c2, tip};
        }
        break;
    }
    case asDiamond:
        // Axis-aligned whatever the line's direction.
        f.Kind = TArrowFigure::afPolygon;
        f.Points = {{tip.X - hw, tip.Y}, {tip.X, tip.Y - hh}, {tip.X + hw, tip.Y}, {tip.X, tip.Y + hh}, {tip.X - hw, tip.Y}};
        break;
    case asRectangle:
    case asEllipse:
        f.Kind = FShape == asRectangle ? TArrowFigure::afRectangle : TArrowFigure::afEllipse;
        // The box is centred on the tip, not placed behind it. With w 10 it runs from tip.X - 5 to
        // tip.X + 6, the extra one making up for a right edge that counts as outside.
        f.Box = {tip.X - hw, tip.Y - hh, tip.X + hw + 1, tip.Y + hh + 1};
        break;
    }
    return f;
}

void TLineArrow::Draw(TCanvas* canvas, TPoint from, TPoint tip) const
{
    if (!canvas || !FLine || !FLine->Diagram() || FShape == asNone)
        return;
    // The head's size in pixels follows the zoom.
    const TDiagramDocument* d = FLine->Diagram();
    const TViewTransform view = d->DrawContext().Transform;
    TPoint origin = view.ToDevice(TPoint{0, 0});
    TPoint size = view.ToDevice(TPoint{FWidth, FHeight});
    // Subtracting the mapped origin removes the scroll shift. At scale 2 and shift 30, a width of
    // 10 maps to 50, less 30 gives 20 pixels.
    TArrowFigure f = Figure(from, tip, size.X - origin.X, size.Y - origin.Y);
    PenBrushGuard saved(canvas);
    canvas->Brush()->Assign(*FBrush);
    // The outline uses the line's Pen() even while the line itself is drawn with its selection
    // pen.
    canvas->Pen()->Assign(*FLine->Pen());
    switch (f.Kind) {
    case TArrowFigure::afNone:
        break;
    case TArrowFigure::afPolygon:
        canvas->Polygon(f.Points);
        break;
    case TArrowFigure::afPolyline:
        canvas->Polyline(f.Points);
        break;
    case TArrowFigure::afRectangle:
        canvas->Rectangle(f.Box);
        break;
    case TArrowFigure::afEllipse:
        canvas->Ellipse(f.Box);
        break;
    }
}
