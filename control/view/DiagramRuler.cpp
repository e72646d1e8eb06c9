/*
 * Lays out and draws the measuring strips beside the view. Units, divisions and zoom give a tick
 * spacing and a matching label factor; from these a list of ticks is built for a rectangle and
 * scroll position, and drawing only walks that list. The setters end in one change hook, which
 * does nothing in the base class. The diagram's ruler uses it to raise its size to fit the labels
 * and then to tell the view, also saying whether the strip's width changed.
 */
#include "control/view/DiagramRuler.h"

#include <algorithm>

#include "diagram/Canvas.h"
#include "control/Diagram.h"
#include "control/view/DiagramView.h"
#include "diagram/Graphics.h"
#include "diagram/Rounding.h"
#include "control/view/ViewHost.h"

const TEnumInfo& RulerUnitsInfo()
{
    static const TEnumInfo info{"TRulerUnits", {"unMili", "unCenti", "unInch", "unPixel"}};
    return info;
}

namespace {

// Labels read like "0.##": at most two decimals, no trailing zeros.
QString FormatLabel(double value)
{
    // Rounded to whole hundredths first, so the two decimals printed are exact and the trimming
    // below sees plain zeros.
    double hundredths = double(qm::Round64(value * 100.0));
    QString text = QString::number(hundredths / 100.0, 'f', 2);
    // The decimal point stops the trimming: 2.5 goes from "2.50" to "2.5", and 10 from "10.00"
    // through "10." to "10", keeping its own zero.
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace

TCustomRuler::TCustomRuler(TRulerPosition position)
    : FRulerPosition(position), FFont(std::make_unique<TFont>())
{
    FFont->SetName("Arial");
    FFont->SetHeight(-9);
    FFont->SetOwner(this);
    // Connected after the default name and height are set, so that setting them reports no change.
    FFont->OnChange = [this](TObject*) { Changed(); };
}

TCustomRuler::~TCustomRuler() = default;

void TCustomRuler::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
}

void TCustomRuler::SetDivisions(int value)
{
    // Ticks are counted modulo the divisions: fewer than one has no meaning.
    value = std::max(1, value);
    if (value == FDivisions)
        return;
    FDivisions = value;
    Changed();
}

// Outside stream reading, a new unit also replaces the divisions, so code that wants its own
// number must set Divisions after Units.
void TCustomRuler::SetUnits(TRulerUnits value)
{
    if (value == FUnits)
        return;
    FUnits = value;
    // A stream carries Divisions before Units: keep what it said.
    if (!IsReadingStream()) {
        switch (value) {
        case unInch: FDivisions = 8; break;
        case unPixel: FDivisions = 10; break;
        default: FDivisions = 5; break;
        }
    }
    Changed();
}

void TCustomRuler::SetMinorTickLength(int value)
{
    if (value == FMinorTickLength)
        return;
    FMinorTickLength = value;
    Changed();
}

void TCustomRuler::SetMajorTickLength(int value)
{
    if (value == FMajorTickLength)
        return;
    FMajorTickLength = value;
    Changed();
}

void TCustomRuler::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TCustomRuler::SetTickColor(TColor value)
{
    if (value == FTickColor)
        return;
    FTickColor = value;
    Changed();
}

void TCustomRuler::SetSize(int value)
{
    // A size of 0 also stands for "not measured yet": DrawRuler then asks for a validation first.
    value = std::max(0, value);
    if (value == FSize)
        return;
    FSize = value;
    Changed();
}

void TCustomRuler::SetAutoFactor(bool value)
{
    if (value == FAutoFactor)
        return;
    FAutoFactor = value;
    Changed();
}

void TCustomRuler::SetZoom(int value)
{
    if (value == FZoom)
        return;
    FZoom = value;
    Changed();
}

// The factor grows as the zoom shrinks, which keeps the labels from crowding: centimetre labels at
// 96 dpi are about 38 pixels apart at 100 % (factor 1), at 50 % (factor 2) and at 10 % (factor
// 10).
double TCustomRuler::AutoFactorFor(int z)
{
    if (z <= 1) return 100;
    if (z <= 2) return 50;
    if (z <= 5) return 25;
    if (z <= 8) return 20;
    if (z <= 12) return 10;
    if (z <= 25) return 5;
    if (z <= 35) return 4;
    if (z <= 50) return 2;
    if (z <= 125) return 1;
    if (z <= 300) return 0.5;
    if (z <= 400) return 0.25;
    if (z <= 500) return 0.2;
    return 0.1;
}

// For centimetres at 96 dpi, 5 divisions and 100 %, this is 96 / 5 / 2.54, about 7.56 pixels.
// Millimetres share that spacing and differ only in their labels. Pixel units start from 50 pixels
// per label and do not depend on the dpi.
double TCustomRuler::TickSpacing() const
{
    double dpi = ScreenDPI();
    double d = FDivisions;
    double base;
    switch (FUnits) {
    case unInch: base = dpi / d * FZoom / 100; break;
    case unPixel: base = 50 / d * FZoom / 100; break;
    default: base = dpi / d * FZoom / 100 / 2.54; break;
    }
    return base * (FAutoFactor ? AutoFactorFor(FZoom) : 1.0);
}

// Must use the same automatic factor as TickSpacing, or the labels would no longer match the
// distances. In millimetres at 50 % it is 2 * 10, so the labels run 0, 20, 40.
double TCustomRuler::LabelFactor() const
{
    double m = FAutoFactor ? AutoFactorFor(FZoom) : 1.0;
    switch (FUnits) {
    case unMili: return m * 10;
    case unPixel: return m * 50;
    default: return m;
    }
}

std::vector<TRulerTick> TCustomRuler::Ticks(const TRect& rect, int scrollPos) const
{
    std::vector<TRulerTick> ticks;
    double spacing = TickSpacing();
    // A spacing of 0 or less would keep the loops below from ever advancing; written this way, the
    // test also turns away a NaN.
    if (!(spacing > 0))
        return ticks;
    const bool top = FRulerPosition == rpTop;
    const int start = top ? rect.Left : rect.Top;
    const int end = top ? rect.Right : rect.Bottom;
    const int d = FDivisions;
    const double factor = LabelFactor();
    // Positions are accumulated by repeated addition, tick by tick.
    double x = start - scrollPos;
    // k numbers the ticks from the diagram origin, not from the visible edge, so labels and tick
    // lengths stay with their place in the drawing while it scrolls.
    long long k = 0;
    // Stops at the last tick before the start or on it. With start 0, scroll position 100 and
    // spacing 7.56, it ends at k = 13 and x about -1.7.
    while (start > x + spacing) {
        x += spacing;
        ++k;
    }
    for (; x < end; x += spacing, ++k) {
        TRulerTick tick;
        tick.Pos = qm::Round(x);
        if (k % d != 0) {
            // Only an even number of divisions has a middle tick: with 8 it is the fourth, with 5
            // there is none.
            bool half = d % 2 == 0 && k % (d / 2) == 0;
            tick.Length = (half ? FMajorTickLength : FMinorTickLength) + 1;
        } else {
            tick.Length = 0;
            // With 5 divisions, tick 10 is the second unit: labelled 2 in centimetres and 20 in
            // millimetres at factor 1.
            tick.Label = FormatLabel(double(k) / d * factor);
        }
        ticks.push_back(tick);
    }
    return ticks;
}

void TCustomRuler::DrawRuler(TCanvas* canvas, const TRect& rect, int scrollPos)
{
    if (FSize == 0)
        ValidateSize();
    PenBrushGuard saved(canvas);
    FontGuard savedFont(canvas);
    ClipGuard clip(canvas);
    canvas->SelectClipRect(rect);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FColor);
    canvas->FillRect(rect);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(*FFont);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetMode(pmCopy);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(FTickColor);
    const bool top = FRulerPosition == rpTop;
    if (!top)
        canvas->Font()->SetOrientation(900);  // reads upward
    for (const TRulerTick& t : Ticks(rect, scrollPos)) {
        // Ticks grow from the edge next to the drawing, which is the bottom of the top ruler and
        // the right side of the left one.
        if (top) {
            canvas->MoveTo(t.Pos, rect.Bottom);
            canvas->LineTo(t.Pos, t.Length ? rect.Bottom - t.Length : rect.Top);
        } else {
            canvas->MoveTo(rect.Right, t.Pos);
            canvas->LineTo(t.Length ? rect.Right - t.Length : rect.Left, t.Pos);
        }
        if (t.Label.isEmpty())
            continue;
        // Turned text runs upward from its starting point, so on the left ruler it starts a text
        // width further down and ends 2 pixels below its tick.
        if (top)
            canvas->TextOut(t.Pos + 2, rect.Top, t.Label);
        else
            canvas->TextOut(rect.Left, t.Pos + 2 + canvas->TextWidth(t.Label), t.Label);
    }
}

