/*
 * Holds a two-colour gradient and paints it as a run of solid strips over a rectangle, turned by
 * an angle if needed. The setters and Assign report only real changes through Changed, which
 * redraws the diagram or, without one, passes the change to the base class. Paint does not look at
 * Visible, so its caller has to. It also leaves its own pen and brush settings on the canvas.
 */
#include "blocks/DiagramGradient.h"

#include "diagram/BlockDrawer.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramDocument.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"

const TEnumInfo& GradientDirectionInfo()
{
    static const TEnumInfo info{"TGradientDirection",
        {"grTopBottom", "grBottomTop", "grLeftRight", "grRightLeft", "grLeftTop", "grRightTop", "grLeftBottom",
         "grRightBottom", "grInOut", "grOutIn", "grHorzInOut", "grHorzOutIn", "grVertInOut", "grVertOutIn"}};
    return info;
}

QString GradientDirectionText(TGradientDirection direction)
{
    // Indexed by the enum's value, so the order here must match the enum and the bound of 14 must
    // grow with the list. A value out of range gives an empty text.
    static const char* const texts[] = {"Top Bottom", "Bottom Top", "Left Right", "Right Left", "Left Top",
        "Right Top", "Left Bottom", "Right Bottom", "In Out", "Out In", "Horz. In Out", "Horz. Out In",
        "Vert. In Out", "Vert. Out In"};
    int i = int(direction);
    return i >= 0 && i < 14 ? QString::fromLatin1(texts[i]) : QString();
}

const TClassInfo& TDiagramGradient::StaticClassInfo()
{
    using G = TDiagramGradient;
    // The class info is given the addresses of these descriptors, so they have to be static to
    // outlive the call.
    static const TPropInfo direction = props::Enum<G, TGradientDirection>("Direction", GradientDirectionInfo(), &G::Direction, &G::SetDirection);
    static const TPropInfo startColor = props::Color<G>("StartColor", &G::StartColor, &G::SetStartColor);
    static const TPropInfo endColor = props::Color<G>("EndColor", &G::EndColor, &G::SetEndColor);
    static const TPropInfo visible = props::Bool<G>("Visible", &G::Visible, &G::SetVisible);
    static const TClassInfo info{"TDiagramGradient", nullptr, {}, {&direction, &startColor, &endColor, &visible}, {}};
    return info;
}

TDiagramGradient::TDiagramGradient(TDiagramControl* owner)
    : TDiagramPersistent(owner)
{
}

TDiagramGradient::~TDiagramGradient() = default;

void TDiagramGradient::SetDirection(TGradientDirection value)
{
    if (value != FDirection) {
        FDirection = value;
        Changed();
    }
}

void TDiagramGradient::SetStartColor(TColor value)
{
    if (value != FStartColor) {
        FStartColor = value;
        Changed();
    }
}

void TDiagramGradient::SetEndColor(TColor value)
{
    if (value != FEndColor) {
        FEndColor = value;
        Changed();
    }
}

void TDiagramGradient::SetVisible(bool value)
{
    if (value != FVisible) {
        FVisible = value;
        Changed();
    }
}

void TDiagramGradient::Changed()
{
    if (FDiagram)
        FDiagram->Redraw();
    else
        TDiagramPersistent::Changed();
}

// An object of another type is ignored. Going through the setters means that equal values cause no
// redraw, while each differing one reports its own change.
void TDiagramGradient::Assign(const TPersistent& source)
{
    const auto* g = dynamic_cast<const TDiagramGradient*>(&source);
    if (!g)
        return;
    SetStartColor(g->StartColor());
    SetEndColor(g->EndColor());
    SetDirection(g->Direction());
    SetVisible(g->Visible());
}

namespace {

// These directions use the same strips as their partner with the colours exchanged. grInOut, for
// instance, paints from the border inwards starting with EndColor, which leaves StartColor in the
// middle. The four corner directions have strips of their own instead.
bool Swapped(TGradientDirection d)
{
    return d == grBottomTop || d == grRightLeft || d == grInOut || d == grHorzInOut || d == grVertInOut;
}

struct Piece {
    int X1, Y1, X2, Y2;
};

} // namespace

