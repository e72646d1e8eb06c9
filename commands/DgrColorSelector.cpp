/*
 * Drop-down selectors that hold one current colour and put it on the selected objects of a
 * diagram. A choice arrives as an item index through ItemChosen or as a free colour through
 * ColorPicked; both hide the drop-down, update the state and finish with DoSelect. ApplyToDiagram
 * settles which colour is meant, asking OnMoreColorsOption if that row is selected, and passes it
 * to the subclass's ApplyColor. The selected index and the selected colour are separate state: a
 * colour that is no swatch has no index.
 */
#include "commands/DgrColorSelector.h"

#include "blocks/CustomDiagramBlock.h"
#include "commands/DgrColorPanels.h"
#include "diagram/Canvas.h"
#include "diagram/EditStep.h"
#include "diagram/ErrorSink.h"
#include "diagram/Graphics.h"
#include "control/Diagram.h"
#include "lines/CustomDiagramLine.h"

namespace {

// Splits a web-style number into its parts: 0xFF6600 gives red 0xFF, green 0x66 and blue 0x00.
constexpr TColor FromRRGGBB(unsigned rgb)
{
    return RGB(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

} // namespace

const std::vector<TColor>& TDgrCustomColorSelector::SwatchColors()
{
    // Eight to a row. The seventh of the first row is 333335, not 333399.
    static const std::vector<TColor> colors = [] {
        const unsigned rgb[] = {
            0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333335, 0x333333,
            0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
            0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x999999,
            0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
            0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
        };
        std::vector<TColor> out;
        for (unsigned c : rgb)
            out.push_back(FromRRGGBB(c));
        return out;
    }();
    return colors;
}

TDgrCustomColorSelector::TDgrCustomColorSelector(QWidget* parent) : TDgrCustomSelector(parent)
{
    SetItemsPerRow(8);
    SetMinCell({18, 18});
    // The swatches go in first, so item i is SwatchColors()[i], and the hint spells the colour as
    // RRGGBB.
    for (TColor c : SwatchColors()) {
        TDgrSelectorItem item;
        item.BackGroundColor = c;
        item.Hint = QString::asprintf("%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        FItems.push_back(item);
    }
    // Without a handler of the program's own, "More Colors..." asks the
    // colour dialog; otherwise the row would only apply the old colour again.
    OnMoreColorsOption = [this](TDgrCustomSelector*, TColor& color, bool& apply) {
        apply = ChooseColorWithDialog(window(), color);
    };
    // FShowMoreColors already starts out true, but the row itself does not exist yet. The setter
    // looks at the items rather than the flag, so this call adds it, and it has to follow the
    // swatches to end up last.
    SetShowMoreColors(true);
}

TDgrCustomColorSelector::~TDgrCustomColorSelector() = default;

// The type test keeps the full-width "More Colors..." row from ever matching. A colour outside the
// swatches gives -1.
int TDgrCustomColorSelector::SwatchIndexOf(TColor color) const
{
    for (int i = 0; i < int(FItems.size()); ++i)
        if (FItems[std::size_t(i)].ItemType == itAutoSizeButton && FItems[std::size_t(i)].BackGroundColor == color)
            return i;
    return -1;
}

// This changes only what the selector holds and shows; the diagram is not touched. A colour that
// is no swatch leaves the selected index where it was, while MarkedIndex looks the colour up
// afresh and then marks nothing.
void TDgrCustomColorSelector::SetSelectedColor(TColor value)
{
    if (value == clNone)
        return;
    FSelectedColor = value;
    if (CurrentSelectionStyle() == csDiscrete) {
        const int index = SwatchIndexOf(value);
        if (index >= 0)
            SetSelectedIndex(index);
    }
    update();
}

void TDgrCustomColorSelector::SetShowSelectedColor(bool value)
{
    FShowSelectedColor = value;
    update();
}

void TDgrCustomColorSelector::SetShowMoreColors(bool value)
{
    // The row is recognised by its value and only in last place, so calling the setter twice
    // neither adds a second row nor removes a swatch.
    const bool has = !FItems.empty() && FItems.back().Value == MoreColorsValue();
    FShowMoreColors = value;
    if (value && !has) {
        TDgrSelectorItem item;
        item.Caption = QStringLiteral("More Colors...");
        item.Hint = QStringLiteral("More Colors");
        item.Value = MoreColorsValue();
        item.CaptionAlignment = taCenter;
        item.ItemType = itFullWidthButton;
        FItems.push_back(item);
    } else if (!value && has) {
        FItems.pop_back();
    }
    ItemsChanged();
}

int TDgrCustomColorSelector::MarkedIndex() const
{
    return SwatchIndexOf(FSelectedColor);
}

void TDgrCustomColorSelector::ItemChosen(int index)
{
    DropDownWindow()->hide();
    if (index >= 0 && index < int(FItems.size()) && FItems[std::size_t(index)].BackGroundColor != clNone)
        SetSelectedColor(FItems[std::size_t(index)].BackGroundColor);
    // SetSelectedColor moves the index only in the discrete style and only to a swatch. Setting it
    // here as well is what makes "More Colors..." the selected item that ApplyToDiagram tests for.
    // DoSelect comes last so that it sees both the new colour and the new index.
    SetSelectedIndex(index);
    DoSelect();
}

void TDgrCustomColorSelector::ColorPicked(TColor color)
{
    DropDownWindow()->hide();
    // A selector without a colour of its own stays without one.
    if (FSelectedColor != clNone)
        FSelectedColor = color;
    update();
    DoSelect();
}

void TDgrCustomColorSelector::ApplyToDiagram(TatDiagram& diagram)
{
    const TDgrSelectorItem* item = SelectedItem();
    if (item && item->Value == MoreColorsValue()) {
        // With no handler set, this stays true and the current colour is applied again.
        bool apply = true;
        if (OnMoreColorsOption) {
            // The handler works on a copy, so a colour it changed before clearing apply is
            // forgotten.
            TColor color = FSelectedColor;
            OnMoreColorsOption(this, color, apply);
            if (apply)
                SetSelectedColor(color);
        }
        // The row is an action, not a colour: the mark goes to the swatch of
        // the colour now chosen, so a press on the face applies that colour
        // instead of asking again.
        SetSelectedIndex(SwatchIndexOf(FSelectedColor));
        // The index has been moved off the row by now, so a cancelled choice does not leave the
        // selector asking again on the next press.
        if (!apply)
            return;
    }
    if (FSelectedColor != clNone)
        ApplyColor(diagram, FSelectedColor);
}

void TDgrCustomColorSelector::PrepareDropDown()
{
    const TColorSelectionStyle style = CurrentSelectionStyle();
    if (style == csDiscrete)
        return TDgrCustomSelector::PrepareDropDown();
    // A reference to the member, so the panel created below is stored in FCube or FSpectrum and
    // reused at the next drop-down. Any style other than discrete and cube gets the spectrum.
    QWidget*& panel = style == csColorCube ? FCube : FSpectrum;
    if (!panel) {
        if (style == csColorCube) {
            auto* cube = new TDgrColorCubePanel(DropDownWindow());
            cube->OnPick = [this](TColor c) { RunReportingErrors([this, c] { ColorPicked(c); }); };
            panel = cube;
        } else {
            auto* spectrum = new TDgrColorSpectrumPanel(DropDownWindow());
            spectrum->OnPick = [this](TColor c) { RunReportingErrors([this, c] { ColorPicked(c); }); };
            panel = spectrum;
        }
    }
    if (auto* cube = dynamic_cast<TDgrColorCubePanel*>(panel)) {
        // Read at each drop-down, so a changed setting reaches a panel that already exists.
        // Selectors of another class show the hint.
        const auto* self = dynamic_cast<const TDgrColorSelector*>(this);
        cube->ShowRGBHint = !self || self->ShowRGBHint();
    }
    DropDownWindow()->SetContent(panel);
    DropDownWindow()->resize(panel->size());
}

void TDgrCustomColorSelector::PaintFace(TCanvas* canvas, const TRect& glyphArea)
{
    if (!FShowSelectedColor)
        return TDgrCustomSelector::PaintFace(canvas, glyphArea);
    // The glyph sits higher to leave room for the colour bar beneath it.
    TDgrCustomSelector::PaintFace(canvas, Rect(glyphArea.Left, glyphArea.Top, glyphArea.Right, glyphArea.Bottom - 5));
    // The glyph has already been drawn in its raised place, so it does not jump when a colour is
    // set later.
    if (FSelectedColor == clNone)
        return;
    PenBrushGuard guard(canvas);
    // Pen and brush share the colour, so the bar shows no separate outline.
    canvas->Pen()->SetColor(FSelectedColor);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetColor(FSelectedColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Rectangle(glyphArea.Left + 3, glyphArea.Bottom - 6, glyphArea.Right - 3, glyphArea.Bottom - 2);
}

TDgrColorSelector::TDgrColorSelector(QWidget* parent) : TDgrCustomColorSelector(parent) {}

void TDgrColorSelector::ApplyColor(TatDiagram& diagram, TColor color)
{
    EditStep step(diagram, "color");
    for (TDiagramControl* c : SelectedObjects(diagram)) {
        TCustomDiagramBlock* b = c->AsBlock();
        // Lines are passed over, as they give no block. A block is skipped only if both its
        // colours already match, so one that differs merely in its selected colour is still
        // changed and counted.
        if (!b || (b->Color() == color && b->SelColor() == color))
            continue;
        // The same colour selected or not, so the block looks as chosen.
        b->SetColor(color);
        b->SetSelColor(color);
        step.MarkChanged();
    }
    step.Commit();
}

void TDgrColorSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    // A filled shape with a drop about to fall from it.
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(TColor(0xE0E0E0));
    canvas->Polygon({Point(x + 2, y + 7), Point(x + 8, y + 1), Point(x + 13, y + 6), Point(x + 7, y + 12)});
    canvas->Brush()->SetColor(TColor(0x404040));
    canvas->Ellipse(x + 12, y + 8, x + 16, y + 13);
}

TDgrPenColorSelector::TDgrPenColorSelector(QWidget* parent) : TDgrCustomColorSelector(parent) {}

void TDgrPenColorSelector::ApplyColor(TatDiagram& diagram, TColor color)
{
    // The function returns whether it changed the pen, so a pen that already has the colour is
    // reported as unchanged.
    ApplyToSelectedPens(diagram, "line color", [color](TPen* pen) {
        if (pen->Color() == color)
            return false;
        pen->SetColor(color);
        return true;
    });
}

void TDgrPenColorSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    // A pencil drawn across the box.
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(TColor(0x40C0F0));
    canvas->Polygon({Point(x + 4, y + 10), Point(x + 11, y + 2), Point(x + 14, y + 5), Point(x + 7, y + 13)});
    canvas->Brush()->SetColor(clBlack);
    // The tip shares the edge from (4, 10) to (7, 13) with the body, so the two shapes join
    // without a gap.
    canvas->Polygon({Point(x + 4, y + 10), Point(x + 7, y + 13), Point(x + 2, y + 14)});
}

TDgrTextColorSelector::TDgrTextColorSelector(QWidget* parent) : TDgrCustomColorSelector(parent) {}

// Blocks and lines alike have a font, so nothing is filtered by kind; only objects whose text
// colour differs mark the step as changed.
void TDgrTextColorSelector::ApplyColor(TatDiagram& diagram, TColor color)
{
    EditStep step(diagram, "text color");
    for (TDiagramControl* c : SelectedObjects(diagram)) {
        if (c->Font()->Color() == color)
            continue;
        c->Font()->SetColor(color);
        step.MarkChanged();
    }
    step.Commit();
}

void TDgrTextColorSelector::DrawDefaultGlyph(TCanvas* canvas, int x, int y)
{
    // A capital A.
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(2);
    canvas->MoveTo(x + 3, y + 14);
    canvas->LineTo(x + 8, y + 2);
    canvas->LineTo(x + 13, y + 14);
    canvas->Pen()->SetWidth(1);
    // At a height of 10 the legs stand at about 4.7 and 11.3, so a bar from 5 to 11 meets both.
    canvas->MoveTo(x + 5, y + 10);
    canvas->LineTo(x + 11, y + 10);
}