void TCustomRuler::Assign(const TPersistent& source)
{
    const auto* other = dynamic_cast<const TCustomRuler*>(&source);
    if (!other)
        return TPersistent::Assign(source);
    // The fields are copied directly, not through the setters: SetUnits could overwrite the copied
    // divisions, and each setter would report its own change.
    FVisible = other->FVisible;
    FDivisions = other->FDivisions;
    FUnits = other->FUnits;
    FMinorTickLength = other->FMinorTickLength;
    FMajorTickLength = other->FMajorTickLength;
    FColor = other->FColor;
    FSize = other->FSize;
    FFont->Assign(*other->FFont);  // reports its own change when it differs
    Changed();
}

// ---- TDiagramRuler

const TClassInfo& TDiagramRuler::StaticClassInfo()
{
    using R = TCustomRuler;
    static const TPropInfo visible = props::Bool<R>("Visible", &R::Visible, &R::SetVisible);
    static const TPropInfo divisions = props::Int<R>("Divisions", &R::Divisions, &R::SetDivisions);
    static const TPropInfo font = props::Object<R, TFont>("Font", &R::Font);
    static const TPropInfo units = props::Enum<R, TRulerUnits>("Units", RulerUnitsInfo(), &R::Units, &R::SetUnits);
    static const TPropInfo minor = props::Int<R>("MinorTickLength", &R::MinorTickLength, &R::SetMinorTickLength);
    static const TPropInfo major = props::Int<R>("MajorTickLength", &R::MajorTickLength, &R::SetMajorTickLength);
    static const TPropInfo color = props::Color<R>("Color", &R::Color, &R::SetColor);
    static const TPropInfo tickColor = props::Color<R>("TickColor", &R::TickColor, &R::SetTickColor);
    static const TPropInfo size = props::Int<R>("Size", &R::Size, &R::SetSize);
    static const TPropInfo autoFactor = props::Bool<R>("AutoFactor", &R::AutoFactor, &R::SetAutoFactor);
    static const TClassInfo info{"TDiagramRuler", nullptr, {},
        {&visible, &divisions, &font, &units, &minor, &major, &color, &tickColor, &size, &autoFactor}, {}};
    return info;
}

