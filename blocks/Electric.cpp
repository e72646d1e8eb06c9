/*
 * Builds circuit symbols from data and draws them through one routine. A symbol function hands its
 * static TElectricSymbol to a block's constructor, which keeps a pointer to it and, if the symbol
 * has a layout, replaces the default reference rectangle, size and pins. To paint, DrawBlock loads
 * the drawer with the rectangle and angle, copies the block's pen to the canvas and passes the
 * elements to DrawSymbolElements. The lamp derives straight from TCustomDiagramBlock but shares
 * the layout and drawing helpers.
 */
#include "blocks/Electric.h"

#include "diagram/ComponentFactory.h"
#include "diagram/BlockDrawer.h"
#include "diagram/TextCell.h"
#include "diagram/Canvas.h"
#include "diagram/Graphics.h"
#include "diagram/Registry.h"

namespace {

using B = TCustomDiagramBlock;

// The text of cell 0; an empty list is never written.
const TPropInfo& PropTypedText()
{
    static const TPropInfo p = props::StringList<B>("Strings", &B::Strings, &B::SetStrings);
    return p;
}

TPropList Concat(TPropList a, const TPropList& b)
{
    // The first list is a copy, so the caller's own list stays as it was; its properties come
    // before those of b.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the first library draws (reference coordinates).

const TElectricSymbol& ResistorSymbol()
{
    // The zigzag swings between y = 0 and y = 40, the full reference height, and returns to y = 20
    // to meet the pins at (0, 20) and (80, 20). It is static because each block keeps a pointer to
    // its symbol.
    static const TElectricSymbol s{
        std::nullopt,
        {{skLine, {{0, 20}, {10, 20}, {15, 0}, {25, 40}, {35, 0}, {45, 40}, {55, 0}, {65, 40}, {70, 20}, {80, 20}}}}};
    return s;
}

// The leads end on the plates at x = 35 and x = 45, leaving the 10 units between them empty.
const TElectricSymbol& CapacitorSymbol()
{
    static const TElectricSymbol s{std::nullopt,
                                   {{skLine, {{0, 20}, {35, 20}}},
                                    {skWideLine, {{35, 5}, {35, 35}}},
                                    {skWideLine, {{45, 5}, {45, 35}}},
                                    {skLine, {{45, 20}, {80, 20}}}}};
    return s;
}

// The triangle's tip (55, 20) touches the bar at x = 55, where the second lead starts.
const TElectricSymbol& DiodeSymbol()
{
    static const TElectricSymbol s{std::nullopt,
                                   {{skLine, {{0, 20}, {35, 20}}},
                                    {skFilled, {{35, 0}, {35, 40}, {55, 20}}},
                                    {skLine, {{55, 0}, {55, 40}}},
                                    {skLine, {{55, 20}, {80, 20}}}}};
    return s;
}

// The circle has centre (20, 20) and radius 15. The cross ends 15 / 1.414, about 11 units, from
// the centre on each axis, hence 9 and 31, so its strokes just reach the circle.
const TElectricSymbol& LampSymbol()
{
    static const TElectricSymbol s{TElectricLayout{{0, 0, 40, 40}, 30, 30, {{0, 20, aoLeft}, {40, 20, aoRight}}},
                                   {{skCircle, {{5, 5}, {35, 35}}},
                                    {skLine, {{0, 20}, {5, 20}}},
                                    {skLine, {{35, 20}, {40, 20}}},
                                    {skLine, {{9, 9}, {31, 31}}},
                                    {skLine, {{31, 9}, {9, 31}}}}};
    return s;
}

// A member's own layout: reference rectangle, handles, size, and its pins in
// place of the ones it was given.
void ApplyLayout(TCustomDiagramBlock* block, const TElectricLayout& layout)
{
    block->Drawer()->ReferenceRect = layout.ReferenceRect;
    block->BuildHandles();
    // Position is kept; only the size comes from the layout.
    block->SetBounds(block->Left(), block->Top(), layout.Width, layout.Height);
    TLinkPoints* points = block->LinkPoints();
    // Without this the two pins of the default 80 x 40 layout would remain beside the new ones.
    points->Clear();
    for (const TElectricPin& pin : layout.Pins)
        points->AddLinkPoint(pin.X, pin.Y, pin.Orientation);
}

// Text typed into a symbol stays horizontal when it turns, and is not cut
// off at the symbol's edge.
void KeepTextUpright(TCustomDiagramBlock* block)
{
    block->FirstTextCell()->SetRotateFont(false);
    block->SetClipText(false);
}

} // namespace

// The names stand in the order of the TBlockTextAlign values and must be kept in step with them.
const TEnumInfo& BlockTextAlignInfo()
{
    static const TEnumInfo info{"TBlockTextAlign", {"taLeftTop", "taRightBottom"}};
    return info;
}

// Elements are drawn in list order, so a later one covers an earlier one. The pen width is put
// back after a wide line, but the black brush stays set, so callers guard the pen and brush
// themselves.
void DrawSymbolElements(TCanvas* canvas, const TBlockDrawer& drawer, const TSymbolElements& elements)
{
    // Nothing else in the loop touches the brush, so it is set once, at the first filled polygon.
    bool blackBrush = false;
    for (const TSymbolElement& e : elements) {
        TPointArray pts;
        pts.reserve(e.Points.size());
        // Points are stretched to the block's rectangle first and turned afterwards, so a turned
        // block keeps its own proportions.
        for (const TPoint& p : e.Points)
            pts.push_back(drawer.ReferenceToRect(p.X, p.Y));
        switch (e.Kind) {
        case skLine:
            canvas->Polyline(drawer.RotatePoints(pts));
            break;
        case skWideLine: {
            // The width is fixed at 3 whatever the block's size or pen, then restored for the
            // elements that follow.
            const int width = canvas->Pen()->Width();
            canvas->Pen()->SetWidth(3);
            canvas->Polyline(drawer.RotatePoints(pts));
            canvas->Pen()->SetWidth(width);
            break;
        }
        // Needs two points, opposite corners of the box. The ellipse is computed in the stretched,
        // unturned rectangle and then rotated as a list of points, so it turns with the block.
        case skCircle:
            // Drawn as an open outline, so a circle never hides what lies inside.
            canvas->Polyline(drawer.RotatePoints(EllipsePoints(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y, 0, 360, true)));
            break;
        case skFilled:
            if (!blackBrush) {
                canvas->Brush()->SetStyle(bsSolid);
                canvas->Brush()->SetColor(clBlack);
                blackBrush = true;
            }
            canvas->Polygon(drawer.RotatePoints(pts));
            break;
        }
    }
}

// ---- TElectricBlock

const TPropInfo& TElectricBlock::PropTextAlign()
{
    static const TPropInfo p = props::Enum<TElectricBlock, TBlockTextAlign>(
        "TextAlign", BlockTextAlignInfo(), &TElectricBlock::TextAlign, &TElectricBlock::SetTextAlign);
    return p;
}

const TPropList& TElectricBlock::ChangedLookProperties()
{
    // A zero angle, an untouched pen (its parts have defaults), the diagram's
    // font and an empty text are not written.
    static const TPropList list{&B::PropAngle(), &B::PropPen(), &B::PropFont(), &PropTypedText()};
    return list;
}

const TPropList& TElectricBlock::PublishedProperties()
{
    static const TPropList list = Concat({&B::PropName(), &B::PropTag(), &B::PropLeft(), &B::PropTop(), &B::PropWidth(),
                                          &B::PropHeight(), &PropTextAlign(), &B::PropStringData(), &B::PropVisible(),
                                          &B::PropLayer()},
                                         ChangedLookProperties());
    return list;
}

// No CreateComponent here, unlike the concrete classes: a plain TElectricBlock has no symbol to
// draw.
const TClassInfo& TElectricBlock::StaticClassInfo()
{
    static const TClassInfo info{"TElectricBlock", &TCustomDiagramBlock::StaticClassInfo(), {}, PublishedProperties(), {}};
    return info;
}

// Sets up the two-pin layout. The reference rectangle and alignment must be set before
// PlaceTextCell, which reads both.
TElectricBlock::TElectricBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    SetShape(bsNoShape);
    Drawer()->ReferenceRect = {0, 0, 80, 40};
    FTextAlign = taRightBottom;
    PlaceTextCell();
    BuildHandles();
    LinkPoints()->AddLinkPoint(0, 20, aoLeft);
    LinkPoints()->AddLinkPoint(80, 20, aoRight);
    // 80 x 40 reference units become 60 x 20, a scale of 0.75 across and 0.5 down, so the pins at
    // y = 20 lie at half height, 10 units down.
    SetBounds(Left(), Top(), 60, 20);
    KeepTextUpright(this);
}

