/*
 * Paints what lies behind the objects: first the gradient, then the picture over it, as one
 * rectangle or as a grid of tiles. The tile layout is worked out apart from the painting, from the
 * picture's size, the view's scroll position and the clip rectangle. Changes that affect the
 * screen end in a redraw of the diagram, including edits made directly to the picture object.
 */
#include "control/view/DiagramBackground.h"

#include <algorithm>

#include <QImage>

#include "blocks/DiagramGradient.h"
#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "diagram/Pictures.h"
#include "control/view/DiagramScrollBar.h"

const TEnumInfo& BackImageStyleInfo()
{
    static const TEnumInfo info{"TBackImageStyle", {"biTile", "biFixed"}};
    return info;
}

const TClassInfo& TDiagramBackground::StaticClassInfo()
{
    using B = TDiagramBackground;
    static const TPropInfo bitmap = props::Object<B, TBitmap>("Bitmap", &B::Bitmap);
    static const TPropInfo scroll = props::Bool<B>("Scroll", &B::Scroll, &B::SetScroll);
    static const TPropInfo style = props::Enum<B, TBackImageStyle>("Style", BackImageStyleInfo(), &B::Style, &B::SetStyle);
    static const TPropInfo visible = props::Bool<B>("Visible", &B::Visible, &B::SetVisible);
    static const TPropInfo gradient = props::Object<B, TDiagramGradient>("Gradient", &B::Gradient);
    static const TPropInfo printGradient = props::Bool<B>("PrintGradient", &B::PrintGradient, &B::SetPrintGradient);
    static const TClassInfo info{"TDiagramBackground", nullptr, {}, {&bitmap, &scroll, &style, &visible, &gradient, &printGradient}, {}};
    return info;
}

TDiagramBackground::TDiagramBackground(TatDiagram* diagram)
    : FDiagram(diagram), FBitmap(std::make_unique<TBitmap>()), FGradient(std::make_unique<TDiagramGradient>())
{
    FBitmap->SetOwner(this);
    // Callers get the bitmap itself from Bitmap(), so its own notification is what brings their
    // edits to the screen.
    FBitmap->OnChange = [this](TObject*) { Changed(); };
    FGradient->SetDiagram(diagram);
}

TDiagramBackground::~TDiagramBackground() = default;

TPersistent* TDiagramBackground::GetOwner() const
{
    return FDiagram;
}

void TDiagramBackground::Changed()
{
    FDiagram->Redraw();
}

void TDiagramBackground::SetScroll(bool value)
{
    if (value == FScroll)
        return;
    FScroll = value;
    Changed();
}

void TDiagramBackground::SetStyle(TBackImageStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

void TDiagramBackground::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
}

// No redraw here: the flag matters only in output modes other than screen and export, so the view
// looks the same either way.
void TDiagramBackground::SetPrintGradient(bool value)
{
    FPrintGradient = value;
}

void TDiagramBackground::Reset()
{
    SetVisible(false);
    if (!FBitmap->Empty())
        FBitmap->SetImage(QImage());
}

// Lays the picture out from the diagram origin, to the right and downward only; nothing is placed
// left of or above the origin tile. The tile size is taken after the conversion to output
// coordinates, so it follows the zoom.
std::vector<TRect> TDiagramBackground::TileRects(int bitmapWidth, int bitmapHeight, const TRect& clip) const
{
    std::vector<TRect> rects;
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return rects;
    TRect r = FDiagram->DiagramToClient(Rect(0, 0, bitmapWidth, bitmapHeight));
    if (FDiagram->View()->OutputMode() == omScreen && !FScroll) {
        // Fixed to the window: undo the scrolling.
        int sx = FDiagram->HorzScrollBar()->Position();
        int sy = FDiagram->VertScrollBar()->Position();
        r = Rect(r.Left + sx, r.Top + sy, r.Right + sx, r.Bottom + sy);
    }
    // A single picture is returned without a test against the clip rectangle.
    if (FStyle == biFixed) {
        rects.push_back(r);
        return rects;
    }
    const int w = r.Width();
    const int h = r.Height();
    // A picture that zooms down to nothing has no tiles (and would never advance).
    if (w <= 0 || h <= 0)
        return rects;
    // Tiles start at the diagram origin; those wholly left of or above the
    // clip rectangle would not show, so counting starts at the first that may.
    int firstCol = clip.Left > r.Right ? (clip.Left - r.Left) / w : 0;
    // With r.Top at -250, tiles 100 high and a clip top of 0, this gives 250 / 100 = 2, so the
    // first row runs from -50 to 50 and covers the clip's top edge. Rounding down matters: one row
    // more would leave a gap there.
    int firstRow = clip.Top > r.Bottom ? (clip.Top - r.Top) / h : 0;
    for (int top = r.Top + firstRow * h; top <= clip.Bottom; top += h)
        for (int left = r.Left + firstCol * w; left <= clip.Right; left += w)
            rects.push_back(Rect(left, top, left + w, top + h));
    return rects;
}

void TDiagramBackground::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TDiagramBackground*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    FBitmap->Assign(*other->FBitmap);
    FStyle = other->FStyle;
    FGradient->Assign(*other->FGradient);
    Changed();
}

void TDiagramBackground::DrawBackground(TCanvas* canvas)
{
    const TOutputMode mode = FDiagram->View()->OutputMode();
    const TRect clip = FDiagram->View()->GetClipRect(canvas);
    // Screen and export show a visible gradient regardless of PrintGradient; the other output
    // modes need that flag as well.
    if (FGradient->Visible() && (mode == omScreen || mode == omExport || FPrintGradient)) {
        // The guards live only in this block, so the pen, brush and clip used for the gradient are
        // given up before the picture is drawn.
        PenBrushGuard saved(canvas);
        ClipGuard clipped(canvas);
        canvas->SelectClipRect(clip);
        FGradient->Paint(canvas, clip, 0);
    }
    if (FBitmap->Empty())
        return;
    for (const TRect& r : TileRects(FBitmap->Width(), FBitmap->Height(), clip))
        FBitmap->Draw(canvas, r);
}