TDiagramRuler::TDiagramRuler(TatDiagram* diagram, TRulerPosition position)
    : TCustomRuler(position), FDiagram(diagram)
{
}

TPersistent* TDiagramRuler::GetOwner() const
{
    return FDiagram;
}

int TDiagramRuler::ScreenDPI() const
{
    return FDiagram->ScreenDPI();
}

bool TDiagramRuler::IsReadingStream() const
{
    return FDiagram->IsLoading();
}

// Only ever raises the size, so a larger one that was set stays. A text height of 12 and a minor
// tick of 4 need at least 16. Without a host there is nothing to measure with, and the size is
// left as it is.
void TDiagramRuler::ValidateSize()
{
    TDiagramViewHost* host = FDiagram->View()->Host();
    if (!host || FValidating)
        return;
    // SetSize ends in Changed, which returns at once while this flag is set; otherwise the view
    // would be notified from inside the validation.
    FValidating = true;
    int minimum = host->TextHeight(*Font()) + MinorTickLength();
    if (Size() < minimum)
        SetSize(minimum);
    FValidating = false;
}

void TDiagramRuler::Changed()
{
    if (FValidating)
        return;
    // Validation comes before the comparison, so a size it raises counts as part of this same
    // change. A hidden ruler compares as 0, so changing its size does not count as a resize.
    ValidateSize();
    // The strip a ruler takes changes the room for the drawing and so the scroll ranges.
    bool resized = VisibleSize() != FLastVisibleSize;
    FLastVisibleSize = VisibleSize();
    FDiagram->View()->RulerChanged(this, resized);
}