TElectricBlock::TElectricBlock(TComponent* owner, const TElectricSymbol& symbol)
    : TElectricBlock(owner)
{
    // Only the address is kept, so the symbol must outlive the block; the function-local statics
    // do.
    FSymbol = &symbol;
    // The text cell stays where the two-pin layout put it, now in the
    // member's own reference units.
    if (symbol.Layout)
        ApplyLayout(this, *symbol.Layout);
}

// With the 80 x 40 rectangle, taRightBottom gives the cell (0, 40, 80, 80) and taLeftTop gives (0,
// -40, 80, 0).
void TElectricBlock::PlaceTextCell()
{
    const TRect o = Drawer()->ReferenceRect;
    const int w = o.Right - o.Left, h = o.Bottom - o.Top;
    const int top = FTextAlign == taLeftTop ? -h : h;
    FirstTextCell()->SetBounds(0, top, w, top + h);
}

// An unchanged value returns early, leaving the cell where it is and reporting no change.
void TElectricBlock::SetTextAlign(TBlockTextAlign value)
{
    if (value == FTextAlign)
        return;
    FTextAlign = value;
    PlaceTextCell();
    Changed();
}

void TElectricBlock::DrawBlock(TCanvas* canvas, const TRect& r)
{
    if (!FSymbol)
        return;
    {
        // The inner braces end this guard before the inherited painting below starts.
        PenBrushGuard saved(canvas);
        Drawer()->Load(canvas, r, Angle());
        canvas->Pen()->Assign(*Pen());
        DrawSymbolElements(canvas, *Drawer(), FSymbol->Elements);
    }
    // With no shape of their own this paints only a gradient or picture.
    if (FSymbol->PaintsOver)
        TCustomDiagramBlock::DrawBlock(canvas, r);
}