void TDiagramGradient::Paint(TCanvas* canvas, const TRect& r, double angle)
{
    // A local drawer leaves the block's own one undisturbed. It is set up with the whole of r, so
    // that the strips turn together about the centre of r.
    TBlockDrawer d;
    d.Canvas = canvas;
    d.ReferenceRect = r;
    d.CurrentRect = r;
    d.RotationMode = rmRectCenter;
    d.SetAngle(angle);

    // Colours are plain RGB bytes, as stored.
    TColor first = Swapped(FDirection) ? FEndColor : FStartColor;
    TColor last = Swapped(FDirection) ? FStartColor : FEndColor;

    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    // One step for every two units of the longer side: 100 by 60 gives 50. If both sides are
    // shorter than 2 there are no steps, and only the closing piece at the end is painted.
    const int n = std::max(qm::Div(h, 2), qm::Div(w, 2));

    auto paint = [&](const Piece& p) {
        // The extra unit makes a strip overlap the next one. It also gives width to strips whose
        // two edges truncate to the same value, which happens on the shorter side when a step is
        // less than 1.
        int left = r.Left + p.X1, top = r.Top + p.Y1, right = r.Left + p.X2 + 1, bottom = r.Top + p.Y2 + 1;
        if (angle == 0)
            canvas->Rectangle(left, top, right, bottom);
        else
            d.DrawRect(left, top, right, bottom);
    };

    // A gradient fills solid whatever brush the canvas had.
    canvas->Brush()->SetStyle(bsSolid);
    if (n > 0) {
        // Each direction replaces the step of any axis it uses. The in-out kinds divide by 2 * n
        // because their strips come from both sides and meet in the middle.
        double sy = double(h) / (n + 1);
        double sx = double(w) / (n + 1);
        switch (FDirection) {
        case grTopBottom:
        case grBottomTop:
            sy = double(h) / n;
            break;
        case grLeftRight:
        case grRightLeft:
            sx = double(w) / n;
            break;
        case grLeftTop:
        case grRightTop:
        case grLeftBottom:
        case grRightBottom:
            sx = double(w) / n;
            sy = double(h) / n;
            break;
        case grInOut:
        case grOutIn:
            sx = double(w) / (2 * n);
            sy = double(h) / (2 * n);
            break;
        case grHorzInOut:
        case grHorzOutIn:
            sy = double(h) / (2 * n);
            break;
        case grVertInOut:
        case grVertOutIn:
            sx = double(w) / (2 * n);
            break;
        }
        for (int i = 0; i < n; ++i) {
            canvas->Pen()->SetStyle(psClear);
            TColor c = first;
            // Dividing by n - 1 gives the first strip exactly the first colour and the last strip
            // exactly the last one; a single strip would divide by zero and keeps the first. From
            // 0 to 200 in 51 steps, step 25 gets 100.
            if (n > 1) {
                auto step = [&](int fc, int lc) { return fc + qm::MulDiv(i, lc - fc, n - 1); };
                c = RGB(step(GetRValue(first), GetRValue(last)), step(GetGValue(first), GetGValue(last)),
                        step(GetBValue(first), GetBValue(last)));
            }
            canvas->Brush()->SetColor(c);
            // One strip's end is the same expression as the next one's start, so truncation leaves
            // no gaps. With height 60 and 50 steps of 1.2, strip 0 spans 0 to 1 and strip 4 spans
            // 4 to 6.
            const int a = qm::Trunc(i * sx), a2 = qm::Trunc((i + 1) * sx);
            const int b = qm::Trunc(i * sy), b2 = qm::Trunc((i + 1) * sy);
            // The same strip measured from the right or bottom edge: with w 100 and a step of 2,
            // strip 0 spans 98 to 100.
            const int A = w - qm::Trunc((i + 1) * sx - 1) - 1, A2 = w - qm::Trunc(i * sx);
            const int B = h - qm::Trunc((i + 1) * sy - 1) - 1, B2 = h - qm::Trunc(i * sy);
            switch (FDirection) {
            case grTopBottom:
            case grBottomTop:
                paint({0, b, w, b2});
                break;
            case grLeftRight:
            case grRightLeft:
                paint({a, 0, a2, h});
                break;
            // Corner directions cross a full row with a full column, and later steps paint over
            // earlier ones. A point therefore ends with the later of its row's and column's steps,
            // so the loop must run upwards.
            case grLeftTop:
                paint({0, b, w, b2});
                paint({a, 0, a2, h});
                break;
            case grRightTop:
                paint({0, b, w, b2});
                paint({A, 0, A2, h});
                break;
            case grLeftBottom:
                paint({0, B, w, B2});
                paint({a, 0, a2, h});
                break;
            case grRightBottom:
                paint({0, B, w, B2});
                paint({A, 0, A2, h});
                break;
            // Each step paints the four sides of a frame, and the frames shrink towards the
            // middle.
            case grInOut:
            case grOutIn:
                paint({a, b, A, b2});
                paint({a, B, A, B2});
                paint({a, b, a2, B2});
                paint({A, b, A2, B2});
                break;
            case grHorzInOut:
            case grHorzOutIn:
                paint({0, b, w, b2});
                paint({0, B, w, B2});
                break;
            case grVertInOut:
            case grVertOutIn:
                paint({a, 0, a2, h});
                paint({A, 0, A2, h});
                break;
            }
        }
    }

    // The far edge once more in the last colour, so rounding never leaves it uncovered.
    canvas->Pen()->SetStyle(psClear);
    canvas->Brush()->SetColor(last);
    // For the in-out kinds the far edge is the middle, so the piece straddles the centre line:
    // with w 101 it is given as 49 to 51.
    switch (FDirection) {
    case grTopBottom:
    case grBottomTop:
        paint({0, h - 1, w, h});
        break;
    case grLeftRight:
    case grRightLeft:
        paint({w - 1, 0, w, h});
        break;
    case grLeftTop:
        paint({w - 1, 0, w, h});
        paint({0, h - 1, w, h});
        break;
    case grRightTop:
        paint({0, 0, 1, h});
        paint({0, h - 1, w, h});
        break;
    case grLeftBottom:
        paint({w - 1, 0, w, h});
        paint({0, 0, w, 1});
        break;
    case grRightBottom:
        paint({0, 0, w, 1});
        paint({0, 0, 1, h});
        break;
    case grInOut:
    case grOutIn:
        paint({qm::Div(w, 2) - 1, qm::Div(h, 2) - 1, qm::Div(w, 2) + 1, qm::Div(h, 2) + 1});
        break;
    case grHorzInOut:
    case grHorzOutIn:
        paint({0, qm::Div(h, 2) - 1, w, qm::Div(h, 2) + 1});
        break;
    case grVertInOut:
    case grVertOutIn:
        paint({qm::Div(w, 2) - 1, 0, qm::Div(w, 2) + 1, h});
        break;
    }
}