// ---- TLampBlock

const TClassInfo& TLampBlock::StaticClassInfo()
{
    // The lamp names TCustomDiagramBlock as its parent and publishes no TextAlign, StringData,
    // Visible or Layer, so it cannot use the shared class macro.
    static const TClassInfo info{"TLampBlock", &TCustomDiagramBlock::StaticClassInfo(), CreateComponent<TLampBlock>,
                                 Concat({&B::PropName(), &B::PropTag(), &B::PropLeft(), &B::PropTop(), &B::PropWidth(),
                                         &B::PropHeight()},
                                        TElectricBlock::ChangedLookProperties()),
                                 {}};
    return info;
}

TLampBlock::TLampBlock(TComponent* owner)
    : TCustomDiagramBlock(owner)
{
    SetShape(bsNoShape);
    // LampSymbol must always carry a layout, since it is dereferenced here without a test.
    ApplyLayout(this, *LampSymbol().Layout);
    KeepTextUpright(this);
}

// Never calls the inherited DrawBlock, so PaintsOver has no effect on a lamp.
void TLampBlock::DrawBlock(TCanvas* canvas, const TRect& r)
{
    PenBrushGuard saved(canvas);
    Drawer()->Load(canvas, r, Angle());
    canvas->Pen()->Assign(*Pen());
    DrawSymbolElements(canvas, *Drawer(), LampSymbol().Elements);
}

// ---- the first library's classes and registration

QM_ELECTRIC_CLASS(TResistorBlock, ResistorSymbol)
QM_ELECTRIC_CLASS(TCapacitorBlock, CapacitorSymbol)
QM_ELECTRIC_CLASS(TDiodeBlock, DiodeSymbol)

#undef QM_ELECTRIC_CLASS

void RegisterElectricBlocks()
{
    // The class infos are static objects, so the addresses handed over stay valid after this
    // function returns.
    const QString category = QStringLiteral("Electric");
    RegisterDControl(&TResistorBlock::StaticClassInfo(), {}, "Resistor", category);
    RegisterDControl(&TCapacitorBlock::StaticClassInfo(), {}, "Capacitor", category);
    RegisterDControl(&TDiodeBlock::StaticClassInfo(), {}, "Diode", category);
    RegisterDControl(&TLampBlock::StaticClassInfo(), {}, "Lamp", category);
}
